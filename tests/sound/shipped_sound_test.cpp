// The shipped effects and music through real MikMod and the game's own
// driver, rendered offline: everything in data.pak loads, every song is
// audible, never clipped, loops, and lasts at least a minute; and the level
// check itself fails for silence and for clipping.
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <mikmod.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio_glue.h"
#include "sound/offline_render.h"
#include "sound/sound.h"

namespace {

const std::string Pak = std::string(ZORVATH_BINARY_DIR) + "/data.pak";

// "zip:data.pak,data/sfx/x" -> the build's archive, same member.
std::string BuiltPath(const char* tablePath) {
    return "zip:" + Pak + "," + std::string(std::strchr(tablePath, ',') + 1);
}

class Offline : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AudioGlueInitOffline(OfflineRate, 8)); }
    void TearDown() override { AudioGlueQuit(); }
};

TEST(LevelCheck, FailsForSilenceAndForClipping) {
    std::vector<int16_t> silence(44100 * 2 * 3, 0);
    std::vector<int16_t> tone(44100 * 2 * 3);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * ((i / 2) % 100 < 50 ? 1 : -1));
    std::vector<int16_t> clipped = tone;
    for (size_t i = 1000; i < 1010; ++i) clipped[i] = 32767;
    // A tone with a one-second gap in the middle.
    std::vector<int16_t> gap = tone;
    std::fill(gap.begin() + 44100 * 2, gap.begin() + 44100 * 4, 0);

    LevelStats s = MeasureLevels(silence, 44100);
    EXPECT_EQ(s.peak, 0);
    EXPECT_GE(s.silentSeconds, 2.9);
    LevelStats t = MeasureLevels(tone, 44100);
    EXPECT_EQ(t.clipped, 0u);
    EXPECT_EQ(t.silentSeconds, 0);
    EXPECT_NEAR(t.rms, 8000, 1);
    EXPECT_EQ(MeasureLevels(clipped, 44100).clipped, 10u);
    EXPECT_NEAR(MeasureLevels(gap, 44100).silentSeconds, 1.0, 0.06);
}

TEST_F(Offline, EveryShippedSampleLoads) {
    for (const char* path : SampleTable) {
        SCOPED_TRACE(path);
        std::string error;
        SAMPLE* s = LoadSamplePath(BuiltPath(path), error);
        ASSERT_NE(s, nullptr) << error;
        EXPECT_EQ(s->speed, 44100u);
        EXPECT_TRUE(s->flags & SF_16BITS);
        EXPECT_GT(s->length, 2000u) << "shorter than 45 ms";
        EXPECT_LT(s->length, 44100u * 2) << "an effect over two seconds";
        Sample_Free(s);
    }
}

TEST_F(Offline, EverySongIsAudibleUnclippedAndLoopsAfterAtLeastAMinute) {
    for (const char* path : MusicTable) {
        SCOPED_TRACE(path);
        std::string error;
        MODULE* m = LoadModulePath(BuiltPath(path), error);
        ASSERT_NE(m, nullptr) << error;
        std::vector<int16_t> pcm;
        // Past the loop point, so the wrap is in the measured audio too.
        RenderResult r = RenderModule(m, 95, 63, {}, pcm);
        Player_Free(m);
        LevelStats st = MeasureLevels(pcm, OfflineRate);
        std::printf("%s: %d orders, loops after %.1f s, peak %.1f dBFS, RMS %.1f dBFS, %zu clipped\n", path,
                    r.numpos, r.loopSeconds, ToDbfs(st.peak), ToDbfs(st.rms), st.clipped);
        EXPECT_EQ(st.clipped, 0u);
        EXPECT_LT(ToDbfs(st.peak), -3) << "no headroom left for the effects";
        EXPECT_GT(ToDbfs(st.rms), -35) << "too quiet";
        EXPECT_LT(st.silentSeconds, 0.5) << "a gap in the music (or at its loop)";
        EXPECT_GE(r.loopSeconds, 60) << "shorter than a minute, or it never loops";
        EXPECT_LE(r.loopSeconds, 90);
    }
}

// A bomb that takes out four walls starts its explosion five times in the
// same frame; with the game music at full fader level that must not clip.
TEST_F(Offline, FiveExplosionsInOneFrameOverTheGameMusicDoNotClip) {
    std::string error;
    SAMPLE* explo = LoadSamplePath(BuiltPath(SampleTable[5]), error);
    ASSERT_NE(explo, nullptr) << error;
    MODULE* m = LoadModulePath(BuiltPath(MusicTable[1]), error);
    ASSERT_NE(m, nullptr) << error;
    std::vector<Cue> cues(5, Cue{1.0, explo});
    std::vector<int16_t> with, without;
    RenderModule(m, 3, 63, cues, with);
    Player_Free(m);
    m = LoadModulePath(BuiltPath(MusicTable[1]), error);
    RenderModule(m, 3, 63, {}, without);
    Player_Free(m);
    Sample_Free(explo);
    LevelStats a = MeasureLevels(with, OfflineRate), b = MeasureLevels(without, OfflineRate);
    std::printf("explosion x5 over music: peak %.1f dBFS (music alone %.1f dBFS)\n", ToDbfs(a.peak), ToDbfs(b.peak));
    EXPECT_EQ(a.clipped, 0u);
    EXPECT_GT(a.peak, b.peak) << "the explosions never reached the mix";
}

// Our MikMod reader over an SDL stream: offsets relative to where the
// stream stood (a module inside a bigger file), and a cut file refused.
TEST_F(Offline, ModulesLoadFromInsideAStreamAndCutOnesAreRefused) {
    SDL_RWops* whole = SDL_RWFromFile((std::string(ZORVATH_BINARY_DIR) + "/pak/data/sfx/musicjeu2.zik").c_str(), "rb");
    ASSERT_NE(whole, nullptr);
    std::vector<char> bytes(size_t(SDL_RWseek(whole, 0, RW_SEEK_END)));
    SDL_RWseek(whole, 0, RW_SEEK_SET);
    ASSERT_EQ(SDL_RWread(whole, bytes.data(), 1, int(bytes.size())), int(bytes.size()));
    SDL_RWclose(whole);

    std::vector<char> prefixed(1000, 'x');
    prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
    SDL_RWops* rw = SDL_RWFromMem(prefixed.data(), int(prefixed.size()));
    SDL_RWseek(rw, 1000, RW_SEEK_SET);
    MODULE* m = AudioGlueLoadModuleRW(rw);
    SDL_RWclose(rw);
    ASSERT_NE(m, nullptr) << MikMod_strerror(MikMod_errno);
    EXPECT_EQ(m->numpos, 10);
    Player_Free(m);

    for (size_t cut : {size_t(40), size_t(400), size_t(5000), bytes.size() / 2}) {
        SCOPED_TRACE(cut);
        SDL_RWops* part = SDL_RWFromMem(bytes.data(), int(cut));
        MODULE* broken = AudioGlueLoadModuleRW(part);
        SDL_RWclose(part);
        EXPECT_EQ(broken, nullptr);
        if (broken) Player_Free(broken);
    }
}

}  // namespace
