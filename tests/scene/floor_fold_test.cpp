// The folded floor passes stand for blends done one after the other; their
// baked alphas must give the same colours as those blends did.
#include "scene/floor_fold.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float Over(float src, float alpha, float dst) { return src * alpha + dst * (1 - alpha); }

// For detail texels (colour d, alpha a) over a floor colour f with a mirror
// colour x under the translucent floor, the colours of the plain passes and
// of the folded ones (decal of the variant, then its blend).
TEST(FloorFold, VariantsGiveTheColoursOfTheBlendsTheyReplace) {
    const float d = 200, f = 90, x = 20;
    for (float reflect : {0.22f, 0.5f, 1.0f}) {
        for (int alpha : {0, 1, 25, 128, 254, 255}) {
            SCOPED_TRACE(testing::Message() << "reflect " << reflect << ", detail alpha " << alpha);
            const uint8_t baked[4] = {200, 200, 200, uint8_t(alpha)};
            uint8_t twice[4], mirror[4], opacity[1], unmirrored[4];
            MakeDetailVariants(baked, 1, reflect, twice, mirror, opacity, unmirrored);
            EXPECT_EQ(twice[0], 200);
            EXPECT_EQ(mirror[2], 200);
            const float a = alpha / 255.0f;

            // Without the mirror image: the detail blended twice over the floor.
            const float plainTwice = Over(d, a, Over(d, a, f));
            EXPECT_NEAR(Over(d, twice[3] / 255.0f, f), plainTwice, 1.0f);

            // With it: floor, detail, mirror image x, floor at 1 - reflect,
            // detail. Where the mirror image shows, and where it does not
            // (the first floor and detail lie under the second floor).
            const float floorAlpha = 1 - reflect;
            for (float under : {x, Over(d, a, f)}) {
                const float plain = Over(d, a, Over(f, floorAlpha, under));
                const float w = mirror[3] / 255.0f, o = opacity[0] / 255.0f;
                EXPECT_NEAR(Over(Over(d, w, f), o, under), plain, 1.5f) << "under " << under;
            }
            // Where no mirror image shows, the whole sequence in one.
            EXPECT_NEAR(Over(d, unmirrored[3] / 255.0f, f), Over(d, a, Over(f, floorAlpha, Over(d, a, f))), 1.0f);
        }
    }
}

}  // namespace
