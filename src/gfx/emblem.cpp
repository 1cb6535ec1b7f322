/*
 * Turns a table of polylines into tube meshes and plays them as a start-up animation. BuildEmblem
 * reads the table into lines, sweeps rings of vertices along them into one EmblemSweep, then
 * splits the result by part number into three meshes whose materials get images computed here.
 * PlayIntroWith runs the frame loop: it draws the emblem, advances an angle that later serves as a
 * timer, and lays black over the last phase. BuildEmblem has to come before playing, and
 * FreeEmblem gives back materials and mesh storage.
 */
#include "gfx/emblem.h"

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <cmath>

#include "game/state/app_state.h"
#include "gfx/gl_screen.h"
#include "gfx/material.h"
#include "platform/input_events.h"

const float EmblemPoints[][3] = {
#include "gfx/emblem_points.inc"
};
const size_t EmblemPointCount = sizeof EmblemPoints / sizeof EmblemPoints[0];

namespace {

constexpr float Pi = 3.14159265358979f;

Vector3f Add(const Vector3f& a, const Vector3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3f Sub(const Vector3f& a, const Vector3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3f Scale(const Vector3f& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dist2(const Vector3f& a, const Vector3f& b) {
    const Vector3f d = Sub(a, b);
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
Vector3f Unit(const Vector3f& a) {
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l != 0 ? Scale(a, 1 / l) : a;
}

// Cross-section plane of a tube: x is one axis and Up the other. This needs lines that run across
// Up, since a tangent along z would give x no length.
struct Frame {
    Vector3f centre, x;
};
const Vector3f Up{0, 0, 1};

// Averages the two unit directions, so a long segment weighs no more than a short one. For a = (0,
// 0, 0), p = (1, 0, 0), b = (1, 1, 0) the tangent is (0.707, 0.707, 0) and x is (-0.707, 0.707,
// 0), which halves the corner.
Frame InnerFrame(const Vector3f& p, const Vector3f& a, const Vector3f& b) {
    const Vector3f t = Unit(Add(Unit(Sub(p, a)), Unit(Sub(b, p))));
    return {p, Unit(Vector3f{-t.y, t.x, 0})};  // U x T with U = (0, 0, 1)
}
Frame EndFrame(const Vector3f& a, const Vector3f& b, const Vector3f& q) {
    const Vector3f d = Unit(Sub(b, a));
    return {q, Unit(Vector3f{-d.y, d.x, 0})};
}

class Sweeper {
public:
    Sweeper(EmblemSweep& out, int n) : out_(out), n_(n) {}
    // Stays true once set. Vertex returns a dummy 0 when there is no room, and no stored triangle
    // can use it, because Triangle stores nothing from then on.
    bool full = false;

    uint32_t Vertex(const Vector3f& v) {
        if (out_.vertices.size() >= EmblemSweepRoom) {
            full = true;
            return 0;
        }
        out_.vertices.push_back(v);
        return uint32_t(out_.vertices.size() - 1);
    }
    void Triangle(int part, uint32_t a, uint32_t b, uint32_t c) {
        if (full || out_.triangles.size() >= EmblemSweepRoom) {
            full = true;
            return;
        }
        EmblemTriangle t;
        t.part = part;
        t.v[0] = a, t.v[1] = b, t.v[2] = c;
        out_.triangles.push_back(t);
    }
    // First index of a new ring of n vertices.
    uint32_t Ring(const Frame& f, float radius) {
        const uint32_t first = uint32_t(out_.vertices.size());
        for (int j = 0; j < n_; ++j) {
            const float a = 2 * Pi * float(j) / float(n_);
            Vertex(Add(f.centre, Add(Scale(f.x, radius * std::cos(a)), Scale(Up, radius * std::sin(a)))));
        }
        return first;
    }
    // Joins two rings by two triangles per side. The order of r1 and r2 sets the winding, so
    // callers pass the earlier ring on the line first. The modulo closes the tube: for n_ = 8, j =
    // 8 gives a = 7 and b = 0.
    void Connect(int part, uint32_t r1, uint32_t r2) {
        for (int j = 1; j <= n_; ++j) {
            const uint32_t a = uint32_t(j - 1), b = uint32_t(j % n_);
            Triangle(part, r1 + a, r2 + a, r2 + b);
            Triangle(part, r1 + a, r2 + b, r1 + b);
        }
    }

    // Needs at least three points, without the closing repeat. Adding m before subtracting 1 keeps
    // the unsigned index from wrapping: point 0 of 5 has point 4 before it.
    void Closed(const std::vector<Vector3f>& p, int part, float radius) {
        const size_t m = p.size();
        uint32_t first = 0, prev = 0;
        for (size_t i = 0; i < m; ++i) {
            const uint32_t ring = Ring(InnerFrame(p[i], p[(i + m - 1) % m], p[(i + 1) % m]), radius);
            if (i == 0)
                first = ring;
            else
                Connect(part, prev, ring);
            prev = ring;
        }
        Connect(part, prev, first);
    }

    // Needs at least two points. With n_ = 8, m points take 8 * (m + 14) + 2 vertices and 16 * (m
    // + 14) triangles, so two points cost 130 and 256.
    void Open(const std::vector<Vector3f>& p, int part, float r) {
        const size_t m = p.size();
        const Vector3f d0 = Unit(Sub(p[1], p[0])), d1 = Unit(Sub(p[m - 1], p[m - 2]));
        // Start cap: from a small disc closed by a fan up to the full radius.
        uint32_t prev = 0;
        // The centre lies r * sin(a) before p[0] and the radius is r * cos(a), which puts the
        // rings on a half sphere. For r = 0.05, g = 7 gives offset 0.049 and radius 0.0098, g = 1
        // the reverse.
        for (int g = 7; g >= 1; --g) {
            const float a = float(g) * Pi / 16;
            const Vector3f c = Sub(p[0], Scale(d0, r * std::sin(a)));
            uint32_t tip = 0;
            if (g == 7) tip = Vertex(c);
            const uint32_t ring = Ring(EndFrame(p[0], p[1], c), r * std::cos(a));
            if (g == 7) {
                for (int j = 1; j <= n_; ++j) Triangle(part, tip, ring + uint32_t(j - 1), ring + uint32_t(j % n_));
            } else {
                Connect(part, prev, ring);
            }
            prev = ring;
        }
        // Body.
        uint32_t ring = Ring(EndFrame(p[0], p[1], p[0]), r);
        Connect(part, prev, ring);
        prev = ring;
        for (size_t i = 1; i + 1 < m; ++i) {
            ring = Ring(InnerFrame(p[i], p[i - 1], p[i + 1]), r);
            Connect(part, prev, ring);
            prev = ring;
        }
        ring = Ring(EndFrame(p[m - 2], p[m - 1], p[m - 1]), r);
        Connect(part, prev, ring);
        prev = ring;
        // End cap, closing in a tip on the tube's axis.
        for (int g = 1; g <= 7; ++g) {
            const float a = float(g) * Pi / 16;
            const Vector3f c = Add(p[m - 1], Scale(d1, r * std::sin(a)));
            ring = Ring(EndFrame(p[m - 2], p[m - 1], c), r * std::cos(a));
            Connect(part, prev, ring);
            prev = ring;
        }
        const uint32_t tip = Vertex(Add(p[m - 1], Scale(d1, r)));
        // The corners run opposite to the start cap's fan, as this one faces the other way.
        for (int j = 0; j < n_; ++j) Triangle(part, tip, prev + uint32_t((j + 1) % n_), prev + uint32_t(j));
    }

private:
    EmblemSweep& out_;
    int n_;
};

// Dropping points that repeat the one before them in the table (and the
// closing repeat of a closed line).
std::vector<Vector3f> Prepared(const EmblemPolyline& line) {
    std::vector<Vector3f> out;
    // Compares with the previous table entry, not the last point kept. The closing repeat goes
    // because Closed joins the last ring to the first itself.
    for (size_t i = 0; i < line.points.size(); ++i)
        if (i == 0 || Dist2(line.points[i], line.points[i - 1]) >= 0.0001f) out.push_back(line.points[i]);
    if (line.closed && !out.empty()) out.pop_back();
    return out;
}

// Alpha 0 leaves the picture as it is, 1 hides it. Depth testing is off meanwhile so that the
// emblem cannot cover the quad, and it is the one switch turned back here.
void StepFade(float alpha) {
    SaveMatrices();
    SetOrtho2D();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, alpha);
    const float w = float(g_Screen.width), h = float(g_Screen.height);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(0, 0);
    glVertex2f(w, 0);
    glVertex2f(0, h);
    glVertex2f(w, h);
    glEnd();
    glEnable(GL_DEPTH_TEST);
    RestoreMatrices();
}

}  // namespace

// The entries A, B, A, end, C, D, end, end give a closed line of three points and an open one of
// two. A single point counts as closed, since its front and back are the same.
std::vector<EmblemPolyline> ReadEmblemPolylines(const float (*table)[3], size_t entries) {
    std::vector<EmblemPolyline> lines;
    EmblemPolyline current;
    for (size_t i = 0; i < entries; ++i) {
        if (table[i][2] < -0.5f) {
            if (!current.points.empty()) {
                current.closed = Dist2(current.points.front(), current.points.back()) < 0.0001f;
                lines.push_back(current);
            }
            // Emptied before the break below, so the block after the loop does not add the last
            // line twice.
            current = EmblemPolyline{};
            if (i + 1 < entries && table[i + 1][2] < -0.5f) break;
            continue;
        }
        current.points.push_back(Vector3f{table[i][0], table[i][1], table[i][2]});
    }
    if (!current.points.empty()) {  // a table without its final terminator
        current.closed = Dist2(current.points.front(), current.points.back()) < 0.0001f;
        lines.push_back(current);
    }
    return lines;
}

bool SweepTubes(const std::vector<EmblemPolyline>& lines, int n, float r, EmblemSweep& out) {
    out.vertices.clear();
    out.triangles.clear();
    out.vertices.reserve(EmblemSweepRoom);
    out.triangles.reserve(EmblemSweepRoom);
    Sweeper sweep(out, n);
    int closedSeen = 0;
    for (size_t k = 1; k <= lines.size() && !sweep.full; ++k) {
        const EmblemPolyline& line = lines[k - 1];
        const std::vector<Vector3f> p = Prepared(line);
        if (line.closed) {
            ++closedSeen;
            if (closedSeen > 2 || p.size() < 3) continue;  // three parts hold two closed lines
            // The first closed line becomes part 1, the second part 2; for r = 0.05 their radii
            // are 0.025 and 0.035.
            sweep.Closed(p, closedSeen, r * (closedSeen == 1 ? 0.5f : 0.7f));
        } else {
            if (p.size() < 2) continue;
            // Open lines among the first five go to part 0, later ones to part 2. k counts closed
            // lines as well.
            sweep.Open(p, k <= 5 ? 0 : 2, r);
        }
    }
    return !sweep.full;
}

bool MakeEmblemImage(Texture& texture, const Vector3f& colour) {
    if (!texture.CreateBlank(128, 128, 24)) return false;
    SDL_Surface* s = texture.surface;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    uint8_t* rowStart = static_cast<uint8_t*>(s->pixels);
    for (int y = -64; y < 64; ++y, rowStart += s->pitch) {
        uint8_t* px = rowStart;
        for (int x = -64; x < 64; ++x) {
            // e reaches 255 about 55 pixels from the centre. At the centre e = 0, f goes from 254
            // to 248 and h is 240, nearly white whatever the colour. At x = 32, y = 0, e is 85 and
            // h has fallen to 0, leaving 170 * colour.
            const int e = std::min(255, (x * x + y * y) / 12);
            int f = ((255 - e) * (255 - e)) >> 8;
            f = (((f * f) >> 8) * ((f * f) >> 8)) >> 8;
            const int h = (f * f) >> 8;
            const float rim = float(255 - e);
            *px++ = uint8_t(std::min(255, h + int(rim * colour.x)));
            *px++ = uint8_t(std::min(255, h + int(rim * colour.y)));
            *px++ = uint8_t(std::min(255, h + int(rim * colour.z)));
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return true;
}

bool BuildEmblem(Emblem& emblem, const Vector3f colours[3]) {
    FreeEmblem(emblem);
    const std::vector<EmblemPolyline> lines = ReadEmblemPolylines(EmblemPoints, EmblemPointCount);
    EmblemSweep sweep;
    SweepTubes(lines, 8, 0.05f, sweep);
    for (int i = 0; i < 3; ++i) {
        Mesh3D& mesh = emblem.meshes[i];
        uint32_t count = 0;
        for (const EmblemTriangle& t : sweep.triangles) count += t.part == i;
        // Each mesh gets the full vertex list but just its own part's triangles, so the indices
        // need no renumbering.
        if (!mesh.Allocate(uint32_t(sweep.vertices.size()), count)) return false;
        mesh.vertexCount = uint32_t(sweep.vertices.size());
        mesh.triangleCount = count;
        for (size_t v = 0; v < sweep.vertices.size(); ++v) {
            const Vector3f& p = sweep.vertices[v];
            mesh.positions[v] = Vector3f{p.x, -p.y, p.z};
        }
        uint32_t k = 0;
        for (const EmblemTriangle& t : sweep.triangles) {
            if (t.part != i) continue;
            // The mirror in y reverses the winding; swapping two corners restores it.
            mesh.triangles[k].v[0] = t.v[0];
            mesh.triangles[k].v[1] = t.v[2];
            mesh.triangles[k].v[2] = t.v[1];
            ++k;
        }
        mesh.ComputeVertexNormals();
    }
    static const char* names[3] = {"LOGO1", "LOGO2", "LOGO3"};
    for (int i = 0; i < 3; ++i) {
        // Deleted here on both failures; after SetEnvTexture this function no longer frees it.
        Texture* image = new Texture;
        if (!MakeEmblemImage(*image, colours[i])) {
            delete image;
            return false;
        }
        Material* m = GetMaterial(names[i]);
        if (!m) {
            delete image;
            return false;
        }
        m->flags = MatEnvMap;
        SetEnvTexture(*m, image);
        UploadTextures(*m);
        Mesh3D& mesh = emblem.meshes[i];
        mesh.material = m;
        mesh.materialName = names[i];
        // Tells FreeEmblem to release the material. Meshes not reached after a failure keep it
        // false and are left alone.
        mesh.holdsMaterialRef = true;
    }
    return true;
}

void DrawEmblem(Emblem& emblem, float angle, float depth, bool spinning) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -3);
    glTranslatef(0, 0, depth);
    if (spinning) glRotatef(angle, 0, 1, 0);
    // The reflection uses the current matrix tilted by two 30 degree turns. It is read before the
    // pop, so the tilt does not turn the meshes themselves.
    double env[16];
    glPushMatrix();
    glRotatef(30, 0, 1, 0);
    glRotatef(30, 0, 0, 1);
    glGetDoublev(GL_MODELVIEW_MATRIX, env);
    glPopMatrix();
    for (Mesh3D& m : emblem.meshes) m.ComputeEnvMapCoords(env);
    for (Mesh3D& m : emblem.meshes) m.DrawMesh();
}

// Phase 0 spins, 1 holds, 2 fades. The spin lasts 720 / 5 = 144 units of step, while depth falls
// by 144 * 5 / 360 = 2 to 0. After that angle counts down from 1 as a timer: 200 units at 0.005,
// then 100 at 0.01.
int PlayIntroWith(Emblem& emblem, const IntroClock& clock) {
    clock.reset();
    glClearColor(0, 0, 0, 1);
    float angle = 720, depth = 2;
    int phase = 0, frames = 0;
    bool finished = false, quit = false;
    while (!finished) {
        SDL_Event ev;
        while (PollInputEvent(&ev)) {
            if (ev.type == SDL_KEYUP) finished = true;
            if (ev.type == SDL_QUIT) finished = quit = true;
        }
        clock.step();
        const float step = g_FrameClock.step;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawEmblem(emblem, angle, depth, phase == 0);
        if (phase == 0) {
            angle -= 5 * step;
            depth -= 5 * step / 360;
            if (angle <= 0) {
                angle = 1;
                phase = 1;
            }
        } else {
            if (phase == 1) {
                angle -= 0.005f * step;
                if (angle <= 0) {
                    angle = 1;
                    phase = 2;
                }
            } else {
                angle -= 0.01f * step;
                if (angle <= 0) finished = true;
            }
            // angle can end below 0 on the last frame; the limit keeps the opacity at 1.
            if (phase == 2) StepFade(1 - std::max(0.0f, angle));
        }
        SwapScreen();
        ++frames;
    }
    if (quit) {  // a closed window is for the program to act on, not the intro
        SDL_Event ev;
        ev.type = SDL_QUIT;
        SDL_PushEvent(&ev);
    }
    return frames;
}

int PlayIntro(Emblem& emblem) { return PlayIntroWith(emblem, IntroClock{ResetFrameClock, StepFrameClock}); }

// Works on an emblem that is already empty: the flag is cleared, so a reference is released once.
void FreeEmblem(Emblem& emblem) {
    for (Mesh3D& m : emblem.meshes) {
        if (m.holdsMaterialRef && m.material) ReleaseMaterial(m.material);
        m.material = nullptr;
        m.holdsMaterialRef = false;
        m.materialName.clear();
        m.Allocate(0, 0);
        m.vertexCount = m.triangleCount = 0;
    }
}
