// Themes: the directory of models, textures and theme.ini that dresses the
// board. Found at start-up (CountThemes), loaded from scratch at every level
// start (UnloadTheme, then LoadTheme (CurrentTheme)), freed when play returns
// to the menu and at shutdown.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/material.h"
#include "gfx/objet3d.h"
#include "scene/theme_settings.h"

// "zip:data.pak,data/gfx/theme" + N + "/", N counted from 1.
extern const char* const ThemeRoot;

struct Theme : ThemeSettings {
    Texture border;
    Objet3D WallPiece[16];  // piece i is drawn for cell code 20 + i
    Objet3D explosion;
    Material* explosionMaterial = nullptr;  // faded per frame
    Objet3D car;
    Objet3D carMorphTarget;
    Objet3D CarMorph;
    // Front right, front left, rear right, rear left.
    Mesh3D* wheels[4] = {};
    Vector3f WheelCentres[4];
    Material* wheelMaterial = nullptr;
    Objet3D floor;
    Material* floorMaterial = nullptr;
    Texture* FloorTexture = nullptr;  // the floor material's base texture
    Objet3D objet;
    Objet3D objetMorphTarget;
    Objet3D ObjetMorphs[4];
    Objet3D bomb;
    Objet3D objetOn;
    Objet3D objetOnMorphTarget;
    Objet3D ObjetOnMorphs[4];
    Objet3D special;
    Objet3D background;
    Texture start, arrival, shadow, bombShadow, carShadow, detail, trace1, trace2;
    // The detail image as loaded (256 x 256 RGBA); the baked shadows are
    // combined from it into `detail` at every scene build.
    std::vector<uint8_t> DetailPixels;
    bool WallsBelowFloor = false;
    bool ThemeLoaded = false;
};

extern Theme g_Theme;
extern int ThemeCount;
extern int CurrentTheme;  // index from 0; -1 for none (menu)

// 1 when the theme directories are numbered without gaps from 1 (also when
// none is found); prints the numbering error and yields 0 otherwise.
int CountThemes();
// 1 when every resource of theme `index` is loaded; 0 after the first
// failure, with its message on stderr. Unloads a loaded theme first.
int LoadTheme(int index);
// The four wheels of a car model, by their mesh names, hidden from the body's
// drawing (the scene turns and draws them itself) with the centres of their
// boxes; a wheel the model lacks stays null with centre 0.
void FindCarWheels(Objet3D& car, Mesh3D* wheels[4], Vector3f centres[4]);
void UnloadTheme();

// True when the lowest point of wall piece 0 (already scaled) lies below
// -0.1 cell: the walls then stand in pits and the floor is laid only on
// wall cells.
bool ComputeWallsBelowFloor(float lowestY, float cellSize);

// The theme's lights into OpenGL lights 0 and 1 (ambient, diffuse, position;
// colours with alpha 1, positions directional) and both enabled.
void ApplyThemeLights(const ThemeSettings& s);
// Only the two positions again (they are transformed by the current
// model-view matrix, so the scene sets them after placing the camera).
void ApplyThemeLightPositions(const ThemeSettings& s);
