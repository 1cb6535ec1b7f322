#include <mikmod.h>

#include "platform/audio_glue.h"
#include "sound/sound_player.h"

namespace {

// 44.1 kHz as the game always had; a 4096-byte device buffer is 1024 stereo
// frames, about 23 ms, short enough that a click follows its key at once.
// Eight effect voices: a bomb starts its explosion once per destroyed wall
// plus once more in the same frame, and each start keeps its own voice.
constexpr int OutputRate = 44100;
constexpr int DeviceBufferBytes = 4096;
constexpr int EffectVoices = 8;

bool Init() { return AudioGlueInit(OutputRate, DeviceBufferBytes, EffectVoices); }

void FreeModule(MODULE* m) {
    AudioGlueLock();
    Player_Free(m);
    AudioGlueUnlock();
}

void StartModule(MODULE* m) {
    AudioGlueLock();
    Player_Start(m);
    AudioGlueUnlock();
}

void RewindModule(MODULE* m) {
    AudioGlueLock();
    if (Player_GetModule() == m) {
        Player_SetPosition(0);
    } else {
        m->sngpos = 0;
        m->patpos = 0;
    }
    AudioGlueUnlock();
}

int SongPosition(MODULE* m) {
    AudioGlueLock();
    int pos = m->sngpos;
    AudioGlueUnlock();
    return pos;
}

void SetVolume(int volume) {
    AudioGlueLock();
    Player_SetVolume(static_cast<SWORD>(volume));
    AudioGlueUnlock();
}

void FreeSample(SAMPLE* s) {
    AudioGlueLock();
    Sample_Free(s);
    AudioGlueUnlock();
}

void PlaySample(SAMPLE* s) {
    AudioGlueLock();
    Sample_Play(s, 0, SFX_CRITICAL);
    AudioGlueUnlock();
}

const char* ErrorText() { return MikMod_strerror(MikMod_errno); }

}  // namespace

SoundPlayer MikModSoundPlayer() {
    SoundPlayer p;
    p.Init = Init;
    p.IsReady = AudioGlueIsReady;
    p.Quit = AudioGlueQuit;
    p.LoadModule = AudioGlueLoadModuleRW;
    p.FreeModule = FreeModule;
    p.StartModule = StartModule;
    p.RewindModule = RewindModule;
    p.SongPosition = SongPosition;
    p.SetVolume = SetVolume;
    p.LoadSample = AudioGlueLoadSampleRW;
    p.FreeSample = FreeSample;
    p.PlaySample = PlaySample;
    p.ErrorText = ErrorText;
    return p;
}

SoundPlayer g_SoundPlayer = MikModSoundPlayer();
