// What the player sees over the board while a game runs: the head-up
// display (four icons, the area, level and move numbers, their labels), the
// picture of the previous screen fading out at a level start, and the short
// modal messages of a game (help, level start with its code, level won,
// game won, the save-demo question). Every message keeps drawing the board
// and the HUD and returns when the player releases a key (or answers).
#pragma once

#include "gfx/gl2d.h"
#include "ui/ttf_font.h"

struct HudFonts {
    GLFontTTF numbers;  // FontGameSmall
    GLFontTTF labels;   // FontGameSmall's file, 14 points, bold, red to yellow
    int area = -1, level = -1, moves = -1;
    int iconBomb = -1, iconStage = -1, iconLevel = -1, iconMoves = -1;
    bool open = false;
};
extern HudFonts g_HudFonts;

// Closes the HUD fonts if open, opens them, then BuildHudTexts.
void OpenHudFonts();
// The seven texts rendered anew from g_Game (opening the fonts first when a
// game has not opened them yet).
void BuildHudTexts();
void CloseHudFonts();
// In the 2D mode.
void DrawHud();

// The frozen picture of the screen that fades out at a level start.
extern GLBitmap2D TransitionImage;
extern float TransitionTime;
// GrabScreen, Resample(768, 512), MakeTiles(256, 256), TransitionTime = 100.
void CaptureTransition();
void ReleaseTransition();

void HudPause(float frameUnits);
// 0 objects, 1 blocked objects, 2 bombs.
void HelpMessage(int kind);
void SaveDemoQuestion();
void LevelStartMessage();
void LevelWonMessage();
void GameWonScreen();
