/*
 * Plays the effects and one music module through the function table g_SoundPlayer, with all state
 * kept in g_Sound. InitSound loads the effects and leaves both switches off; EnableSounds and
 * EnableMusic turn them on. Music changes run as a small state machine: the calls set MusicState,
 * MusicLevel and NextMusic, and UpdateMusic, called repeatedly, moves the level and swaps modules
 * once a fade-out reaches zero. CloseSound frees samples and music before it shuts the player
 * down.
 */
#include "sound/sound.h"

#include <SDL/SDL.h>
#include <mikmod.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "res/resource.h"
#include "sound/sound_player.h"

const char SampleTable[SampleCount][SoundPathSize] = {
    "zip:data.pak,data/sfx/menuchoix.wav", "zip:data.pak,data/sfx/menuclic.wav",
    "zip:data.pak,data/sfx/back.wav",      "zip:data.pak,data/sfx/error1.wav",
    "zip:data.pak,data/sfx/error2.wav",    "zip:data.pak,data/sfx/explo.wav",
    "zip:data.pak,data/sfx/selbomb.wav",   "zip:data.pak,data/sfx/transfor.wav",
    "zip:data.pak,data/sfx/message.wav",   "zip:data.pak,data/sfx/push.wav",
};

const char MusicTable[MusicCount][SoundPathSize] = {
    "zip:data.pak,data/sfx/musicmenu.zik", "zip:data.pak,data/sfx/musicjeu1.zik",
    "zip:data.pak,data/sfx/musicjeu2.zik", "zip:data.pak,data/sfx/musicjeu3.zik",
    "zip:data.pak,data/sfx/musicjeu4.zik",
};

SoundState g_Sound;

namespace {
bool Ready() { return g_SoundPlayer.IsReady(); }

// A last fade-out step may overshoot below 0; the player never gets a
// negative volume.
int FaderVolume() { return g_Sound.MusicLevel > 0 ? int(g_Sound.MusicLevel) : 0; }

void DestroyMusic() {
    delete g_Sound.music;
    g_Sound.music = nullptr;
}
}  // namespace

// --- SoundSample -----------------------------------------------------------

SoundSample::~SoundSample() {
    // Goes through the player, so samples must be deleted before the player quits, as CloseSound
    // does.
    if (handle) g_SoundPlayer.FreeSample(handle);
    handle = nullptr;
}

void SoundSample::Load(const char* path) {
    SDL_RWops* rw = OpenResourceStream(path);
    SAMPLE* s = rw ? g_SoundPlayer.LoadSample(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) ReportFatalError("Couldn't Load Sample: %s\n", path);
    // 128 is the middle of MikMod's 0 to 255 panning range.
    s->panning = 128;
    handle = s;
}

// --- MusicModule -----------------------------------------------------------

MusicModule::~MusicModule() {
    // Stop rewinds through the handle, so it has to come before the module is freed.
    Stop();
    if (handle) g_SoundPlayer.FreeModule(handle);
    handle = nullptr;
    std::free(name);
    name = nullptr;
}

void MusicModule::Load(const char* path) {
    SDL_RWops* rw = OpenResourceStream(path);
    if (!rw) ReportFatalError("Couldn't Load Module: %s\n", path);
    MODULE* m = g_SoundPlayer.LoadModule(rw);
    SDL_RWclose(rw);
    if (!m) ReportFatalError("Cannot Load Module: '%s' \n mikmod said: '%s'", path, g_SoundPlayer.ErrorText());
    // The song starts over by itself after its last order position.
    m->wrap = 1;
    m->initvolume = 0;
    handle = m;
    std::free(name);
    // A private copy released with free, not delete; the destructor frees it.
    name = strdup(path);
}

void MusicModule::SetVolume(int v) {
    // 200 becomes 128 and -5 becomes 0. The fader calls g_SoundPlayer directly, so this field does
    // not follow a fade.
    volume = v < 0 ? 0 : v > 128 ? 128 : v;
    g_SoundPlayer.SetVolume(volume);
}

void MusicModule::Start() {
    // A second call while playing does nothing, which keeps the volume from jumping to 60 in
    // mid-song.
    if (playing || !handle) return;
    g_SoundPlayer.StartModule(handle);
    SetVolume(60);
    playing = true;
}

void MusicModule::Stop() {
    if (!playing) return;
    g_SoundPlayer.SetVolume(0);
    if (handle) g_SoundPlayer.RewindModule(handle);
    playing = false;
}

// --- the layer ---------------------------------------------------------------

int InitSound() {
    // Whether the device opened is asked through Ready. Without one the sample pointers stay null
    // and the function still returns 1.
    g_SoundPlayer.Init();
    if (Ready()) {
        for (int i = 0; i < SampleCount; ++i) {
            g_Sound.samples[i] = new (std::nothrow) SoundSample;
            if (!g_Sound.samples[i]) return 0;
            g_Sound.samples[i]->Load(SampleTable[i]);
        }
    }
    g_Sound.soundsOn = false;
    g_Sound.musicOn = false;
    g_Sound.music = nullptr;
    g_Sound.MusicState = MusicStateId::Silent;
    g_Sound.MusicLevel = 0;
    g_Sound.NextMusic = -1;
    return 1;
}

void CloseSound() {
    if (Ready()) {
        for (SoundSample*& s : g_Sound.samples) {
            delete s;
            s = nullptr;
        }
        DestroyMusic();
    }
    g_SoundPlayer.Quit();
    g_Sound.MusicState = MusicStateId::Silent;
    g_Sound.MusicLevel = 0;
}

void EnableSounds(bool on) {
    // Without a device the switch keeps its old value.
    if (!Ready()) return;
    g_Sound.soundsOn = on;
}

void EnableMusic(bool on) {
    if (!Ready()) return;
    g_Sound.musicOn = on;
    if (on) {
        // Loads the menu music anew and fades it in, even if another module was running.
        PlayMusic(0);
        return;
    }
    // The module keeps running; the Silent state makes the next UpdateMusic set the volume to 0.
    g_Sound.MusicLevel = 0;
    g_Sound.MusicState = MusicStateId::Silent;
    // Off before any music was loaded (start-up with the option off): the
    // menu module is loaded and runs silently all the same, so that the
    // game's later switches find a module in place.
    if (!g_Sound.music) PlayMusic(0);
}

void PlaySound(int index) {
    if (!Ready() || !g_Sound.soundsOn || index < 0 || index >= SampleCount) return;
    SoundSample* s = g_Sound.samples[index];
    if (s && s->handle) g_SoundPlayer.PlaySample(s->handle);
}

int PlayMusic(int index) {
    if (!Ready()) return 1;
    // A bad index is refused before the current music is touched.
    if (index < 0 || index >= MusicCount) return 0;
    if (g_Sound.music) {
        g_SoundPlayer.SetVolume(0);
        g_Sound.music->Stop();
        // The old module is destroyed before the new one loads, so there is at most one at a time.
        DestroyMusic();
    }
    MusicModule* m = new (std::nothrow) MusicModule;
    if (!m) return 0;
    g_Sound.music = m;
    m->Load(MusicTable[index]);
    m->Start();
    g_SoundPlayer.SetVolume(0);
    g_Sound.CurrentMusic = index;
    g_Sound.MusicLevel = 0;
    // With music switched off the module still runs, held at volume 0 by the Silent state.
    g_Sound.MusicState = g_Sound.musicOn ? MusicStateId::FadingIn : MusicStateId::Silent;
    return 1;
}

void PauseMusic() {
    if (!Ready() || !g_Sound.musicOn) return;
    g_SoundPlayer.SetVolume(0);
    // Stop rewinds the song but the module stays loaded, so ResumeMusic starts it from the
    // beginning.
    if (g_Sound.music) g_Sound.music->Stop();
    g_Sound.MusicLevel = 0;
    g_Sound.MusicState = MusicStateId::Silent;
}

void ResumeMusic() {
    if (!Ready() || !g_Sound.musicOn) return;
    if (g_Sound.music) {
        g_Sound.music->Start();
        // Start leaves the volume at 60: the fade must begin from silence.
        g_SoundPlayer.SetVolume(0);
    }
    g_Sound.MusicLevel = 0;
    g_Sound.MusicState = MusicStateId::FadingIn;
}

void StopMusic() {
    if (!Ready()) return;
    // Works with music switched off too. NextMusic is left alone because UpdateMusic reads it
    // after this call.
    g_Sound.MusicState = MusicStateId::Silent;
    g_Sound.MusicLevel = 0;
    g_SoundPlayer.SetVolume(0);
    if (g_Sound.music) g_Sound.music->Stop();
    DestroyMusic();
}

void FadeToMusic(int index) {
    if (!Ready() || !g_Sound.musicOn) return;
    g_Sound.NextMusic = index;
    // The fade starts from the full level whatever the level was, so a call during a fade-in first
    // jumps to 63.
    g_Sound.MusicLevel = MusicFullLevel;
    g_SoundPlayer.SetVolume(int(MusicFullLevel));
    g_Sound.MusicState = MusicStateId::FadingOut;
}

void FadeOutMusic() {
    if (!Ready()) return;
    // -1 means nothing follows: the module is destroyed at the end of the fade. Unlike
    // FadeToMusic, the fade goes down from the current level.
    g_Sound.NextMusic = -1;
    g_Sound.MusicState = MusicStateId::FadingOut;
}

void UpdateMusic(float step) {
    if (!Ready()) return;
    // With a step of 1 the level moves by 0.5, so a full fade between 0 and 63 takes 126 updates.
    const float d = step * MusicFadeSpeed;
    switch (g_Sound.MusicState) {
    case MusicStateId::Silent:
        g_SoundPlayer.SetVolume(0);
        break;
    // Order positions count from 0, so a song with numpos 20 begins its replay fade at position
    // 19. FadeToMusic leaves this state, so the test does not fire again during the fade.
    case MusicStateId::Playing:
        g_SoundPlayer.SetVolume(FaderVolume());
        // In a game the song fades out on its last order position and
        // starts again, rather than running round for ever.
        if (g_Sound.FadeReplay && g_Sound.music && g_Sound.music->handle &&
            g_SoundPlayer.SongPosition(g_Sound.music->handle) == g_Sound.music->handle->numpos - 1)
            FadeToMusic(g_Sound.CurrentMusic);
        break;
    case MusicStateId::FadingIn:
        g_Sound.MusicLevel += d;
        // The level is cut to a whole number: 0.5 is still silent and 1.0 is the first audible
        // step.
        g_SoundPlayer.SetVolume(FaderVolume());
        if (g_Sound.MusicLevel >= MusicFullLevel) {
            g_Sound.MusicLevel = MusicFullLevel;
            g_Sound.MusicState = MusicStateId::Playing;
        }
        break;
    case MusicStateId::FadingOut:
        g_Sound.MusicLevel -= d;
        g_SoundPlayer.SetVolume(FaderVolume());
        if (g_Sound.MusicLevel <= 0) {
            g_Sound.MusicLevel = 0;
            // StopMusic destroys the module and sets Silent; PlayMusic must come after it, since
            // it loads the next module and sets the state that starts the fade-in.
            StopMusic();
            if (g_Sound.NextMusic != -1) PlayMusic(g_Sound.NextMusic);
        }
        break;
    }
}
