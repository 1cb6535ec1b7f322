// Everything the rules and the lifecycle call outside the puzzle itself:
// the scene, sound, overlays, screens, camera, lights, themes, screen capture,
// and the score and demo files. The program fills g_GameHooks at start-up;
// every entry starts as a no-op (the exit entry excepted), so the rules run
// headless, and tests put recorders in.
#pragma once

#include "game/state/app_state.h"
#include "game/state/math3d.h"

enum class HelpTopic : int { Objet = 0, Blocked = 1, Bomb = 2 };
enum class MenuPageId : int { Main = 0, InGame = 1 };

// Sound effect indices the rules play.
enum GameSound : int {
    SoundBack = 2,       // "back.wav": undo
    SoundError1 = 3,     // "error1.wav": push against two objects
    SoundError2 = 4,     // "error2.wav": dead push, refused bomb
    SoundExplosion = 5,  // "explo.wav"
    SoundSelectBomb = 6, // "selbomb.wav"
    SoundTransform = 7,  // "transfor.wav": object fixed
    SoundPush = 9,       // "push.wav"
};

struct GameHooks {
    // Sound layer.
    void (*PlaySound)(int index);
    void (*FadeToMusic)(int music);  // 0 menu, 1 game

    // Head-up display and in-game overlays.
    void (*BuildHudTexts)();
    void (*FreeHudTexts)();
    void (*HelpMessage)(HelpTopic topic);
    void (*HudPause)(float frameUnits);
    void (*LevelWonMessage)();
    void (*GameWonScreen)();
    // Asks whether to keep the demo of the won level and writes it when the
    // player agrees.
    void (*SaveDemoQuestion)();
    void (*LevelStartMessage)();
    // GrabScreen, Resample(768, 512), MakeTiles(256, 256) into the
    // transition image, and TransitionTime = 100.
    void (*CaptureTransition)();
    void (*SetFadeReplay)(bool on);

    // Board scene. BuildBoardScene is its first step (static entries and
    // display lists), BakeShadows the second.
    void (*BuildBoardScene)();
    void (*BakeShadows)();
    void (*AddTraceMark)(int kind, int x, int y, float angle);
    void (*ClearTraceMarks)();
    bool (*LoadTheme)(int index);
    void (*UnloadTheme)();  // also sets CurrentTheme = -1

    // Camera and lights.
    void (*ApplyCamera)(const CameraView& view);
    void (*BoardLightsOn)();
    void (*MenuLightsOn)();

    // Menus and screens.
    void (*SetCurrentMenu)(MenuPageId page);
    void (*LoadScreen)();
    void (*SaveScreen)();
    void (*HighScoreScreen)();
    void (*NameEntryScreen)(int area, int level);
    void (*LoadMenuCar)();
    bool (*SaveScreenShot)(const char* fileName);

    // Score table and demo files.
    // Stores moves as the level's best when strictly smaller; true then.
    bool (*IsBetterScore)(int area, int level, int moves);
    void (*WriteScoreFile)();
    // Reads the demo of (area, level) into the recording, the difficulty
    // and the mirror flags into the state.
    bool (*ReadDemo)(int area, int level);

    // Loads the level file of an area into g_LevelSet. The default resolves
    // LevelFilePath(area) to a plain file and calls LoadLevelFile; tests put
    // their own boards in.
    bool (*LoadAreaLevels)(int area);

    // Fatal end during a game (a level file or theme that cannot be
    // loaded): normal shutdown, SDL_Quit, exit with this status. The default
    // calls std::exit; tests replace it (the caller returns right after).
    void (*EndProgram)(int status);
};

extern GameHooks g_GameHooks;

// Every entry back to its default.
void ResetGameHooks();

// What the rules read from the loaded theme (its theme.ini values): the roll
// of a pushed object per step, degrees about x, y, z, for moves North/South
// (vertical) and East/West (horizontal). The scene fills it when a theme
// loads.
struct ThemeRules {
    Vector3f BlocRotateVertical;
    Vector3f BlocRotateHorizontal;
};

extern ThemeRules g_ThemeRules;
