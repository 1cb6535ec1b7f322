// The page viewer and the intro on a real context, on a fixed frame step:
// fade lengths, the release that ends a showing, missing scripts.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/state/app_state.h"
#include "gfx/emblem.h"
#include "gfx/gl2d.h"
#include "gfx/gl_screen.h"
#include "page_test_util.h"
#include "pages/gl/page_viewer.h"
#include "res/options.h"

namespace {

float s_Step = 20;
int s_Steps = 0;
int s_ReleaseAtStep = -1;  // the step call that pushes a key release
void NoReset() {}
void FixedStep() {
    g_FrameClock.step = s_Step;
    if (++s_Steps == s_ReleaseAtStep) {
        SDL_Event ev{};
        ev.type = SDL_KEYUP;
        SDL_PushEvent(&ev);
    }
}
const PageViewerClock Fixed{NoReset, FixedStep};

void Push(Uint8 type) {
    SDL_Event ev{};
    ev.type = type;
    SDL_PushEvent(&ev);
}
void Drain() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
}

class Viewer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(g_Screen.initialised || OpenScreen(320, 256, false));
        // A loose data/order folder in a scratch working directory takes the
        // place of the archive's.
        char tmpl[] = "/tmp/pages-gl-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        mkdir("data", 0755);
        mkdir("data/order", 0755);
        Write("data/order/scriptorder2_en.txt",
              Utf16Script(u"BITMAPS { ciel\n{\nCLOUDS=(200,90,40,64,64)\n}\n }\nCOMPOSITION { MOSAIC=ciel (0,0) }"));
        Write("data/order/scriptorder3_en.txt", {'n', 'o', 't', ' ', 'u', 't', 'f'});
    }
    static void TearDownTestSuite() {
        std::remove("data/order/scriptorder2_en.txt");
        std::remove("data/order/scriptorder3_en.txt");
        rmdir("data/order");
        rmdir("data");
        rmdir(dir.c_str());
    }
    static void Write(const char* path, const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void SetUp() override {
        g_Options.Lang = "en";
        s_Step = 20;
        s_Steps = 0;
        s_ReleaseAtStep = -1;
        Drain();
    }
    static std::string dir;
};
std::string Viewer::dir;

TEST_F(Viewer, FadesLastDurationOverStep) {
    GLBitmap2D picture;
    const std::vector<uint8_t> px(64 * 64 * 4, 128);
    ASSERT_TRUE(picture.SetFromRGBA(px.data(), 64, 64));
    ASSERT_TRUE(picture.MakeTiles(64, 64));
    EXPECT_EQ(CrossFadeWith(nullptr, &picture, 100, Fixed), 5);  // step 20, the clock's cap
    s_Step = 30;
    EXPECT_EQ(CrossFadeWith(&picture, nullptr, 100, Fixed), 4);  // 30, 60, 90, then capped at 100
    s_Step = 100;
    EXPECT_EQ(CrossFadeWith(&picture, &picture, 100, Fixed), 1);
}

TEST_F(Viewer, ReleaseDuringTheFadeInEndsAfterTheFirstShownFrame) {
    Push(SDL_KEYUP);
    PageShowStats st;
    ASSERT_TRUE(ShowPagesWith(2, Fixed, &st));
    EXPECT_EQ(st.fadeInFrames, 5);
    EXPECT_EQ(st.shownFrames, 1);
    EXPECT_EQ(st.fadeOutFrames, 5);

    Push(SDL_MOUSEBUTTONUP);
    ASSERT_TRUE(ShowPagesWith(2, Fixed, &st));
    EXPECT_EQ(st.shownFrames, 1);
}

TEST_F(Viewer, PressesDoNotEndIt) {
    Push(SDL_KEYDOWN);
    Push(SDL_MOUSEBUTTONDOWN);
    s_ReleaseAtStep = 5 + 3;  // five fade steps, then the third shown frame
    PageShowStats st;
    ASSERT_TRUE(ShowPagesWith(2, Fixed, &st));
    EXPECT_EQ(st.shownFrames, 3);
}

TEST_F(Viewer, NoScriptShowsNothing) {
    g_Options.Lang = "xx";
    PageShowStats st;
    EXPECT_FALSE(ShowPagesWith(2, Fixed, &st));
    EXPECT_EQ(st.fadeInFrames + st.shownFrames + st.fadeOutFrames, 0);
    EXPECT_EQ(s_Steps, 0);

    g_Options.Lang = "en";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ShowPagesWith(3, Fixed, &st));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "zip:data.pak,data/order/scriptorder3_en.txt : Not a Unicode UTF16 File\n");
}

TEST_F(Viewer, IntroEndsOnAReleaseOrAfterSpinHoldAndFade) {
    const Vector3f white[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    Emblem emblem;
    ASSERT_TRUE(BuildEmblem(emblem, white));
    EXPECT_EQ(emblem.meshes[1].triangleCount, 640u);
    EXPECT_NE(emblem.meshes[0].material, nullptr);
    EXPECT_EQ(FindMaterial("LOGO3"), emblem.meshes[2].material);
    const IntroClock clock{NoReset, FixedStep};

    Push(SDL_KEYUP);  // during the spin: this frame, no fade
    EXPECT_EQ(PlayIntroWith(emblem, clock), 1);

    // Step 20: 8 spin frames (720 / 100), about 10 to hold (1 / 0.1) and 5
    // to fade (1 / 0.2), one frame passing from the hold into the fade.
    const int frames = PlayIntroWith(emblem, clock);
    EXPECT_GE(frames, 22);
    EXPECT_LE(frames, 25);
    FreeEmblem(emblem);
    EXPECT_EQ(FindMaterial("LOGO1"), nullptr);  // the meshes held the only references
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
