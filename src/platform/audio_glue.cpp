#include "platform/audio_glue.h"

#include <SDL/SDL.h>
#include <mikmod.h>

#include <cstdio>
#include <cstring>

namespace {

enum class GlueMode { Closed, Device, Offline };
GlueMode g_Mode = GlueMode::Closed;

// --- our MikMod driver ---------------------------------------------------
// Everything is MikMod's software mixer; the driver only says it is there
// and does nothing on Update, because the mix is pulled by SDL's callback.
BOOL DriverIsPresent() { return 1; }
void DriverUpdate() {}
void DriverCommandLine(const CHAR*) {}

MDRIVER MakeDriver() {
    MDRIVER d;
    std::memset(&d, 0, sizeof d);
    d.Name = "Zorvath SDL";
    d.Version = "Zorvath SDL output 1.0";
    d.HardVoiceLimit = 0;
    d.SoftVoiceLimit = 255;
    d.Alias = "zorvath";
    d.CmdLineHelp = nullptr;
    d.CommandLine = DriverCommandLine;
    d.IsPresent = DriverIsPresent;
    d.SampleLoad = VC_SampleLoad;
    d.SampleUnload = VC_SampleUnload;
    d.FreeSampleSpace = VC_SampleSpace;
    d.RealSampleLength = VC_SampleLength;
    d.Init = VC_Init;
    d.Exit = VC_Exit;
    d.Reset = nullptr;
    d.SetNumVoices = VC_SetNumVoices;
    d.PlayStart = VC_PlayStart;
    d.PlayStop = VC_PlayStop;
    d.Update = DriverUpdate;
    d.Pause = DriverUpdate;
    d.VoiceSetVolume = VC_VoiceSetVolume;
    d.VoiceGetVolume = VC_VoiceGetVolume;
    d.VoiceSetFrequency = VC_VoiceSetFrequency;
    d.VoiceGetFrequency = VC_VoiceGetFrequency;
    d.VoiceSetPanning = VC_VoiceSetPanning;
    d.VoiceGetPanning = VC_VoiceGetPanning;
    d.VoicePlay = VC_VoicePlay;
    d.VoiceStop = VC_VoiceStop;
    d.VoiceStopped = VC_VoiceStopped;
    d.VoiceGetPosition = VC_VoiceGetPosition;
    d.VoiceRealVolume = VC_VoiceRealVolume;
    return d;
}

MDRIVER g_Driver = MakeDriver();
bool g_Registered = false;

// SDL holds its audio lock while it runs this, so the main thread's player
// calls (made under AudioGlueLock) never interleave with a mix. VC_WriteBytes
// mixes into buffers MikMod allocated at start-up: nothing here allocates.
void AudioCallback(void*, Uint8* stream, int len) {
    VC_WriteBytes(reinterpret_cast<SBYTE*>(stream), static_cast<ULONG>(len));
}

bool OpenMikMod(int rate, int sfxVoices) {
    if (!g_Registered) {
        // Only our driver: MikMod must never go looking for a device itself.
        MikMod_RegisterDriver(&g_Driver);
        // The game's music is XM; its effects are WAV (built into MikMod).
        MikMod_RegisterLoader(&load_xm);
        g_Registered = true;
    }
    md_device = 0;
    md_mixfreq = static_cast<UWORD>(rate);
    md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_SOFT_MUSIC | DMODE_SOFT_SNDFX | DMODE_INTERP;
    md_pansep = 96;
    md_reverb = 0;
    if (MikMod_Init("")) {
        std::fprintf(stderr, "MikMod_Init: %s\n", MikMod_strerror(MikMod_errno));
        return false;
    }
    if (MikMod_SetNumVoices(-1, sfxVoices) || MikMod_EnableOutput()) {
        std::fprintf(stderr, "MikMod voices: %s\n", MikMod_strerror(MikMod_errno));
        MikMod_Exit();
        return false;
    }
    return true;
}

// --- MikMod reader over an SDL stream ------------------------------------
// Same contract as MikMod's own file reader: offsets are relative to iobase
// (a loader may move it to read a module embedded in a bigger file), Read is
// all-or-nothing, Get gives EOF past the end, and Eof turns true once a read
// came up short.
struct RWReader {
    MREADER core;
    SDL_RWops* rw;
    bool atEnd;
};

RWReader* Self(MREADER* r) { return reinterpret_cast<RWReader*>(r); }

int ReaderSeek(MREADER* r, long offset, int whence) {
    RWReader* s = Self(r);
    long target = whence == SEEK_SET ? offset + r->iobase : offset;
    int sdlWhence = whence == SEEK_SET ? RW_SEEK_SET : whence == SEEK_CUR ? RW_SEEK_CUR : RW_SEEK_END;
    if (SDL_RWseek(s->rw, target, sdlWhence) < 0) return -1;
    s->atEnd = false;
    return 0;
}

long ReaderTell(MREADER* r) { return SDL_RWtell(Self(r)->rw) - r->iobase; }

BOOL ReaderRead(MREADER* r, void* ptr, size_t size) {
    RWReader* s = Self(r);
    if (size == 0) return 1;
    if (SDL_RWread(s->rw, ptr, 1, static_cast<int>(size)) != static_cast<int>(size)) {
        s->atEnd = true;
        return 0;
    }
    return 1;
}

int ReaderGet(MREADER* r) {
    unsigned char c;
    if (SDL_RWread(Self(r)->rw, &c, 1, 1) != 1) {
        Self(r)->atEnd = true;
        return EOF;
    }
    return c;
}

BOOL ReaderEof(MREADER* r) { return Self(r)->atEnd ? 1 : 0; }

RWReader MakeReader(SDL_RWops* rw) {
    RWReader s;
    std::memset(&s, 0, sizeof s);
    s.core.Seek = ReaderSeek;
    s.core.Tell = ReaderTell;
    s.core.Read = ReaderRead;
    s.core.Get = ReaderGet;
    s.core.Eof = ReaderEof;
    // MikMod itself moves iobase to where the stream stands when a load
    // begins (it takes Tell() as the new base), so it starts at 0.
    s.core.iobase = 0;
    s.core.prev_iobase = 0;
    s.rw = rw;
    s.atEnd = false;
    return s;
}

}  // namespace

bool AudioGlueInit(int rate, int bufferBytes, int sfxVoices) {
    if (g_Mode != GlueMode::Closed) return g_Mode == GlueMode::Device;
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferBytes / 4);  // 4 bytes per stereo frame
    want.callback = AudioCallback;
    // MikMod must exist before the first callback can run.
    if (!OpenMikMod(rate, sfxVoices)) return false;
    // No "obtained" SDL_AudioSpec: SDL converts to whatever the device really takes,
    // so the callback always fills 16-bit stereo at our rate.
    if (SDL_OpenAudio(&want, nullptr) < 0) {
        std::fprintf(stderr, "Couldn't open audio: %s\n", SDL_GetError());
        MikMod_Exit();
        return false;
    }
    g_Mode = GlueMode::Device;
    SDL_PauseAudio(0);
    return true;
}

bool AudioGlueInitOffline(int rate, int sfxVoices) {
    if (g_Mode != GlueMode::Closed) return g_Mode == GlueMode::Offline;
    if (!OpenMikMod(rate, sfxVoices)) return false;
    g_Mode = GlueMode::Offline;
    return true;
}

bool AudioGlueIsReady() { return g_Mode != GlueMode::Closed; }

void AudioGlueQuit() {
    if (g_Mode == GlueMode::Device) {
        SDL_PauseAudio(1);
        SDL_CloseAudio();
    }
    if (g_Mode != GlueMode::Closed) MikMod_Exit();
    g_Mode = GlueMode::Closed;
}

size_t AudioGlueRender(void* out, size_t bytes) {
    if (g_Mode != GlueMode::Offline) return 0;
    return VC_WriteBytes(static_cast<SBYTE*>(out), static_cast<ULONG>(bytes));
}

void AudioGlueLock() {
    if (g_Mode == GlueMode::Device) SDL_LockAudio();
}

void AudioGlueUnlock() {
    if (g_Mode == GlueMode::Device) SDL_UnlockAudio();
}

MODULE* AudioGlueLoadModuleRW(SDL_RWops* stream) {
    if (!stream || g_Mode == GlueMode::Closed) return nullptr;
    RWReader reader = MakeReader(stream);
    AudioGlueLock();
    MODULE* m = Player_LoadGeneric(&reader.core, 64, 0);
    AudioGlueUnlock();
    return m;
}

SAMPLE* AudioGlueLoadSampleRW(SDL_RWops* stream) {
    if (!stream || g_Mode == GlueMode::Closed) return nullptr;
    RWReader reader = MakeReader(stream);
    AudioGlueLock();
    SAMPLE* s = Sample_LoadGeneric(&reader.core);
    AudioGlueUnlock();
    return s;
}
