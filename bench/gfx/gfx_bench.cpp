/*
 * Times a smooth 5,000-triangle object at three stages: loading from disk, computing vertex
 * normals, and morphing with drawing. SphereFile writes the two test shapes on first use and hands
 * their directory to the load and draw benchmarks, while the normals benchmark builds its mesh in
 * memory. Only the draw benchmark opens an OpenGL screen, and it leaves it open for later calls.
 */
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "gfx/gl_screen.h"
#include "gfx/objet3d.h"
#include "test_images.h"

namespace {

// A 5,000-triangle smooth sphere (50 rings x 50 segments) in a .3do file.
const std::string& SphereFile() {
    static std::string dir;
    if (dir.empty()) {
        dir = TestDir("bench");
        File3do f;
        f.meshes = {SphereMesh("boule", "lisse", 50, 50, 0.5f)};
        f.materials = {PlainMaterial("lisse", 0, 0)};  // lit, smooth
        Write3doFile((dir + "sphere.3do").c_str(), f);
        // The end shape of the morph: the same sphere squashed.
        for (Vector3f& p : f.meshes[0].positions) p.y *= 0.5f;
        // Only y was halved, so both files hold the same triangles and correspond vertex for
        // vertex.
        Write3doFile((dir + "squashed.3do").c_str(), f);
    }
    return dir;
}

void BM_LoadSmooth5000(benchmark::State& state) {
    SetObjectDirectory(SphereFile().c_str());
    uint32_t triangles = 0;
    for (auto _ : state) {
        Objet3D o;
        if (!o.Load("sphere.3do")) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(o.meshes);
        triangles = o.triangleCount;
    }
    state.counters["triangles"] = double(triangles);
    ClearMaterials();
}
BENCHMARK(BM_LoadSmooth5000)->Unit(benchmark::kMillisecond);

// The normals alone, grouped (as loading does) and by the plain definition.
void BM_VertexNormals(benchmark::State& state) {
    MeshRecord3do s = SphereMesh("boule", "lisse", 50, 50, 0.5f);
    Mesh3D m;
    m.Allocate(uint32_t(s.positions.size()), uint32_t(s.triangles.size()));
    for (size_t k = 0; k < s.positions.size(); k++) m.positions[k] = SnapVertex(s.positions[k]);
    m.triangles = s.triangles;
    // Arg(1) selects the grouped method and Arg(0) the quadratic one, on identical input.
    const bool grouped = state.range(0) == 1;
    for (auto _ : state) {
        if (grouped)
            m.ComputeVertexNormals();
        else
            m.ComputeVertexNormalsQuadratic();
        benchmark::DoNotOptimize(m.vertexNormals.data());
    }
    state.SetLabel(grouped ? "grouped" : "quadratic definition");
}
BENCHMARK(BM_VertexNormals)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One frame of a morphing object: ApplyMorph, then DrawObject through vertex arrays.
void BM_DrawMorphFrame(benchmark::State& state) {
    setenv("ZORVATH_WINDOWED", "1", 1);
    // The library may call this function several times while it settles the iteration count, so
    // the screen is opened only if none is up yet.
    if (!g_Screen.initialised && !OpenScreen(640, 480, true)) {
        state.SkipWithError("no display for OpenGL");
        return;
    }
    SetObjectDirectory(SphereFile().c_str());
    Objet3D start, end, inst;
    start.Load("sphere.3do");
    end.Load("squashed.3do");
    inst.CopyFrom(start);
    if (!inst.SetMorphPair(start, end)) state.SkipWithError("morph pair refused");
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    float t = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        inst.ApplyMorph(t);
        inst.DrawObject();
        // Waits for the renderer, so that each iteration includes the drawing itself and not just
        // the queueing of commands.
        glFinish();
        t += 0.01f;
        if (t > 1) t = 0;
    }
    state.counters["triangles"] = double(start.triangleCount);
}
BENCHMARK(BM_DrawMorphFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
