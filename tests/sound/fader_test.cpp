// The music fader and the sound operations, call by call, against a
// recording player: no audio device, no MikMod. The sound files are loose
// files in a temporary working directory (they take precedence over the
// archive), and each holds a line the recorder reads back, so every load is
// seen with the file it came from.
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <mikmod.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../res/test_util.h"
#include "sound/sound.h"
#include "sound/sound_player.h"

namespace {

// Filled in by the hooks of RecordingPlayer and read by the tests. Volumes are kept apart from
// calls, so a fade never disturbs a check on calls.back().
struct Recorder {
    bool ready = true;
    std::vector<std::string> calls;
    std::vector<int> volumes;  // every SetVolume, in order
    int songPosition = 0;
    // Raised by each successful load and lowered by each free, so a leak or a second module still
    // held shows as a wrong count.
    int livingModules = 0, livingSamples = 0;
};
// The hooks capture nothing, so they reach the current test's recorder through this pointer. It is
// null outside SetUp and TearDown, and a hook called then would dereference null.
Recorder* rec = nullptr;

// Reads at most 127 bytes. A read error or an empty stream gives an empty string, which the load
// hooks refuse because their prefix is missing.
std::string ReadStream(SDL_RWops* rw) {
    char buf[128] = {};
    int n = SDL_RWread(rw, buf, 1, sizeof buf - 1);
    return std::string(buf, n > 0 ? size_t(n) : 0);
}

SoundPlayer RecordingPlayer() {
    SoundPlayer p;
    p.Init = [] {
        rec->calls.push_back("init");
        return rec->ready;
    };
    p.IsReady = [] { return rec->ready; };
    p.Quit = [] { rec->calls.push_back("quit"); };
    // Only a stream starting with "module " loads. Anything else returns null and leaves no entry
    // in calls, so "load module 1" means the file of music 1 was read and accepted.
    p.LoadModule = [](SDL_RWops* rw) -> MODULE* {
        std::string text = ReadStream(rw);
        if (text.rfind("module ", 0) != 0) return nullptr;
        rec->calls.push_back("load " + text);
        MODULE* m = static_cast<MODULE*>(std::calloc(1, sizeof(MODULE)));
        // Six order positions, so the last one is 5. The replay test depends on this number.
        m->numpos = 6;
        ++rec->livingModules;
        return m;
    };
    p.FreeModule = [](MODULE* m) {
        rec->calls.push_back("free module");
        std::free(m);
        --rec->livingModules;
    };
    p.StartModule = [](MODULE*) { rec->calls.push_back("start"); };
    p.RewindModule = [](MODULE*) { rec->calls.push_back("rewind"); };
    p.SongPosition = [](MODULE*) { return rec->songPosition; };
    p.SetVolume = [](int v) { rec->volumes.push_back(v); };
    p.LoadSample = [](SDL_RWops* rw) -> SAMPLE* {
        std::string text = ReadStream(rw);
        if (text.rfind("sample ", 0) != 0) return nullptr;
        SAMPLE* s = static_cast<SAMPLE*>(std::calloc(1, sizeof(SAMPLE)));
        // Skips the 7 characters of "sample ", so "sample 12" gives 12 and PlaySample later
        // records "play 12".
        s->speed = ULONG(std::atoi(text.c_str() + 7));  // the table index, to tell samples apart
        ++rec->livingSamples;
        return s;
    };
    p.FreeSample = [](SAMPLE* s) {
        std::free(s);
        --rec->livingSamples;
    };
    p.PlaySample = [](SAMPLE* s) { rec->calls.push_back("play " + std::to_string(s->speed)); };
    p.ErrorText = [] { return "Not an XM module"; };
    return p;
}

// The member part of a table path: "zip:data.pak,data/sfx/x" -> "data/sfx/x".
std::string LoosePath(const char* tablePath) { return std::strchr(tablePath, ',') + 1; }

// Each test gets its own directory, recorder and fresh sound state, with the global player swapped
// for the recording one while it runs.
class Fader : public ::testing::Test {
protected:
    TempDir dir{true};
    Recorder r;
    // Copied at construction, before SetUp overwrites the global, so TearDown can put the original
    // player back.
    SoundPlayer saved = g_SoundPlayer;

    void SetUp() override {
        MakeDirs("data/sfx");
        for (int i = 0; i < SampleCount; ++i) WriteBytes(LoosePath(SampleTable[i]), "sample " + std::to_string(i));
        for (int i = 0; i < MusicCount; ++i) WriteBytes(LoosePath(MusicTable[i]), "module " + std::to_string(i));
        rec = &r;
        g_SoundPlayer = RecordingPlayer();
        g_Sound = SoundState{};
    }
    void TearDown() override {
        // Must come before the player is restored: these modules and samples were made with calloc
        // and have to go back through the recording hooks, which also lower the counts checked
        // next.
        CloseSound();
        EXPECT_EQ(r.livingModules, 0) << "a module outlived CloseSound";
        EXPECT_EQ(r.livingSamples, 0) << "a sample outlived CloseSound";
        g_SoundPlayer = saved;
        rec = nullptr;
    }
    // Start-up steps 20 and 21 with the two options.
    void StartUp(bool sound, bool music) {
        // A failed ASSERT here leaves only this helper; the calling test would carry on.
        ASSERT_EQ(InitSound(), 1);
        EnableSounds(sound);
        EnableMusic(music);
        g_Sound.FadeReplay = false;
    }
    // With nothing recorded the result is -1, which no expected volume equals.
    int LastVolume() const { return r.volumes.empty() ? -1 : r.volumes.back(); }
    int Loads(const std::string& what) const {
        int n = 0;
        for (const std::string& c : r.calls) n += c == "load " + what;
        return n;
    }
    // Each unit of step moves a running fade by half a level, so a full fade between 0 and 63
    // takes 126 frames at step 1.
    void Frames(int n, float step = 1) {
        for (int i = 0; i < n; ++i) UpdateMusic(step);
    }
};

TEST_F(Fader, StartUpWithMusicOnLoadsTheMenuModuleAndFadesItInOver126Units) {
    StartUp(true, true);
    EXPECT_EQ(Loads("module 0"), 1);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::FadingIn);
    // Start sets 60, then the layer drops to 0 at once: music begins silent.
    ASSERT_GE(r.volumes.size(), 2u);
    // The size check above keeps this index from wrapping round on a short list.
    EXPECT_EQ(r.volumes[r.volumes.size() - 2], 60);
    EXPECT_EQ(LastVolume(), 0);

    Frames(125);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::FadingIn);
    EXPECT_EQ(LastVolume(), 62);  // truncated 62.5
    Frames(1);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::Playing);
    EXPECT_FLOAT_EQ(g_Sound.MusicLevel, 63);
    // Three more units would add 1.5 if the level still rose; staying at 63 shows that Playing
    // holds it.
    Frames(3);
    EXPECT_EQ(LastVolume(), 63);
}

TEST_F(Fader, MusicOffAtStartUpRunsTheMenuModuleSilentlyUntilSwitchedOn) {
    StartUp(true, false);
    EXPECT_EQ(Loads("module 0"), 1) << "the menu module is loaded even with music off";
    ASSERT_NE(g_Sound.music, nullptr);
    EXPECT_TRUE(g_Sound.music->playing);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::Silent);
    // Longer than a full fade-in of 126 units, so a fade started by mistake would be heard by now.
    Frames(200);
    EXPECT_EQ(LastVolume(), 0);

    // A game starting with music off keeps the silent menu module.
    MusicModule* menu = g_Sound.music;
    FadeToMusic(1);
    // Enough for a whole fade-out and fade-in, 252 units, so a pending change of music would have
    // happened.
    Frames(300);
    EXPECT_EQ(g_Sound.music, menu);
    EXPECT_EQ(Loads("module 1"), 0);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::Silent);

    // Switching music on loads the menu module again and fades it in.
    EnableMusic(true);
    // The count runs from the start of the test: one load at start-up and one now.
    EXPECT_EQ(Loads("module 0"), 2);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::FadingIn);
    Frames(126);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::Playing);

    // And off again: silent at once, the module keeps running.
    EnableMusic(false);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::Silent);
    EXPECT_FLOAT_EQ(g_Sound.MusicLevel, 0);
    ASSERT_NE(g_Sound.music, nullptr);
    Frames(1);
    EXPECT_EQ(LastVolume(), 0);
}

TEST_F(Fader, FadeToTheGameMusicFadesOutFrom63ThenLoadsAndFadesInTheNext) {
    StartUp(true, true);
    // The level is only 5 here, so the jump to 63 checked below cannot be mistaken for the level
    // already reached.
    Frames(10);  // part way into the menu fade-in
    FadeToMusic(1);
    EXPECT_FLOAT_EQ(g_Sound.MusicLevel, 63) << "FadeToMusic jumps to full level first";
    EXPECT_EQ(LastVolume(), 63);
    // 63 - 62.5 leaves 0.5, so the fade is one unit short of its end and the next module must not
    // be loaded yet.
    Frames(125);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::FadingOut);
    EXPECT_EQ(Loads("module 1"), 0);
    Frames(1);
    // The menu module is stopped (rewound) and freed, the game module starts.
    EXPECT_EQ(Loads("module 1"), 1);
    EXPECT_EQ(g_Sound.CurrentMusic, 1);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::FadingIn);
    EXPECT_FLOAT_EQ(g_Sound.MusicLevel, 0);
    // One living module after two loads means the menu module was freed.
    EXPECT_EQ(r.livingModules, 1);
    EXPECT_EQ(LastVolume(), 0);
}

TEST_F(Fader, QuitDuringAFadeInFadesOutFromTheLevelReachedAndLeavesSilence) {
    StartUp(true, true);
    Frames(40);  // level 20
    FadeOutMusic();
    EXPECT_FLOAT_EQ(g_Sound.MusicLevel, 20) << "FadeOutMusic keeps the level";
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::FadingOut);
    Frames(39);
    EXPECT_EQ(LastVolume(), 0);  // 0.5 left, truncated
    EXPECT_NE(g_Sound.music, nullptr);
    // The last 0.5 goes, and with no music to follow the module is freed instead of replaced.
    Frames(1);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::Silent);
    EXPECT_EQ(g_Sound.music, nullptr) << "no music follows a quit";
    EXPECT_EQ(Loads("module 0"), 1);
    Frames(5);
    EXPECT_EQ(LastVolume(), 0);
}

TEST_F(Fader, AFrameStepOf20MovesTheFaderBy10) {
    StartUp(true, true);
    UpdateMusic(20);
    EXPECT_FLOAT_EQ(g_Sound.MusicLevel, 10);
    EXPECT_EQ(LastVolume(), 10);
    Frames(6, 20);  // 70: capped at 63
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::Playing);
    EXPECT_FLOAT_EQ(g_Sound.MusicLevel, 63);
    FadeOutMusic();
    Frames(6, 20);  // 63 - 60 = 3
    EXPECT_EQ(LastVolume(), 3);
    // 3 - 10 would be -7. The loop below looks at every volume recorded in the test, so a negative
    // value passed on at any moment fails.
    Frames(1, 20);  // below 0: never handed to the player
    EXPECT_EQ(LastVolume(), 0);
    for (int v : r.volumes) EXPECT_GE(v, 0);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::Silent);
}

TEST_F(Fader, InAGameTheSongFadesOutAtItsLastOrderPositionAndStartsAgain) {
    StartUp(true, true);
    Frames(126);
    ASSERT_EQ(g_Sound.MusicState, MusicStateId::Playing);

    // The menu (no replay flag) runs round its last position untouched.
    r.songPosition = 5;  // numpos 6
    Frames(3);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::Playing);

    // With this flag set, reaching the last order position starts a fade-out with the same music
    // as the next one.
    g_Sound.FadeReplay = true;
    r.songPosition = 4;
    Frames(3);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::Playing) << "not yet the last position";
    r.songPosition = 5;
    Frames(1);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::FadingOut);
    EXPECT_EQ(g_Sound.NextMusic, 0) << "the same music follows";
    // The recorder's position moves only when a test sets it, so the replayed song is put back at
    // its beginning by hand.
    r.songPosition = 0;
    Frames(126);
    EXPECT_EQ(Loads("module 0"), 2);
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::FadingIn);
}

TEST_F(Fader, PauseAndResumeAroundAModeChange) {
    StartUp(true, true);
    Frames(126);
    PauseMusic();
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::Silent);
    EXPECT_FALSE(g_Sound.music->playing);
    // Pausing ends with a rewind, and resuming has to start the module again.
    EXPECT_EQ(r.calls.back(), "rewind");
    ResumeMusic();
    EXPECT_EQ(g_Sound.MusicState, MusicStateId::FadingIn);
    EXPECT_TRUE(g_Sound.music->playing);
    EXPECT_EQ(r.calls.back(), "start");
    EXPECT_EQ(LastVolume(), 0) << "resumed music fades in from silence";
}

TEST_F(Fader, EffectsPlayOnlyWhenOnAndEachStartIsItsOwn) {
    StartUp(false, true);
    PlaySound(9);
    // The request made while effects are off is dropped, not kept: the full list below holds a
    // single "play 9".
    EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "play 9"), 0);
    EnableSounds(true);
    PlaySound(9);
    for (int i = 0; i < 4; ++i) PlaySound(5);  // a bomb taking out three walls
    // One below and one above the valid indices 0 to SampleCount - 1; neither may reach the
    // player.
    PlaySound(-1);
    PlaySound(SampleCount);
    std::vector<std::string> plays;
    for (const std::string& c : r.calls)
        if (c.rfind("play", 0) == 0) plays.push_back(c);
    EXPECT_EQ(plays, (std::vector<std::string>{"play 9", "play 5", "play 5", "play 5", "play 5"}));
    // The load hook leaves panning at 0 and no other hook writes it, so 128 comes from the sound
    // code.
    EXPECT_EQ(g_Sound.samples[3]->handle->panning, 128);
}

TEST_F(Fader, WithoutADeviceEveryOperationIsANoOpAndInitStillSucceeds) {
    // Makes both Init and IsReady report failure.
    r.ready = false;
    EXPECT_EQ(InitSound(), 1);
    EnableSounds(true);
    EnableMusic(true);
    PlaySound(1);
    EXPECT_EQ(PlayMusic(2), 1);
    FadeToMusic(1);
    FadeOutMusic();
    PauseMusic();
    ResumeMusic();
    Frames(200);
    StopMusic();
    // The exact list shows that no module was loaded, started or rewound. Sample loads are not
    // recorded in calls, hence the separate count below.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"init"}));
    EXPECT_TRUE(r.volumes.empty());
    EXPECT_EQ(r.livingSamples, 0);
    EXPECT_EQ(g_Sound.music, nullptr);
}

// Fatal load failures end the process with status 1 and the message.
using FaderDeath = Fader;

TEST_F(FaderDeath, SoundFilesThatCannotBeLoadedAreFatal) {
    struct Case {
        const char* what;
        std::string file, content;
        // Samples are loaded by InitSound, so those cases end there; the module cases also need
        // music switched on to reach their load.
        bool music;
        const char* message;
    } cases[] = {
        {"missing sample", LoosePath(SampleTable[7]), "", false, "Couldn't Load Sample: zip:data.pak,data/sfx/transfor.wav"},
        {"undecodable sample", LoosePath(SampleTable[7]), "junk", false, "Couldn't Load Sample: zip:data.pak,data/sfx/transfor.wav"},
        {"missing module", LoosePath(MusicTable[0]), "", true, "Couldn't Load Module: zip:data.pak,data/sfx/musicmenu.zik"},
        {"undecodable module", LoosePath(MusicTable[0]), "junk", true,
         "Cannot Load Module: 'zip:data.pak,data/sfx/musicmenu.zik' \n mikmod said: 'Not an XM module'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty content stands for a missing file, while "junk" leaves a file that the load hooks
        // refuse.
        if (c.content.empty()) std::remove(c.file.c_str());
        else WriteBytes(c.file, c.content);
        // EXPECT_EXIT takes a regular expression, so the dots and other special characters of the
        // message are escaped to match literally.
        std::string escaped;
        for (char ch : std::string(c.message)) {
            if (std::strchr("\\.^$|()[]{}*+?", ch)) escaped += '\\';
            escaped += ch;
        }
        // The statement runs in a child process, so its loads never touch this recorder's counts.
        // Reaching exit(0) means nothing was fatal, and the expected status 1 then fails the case.
        EXPECT_EXIT(
            {
                InitSound();
                if (c.music) EnableMusic(true);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), escaped);
        // Puts back the content written by SetUp. Otherwise a broken sample 7 would end InitSound
        // before the module cases reached their own failure.
        WriteBytes(c.file, c.music ? "module 0" : "sample 7");
    }
}

}  // namespace
