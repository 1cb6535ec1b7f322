// The bridge between SDL's audio device and the MikMod player.
//
// MikMod knows exactly one output driver here, our own: it owns no device and
// mixes only when SDL's audio callback asks it to (VC_WriteBytes). The main
// thread reaches the player only under SDL's audio lock (AudioGlueLock), so
// the callback never sees a half-changed module or sample table, and the
// callback itself never allocates, opens files or waits on anything but that
// lock, which the main thread holds only for short player calls.
#pragma once

#include <cstddef>

struct SDL_RWops;
struct MODULE;
struct SAMPLE;

// Opens SDL's audio at rate Hz, 16-bit stereo, with a device buffer of
// bufferBytes, then MikMod with our driver and sfxVoices effect voices.
// False (and the layer stays not ready, every call below a no-op) when no
// device opens or MikMod refuses; SDL's and MikMod's reasons go to stderr.
bool AudioGlueInit(int rate, int bufferBytes, int sfxVoices);

// MikMod with our driver but without any device: the caller pulls the mix
// with AudioGlueRender. For offline renders (tools, tests, benchmarks).
bool AudioGlueInitOffline(int rate, int sfxVoices);

bool AudioGlueIsReady();

// Stops the device (if any), frees MikMod; tolerates a layer never opened.
void AudioGlueQuit();

// Mixes bytes of 16-bit stereo output into out, as the audio callback does.
// Only for an offline layer; returns the bytes written.
size_t AudioGlueRender(void* out, size_t bytes);

// Holds off the audio callback around player calls from the main thread.
// Nested use is fine; both are no-ops when no device is open.
void AudioGlueLock();
void AudioGlueUnlock();

// Module and WAV sample loading through a MikMod reader over an SDL read
// stream (the game's resource streams). The stream stays open: the caller
// closes it. Null on failure; MikMod_errno then tells why.
MODULE* AudioGlueLoadModuleRW(SDL_RWops* stream);
SAMPLE* AudioGlueLoadSampleRW(SDL_RWops* stream);
