// The 3D scene behind the menus and the menu screens: on the main and Game
// pages a morphing car on a scrolling floor with the emblem above it, on
// every other page a slowly turning background object; plus the mouse
// pointer all menu screens share.
//
// What the program calls, and when:
//   start-up (after the video mode, the fonts and the menus):
//                 LoadMenuScene() then LoadMenuCar(); a 0 stops start-up.
//                 LoadMenuScene also creates the board's display-list names,
//                 so start-up does not call CreateBoardSceneLists itself.
//   menu frame:   the camera is the menu view (ApplyCamera(0, 0, 1.5)) and
//                 MenuLightsOn() is in force; DrawMenuScene(showEmblem)
//                 clears colour and depth and draws; then the page, the
//                 footer and DrawPointer(x, y, 16).
//   a game starts or a saved game is loaded: FreeMenuCar();
//   play returns to the menu: LoadMenuCar() (0 is fatal).
//   resolution change (after the mode was reopened): ReloadMenuScene(), the
//                 2D layers, then ReloadMenuCar(); if the change failed:
//                 FreeMenuScene().
//   shutdown:     FreeMenuScene(); FreeMenuCar().
#pragma once

#include "game/state/math3d.h"
#include "gfx/material.h"
#include "gfx/objet3d.h"
#include "scene/menu_floor.h"

// The menu scene's resources: one instance, g_MenuScene.
struct MenuScene {
    Texture pointer;
    Objet3D background;    // fondmenu.3do
    Texture floor;         // solmenu.png
    Texture floorShading;  // solmenushadow.png, blended over the floor
    Texture carShadow;     // shadowcar.png

    Objet3D car;             // carmenu.3do
    Objet3D carMorphTarget;  // carmenumorph.3do
    Objet3D MenuCarMorph;
    // Front right, front left, rear right, rear left (hidden in the morph
    // and drawn one by one, spinning about their centres).
    Mesh3D* wheels[4] = {};
    Vector3f MenuWheelCentres[4];
    Material* wheelMaterial = nullptr;  // the first wheel's

    Objet3D logo;             // logo.3do, normalised
    Objet3D logoMorphTarget;  // logomorph.3do, normalised alike
    Objet3D LogoMorph;

    // What the frame is cleared to: the floor shading's own colour (its
    // corner pixel), so that the floor's far edge melts into the clear.
    float clearColour[3] = {0, 0, 0};

    bool carLoaded = false;

    // The fragment-saving ways of drawing the same picture (menu_floor.h);
    // not a player option.
    MenuShortcuts shortcuts;
    // Floor units from the centre within which the haze is clear and beyond
    // which it hides the floor.
    HazeRadii haze;
};

extern MenuScene g_MenuScene;

// Directory both the object and the texture loader point at while the menu
// scene loads.
extern const char* const MenuSceneDirectory;  // "zip:data.pak,data/gfx/3d/"

// 1 when the background, the floor, its shading and the car shadow are
// loaded (the pointer may be missing); 0 after the first failure, with its
// message on stderr. Also sets the scene constants and the board's lists.
int LoadMenuScene();
// 1 when the car, its morph target, the emblem and its target are loaded.
int LoadMenuCar();
void FreeMenuCar();
// After the video mode was reopened: new list names, textures and lists.
void ReloadMenuScene();
void ReloadMenuCar();
void FreeMenuScene();

// One menu frame's scene; showEmblem on the main and Game pages.
void DrawMenuScene(bool showEmblem);
// The pointer image as a square of 2 * halfSize pixels, its top-left corner
// at (x, y) in window pixels.
void DrawPointer(int x, int y, int halfSize);

// The emblem's scale and centre: each axis of the box (min, max) brought to
// `side`. An axis on which the box is flat takes the smallest scale of the
// others (all 1 when the box is a point), so a flat emblem keeps its
// proportions instead of being blown up to infinity.
void EmblemNormalisation(const Vector3f& min, const Vector3f& max, float side, Vector3f& centre,
                         Vector3f& scale);
