/*
 * Checks the frame clock and the mouse camera with made-up tick counts and mouse samples, so
 * results do not depend on real time or input. The drag test changes one shared sample between
 * calls.
 */
#include <gtest/gtest.h>

#include "game/state/app_state.h"

TEST(FrameClock, StepIsMillisecondsTimesSixHundredthsCappedAtTwenty) {
    struct Case { uint32_t start, now; float step; };
    // Integer division makes 1000 / 60 16 ms, hence 0.96. In the wrap case unsigned subtraction
    // gives 0x0A - 0xFFFFFFF0 = 26 ms.
    const Case cases[] = {
        {1000, 1005, 0.3f},          // 5 ms
        {1000, 1000 + 1000 / 60, 0.96f},
        {1000, 3000, 20.0f},         // 2 s counts as 20, not 120
        {0xFFFFFFF0u, 0x0000000Au, 26 * 0.06f},  // tick counter wrap
        {500, 500, 0.0f},
    };
    for (const Case& c : cases) {
        FrameClock clock;
        ResetFrameClockAt(clock, c.start);
        StepFrameClockAt(clock, c.now);
        EXPECT_NEAR(clock.step, c.step, 1e-4) << c.start << " -> " << c.now;
        EXPECT_EQ(clock.lastTicks, c.now);
    }
}

TEST(CameraDrag, PitchAndDistanceStayInRangeAndPresetOneKeepsYaw) {
    CameraView v{0, -60, 1.2f};
    MouseSample m;
    m.buttons = 1;
    m.dx = 10;
    m.dy = -1000;  // drag up hard
    ASSERT_TRUE(DragCamera(v, 0, m));
    EXPECT_FLOAT_EQ(v.pitch, -90);
    EXPECT_FLOAT_EQ(v.yaw, -2);
    m.dy = 1000;
    DragCamera(v, 0, m);
    EXPECT_FLOAT_EQ(v.pitch, -10);

    // dx is still 10, which turned preset 0 by -2; pitch moves 0.2 per unit of dy, so -50 + 2.
    CameraView one{5, -50, 0.6f};
    m.dy = 10;
    DragCamera(one, 1, m);
    EXPECT_FLOAT_EQ(one.yaw, 5);
    EXPECT_FLOAT_EQ(one.pitch, -48);

    CameraView zoom{0, -30, 0.25f};
    m.buttons = 4;
    m.dy = -1000;
    DragCamera(zoom, 2, m);
    EXPECT_FLOAT_EQ(zoom.distance, 0.1f);
    EXPECT_FLOAT_EQ(zoom.pitch, -30);
    m.dy = 100000;
    DragCamera(zoom, 2, m);
    EXPECT_FLOAT_EQ(zoom.distance, 2.0f);
    m.buttons = 0;
    EXPECT_FALSE(DragCamera(zoom, 2, m));
}
