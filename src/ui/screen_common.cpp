/*
 * Opens fonts from their records and draws the two backdrops. MenuBackdropScreen::Draw fixes the
 * order: scene, then the derived class's Draw2D inside the 2D block, then the pointer on top.
 */
#include "ui/screen_common.h"

#include "game/state/app_state.h"
#include "gfx/gl2d.h"
#include "scene/board_scene.h"
#include "scene/menu_scene.h"
#include "ui/hud.h"

int PointSizeOf(const GLFontTTF& f, const FontSpec& spec) { return f.pointSize > 0 ? f.pointSize : spec.size; }

void OpenSpecFont(GLFontTTF& font, const FontSpec& spec, float shadowR, float shadowG, float shadowB) {
    // Closing first lets one font object be opened again with another record.
    font.Close();
    font.Open(spec.path, spec.size);
    ApplyFontSpec(font, spec);
    font.SetShadowColor(shadowR, shadowG, shadowB);
    font.alpha = 1;
}

void MenuBackdropScreen::Update(float step) { g_App.ScenePhase += step * phaseRate; }

void MenuBackdropScreen::Draw() {
    DrawMenuScene(false);
    Begin2D();
    Draw2D();
    End2D();
    if (drawPointer) DrawPointer(g_App.MouseState.x, g_App.MouseState.y, 16);
}

void DrawBoardWithHud() {
    DrawBoardScene();
    Begin2D();
    DrawHud();
    End2D();
}
