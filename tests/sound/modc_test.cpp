// The module writer: a small song written as text comes out of zorvath-modc
// as a module MikMod reads with the tempo, channels and order list written,
// its notes sound at their pitch through our driver, and a source with a
// mistake is refused with the line that holds it.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio_glue.h"
#include "sound/offline_render.h"

namespace {

const std::string Dir = std::string(ZORVATH_BINARY_DIR) + "/tests/sound";

struct Compiled {
    int status;
    std::string messages;
    std::string module;
};

Compiled Compile(const std::string& name, const std::string& source) {
    const std::string src = Dir + "/" + name + ".txt", out = Dir + "/" + name + ".zik", log = Dir + "/" + name + ".log";
    std::ofstream(src) << source;
    std::remove(out.c_str());
    const std::string cmd = std::string(ZORVATH_MODC) + " " + src + " " + out + " >" + log + " 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(log);
    std::string messages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WEXITSTATUS(status), messages, out};
}

// Power of one frequency in the left channel (Goertzel).
double PowerAt(const std::vector<int16_t>& stereo, size_t from, size_t frames, double hz) {
    const double w = 2 * M_PI * hz / OfflineRate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < from + frames; ++i) {
        double s = stereo[i * 2] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

const char* Header =
    "title Test\nspeed 6\nbpm 125\nrows 16\nchannels 4\n"
    "instrument lead lead vol 64\ninstrument bass bass vol 64\ninstrument kick kick\ndrum k kick\n";

TEST(ModuleWriter, WritesTheSongAsWrittenAndItsNotesSoundAtTheirPitch) {
    const std::string song = std::string(Header) +
                             "pattern A\n1 lead : A4:16\nend\n"
                             "pattern B   # a comment after a statement\n2 bass : [ A2:4 ]*4\ngrid 4 : k...\nend\n"
                             "order A B A\n";
    Compiled c = Compile("pitch", song);
    ASSERT_EQ(c.status, 0) << c.messages;
    ASSERT_TRUE(AudioGlueInitOffline(OfflineRate, 8));
    std::string error;
    MODULE* m = LoadModulePath(c.module, error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_EQ(m->numchn, 4);
    EXPECT_EQ(m->numpos, 3);
    EXPECT_EQ(m->numpat, 2);
    EXPECT_EQ(m->numins, 3);
    EXPECT_EQ(m->initspeed, 6);
    EXPECT_EQ(m->inittempo, 125);
    std::vector<int16_t> pcm;
    // One pattern: 16 rows x 6 ticks x 20 ms = 1.92 s.
    RenderModule(m, 3.8, 128, {}, pcm);
    Player_Free(m);
    AudioGlueQuit();

    // Pattern A: the lead's A4 is 440 Hz, not a semitone or an octave off.
    const size_t lead = size_t(0.5 * OfflineRate), len = size_t(0.8 * OfflineRate);
    const double a4 = PowerAt(pcm, lead, len, 440);
    for (double other : {220.0, 415.3, 466.2, 880.0}) EXPECT_GT(a4, 5 * PowerAt(pcm, lead, len, other)) << other;
    // Pattern B: the bass's A2 at 110 Hz, between the kicks.
    const size_t bass = size_t(2.2 * OfflineRate);
    const double a2 = PowerAt(pcm, bass, len, 110);
    for (double other : {103.8, 116.5, 220.0}) EXPECT_GT(a2, 3 * PowerAt(pcm, bass, len, other)) << other;
}

TEST(ModuleWriter, RefusesMistakesWithTheirLine) {
    struct Case {
        const char* what;
        std::string body;
        const char* message;
    } cases[] = {
        {"short line", "pattern A\n1 lead : A4:12\nend\norder A\n", "line 11: channel line fills 12 of 16 rows"},
        {"long line", "pattern A\n1 lead : A4:12 C5:8\nend\norder A\n", "line 11: line longer than the pattern"},
        {"unknown instrument", "pattern A\n1 organ : A4:16\nend\norder A\n", "line 11: unknown instrument organ"},
        {"bad note", "pattern A\n1 lead : H4:16\nend\norder A\n", "line 11: bad note H4"},
        {"chord off the edge", "pattern A\n3 lead : A4+C5+E5:16\nend\norder A\n", "line 11: chord runs past the last channel"},
        {"grid not dividing", "pattern A\ngrid 4 : k....\nend\norder A\n", "line 11: grid length must divide the rows"},
        {"unknown pattern", "pattern A\n1 lead : A4:16\nend\norder A Z\n", "line 13: unknown pattern Z"},
        {"no order", "pattern A\n1 lead : A4:16\nend\n", "order list must hold 1..256 patterns"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Compiled c = Compile("bad", std::string(Header) + k.body);
        EXPECT_EQ(c.status, 1);
        EXPECT_NE(c.messages.find(k.message), std::string::npos) << c.messages;
        EXPECT_FALSE(std::ifstream(c.module).good()) << "no module is written for a refused source";
    }
}

}  // namespace
