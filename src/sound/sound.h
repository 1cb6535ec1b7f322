// Sound effects and music: ten WAV effects and one looping module at a time,
// the menu music and the game music, switched by a fade-out and a fade-in.
// When no audio device opened, every operation returns at once (with
// success where it returns a value) and the game runs silently.
#pragma once

struct MODULE;
struct SAMPLE;

constexpr int SampleCount = 10;
constexpr int MusicCount = 5;
constexpr int SoundPathSize = 255;

// Index = the effect's number (see GameSound in game/hooks.h for the ones the
// rules play; 0, 1 and 8 belong to the menus and the message boxes).
extern const char SampleTable[SampleCount][SoundPathSize];
// 0 the menus, 1 a game; 2..4 are shipped but no screen picks them.
extern const char MusicTable[MusicCount][SoundPathSize];

enum SoundEffect : int {
    SoundMenuHighlight = 0,  // "menuchoix.wav"
    SoundMenuClick = 1,      // "menuclic.wav"
    SoundMessage = 8,        // "message.wav"
};

class SoundSample {
public:
    SoundSample() = default;
    SoundSample(const SoundSample&) = delete;
    SoundSample& operator=(const SoundSample&) = delete;
    virtual ~SoundSample();
    // A sample that cannot be opened or decoded ends the program with
    // "Couldn't Load Sample: <path>".
    void Load(const char* path);
    SAMPLE* handle = nullptr;
};

class MusicModule {
public:
    MusicModule() = default;
    MusicModule(const MusicModule&) = delete;
    MusicModule& operator=(const MusicModule&) = delete;
    virtual ~MusicModule();
    // Ends the program when the file cannot be opened or decoded.
    void Load(const char* path);
    // Player_Start and volume 60, once; music always begins here and the
    // callers drop the volume to 0 at once so that it fades in.
    void Start();
    // Volume 0 and back to the first row of the song; the player runs on.
    void Stop();
    void SetVolume(int v);  // clamped to 0..128 and handed to the player

    MODULE* handle = nullptr;
    bool playing = false;
    int volume = 0;
    char* name = nullptr;
};

enum class MusicStateId : int { Silent = 0, Playing = 1, FadingIn = 2, FadingOut = 3 };

struct SoundState {
    SoundSample* samples[SampleCount] = {};
    bool soundsOn = false;
    bool musicOn = false;
    MusicModule* music = nullptr;
    int CurrentMusic = 0;
    MusicStateId MusicState = MusicStateId::Silent;
    float MusicLevel = 0;  // 0..63: the player's scale runs to 128, the music never beyond 63
    int NextMusic = -1;
    bool FadeReplay = false;
};

extern SoundState g_Sound;

// The fader's full volume and its speed per frame unit.
constexpr float MusicFullLevel = 63;
constexpr float MusicFadeSpeed = 0.5f;

// 1, or 0 when a sample object cannot be allocated (start-up stops then).
int InitSound();
void CloseSound();
void EnableSounds(bool on);
void EnableMusic(bool on);
void PlaySound(int index);
int PlayMusic(int index);
void PauseMusic();
void ResumeMusic();
void StopMusic();
void FadeToMusic(int index);
void FadeOutMusic();
void UpdateMusic(float step);
