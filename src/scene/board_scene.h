// The board scene on screen: its construction from the grid (static
// entries, display lists, baked wall shadows) and its drawing once per game
// frame, plus the camera, the two light set-ups and the opening of the 3D
// view.
//
// What the program calls, and when:
//   start-up (after the video mode):  InitSceneView(w, h) opens the mode;
//                                     CreateBoardSceneLists() once.
//   level start:  UnloadTheme(); LoadTheme(CurrentTheme = 0); SetUpLevel
//                 (game) which runs BuildBoardScene() and BakeShadows()
//                 through the hooks (InstallSceneHooks) and empties the
//                 trace marks.
//   game frame:   FadeTraceMarks(step); DrawBoardScene(); HUD; swap;
//                 RunGameFrame; mouse camera. DrawBoardScene leaves the
//                 model-view matrix as it found it, so ApplyCamera is needed
//                 only when the view changes (level start, preset keys,
//                 mouse drag).
//   resolution change: ReopenSceneView(w, h); RecreateBoardSceneLists();
//                 theme textures and lists are rebuilt by the next level start
//                 or by ReloadBoardScene().
//   shutdown:     UnloadTheme(); DeleteBoardSceneLists().
#pragma once

#include "game/state/app_state.h"

// Display-list names (−1 until CreateBoardSceneLists).
extern int FloorList, TileList, BorderList, DetailList;

// Generates the four names, in the order floor, tile, border, detail.
void CreateBoardSceneLists();
void DeleteBoardSceneLists();
// After the context was reopened: new names, then a rebuild of the loaded
// theme's textures and lists and of the scene from the current grid.
void RecreateBoardSceneLists();
void ReloadBoardScene();

// First step: static entries, FloorList, TileList, BorderList from g_Game.grid.
void BuildBoardScene();
// Second step: the wall shadows baked into the detail texture, DetailList.
void BakeShadows();
// Only the static entries (part of the first step).
void BuildStaticEntries();

// The walls and special pieces of the grid merged into one display list per
// material, compiled with the first step. Drawing a few dozen small pieces
// one by one costs far more in per-draw overhead than their few thousand
// triangles; merged, the whole static board is a handful of draws. Entries
// whose objects need per-frame texture coordinates (environment maps) and
// the morphing objects in holes stay out and are drawn one by one.
extern int StaticBatchList;  // -1 until first compiled
bool StaticEntryBatched(int index);
void DrawStaticBatch();
// Drops the merged list and the wheel lists (their textures and meshes are
// gone with the theme).
void InvalidateStaticBatch();

// One of the car's four wheels, under the wheel material the caller has
// applied. The wheels keep their shape, so the first step compiles each into
// a list of its bare geometry; drawn through DrawMesh instead, every wheel
// would apply the same material again and hand over its arrays anew, eight
// times a frame with the mirror image. A wheel that morphs, is
// environment-mapped or has a material of its own is drawn by DrawMesh.
void DrawWheel(int index);

// Opens the video mode at that size (field of view 45, near 0.01, far 1000),
// then the lighting model and the board lights. 1 on success.
int InitSceneView(int width, int height);
// The same after a change of resolution (the mode is reopened).
int ReopenSceneView(int width, int height);

// Counts the openings of the 3D view: GL objects made under an earlier one
// are gone.
int SceneViewGeneration();

void BoardLightsOn();
void MenuLightsOn();
void ApplyCamera(float yaw, float pitch, float distance);

// One game frame of the board: clears only the depth buffer.
void DrawBoardScene();

// Fills the game's hook table with the scene's operations.
void InstallSceneHooks();
