// The menu scene's art as built into this build's data.pak, read through the
// game's own loaders (no window needed), and the emblem's normalisation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL/SDL.h>

#include <set>
#include <string>

#include "gfx/material.h"
#include "gfx/objet3d.h"
#include "scene/menu_scene.h"

namespace {

TEST(EmblemNormalisation, BringsEachAxisToTheSideAndFlatAxesTakeTheSmallestScale) {
    struct Case {
        Vector3f lo, hi, centre, scale;
    } cases[] = {
        {{-1, -2, -4}, {1, 2, 4}, {0, 0, 0}, {0.2f, 0.1f, 0.05f}},
        {{2, 0, -1}, {6, 1, 1}, {4, 0.5f, 0}, {0.1f, 0.4f, 0.2f}},
        // Flat on z: the smallest of the others, so nothing is blown up.
        {{0, 0, 3}, {4, 2, 3}, {2, 1, 3}, {0.1f, 0.2f, 0.1f}},
        // Flat on two axes: the one scale there is.
        {{0, 5, 5}, {8, 5, 5}, {4, 5, 5}, {0.05f, 0.05f, 0.05f}},
        // A point: left at its size.
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        Vector3f centre, scale;
        EmblemNormalisation(c.lo, c.hi, 0.4f, centre, scale);
        EXPECT_FLOAT_EQ(centre.x, c.centre.x);
        EXPECT_FLOAT_EQ(centre.y, c.centre.y);
        EXPECT_FLOAT_EQ(centre.z, c.centre.z);
        EXPECT_FLOAT_EQ(scale.x, c.scale.x);
        EXPECT_FLOAT_EQ(scale.y, c.scale.y);
        EXPECT_FLOAT_EQ(scale.z, c.scale.z);
    }
}

class MenuArt : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(chdir(ZORVATH_BINARY_DIR), 0);
        SetObjectDirectory(MenuSceneDirectory);
        SetTextureDirectory(MenuSceneDirectory);
    }
    // Alpha (0..255) of a pixel of a 32-bit texture surface.
    static int Alpha(const Texture& t, int x, int y) {
        const SDL_Surface* s = t.surface;
        const Uint32 v = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
        return a;
    }
};

TEST_F(MenuArt, PointerIsAThirtyTwoPixelArrowWithItsTipTopLeft) {
    Texture t;
    ASSERT_TRUE(t.Load("zip:data.pak,data/gfx/2d/pointeur.png"));
    ASSERT_EQ(t.surface->w, 32);
    ASSERT_EQ(t.surface->h, 32);
    ASSERT_EQ(t.surface->format->BytesPerPixel, 4);
    EXPECT_GT(Alpha(t, 0, 0), 128) << "the hot spot is the top-left pixel";
    EXPECT_GT(Alpha(t, 3, 10), 200);
    EXPECT_EQ(Alpha(t, 31, 0), 0);
    EXPECT_EQ(Alpha(t, 0, 31), 0);
    EXPECT_EQ(Alpha(t, 31, 31), 0);
}

TEST_F(MenuArt, SelectionBarFadesAtItsEndsAndHoldsInTheMiddle) {
    Texture t;
    ASSERT_TRUE(t.Load("zip:data.pak,data/gfx/2d/selection.png"));
    const int w = t.surface->w, h = t.surface->h;
    ASSERT_EQ(t.surface->format->BytesPerPixel, 4);
    EXPECT_EQ(w & (w - 1), 0);
    EXPECT_EQ(h & (h - 1), 0);
    EXPECT_LT(Alpha(t, 0, h / 2), 16);
    EXPECT_LT(Alpha(t, w - 1, h / 2), 16);
    EXPECT_GT(Alpha(t, w / 2, h / 2), 100);
    EXPECT_LT(Alpha(t, w / 2, h / 2), 250) << "the entry's text must show through";
}

TEST_F(MenuArt, ModelsResolveTheirMaterialsUnderNamesOfTheirOwn) {
    // Theme 1's materials are "t1_"; the menu's are apart, so that neither
    // takes the other's textures when both are loaded.
    for (const char* f : {"fondmenu.3do", "carmenu.3do", "carmenumorph.3do", "logo.3do", "logomorph.3do"}) {
        SCOPED_TRACE(f);
        Objet3D o;
        ASSERT_TRUE(o.Load(f));
        EXPECT_GT(o.triangleCount, 100u);
        for (Mesh3D* m = o.meshes; m; m = m->next) {
            ASSERT_NE(m->material, nullptr) << m->name;
            EXPECT_EQ(m->material->name.compare(0, 3, "mn_"), 0) << m->material->name;
            if (m->material->flags & MatTextured) {
                EXPECT_NE(m->material->baseTexture, nullptr) << m->name;
            }
        }
    }
}

TEST_F(MenuArt, EmblemHasDepthOnEveryAxisAndKeepsRoughlyItsProportions) {
    Objet3D o;
    ASSERT_TRUE(o.Load("logo.3do"));
    Vector3f lo, hi;
    o.ComputeBounds(lo, hi);
    const float x = hi.x - lo.x, y = hi.y - lo.y, z = hi.z - lo.z;
    // Each axis is stretched to the same side, so a box far from a cube
    // would come out distorted.
    for (float r : {y / x, z / x}) {
        EXPECT_GT(r, 0.75f);
        EXPECT_LT(r, 1.33f);
    }
}

TEST_F(MenuArt, MenuCarAndItsTargetHaveTheFourWheelsAndOneStructure) {
    Objet3D car, target;
    ASSERT_TRUE(car.Load("carmenu.3do"));
    ASSERT_TRUE(target.Load("carmenumorph.3do"));
    for (const char* w : {"RoueAvD", "RoueAvG", "RoueArD", "RoueArG"}) EXPECT_NE(car.FindMesh(w), nullptr) << w;
    Objet3D morph;
    morph.CopyFrom(car);
    EXPECT_TRUE(morph.SetMorphPair(car, target));
    Objet3D logo, logoTarget, logoMorph;
    ASSERT_TRUE(logo.Load("logo.3do"));
    ASSERT_TRUE(logoTarget.Load("logomorph.3do"));
    logoMorph.CopyFrom(logo);
    EXPECT_TRUE(logoMorph.SetMorphPair(logo, logoTarget));
}

}  // namespace
