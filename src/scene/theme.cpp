/*
 * Loads a theme's settings, models and textures into g_Theme, and keeps them across level starts
 * while nothing they were made from has changed. CountThemes has to run first, since LoadTheme
 * refuses an index outside ThemeCount. During a load each file read is noted with its version in
 * s_LoadedFrom; the next LoadTheme compares that record with the present state and either
 * refreshes the kept theme or frees it and loads again. A load that fails at some step is freed
 * whole. The settings also drive the two GL lights and the block rotation rules in g_ThemeRules.
 */
#include "scene/theme.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "game/hooks.h"
#include "res/ini_file.h"
#include "res/options.h"
#include "res/archive_cache.h"
#include "res/resource.h"
#include "scene/board_layout.h"
#include "scene/board_scene.h"

// The directory number is the theme index plus one, so index 0 reads from
// "zip:data.pak,data/gfx/theme1/".
const char* const ThemeRoot = "zip:data.pak,data/gfx/theme";

Theme g_Theme;
int ThemeCount = 0;
// The load and unload functions below leave this alone; the hooks that call them set it.
int CurrentTheme = -1;

namespace {

// Only theme 1 is looked for; raise this to allow more theme directories.
constexpr int HighestThemeSlot = 1;

// The position in this table is the index into WallPiece, so reordering it changes which shape
// each slot draws. The first entry is also the one measured for WallsBelowFloor.
const char* const WallFiles[16] = {
    "mur_blocf.3do",   "mur_blocdgo.3do", "mur_blochbo.3do", "mur_blocco.3do", "mur_blocdbo.3do", "mur_blocbgo.3do",
    "mur_blochdo.3do", "mur_blochgo.3do", "mur_blocdo.3do",  "mur_blocgo.3do", "mur_blocbo.3do",  "mur_blocho.3do",
    "mur_blocgf.3do",  "mur_blocdf.3do",  "mur_blochf.3do",  "mur_blocbf.3do",
};

// Same order as the wheels and centres arrays that FindCarWheels fills; the material of the first
// one serves for all four.
const char* const WheelNames[4] = {"RoueAvD", "RoueAvG", "RoueArD", "RoueArG"};

// What the loaded theme was made from: its index, the option and the
// context that shaped it, and the version of every file it read. A level
// start that asks for the same theme while all of them still hold keeps
// the decoded models and uploaded textures instead of reading them again.
struct LoadedFrom {
    int index = -1;
    int mipMapping = -1;
    int sceneView = -1;
    std::vector<std::pair<std::string, std::string>> files;  // path, version
};
LoadedFrom s_LoadedFrom;
// On only while LoadTheme does a full load. RefreshKept reads theme.ini through the same
// ReadThemeIni, and with this off the file list does not grow at every kept level start.
bool s_Recording = false;

void Record(const std::string& path) {
    if (s_Recording) s_LoadedFrom.files.emplace_back(path, ResourceVersion(path.c_str()));
}

// Tries a real open of the resolved path and closes it again, so a path that resolves but cannot
// be read counts as missing.
bool FileOpens(const char* archivePath) {
    char plain[ArchivePathSize];
    if (!ResolveResourcePath(archivePath, plain)) return false;
    FILE* f = std::fopen(plain, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Scales about the model's own origin, so one model unit becomes one cell: with a CellSize of
// 0.05, a piece 2 units wide ends up 0.1 wide. CellSize must therefore be set before the load.
void ScaleToCells(Objet3D& o) {
    o.OffsetAndScale(Vector3f{0, 0, 0}, Vector3f{CellSize, CellSize, CellSize});
}

// The directory last given to SetObjectDirectory, trailing slash included. The object loader takes
// bare file names, so LoadObject needs this to record the full path.
std::string ObjectDir;

bool LoadObject(Objet3D& o, const char* file, bool scaled) {
    Record(ObjectDir + file);
    if (!o.Load(file)) {
        std::fprintf(stderr, "Couldn't load 3D Objet %s", file);
        return false;
    }
    // Has to happen before the caller builds a display list or a morph from the object, as a
    // compiled list keeps the vertices it was given.
    if (scaled) ScaleToCells(o);
    return true;
}

void MipmapIfWanted(Texture& t) {
    if (!g_Options.MipMapping) return;
    // The flag and the filter belong together: GL treats a texture with a mipmapping filter but
    // without its smaller levels as incomplete. Callers do this before Upload.
    t.mipmap = true;
    t.minFilter = GL_LINEAR_MIPMAP_LINEAR;
    t.magFilter = GL_LINEAR;
}

enum class TexSetup { Defaults, Mipmapped, Clamped };

bool LoadThemeTexture(Texture& t, const std::string& dir, const char* file, TexSetup setup) {
    std::string path = dir + file;
    Record(path);
    if (!t.Load(path.c_str())) {
        std::fprintf(stderr, "Couldn't load Texture %s\n", path.c_str());
        return false;
    }
    if (setup == TexSetup::Mipmapped) MipmapIfWanted(t);
    // Clamping keeps linear filtering at one edge from mixing in texels of the opposite edge.
    if (setup == TexSetup::Clamped) t.wrapS = t.wrapT = GL_CLAMP;
    t.Upload();
    return true;
}

void BuildMorph(Objet3D& instance, Objet3D& start, Objet3D& end) {
    instance.CopyFrom(start);
    instance.SetMorphPair(start, end);
}

// Frees whatever a (possibly partial) load created.
void FreeThemeResources(Theme& t) {
    InvalidateStaticBatch();
    StaticEntries.count = 0;
    for (Objet3D& w : t.WallPiece) w.Clear();
    t.CarMorph.Clear();
    t.car.Clear();
    t.carMorphTarget.Clear();
    t.floor.Clear();
    for (Objet3D& m : t.ObjetMorphs) m.Clear();
    t.objet.Clear();
    t.objetMorphTarget.Clear();
    t.bomb.Clear();
    t.objetOn.Clear();
    t.objetOnMorphTarget.Clear();
    for (Objet3D& m : t.ObjetOnMorphs) m.Clear();
    t.special.Clear();
    t.explosion.Clear();
    t.background.Clear();
    t.start.Reset();
    t.arrival.Reset();
    t.border.Reset();
    t.detail.Reset();
    t.shadow.Reset();
    t.bombShadow.Reset();
    t.carShadow.Reset();
    t.trace1.Reset();
    t.trace2.Reset();
    t.DetailPixels.clear();
    // clear() alone keeps the capacity; this asks for the 262144 bytes of the detail image (256 x
    // 256 x 4) to be given back.
    t.DetailPixels.shrink_to_fit();
    // These point into the models cleared above, so they must not outlive them.
    for (Mesh3D*& w : t.wheels) w = nullptr;
    t.wheelMaterial = t.floorMaterial = t.explosionMaterial = nullptr;
    t.FloorTexture = nullptr;
    t.ThemeLoaded = false;
}

bool ReadThemeIni(const std::string& path, ThemeSettings& s) {
    // The INI reader treats a file it cannot open as fatal for the whole
    // program; a theme that cannot be read is the caller's to handle (it
    // shuts down normally), so the file is checked first.
    Record(path);
    if (!FileOpens(path.c_str())) {
        std::fprintf(stderr, "Configuration File %s not found\n", path.c_str());
        return false;
    }
    IniFile ini;
    ini.Load(path.c_str());
    std::string value;
    // Every lookup writes into the one string `value`, so a returned pointer holds only until the
    // next key is asked for. A missing key gives nullptr.
    ReadThemeSettings(
        [&](const char* key) -> const char* { return ini.Get(key, value) ? value.c_str() : nullptr; }, s);
    return true;
}

// theme.ini and what follows from it at once, and the directories the
// object and texture loaders read from.
bool ReadSettingsAndDirectories(Theme& t, const std::string& dir) {
    // The directories are switched before theme.ini is read, so they stay switched even when it
    // fails; the lights and rules change only after it was read.
    ObjectDir = dir + "3d/";
    SetObjectDirectory(ObjectDir.c_str());
    SetTextureDirectory((dir + "texture/").c_str());
    if (!ReadThemeIni(dir + "theme.ini", t)) return false;
    ApplyThemeLights(t);
    g_ThemeRules.BlocRotateVertical = t.BlocRotateVertical;
    g_ThemeRules.BlocRotateHorizontal = t.BlocRotateHorizontal;
    return true;
}

// The explosion fades per frame and the floor's alpha changes in the mirror
// pass: both go back to their values at load.
void SetUpExplosionMaterial(Theme& t) {
    if (!t.explosionMaterial) return;
    t.explosionMaterial->alpha = 0.5f;
    t.explosionMaterial->blendMode = 2;
    // Additive blending only acts on a blended material.
    t.explosionMaterial->flags |= MatBlended;
}

void SetUpFloorMaterial(Theme& t) {
    if (!t.floorMaterial) return;
    t.floorMaterial->alpha = 1.0f;
    t.floorMaterial->flags |= MatBlended;
    t.floorMaterial->blendMode = 5;
}

// The textures the theme's models named, read by the material loader.
void RecordModelTextures(Theme& t) {
    // Runs after a successful load, when the materials exist. The morph instances are left out
    // because they are copies of objects listed here. A texture shared by several meshes is
    // recorded more than once, which only repeats its check.
    Objet3D* objects[] = {&t.explosion, &t.car, &t.carMorphTarget, &t.floor, &t.objet, &t.objetMorphTarget, &t.bomb,
                          &t.objetOn, &t.objetOnMorphTarget, &t.special, &t.background};
    auto add = [&](const Objet3D& o) {
        for (const Mesh3D* m = o.meshes; m; m = m->next) {
            if (!m->material) continue;
            for (const Texture* x : {m->material->baseTexture, m->material->envTexture})
                if (x && !x->name.empty()) Record(x->name);
        }
    };
    for (const Objet3D& w : t.WallPiece) add(w);
    for (Objet3D* o : objects) add(*o);
}

bool StillAsLoaded(int index) {
    const LoadedFrom& f = s_LoadedFrom;
    // The cheap comparisons come first; the versions of all the files are looked up only when
    // these hold.
    if (f.index != index || f.mipMapping != g_Options.MipMapping || f.sceneView != SceneViewGeneration())
        return false;
    for (const auto& file : f.files)
        if (ResourceVersion(file.first.c_str()) != file.second) return false;
    return true;
}

// A kept theme starts the level as a fresh load would leave it.
bool RefreshKept(Theme& t, int index) {
    // The menu loaders point the object and texture directories at their own files, so these are
    // set again along with the lights and rules. A false return makes LoadTheme drop the kept
    // theme and load in full.
    char dirBuf[ArchivePathSize];
    std::snprintf(dirBuf, sizeof dirBuf, "%s%d/", ThemeRoot, index + 1);
    if (!ReadSettingsAndDirectories(t, dirBuf)) return false;
    SetUpExplosionMaterial(t);
    SetUpFloorMaterial(t);
    for (Mesh3D* w : t.wheels)
        if (w) w->visible = false;
    g_Game.wheelAngle = 0;
    return true;
}

// Stops at the first required piece that fails and leaves the earlier ones in place; LoadTheme
// frees them.
bool LoadThemeResources(Theme& t, int index) {
    char dirBuf[ArchivePathSize];
    std::snprintf(dirBuf, sizeof dirBuf, "%s%d/", ThemeRoot, index + 1);
    const std::string dir = dirBuf;
    if (!ReadSettingsAndDirectories(t, dir)) return false;

    const std::string tex = dir + "texture/";
    // The border alone is not required: without it the border sides are
    // drawn with the floor material's texture, which BorderList binds first.
    Record(tex + "bordure.png");
    if (t.border.Load((tex + "bordure.png").c_str())) {
        t.border.wrapS = t.border.wrapT = GL_REPEAT;
        MipmapIfWanted(t.border);
        t.border.Upload();
    } else {
        std::fprintf(stderr, "Fichier Texture %s introuvable\n", (tex + "bordure.png").c_str());
    }

    for (int i = 0; i < 16; ++i) {
        if (!LoadObject(t.WallPiece[i], WallFiles[i], true)) return false;
        t.WallPiece[i].BuildDisplayList();
        if (i == 0) {
            Vector3f lo, hi;
            t.WallPiece[0].ComputeBounds(lo, hi);
            // Measured after LoadObject scaled the piece, so both values are in the same units.
            t.WallsBelowFloor = ComputeWallsBelowFloor(lo.y, CellSize);
        }
    }

    if (!LoadObject(t.explosion, "explosion.3do", true)) return false;
    t.explosion.BuildDisplayList();
    if (Mesh3D* m = t.explosion.MeshAt(0); m && m->material) t.explosionMaterial = m->material;
    SetUpExplosionMaterial(t);

    if (!LoadObject(t.car, "car.3do", true)) return false;
    if (!LoadObject(t.carMorphTarget, "carmorph.3do", true)) return false;
    BuildMorph(t.CarMorph, t.car, t.carMorphTarget);
    // Searches the morph instance, not t.car, because the instance is what gets drawn; it must
    // follow BuildMorph, which fills that instance.
    FindCarWheels(t.CarMorph, t.wheels, t.WheelCentres);
    t.wheelMaterial = t.wheels[0] ? t.wheels[0]->material : nullptr;
    g_Game.wheelAngle = 0;

    // The floor and the background keep the units of their files; the other models are scaled to
    // cells.
    if (!LoadObject(t.floor, "sol.3do", false)) return false;
    if (Mesh3D* m = t.floor.MeshAt(0); m && m->material) {
        t.floorMaterial = m->material;
        t.FloorTexture = t.floorMaterial->baseTexture;
    }
    SetUpFloorMaterial(t);

    if (!LoadObject(t.objet, "objet.3do", true)) return false;
    if (!LoadObject(t.objetMorphTarget, "objetmorph.3do", true)) return false;
    // Every instance gets its own copy of the start shape, while all share the one pair of end
    // points. Models used for morphing get no display list here, since a list would freeze their
    // vertices.
    for (Objet3D& m : t.ObjetMorphs) BuildMorph(m, t.objet, t.objetMorphTarget);
    if (!LoadObject(t.bomb, "bombe.3do", true)) return false;
    t.bomb.BuildDisplayList();
    if (!LoadObject(t.objetOn, "objeton.3do", true)) return false;
    if (!LoadObject(t.objetOnMorphTarget, "objetonmorph.3do", true)) return false;
    for (Objet3D& m : t.ObjetOnMorphs) BuildMorph(m, t.objetOn, t.objetOnMorphTarget);
    if (!LoadObject(t.special, "special.3do", true)) return false;
    t.special.BuildDisplayList();
    if (!LoadObject(t.background, "fond.3do", false)) return false;
    t.background.BuildDisplayList();

    if (!LoadThemeTexture(t.start, tex, "start.png", TexSetup::Mipmapped)) return false;
    if (!LoadThemeTexture(t.arrival, tex, "arrive.png", TexSetup::Mipmapped)) return false;
    if (!LoadThemeTexture(t.shadow, tex, "shadow.png", TexSetup::Defaults)) return false;
    if (!LoadThemeTexture(t.bombShadow, tex, "shadowbomb.png", TexSetup::Defaults)) return false;
    if (!LoadThemeTexture(t.carShadow, tex, "shadowcar.png", TexSetup::Defaults)) return false;
    if (!LoadThemeTexture(t.detail, tex, "detail.png", TexSetup::Defaults)) return false;
    // The bake reads and writes exactly 256 x 256 x 4 bytes: any other image
    // would be read past its end, so it is refused like a missing one.
    SDL_Surface* d = t.detail.surface;
    if (!d || d->w != ShadowSize || d->h != ShadowSize || d->format->BytesPerPixel != 4) {
        std::fprintf(stderr, "Couldn't load Texture %s\n", (tex + "detail.png").c_str());
        return false;
    }
    t.DetailPixels.resize((size_t)ShadowSize * ShadowSize * 4);
    if (SDL_MUSTLOCK(d)) SDL_LockSurface(d);
    // Copied row by row because the surface's pitch may be larger than the 1024 bytes of a row,
    // while DetailPixels is packed tightly.
    for (int y = 0; y < ShadowSize; ++y)
        std::memcpy(&t.DetailPixels[(size_t)y * ShadowSize * 4], (const uint8_t*)d->pixels + (size_t)y * d->pitch,
                    ShadowSize * 4);
    if (SDL_MUSTLOCK(d)) SDL_UnlockSurface(d);
    if (!LoadThemeTexture(t.trace1, tex, "trace1.png", TexSetup::Clamped)) return false;
    if (!LoadThemeTexture(t.trace2, tex, "trace2.png", TexSetup::Clamped)) return false;
    return true;
}

}  // namespace

// A tenth of a cell is allowed as tolerance. With a cell of 0.05 the limit is -0.005: a lowest
// point of -0.004 gives false, -0.01 gives true.
bool ComputeWallsBelowFloor(float lowestY, float cellSize) { return lowestY < -0.1f * cellSize; }

void ApplyThemeLights(const ThemeSettings& s) {
    const Vector3f* v[2][3] = {{&s.Light0_Ambient, &s.Light0_Diffuse, &s.Light0_Position},
                               {&s.Light1_Ambient, &s.Light1_Diffuse, &s.Light1_Position}};
    for (int l = 0; l < 2; ++l) {
        GLenum light = l ? GL_LIGHT1 : GL_LIGHT0;
        const GLfloat amb[4] = {v[l][0]->x, v[l][0]->y, v[l][0]->z, 1};
        const GLfloat dif[4] = {v[l][1]->x, v[l][1]->y, v[l][1]->z, 1};
        // A fourth component of 0 makes the light directional: x, y, z give a direction, which GL
        // transforms by the model-view matrix current at this call.
        const GLfloat pos[4] = {v[l][2]->x, v[l][2]->y, v[l][2]->z, 0};
        glLightfv(light, GL_AMBIENT, amb);
        glLightfv(light, GL_DIFFUSE, dif);
        glLightfv(light, GL_POSITION, pos);
        glEnable(light);
    }
}

// GL stores light positions in eye coordinates, so they must be given again whenever the view
// changes; the colours need no such repeat.
void ApplyThemeLightPositions(const ThemeSettings& s) {
    const GLfloat p0[4] = {s.Light0_Position.x, s.Light0_Position.y, s.Light0_Position.z, 0};
    const GLfloat p1[4] = {s.Light1_Position.x, s.Light1_Position.y, s.Light1_Position.z, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, p0);
    glLightfv(GL_LIGHT1, GL_POSITION, p1);
}

int CountThemes() {
    bool present[HighestThemeSlot + 1] = {};
    ThemeCount = 0;
    for (int n = 1; n <= HighestThemeSlot; ++n) {
        char path[ArchivePathSize];
        std::snprintf(path, sizeof path, "%s%d/%s", ThemeRoot, n, "theme.ini");
        present[n] = FileOpens(path);
        if (present[n]) ++ThemeCount;
    }
    // Counts how many of the first ThemeCount slots are filled; fewer means a gap. If slots 1 and
    // 3 of three were present, ThemeCount would be 2 but the sum 1. With no theme at all both are
    // 0 and the result is 1, though LoadTheme then refuses every index.
    int sum = 0;
    for (int n = 1; n <= ThemeCount; ++n) sum += present[n] ? 1 : 0;
    if (sum != ThemeCount) {
        std::fprintf(stderr, "Erreur, les themes doivent avoir des numéros qui se suivent !\n");
        return 0;
    }
    return 1;
}

void FindCarWheels(Objet3D& car, Mesh3D* wheels[4], Vector3f centres[4]) {
    for (int i = 0; i < 4; ++i) {
        wheels[i] = car.FindMesh(WheelNames[i]);
        centres[i] = Vector3f{0, 0, 0};
        if (!wheels[i]) continue;  // a car without that wheel draws none there
        // Hidden so that drawing the whole car skips the wheel, which is drawn separately, turned
        // about its centre.
        wheels[i]->visible = false;
        Vector3f lo, hi;
        wheels[i]->GetMeshBounds(lo, hi);
        centres[i] = Vector3f{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    }
}

int LoadTheme(int index) {
    // Set before anything loads, because the menu loaders switch it off for their own textures.
    MipmapNewTextures = g_Options.MipMapping != 0;
    if (g_Theme.ThemeLoaded) {
        if (index >= 0 && index < ThemeCount && StillAsLoaded(index) && RefreshKept(g_Theme, index)) return 1;
        // Also reached with an index out of range, so a refused request still drops the loaded
        // theme.
        UnloadTheme();
    }
    if (index < 0 || index >= ThemeCount) return 0;
    s_LoadedFrom = LoadedFrom{};
    s_Recording = true;
    const bool ok = LoadThemeResources(g_Theme, index);
    if (ok) RecordModelTextures(g_Theme);
    s_Recording = false;
    if (!ok) {
        // A failed load leaves nothing behind, so the record can be loaded
        // again (or simply dropped) whatever step failed.
        FreeThemeResources(g_Theme);
        s_LoadedFrom = LoadedFrom{};
        return 0;
    }
    // Filled in only after success; until then the index is -1, which matches no valid request.
    s_LoadedFrom.index = index;
    s_LoadedFrom.mipMapping = g_Options.MipMapping;
    s_LoadedFrom.sceneView = SceneViewGeneration();
    g_Theme.ThemeLoaded = true;
    return 1;
}

void UnloadTheme() {
    // Makes a second call, or one with nothing loaded, do nothing.
    if (!g_Theme.ThemeLoaded) return;
    FreeThemeResources(g_Theme);
    s_LoadedFrom = LoadedFrom{};
}
