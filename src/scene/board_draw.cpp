// Drawing the board once per game frame, the camera, the lights and the
// opening of the 3D view.
#include <GL/gl.h>

#include <cmath>

#include "game/state/app_state.h"
#include "game/game_state.h"
#include "gfx/gl_screen.h"
#include "res/options.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/floor_fold.h"
#include "scene/theme.h"

namespace {

void Bind(const Texture& t) {
    if (t.glName != -1) glBindTexture(GL_TEXTURE_2D, (GLuint)t.glName);
}

// The one-cell quad centred on the origin at y = 0, texture 0..1.
void CellQuad() {
    const float h = 0.5f * CellSize;
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex3f(-h, 0, -h);
    glTexCoord2f(1, 0);
    glVertex3f(h, 0, -h);
    glTexCoord2f(0, 1);
    glVertex3f(-h, 0, h);
    glTexCoord2f(1, 1);
    glVertex3f(h, 0, h);
    glEnd();
}

void CallOrDraw(Objet3D& o) {
    if (o.displayList != -1)
        glCallList((GLuint)o.displayList);
    else
        o.DrawObjectImmediate();
}

bool ReflectionOn() { return g_Options.Reflect && g_Theme.ReflectStrength != 0.0f; }

// The floor material is a blended one so that its second, translucent pass
// can let the mirror image through; at full alpha over an opaque texture its
// first pass replaces what lies under it exactly, and blending it would only
// read back half the screen for nothing.
bool FloorOpaque(const Theme& t) {
    const Material* m = t.floorMaterial;
    auto hasAlpha = [](const Texture* x) { return x && x->format == GL_RGBA; };
    return m && m->alpha >= 1.0f && !hasAlpha(m->baseTexture) && !hasAlpha(m->envTexture);
}

void SetMorphs() {
    const Theme& t = g_Theme;
    const float clock = g_Game.MorphClock;
    for (int i = 0; i < 4; ++i) {
        float p = 16.0f * i + clock;
        g_Theme.ObjetMorphs[i].ApplyMorph(MorphFactor(p, t.ObjetMorphType));
        g_Theme.ObjetOnMorphs[i].ApplyMorph(MorphFactor(p, t.ObjetTrouMorphType));
    }
    g_Theme.CarMorph.ApplyMorph(CarMorphFactor(clock, t.CarMorphType));
}

void Cull() {
    const float k = CellSize;
    UpdateFrustum();
    for (int i = 0; i < StaticEntries.count; ++i) {
        StaticEntry& e = StaticEntries.entries[i];
        e.visible = BoxInFrustum(e.boxMin, e.boxMax) ? 1 : 0;
    }
    for (int i = 0; i < g_Game.objetCount; ++i) {
        ObjetEntry& o = g_Game.objets[i];
        o.inView = o.active && BoxInFrustum(Vector3f{(o.posX - 0.5f) * k, 0, (o.posY - 0.5f) * k},
                                            Vector3f{(o.posX + 0.5f) * k, k, (o.posY + 0.5f) * k});
    }
    for (int i = 0; i < g_Game.bombCount; ++i) {
        BombEntry& b = g_Game.bombs[i];
        b.inView = b.active && BoxInFrustum(Vector3f{(b.posX - 0.5f) * k, b.bob * k, (b.posY - 0.5f) * k},
                                            Vector3f{(b.posX + 0.5f) * k, (b.bob + 1) * k, (b.posY + 0.5f) * k});
    }
}

void ComputeEnvFromCurrentMatrix(Objet3D& o) {
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    o.ComputeEnvMapCoords(m);
}

void TranslateToCar() {
    const float k = CellSize;
    glTranslatef(g_Game.carPosX * k, g_Game.carHeight * k, g_Game.carPosY * k);
    glRotatef(g_Game.heading, 0, 1, 0);
}

void DrawExplosions();

// Whether a piece of the merged wall list reaches below the floor plane by
// more than the dip the list lays onto it.
bool BatchBelowFloor() {
    for (int i = 0; i < StaticEntries.count; ++i)
        if (StaticEntryBatched(i) && StaticEntries.entries[i].boxMin.y <= -FloorDipCells * CellSize) return true;
    return false;
}

// Static entries, car, wheels, bombs and objects; the explosions only in the
// direct view (the mirror image leaves them out). With `cutAtFloor` what
// lies below the floor plane is clipped away: the merged wall list only when
// one of its pieces really reaches there (clipping a list that big costs the
// renderer's one vertex thread more than a tenth of the frame on all cores),
// the rest always.
void DrawSolids(bool explosions, bool cutAtFloor = false) {
    Theme& t = g_Theme;
    const float k = CellSize;

    if (cutAtFloor && BatchBelowFloor()) glEnable(GL_CLIP_PLANE0);
    DrawStaticBatch();
    if (cutAtFloor) glEnable(GL_CLIP_PLANE0);
    for (int i = 0; i < StaticEntries.count; ++i) {
        const StaticEntry& e = StaticEntries.entries[i];
        if (!e.visible || StaticEntryBatched(i)) continue;
        glPushMatrix();
        glTranslatef(e.x, 0, e.z);
        if (e.code == ObjetFixed) {
            Objet3D& m = t.ObjetOnMorphs[i % 4];
            m.ComputeEnvMapCoords(g_Screen.ModelviewMatrix);
            m.DrawObject();
        } else if (e.object) {
            // Pieces left out of the merged list (environment-mapped ones).
            e.object->DrawObject();
        }
        glPopMatrix();
    }

    glPushMatrix();
    TranslateToCar();
    ComputeEnvFromCurrentMatrix(t.CarMorph);
    t.CarMorph.DrawObject();
    glPopMatrix();

    // A car without its first wheel has no shared wheel material; the other
    // wheels then go through DrawMesh, which applies their own.
    if (t.wheelMaterial) ApplyMaterial(*t.wheelMaterial);
    for (int i = 0; i < 4; ++i) {
        Mesh3D* w = t.wheels[i];
        if (!w) continue;
        const Vector3f& c = t.WheelCentres[i];
        glPushMatrix();
        TranslateToCar();
        glTranslatef(c.x, c.y, c.z);
        glRotatef(g_Game.wheelAngle, 0, 0, 1);
        glTranslatef(-c.x, -c.y, -c.z);
        DrawWheel(i);
        glPopMatrix();
    }
    if (t.wheelMaterial) EndMaterial(*t.wheelMaterial);

    t.bomb.ComputeEnvMapCoords(g_Screen.ModelviewMatrix);
    for (int i = 0; i < g_Game.bombCount; ++i) {
        const BombEntry& b = g_Game.bombs[i];
        if (!b.inView) continue;
        glPushMatrix();
        glTranslatef(b.posX * k, b.bob * k, b.posY * k);
        t.bomb.DrawObject();
        glPopMatrix();
    }

    const Vector3f& rc = t.RotationCenter;
    for (int j = 0; j < g_Game.objetCount; ++j) {
        const ObjetEntry& o = g_Game.objets[j];
        if (!o.inView) continue;
        Objet3D& m = t.ObjetMorphs[j % 4];
        glPushMatrix();
        glTranslatef((rc.x + o.posX) * k, rc.y * k, (rc.z + o.posY) * k);
        glMultMatrixf(o.matrix);
        glTranslatef(-rc.x * k, -rc.y * k, -rc.z * k);
        ComputeEnvFromCurrentMatrix(m);
        m.DrawObject();
        glPopMatrix();
    }

    if (explosions) DrawExplosions();
    glDisable(GL_CLIP_PLANE0);
}

void DrawExplosions() {
    Theme& t = g_Theme;
    const float k = CellSize;
    for (int i = 0; i < g_Game.explosionCount; ++i) {
        const ExplosionEntry& x = g_Game.explosions[i];
        if (!x.active) continue;
        const float tt = x.progress, s = 1 - 3 * tt;
        glPushMatrix();
        glTranslatef(x.posX * k, 0, x.posY * k);
        glScalef(s, s, s);
        glRotatef(100 * s, 0, 1, 0);
        if (t.explosionMaterial) t.explosionMaterial->alpha = 1 + tt;
        // Drawn through the vertex path: the fading alpha is material state
        // that a compiled list would have frozen.
        t.explosion.DrawObject();
        glPopMatrix();
    }
}

// Flat things on the floor. Drawn over the floor alone they need no depth
// test; once the solids stand in the picture they are kept off them by it:
// everything else there lies behind the floor plane.
void FlatDepth(bool afterSolids) {
    if (afterSolids) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void EndFlatDepth() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
}

void DrawTraceMarks(bool afterSolids) {
    const float k = CellSize;
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    FlatDepth(afterSolids);
    Bind(g_Theme.trace1);
    int boundKind = 0;
    for (int i = 0; i < TraceMarks.count; ++i) {
        const TraceMark& m = TraceMarks.marks[i];
        if (m.kind != boundKind) {
            Bind(m.kind ? g_Theme.trace2 : g_Theme.trace1);
            boundKind = m.kind;
        }
        glColor4f(1, 1, 1, m.opacity);
        glPushMatrix();
        glTranslatef(m.column * k, 0, m.row * k);
        glRotatef(m.angle, 0, 1, 0);
        CellQuad();
        glPopMatrix();
    }
    glEnable(GL_CULL_FACE);
    EndFlatDepth();
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
}

void DrawMarksAndShadows(bool afterSolids) {
    const float k = CellSize;
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    FlatDepth(afterSolids);
    glColor4f(1, 1, 1, 1);
    if (TileList != -1) glCallList((GLuint)TileList);
    glDisable(GL_CULL_FACE);

    glPushMatrix();
    glTranslatef(g_Game.carPosX * k, 0, g_Game.carPosY * k);
    glRotatef(g_Game.heading, 0, 1, 0);
    Bind(g_Theme.carShadow);
    CellQuad();
    glPopMatrix();

    Bind(g_Theme.shadow);
    for (int i = 0; i < g_Game.objetCount; ++i) {
        const ObjetEntry& o = g_Game.objets[i];
        if (!o.inView) continue;
        glPushMatrix();
        glTranslatef(o.posX * k, 0, o.posY * k);
        CellQuad();
        glPopMatrix();
    }
    Bind(g_Theme.bombShadow);
    for (int i = 0; i < g_Game.bombCount; ++i) {
        const BombEntry& b = g_Game.bombs[i];
        if (!b.inView) continue;
        glPushMatrix();
        glTranslatef(b.posX * k, 0, b.posY * k);
        CellQuad();
        glPopMatrix();
    }
    EndFlatDepth();
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
}

int FinishSceneView() {
    const GLfloat white[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glEnable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
    BoardLightsOn();
    return 1;
}

void SetViewParameters() {
    g_Screen.fieldOfView = 45.0f;
    g_Screen.zNear = 0.01f;
    g_Screen.zFar = 1000.0f;
}

}  // namespace

namespace {
int s_SceneViewGeneration = 0;
}  // namespace

int SceneViewGeneration() { return s_SceneViewGeneration; }

int InitSceneView(int width, int height) {
    ++s_SceneViewGeneration;
    SetViewParameters();
    if (!OpenScreen(width, height, true)) return 0;
    return FinishSceneView();
}

int ReopenSceneView(int width, int height) {
    ++s_SceneViewGeneration;
    SetViewParameters();
    if (!ReopenScreen(width, height, true)) return 0;
    return FinishSceneView();
}

void BoardLightsOn() { ApplyThemeLights(g_Theme); }

void MenuLightsOn() {
    const GLfloat ambient[4] = {0, 0, 0, 1}, diffuse[4] = {1, 1, 1, 1}, position[4] = {0, 0, 2, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
}

void ApplyCamera(float yaw, float pitch, float distance) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -distance);
    glRotatef(pitch, -1, 0, 0);
    glRotatef(yaw, 0, -1, 0);
}

namespace {

// The background: with `behindBoard` it is drawn after the floor with the
// depth test, so only the pixels the board leaves free are shaded; `camera`
// is the model-view matrix of the camera alone.
void DrawSky(bool behindBoard, const GLfloat* camera) {
    // The sky lies far behind everything and writes no depth: either the
    // depth buffer has just been cleared (nothing to test against) or the
    // board's depth is there and only the free pixels pass.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    if (behindBoard) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(GL_FALSE);
    glPushMatrix();
    if (camera) glLoadMatrixf(camera);
    glRotatef(g_App.ScenePhase, 0, 1, 0);
    CallOrDraw(g_Theme.background);
    glPopMatrix();
    glDepthMask(GL_TRUE);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

// The solid things mirrored under the floor, lights kept to the world, and
// the blend function of the translucent floor that follows.
void DrawMirrorImage(const Theme& t) {
    glPushMatrix();
    glScalef(1, -1, 1);
    glFrontFace(GL_CCW);
    DrawSolids(false);
    ApplyThemeLightPositions(t);
    glFrontFace(GL_CW);
    glPopMatrix();
    ApplyThemeLightPositions(t);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Nothing the mirror image draws is blended, so it needs nothing under it.
bool MirrorOpaque(const Theme& t) {
    auto opaque = [](const Objet3D& o) {
        for (const Mesh3D* m = o.meshes; m; m = m->next)
            if (m->material && (m->material->flags & MatBlended)) return false;
        return true;
    };
    for (const Objet3D& w : t.WallPiece)
        if (!opaque(w)) return false;
    return opaque(t.special) && opaque(t.ObjetOnMorphs[0]) && opaque(t.CarMorph) && opaque(t.bomb) &&
           opaque(t.ObjetMorphs[0]);
}

// What the detail list leaves behind: the floor material applied, colour
// white, the detail texture bound, depth test on, blending off, lighting on.
void StateAfterDetail(const Theme& t) {
    if (t.floorMaterial) ApplyMaterial(*t.floorMaterial);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    Bind(t.detail);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
}

// Nothing of the board stands below the floor plane, so the floor's depth
// hides no part of it and can mask the sky.
bool SkyBehindBoard(const Theme& t) {
    return g_BoardShortcuts.skyBehindBoard && !t.WallsBelowFloor && t.floorMaterial && FloorList != -1;
}

// The depth the opaque floor leaves when the solids come first: behind
// everything of the board (a few units from the eye, with the near plane at
// 0.01 and the far one at 1000, all of it lies below 0.997) and in front of
// the cleared depth, at which the sky is then drawn.
constexpr double FloorMarkDepth = 0.99999;

// Steps 7 to 11 without the mirror image, with the solids first: the
// floor's fragments behind them fail the depth test before they are shaded.
// Every pixel still gets what the plain order leaves there, but for depth
// ties where a foot meets the floor. (With the mirror image the floor must
// also tell the mirror image from the cleared pixels, which costs a pass
// over the floor as large as the one saved: measured no faster, so that
// frame keeps its order.)
void DrawSolidsFirst(Theme& t, const GLfloat* camera) {
    // The car and the objects dip a little into the floor, a tipped object
    // or a grown explosion may reach further: the floor's depth hid those
    // parts, the plane cuts them now.
    const GLdouble abovePlane[4] = {0, 1, 0, 0};
    glClipPlane(GL_CLIP_PLANE0, abovePlane);
    StateAfterDetail(t);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    DrawSolids(false, true);
    // The floor only on the cleared pixels: its constant depth passes
    // nowhere else, and it tells the sky and the flat marks where it lies.
    glDepthRange(FloorMarkDepth, FloorMarkDepth);
    glDepthFunc(GL_LESS);
    DrawFoldedFloor(FoldedDetail::Twice);
    // The sky at the cleared depth: only where nothing was drawn.
    glDepthRange(1, 1);
    DrawSky(true, camera);
    glDepthRange(0, 1);
    glDepthFunc(GL_LEQUAL);
    StateAfterDetail(t);
    DrawTraceMarks(true);
    DrawMarksAndShadows(true);
    // Blended over everything, so drawn last as in the plain order.
    glEnable(GL_CLIP_PLANE0);
    DrawExplosions();
    glDisable(GL_CLIP_PLANE0);
}

}  // namespace

void DrawBoardScene() {
    Theme& t = g_Theme;
    if (!t.ThemeLoaded) return;
    const float k = CellSize;

    // 1. Morphs.
    SetMorphs();

    // 2, 3. Depth only: the background fills the whole view.
    glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    const bool skyLate = SkyBehindBoard(t);
    GLfloat camera[16];
    if (skyLate)
        glGetFloatv(GL_MODELVIEW_MATRIX, camera);
    else
        DrawSky(false, nullptr);

    // 4. Camera follow; the lights stay fixed to the world.
    glPushMatrix();
    if (ActivePreset == 2) glRotatef(g_Game.heading + 90, 0, -1, 0);
    if (ActivePreset == 1 || ActivePreset == 2)
        glTranslatef(-(g_Game.carPosX - 9.5f) * k, -k, -(g_Game.carPosY - 7.0f) * k);
    ApplyThemeLightPositions(t);

    const bool reflect = ReflectionOn();
    const bool fold = FloorOpaque(t) && FloorFoldUsable(reflect);
    const bool solidsFirst = skyLate && fold && !reflect && g_BoardShortcuts.solidsFirst;

    // 5. Border, then board-local coordinates.
    if (BorderList != -1) glCallList((GLuint)BorderList);
    glTranslatef(BoardOffset.x, BoardOffset.y, BoardOffset.z);

    // 6. View-volume culling.
    Cull();

    if (solidsFirst) {
        DrawSolidsFirst(t, camera);
        glPopMatrix();
        return;
    }

    // 7. Floor. Folded, the floor and the detail (blended twice without the
    //    mirror image) are one pass.
    bool detailDone = false;
    if (reflect && fold && g_BoardShortcuts.floorOncePerPixel && MirrorOpaque(t)) {
        // 7, 8 with every floor pixel drawn once. The mirror image first:
        // it is opaque, so nothing has to lie under it. Then the floor where
        // the depth buffer still holds its cleared value (no mirror image
        // there: floor, detail, translucent floor and detail in one opaque
        // pass), and the translucent floor with the detail where it does not
        // (over the mirror image). Depth range 1..1 puts every floor
        // fragment at the cleared depth for those two tests.
        glEnable(GL_DEPTH_TEST);
        DrawMirrorImage(t);
        glDepthMask(GL_FALSE);
        glDepthRange(1, 1);
        glDepthFunc(GL_LEQUAL);
        DrawFoldedFloor(FoldedDetail::Unmirrored);
        glDepthFunc(GL_GREATER);
        DrawFoldedMirrorFloor();
        glDepthRange(0, 1);
        glDepthMask(GL_TRUE);
        if (skyLate) {
            glDepthFunc(GL_ALWAYS);
            DrawFloorDepth();
        }
        glDepthFunc(GL_LEQUAL);
        if (t.floorMaterial) ApplyMaterial(*t.floorMaterial);
        detailDone = true;
    } else {
        if (reflect) glDisable(GL_DEPTH_TEST);
        if (fold) {
            DrawFoldedFloor(reflect ? FoldedDetail::Once : FoldedDetail::Twice);
            detailDone = !reflect;
        } else {
            if (t.floorMaterial) ApplyMaterial(*t.floorMaterial);
            if (FloorOpaque(t)) glDisable(GL_BLEND);
            if (FloorList != -1) glCallList((GLuint)FloorList);
            if (!reflect && DrawDetailTwice())
                detailDone = true;
            else if (DetailList != -1)
                glCallList((GLuint)DetailList);
        }

        // 8. Mirror image under a translucent second floor.
        if (reflect) {
            glEnable(GL_DEPTH_TEST);
            DrawMirrorImage(t);
            // The floor lies in front of the mirror image everywhere it is
            // drawn; with the sky behind the board it also leaves its depth for
            // the sky's test.
            if (skyLate) glDepthFunc(GL_ALWAYS);
            if (fold) {
                DrawFoldedMirrorFloor();
                detailDone = true;
            } else if (t.floorMaterial) {
                t.floorMaterial->alpha = 1 - t.ReflectStrength;
                ApplyMaterial(*t.floorMaterial);
                if (FloorList != -1) glCallList((GLuint)FloorList);
            }
            glDepthFunc(GL_LEQUAL);
            if (t.floorMaterial) {
                t.floorMaterial->alpha = 1.0f;
                ApplyMaterial(*t.floorMaterial);
            }
        }
    }

    if (skyLate) DrawSky(true, camera);
    // The passes after this one rely on the state the detail list leaves;
    // the folded passes and the sky leave their own.
    if (detailDone || skyLate) StateAfterDetail(t);

    // 9. Detail again, tyre traces.
    if (!detailDone && DetailList != -1) glCallList((GLuint)DetailList);
    DrawTraceMarks(false);

    // 10. Start and arrival marks, flat shadows.
    DrawMarksAndShadows(false);

    // 11. Everything solid.
    DrawSolids(true);

    // 12.
    glPopMatrix();
}
