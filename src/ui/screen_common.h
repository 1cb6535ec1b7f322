// Pieces every game screen and message shares: fonts opened from a font.ini
// record with a given shadow colour, and the two backdrops (the menu scene
// for the menu screens, the board with its head-up display for the
// in-game ones).
#pragma once

#include "ui/modal_loop.h"
#include "ui/ttf_font.h"

// Opens the font a font.ini record names, at its size with its colours and
// shadow offset, the given shadow colour and alpha 1. A font that cannot be
// opened stays closed: its texts come back as -1 and draw nothing.
void OpenSpecFont(GLFontTTF& font, const FontSpec& spec, float shadowR, float shadowG, float shadowB);
// The size a font was opened at, or its record's while it is closed (layouts
// stay the same when a font file is missing).
int PointSizeOf(const GLFontTTF& f, const FontSpec& spec);

// A modal screen drawn over the menu scene (no emblem) with the pointer on
// top; the scene's clock advances by step x phaseRate a frame.
class MenuBackdropScreen : public ModalScreen {
protected:
    float phaseRate = 0.05f;
    bool drawPointer = true;

    void Update(float step) override;
    void Draw() override;
    // The screen's own 2D layer, inside Begin2D / End2D.
    virtual void Draw2D() = 0;
};

// The board and the head-up display under an in-game screen's 2D layer.
void DrawBoardWithHud();
