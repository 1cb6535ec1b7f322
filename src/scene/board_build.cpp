// Construction of the board scene: what does not move is turned into static
// entries and display lists once per grid change, and the wall shadows are
// rendered from above, blurred and baked into the detail texture.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <vector>

#include "game/game_state.h"
#include "gfx/gl_screen.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"
#include "scene/floor_fold.h"
#include "scene/theme.h"

// Turns the level grid and the loaded theme into OpenGL display lists, and bakes wall shadows into
// the detail texture. BuildBoardScene first refills StaticEntries, then records floor, tiles,
// border, the merged static pieces, the wheels and the folded floor; BakeShadows renders those
// same entries, so it has to run after them. The detail list is recorded only by BakeShadows, once
// its texture is uploaded. A list name of -1 means none is allocated, while separate validity
// flags tell whether the merged batch and the wheel lists still match the entries and the theme.
// Drawing code asks StaticEntryBatched which entries it must still draw one by one.
int FloorList = -1, TileList = -1, BorderList = -1, DetailList = -1;
int StaticBatchList = -1;

namespace {

int* const Lists[4] = {&FloorList, &TileList, &BorderList, &DetailList};

bool batchValid = false;
// One flag per index of StaticEntries, meaningful only while batchValid is set, because refilling
// the entries gives the indices new meaning.
bool batched[MaxStaticEntries];

int wheelLists[4] = {-1, -1, -1, -1};
// Kept apart from the list names: a name can stay allocated for reuse while its content is out of
// date, and DrawWheel then takes the direct path.
bool wheelListed[4] = {false, false, false, false};

// The decision covers the whole entry: one environment-mapped mesh keeps all its meshes out, since
// a list would freeze coordinates that depend on the view. ObjetFixed entries are drawn from
// morphing objects each frame, so they stay out too.
bool Batchable(const StaticEntry& e) {
    if (e.code == ObjetFixed || !e.object) return false;
    for (const Mesh3D* m = e.object->meshes; m; m = m->next)
        if (m->material && (m->material->flags & MatEnvMap)) return false;
    return true;
}

struct BatchItem {
    const StaticEntry* entry;
    const Mesh3D* mesh;
};

struct BatchGroup {
    const Material* material;
    int shading;
    std::vector<BatchItem> items;
};

// The same vertices, normals and texture coordinates DrawMeshImmediate
// sends, moved to the entry's position.
void EmitMesh(const Mesh3D& m, float dx, float dz, bool withTexCoords, int kind) {
    // Kind 1 sends one normal ahead of each triangle's three vertices, kind 2 one per vertex, and
    // kind 0 none. Entries are only shifted in x and z, never turned or scaled, so the mesh
    // normals can be sent unchanged.
    for (uint32_t t = 0; t < m.triangleCount; ++t) {
        const Triangle3do& tri = m.triangles[t];
        if (kind == 1) glNormal3fv(&m.faceNormals[t].x);
        for (uint32_t v : tri.v) {
            if (kind == 2) glNormal3fv(&m.vertexNormals[v].x);
            if (kind != 0 || withTexCoords) glTexCoord2fv(&m.texCoords[v].u);
            const Vector3f& p = m.positions[v];
            // Shallow dips are laid onto the floor plane. With a limit d = FloorDipCells *
            // CellSize, a vertex at -d/2 becomes 0 while one at -2d keeps its height.
            // BatchBelowFloor uses the same limit to decide whether the batch needs clipping, so
            // the two must change together.
            const bool dip = p.y < 0 && p.y > -FloorDipCells * CellSize;
            glVertex3f(p.x + dx, dip ? 0.0f : p.y, p.z + dz);
        }
    }
}

// Merges meshes that share material and shading, so that 40 pieces with one common mesh cost a
// single ApplyMaterial and a single glBegin. Mesh visibility is read here and frozen into the
// list. The batch is later drawn whole, whatever the frustum test says about single entries.
void CompileStaticBatch() {
    // Groups in first-seen order, opaque materials before blended ones as
    // DrawObject orders its two passes.
    std::vector<BatchGroup> groups[2];
    for (int i = 0; i < StaticEntries.count; ++i) {
        const StaticEntry& e = StaticEntries.entries[i];
        batched[i] = Batchable(e);
        if (!batched[i]) continue;
        for (const Mesh3D* m = e.object->meshes; m; m = m->next) {
            if (!m->visible || !m->material) continue;
            auto& list = groups[(m->material->flags & MatBlended) ? 1 : 0];
            BatchGroup* g = nullptr;
            for (BatchGroup& c : list)
                if (c.material == m->material && c.shading == m->shading) g = &c;
            if (!g) {
                list.push_back(BatchGroup{m->material, m->shading, {}});
                g = &list.back();
            }
            g->items.push_back(BatchItem{&e, m});
        }
    }
    // The name is allocated once and reused; glNewList replaces the former content.
    if (StaticBatchList == -1) StaticBatchList = (int)glGenLists(1);
    glNewList((GLuint)StaticBatchList, GL_COMPILE);
    for (const auto& list : groups) {
        for (const BatchGroup& g : list) {
            ApplyMaterial(*g.material);
            // Any shading other than 2 or 4 stays at kind 0: no normals are sent and the shade
            // model is left as it was.
            int kind = 0;
            if (g.shading == 2) {
                kind = 1;
                glShadeModel(GL_FLAT);
            } else if (g.shading == 4) {
                kind = 2;
                glShadeModel(GL_SMOOTH);
            }
            const bool tex = (g.material->flags & (MatTextured | MatEnvMap)) != 0;
            glBegin(GL_TRIANGLES);
            for (const BatchItem& it : g.items) EmitMesh(*it.mesh, it.entry->x, it.entry->z, tex, kind);
            glEnd();
            EndMaterial(*g.material);
        }
    }
    glEndList();
    batchValid = true;
}

// A wheel goes into a list when its shape is fixed (it does not morph and
// has no per-frame environment coordinates) and the wheel loop's one
// ApplyMaterial is its own material.
bool WheelListable(const Mesh3D* w) {
    return w && w->material && w->material == g_Theme.wheelMaterial && !w->morphing &&
           !(w->material->flags & MatEnvMap);
}

// The flag is cleared before the test, so a wheel that is no longer listable falls back to
// DrawMesh even though its old list still exists. Material calls are left out because DrawSolids
// applies the wheel material once around all wheels.
void CompileWheelLists() {
    for (int i = 0; i < 4; ++i) {
        wheelListed[i] = false;
        Mesh3D* w = g_Theme.wheels[i];
        if (!WheelListable(w)) continue;
        if (wheelLists[i] == -1) wheelLists[i] = (int)glGenLists(1);
        // What DrawMesh sends for this mesh, without its material.
        int kind = 0;
        glNewList((GLuint)wheelLists[i], GL_COMPILE);
        if (w->shading == 2) {
            kind = 1;
            glShadeModel(GL_FLAT);
        } else if (w->shading == 4) {
            kind = 2;
            glShadeModel(GL_SMOOTH);
        }
        glBegin(GL_TRIANGLES);
        EmitMesh(*w, 0, 0, (w->material->flags & MatTextured) != 0, kind);
        glEnd();
        glEndList();
        wheelListed[i] = true;
    }
}

// Only detects names that were never created or have been deleted. Names left from a lost context
// are not -1 and pass unnoticed, which is why RecreateBoardSceneLists has to replace them.
void EnsureLists() {
    if (FloorList == -1 || TileList == -1 || BorderList == -1 || DetailList == -1) CreateBoardSceneLists();
}

void BindTexture(const Texture* t) {
    if (t && t->glName != -1) glBindTexture(GL_TEXTURE_2D, (GLuint)t->glName);
}

void EmitQuad(const FlatQuad& q) {
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(q.tex[i][0], q.tex[i][1]);
        glVertex3f(q.pos[i][0], q.pos[i][1], q.pos[i][2]);
    }
    glEnd();
}

// Keeps a pointer to the object, not a copy, so the theme object must outlive the model.
StaticModel ModelOf(Objet3D& o) {
    StaticModel m;
    m.object = &o;
    o.ComputeBounds(m.min, m.max);
    return m;
}

void CompileFloorList(const LevelGrid& grid) {
    glNewList((GLuint)FloorList, GL_COMPILE);
    if (g_Theme.FloorTexture && g_Theme.FloorTexture->glName != -1) {
        BindTexture(g_Theme.FloorTexture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, g_Theme.FloorTexture->envMode);
    }
    glNormal3f(0, 1, 0);
    for (const FloorRect& r : ComputeFloorRects(grid, g_Theme.WallsBelowFloor))
        if (!r.merged) EmitQuad(MakeFlatQuad(r.column, r.row, r.width, r.height, false, CellSize));
    glEndList();
}

void CompileTileList(const LevelGrid& grid) {
    glNewList((GLuint)TileList, GL_COMPILE);
    BindTexture(&g_Theme.arrival);
    glNormal3f(0, 1, 0);
    // Matches the texture bound just above, so a binding is recorded only when the kind changes:
    // Arrival, Arrival, Start costs one extra bind.
    TileKind bound = TileKind::Arrival;
    for (const TileMark& m : ComputeTileMarks(grid)) {
        if (m.kind != bound) {
            BindTexture(m.kind == TileKind::Start ? &g_Theme.start : &g_Theme.arrival);
            bound = m.kind;
        }
        EmitQuad(MakeFlatQuad(m.column, m.row, 1, 1, false, CellSize));
    }
    glEndList();
}

void CompileBorderList() {
    BorderFace faces[4];
    ComputeBorderFaces(CellSize, faces);
    glNewList((GLuint)BorderList, GL_COMPILE);
    if (g_Theme.floorMaterial) ApplyMaterial(*g_Theme.floorMaterial);
    BindTexture(&g_Theme.border);
    glBegin(GL_QUADS);
    for (const BorderFace& f : faces) {
        glNormal3f(f.nx, f.ny, f.nz);
        for (const BorderVertex& v : f.corners) {
            glTexCoord2f(v.u, v.v);
            glVertex3f(v.x, v.y, v.z);
        }
    }
    glEnd();
    glEndList();
}

// `texture` is the detail texture, or the variant whose alpha stands for two
// blends of it.
void CompileDetailList(const LevelGrid& grid, GLuint list, GLuint texture) {
    glNewList(list, GL_COMPILE);
    if (g_Theme.floorMaterial) ApplyMaterial(*g_Theme.floorMaterial);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    if (texture) glBindTexture(GL_TEXTURE_2D, texture);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glNormal3f(0, 1, 0);
    for (int r = 0; r < GridHeight; ++r)
        for (int c = 0; c < GridWidth; ++c)
            if (IsFloorLayCell(grid.at(c, r), g_Theme.WallsBelowFloor)) EmitQuad(MakeFlatQuad(c, r, 1, 1, true, CellSize));
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEndList();
}

}  // namespace

// Overwrites the names without freeing them, so existing lists must go through
// DeleteBoardSceneLists first.
void CreateBoardSceneLists() {
    for (int* l : Lists) *l = (int)glGenLists(1);
    CreateFoldObjects();
}

void DeleteBoardSceneLists() {
    for (int* l : Lists) {
        if (*l != -1) glDeleteLists((GLuint)*l, 1);
        *l = -1;
    }
    if (StaticBatchList != -1) glDeleteLists((GLuint)StaticBatchList, 1);
    StaticBatchList = -1;
    for (int& l : wheelLists) {
        if (l != -1) glDeleteLists((GLuint)l, 1);
        l = -1;
    }
    InvalidateStaticBatch();
    DeleteFoldObjects();
}

// False for every index while the batch is invalid, which makes DrawSolids draw each visible entry
// separately instead of losing it.
bool StaticEntryBatched(int index) { return batchValid && index >= 0 && index < StaticEntries.count && batched[index]; }

void DrawStaticBatch() {
    if (batchValid && StaticBatchList != -1) glCallList((GLuint)StaticBatchList);
}

void InvalidateStaticBatch() {
    batchValid = false;
    for (bool& w : wheelListed) w = false;
}

void DrawWheel(int index) {
    if (index < 0 || index >= 4) return;
    if (wheelListed[index] && wheelLists[index] != -1) {
        glCallList((GLuint)wheelLists[index]);
        return;
    }
    Mesh3D* w = g_Theme.wheels[index];
    if (!w) return;
    // The flag is raised just for this call and cleared again, so the wheel mesh stays hidden from
    // drawing that honours it.
    w->visible = true;
    w->DrawMesh();
    w->visible = false;
}

void RecreateBoardSceneLists() {
    DeleteBoardSceneLists();
    ForgetFoldSupport();  // a new context may offer other units
    CreateBoardSceneLists();
}

void BuildStaticEntries() {
    // Comes before the refill, and also before the early return, so the old flags are never
    // applied to new entries.
    InvalidateStaticBatch();
    if (!g_Theme.ThemeLoaded) {
        StaticEntries.count = 0;
        return;
    }
    StaticModelSet models;
    for (int i = 0; i < 16; ++i) models.walls[i] = ModelOf(g_Theme.WallPiece[i]);
    models.objetOn = ModelOf(g_Theme.objetOn);
    models.special = ModelOf(g_Theme.special);
    FillStaticEntries(g_Game.grid, models, StaticEntries);
}

void BuildBoardScene() {
    BuildStaticEntries();
    if (!g_Theme.ThemeLoaded) return;
    // The names must exist before the compile steps, which cast them to GLuint without checking
    // for -1.
    EnsureLists();
    CompileFloorList(g_Game.grid);
    CompileTileList(g_Game.grid);
    CompileBorderList();
    CompileStaticBatch();
    CompileWheelLists();
    CompileFoldedFloor(g_Game.grid, g_Theme.WallsBelowFloor);
}

void BakeShadows() {
    if (!g_Theme.ThemeLoaded || g_Theme.DetailPixels.empty()) return;
    EnsureLists();
    const int n = ShadowSize;

    // 1. A camera straight above the board whose 256 x 256 view holds
    //    exactly the 20 x 15 cells.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, n, n);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, 4.0 / 3.0, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // In a plane 0.905 away, 45 degrees span 2 * 0.905 * tan(22.5°), about 0.75 units in height
    // and, at 4:3, 1.0 in width: the ratio of 20 columns to 15 rows, squeezed into a square image.
    // The turn about x sends -z to screen up, so row 0 lands at the top.
    glTranslatef(-1.0f / 512, -1.0f / 512, -0.905f);
    glRotatef(90, 1, 0, 0);
    glTranslatef(BoardOffset.x, BoardOffset.y, BoardOffset.z);

    // 2. The casters flattened onto the floor along light 0.
    const float light[4] = {g_Theme.Light0_Position.x, g_Theme.Light0_Position.y, g_Theme.Light0_Position.z, 0};
    float m[16];
    ShadowMatrix(light, m);
    glMultMatrixf(m);
    // Flattening can reverse a triangle's winding, so culling would drop parts of the shadow. The
    // depth test goes too, since all casters now lie in one plane and share one colour.
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    Vector3f c = ShadowCasterColour(g_Theme.ShadowColor, g_Theme.ShadowStrength);
    glColor4f(c.x, c.y, c.z, 1);
    for (int i = 0; i < StaticEntries.count; ++i) {
        const StaticEntry& e = StaticEntries.entries[i];
        bool casts = (IsWallCode(e.code) && !g_Theme.WallsBelowFloor) || e.code == SpecialCode;
        if (!casts || !e.object) continue;
        glPushMatrix();
        glTranslatef(e.x, 0, e.z);
        e.object->DrawObjectGeometry(false, 0);
        glPopMatrix();
    }
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_CULL_FACE);
    // Restores the model-view matrix only; the projection stays pushed until the picture has been
    // read.
    glPopMatrix();

    // 3. Read back (top row first), screen viewport again.
    SDL_Surface* shot = ReadScreenRect(0, 0, n, n);
    glViewport(0, 0, g_Screen.width, g_Screen.height);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    // Stays false when the read-back fails. The detail texture then keeps its former pixels, and
    // the list for the doubled detail is not compiled.
    bool baked = false;
    if (shot) {
        // 4, 5. Blur and combine into the detail texture's own pixels. Both
        //       images hold board row 0 in their first row, which the
        //       board-wide texture coordinates map to t = 0.
        std::vector<uint8_t> rgb((size_t)n * n * 3), blurred(rgb.size()), combined((size_t)n * n * 4);
        if (SDL_MUSTLOCK(shot)) SDL_LockSurface(shot);
        // Copied row by row because the surface pitch may exceed the n * 3 bytes of pixels in a
        // row.
        for (int y = 0; y < n; ++y)
            std::memcpy(&rgb[(size_t)y * n * 3], (const uint8_t*)shot->pixels + (size_t)y * shot->pitch, (size_t)n * 3);
        if (SDL_MUSTLOCK(shot)) SDL_UnlockSurface(shot);
        SDL_FreeSurface(shot);
        BlurShadow(rgb.data(), blurred.data());
        // Combines from DetailPixels rather than from the surface written below, so baking again
        // after a grid change does not pile new shadows on old ones.
        CombineShadow(blurred.data(), g_Theme.DetailPixels.data(), combined.data());
        SDL_Surface* d = g_Theme.detail.surface;
        if (d) {
            if (SDL_MUSTLOCK(d)) SDL_LockSurface(d);
            for (int y = 0; y < n; ++y)
                std::memcpy((uint8_t*)d->pixels + (size_t)y * d->pitch, &combined[(size_t)y * n * 4], (size_t)n * 4);
            if (SDL_MUSTLOCK(d)) SDL_UnlockSurface(d);
        }
        // 6. Upload again.
        g_Theme.detail.Upload();
        UploadDetailVariants(combined.data(), g_Theme.ReflectStrength);
        baked = true;
    }
    glClearColor(0, 0, 0, 1);

    // 7. The detail overlay over every floor cell.
    const Texture& detail = g_Theme.detail;
    // Recorded after the upload because the list freezes the texture name it binds. Without a
    // texture, 0 is passed and no bind is recorded.
    CompileDetailList(g_Game.grid, (GLuint)DetailList, detail.glName != -1 ? (GLuint)detail.glName : 0);
    SetDetailTwiceCompiled(false);
    if (baked && DetailTwiceList() && DetailTwiceTexture()) {
        CompileDetailList(g_Game.grid, DetailTwiceList(), DetailTwiceTexture());
        SetDetailTwiceCompiled(true);
    }
}

// Textures are uploaded before any list is built, since lists record texture names. BakeShadows
// comes last, as it needs the entries from BuildBoardScene, and it uploads the detail texture once
// more with the shadows in it.
void ReloadBoardScene() {
    if (!g_Theme.ThemeLoaded) return;
    Theme& t = g_Theme;
    Texture* textures[] = {&t.border, &t.start, &t.arrival, &t.shadow, &t.bombShadow,
                           &t.carShadow, &t.detail, &t.trace1, &t.trace2};
    for (Texture* x : textures) x->Upload();
    Objet3D* listed[] = {&t.explosion, &t.bomb, &t.special, &t.background};
    for (Objet3D& w : t.WallPiece) {
        w.ReloadTextures();
        w.BuildDisplayList();
    }
    for (Objet3D* o : listed) {
        o->ReloadTextures();
        o->BuildDisplayList();
    }
    Objet3D* drawn[] = {&t.car, &t.floor, &t.objet, &t.objetOn};
    for (Objet3D* o : drawn) o->ReloadTextures();
    BuildBoardScene();
    BakeShadows();
}
