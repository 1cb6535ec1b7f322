// A session played live and recorded replays to the same end; the recorder
// itself.
#include <algorithm>
#include <cstring>

#include "game_test_util.h"

namespace {

struct EndState {
    LevelGrid grid;
    int carX, carY, moves, carriedBomb;
    float heading;
};

EndState Snapshot() {
    return {g_Game.grid, g_Game.carX, g_Game.carY, g_Game.moves, g_Game.carriedBomb, g_Game.heading};
}

void ExpectSame(const EndState& live, const EndState& replay) {
    EXPECT_EQ(GridToText(replay.grid), GridToText(live.grid));
    EXPECT_EQ(std::memcmp(replay.grid.cells, live.grid.cells, GridCells), 0) << "wall shapes included";
    EXPECT_EQ(replay.carX, live.carX);
    EXPECT_EQ(replay.carY, live.carY);
    EXPECT_EQ(replay.heading, live.heading);
    EXPECT_EQ(replay.moves, live.moves);
    EXPECT_EQ(replay.carriedBomb, live.carriedBomb);
}

// One scripted frame of live play: the arrow held (0 for none) and the keys
// released in it.
struct LiveFrame {
    int held;
    std::vector<int> released;
    int repeat = 1;
};

class DemoTest : public GameTest {
protected:
    // Plays the script live from the level's start, then plays the
    // recording back from the same start, and compares the two ends.
    void PlayAndReplay(const std::vector<std::string>& rows, const std::vector<LiveFrame>& script) {
        Play(rows);
        for (const LiveFrame& f : script) {
            for (int i = 0; i < f.repeat; ++i) {
                GameInput in;
                if (f.held) in.Hold(f.held);
                for (int k : f.released) in.Release(k);
                Frame(in);
            }
        }
        for (int i = 0; i < 100 && g_Game.moveRemaining != 0; ++i) Frame();
        ASSERT_TRUE(g_App.GameActive) << "the script must not win the level";
        const EndState live = Snapshot();
        recorded_.assign(g_DemoRecording.codes, g_DemoRecording.codes + g_DemoRecording.length);

        Play(rows);
        ClearDemoRecording();
        for (uint8_t c : recorded_) AppendDemoCode(c);
        g_App.DemoPlayback = true;
        int frames = 0;
        while (g_App.DemoPlayback && frames < 100000) {
            Frame();
            ++frames;
        }
        ASSERT_FALSE(g_App.DemoPlayback) << "the playback never ended";
        ExpectSame(live, Snapshot());
    }
    std::vector<uint8_t> recorded_;
};

const std::vector<std::string> kYard = {
    "############",
    "#          #",
    "# .$  B  $ #",
    "#     ##   #",
    "#  $@      #",
    "#    #   . #",
    "#.         #",
    "############",
};

TEST_F(DemoTest, PlainSessionReplaysToTheSameEnd) {
    PlayAndReplay(kYard, {
        {KeyUp, {}, 1}, {0, {}, 6},
        {KeyLeft, {}, 1}, {0, {}, 8},
        {KeyLeft, {}, 1}, {0, {}, 6},          // pushes the object into the hole at (2,2)
        {KeyRight, {}, 1}, {0, {}, 10},
        {KeyDown, {}, 1}, {0, {}, 6},
    });
    EXPECT_GE(recorded_.size(), 5u);
}

TEST_F(DemoTest, UndoInTheFrameAMoveStartsReplaysInTheSameOrder) {
    // Live, the undo key is released in the very frame in which a held arrow
    // starts a push; the push must be taken back, as the playback does.
    PlayAndReplay(kYard, {
        {KeyLeft, {}, 1}, {0, {}, 6},          // push the object at (3,4) to (2,4)
        {KeyRight, {}, 1}, {0, {}, 10},
        {KeyUp, {KeySpace}, 1}, {0, {}, 10},   // a step and an undo together
        {KeyUp, {}, 1}, {0, {}, 2},
        {0, {KeySpace}, 1}, {0, {}, 10},       // undo in the middle of a plain step
    });
    // The codes come in the order they were acted on.
    ASSERT_GE(recorded_.size(), 4u);
    EXPECT_EQ(recorded_[2], DemoNorth);
    EXPECT_EQ(recorded_[3], DemoUndo);
}

TEST_F(DemoTest, UndoDuringAPushWithATurnReplaysToTheSameHeading) {
    PlayAndReplay(kYard, {
        {KeyUp, {}, 1}, {0, {}, 6},            // (4,3), facing North
        {KeyLeft, {}, 1}, {0, {}, 6},          // (3,3)
        {KeyDown, {}, 1}, {0, {}, 2},          // push (3,4) South, turning
        {0, {KeyBackspace}, 1}, {0, {}, 10},   // undo before the turn ends
    });
    EXPECT_EQ(g_Game.heading, 0.0f) << "the heading of the moment of the push";
}

TEST_F(DemoTest, DeadPushesAndEmptyUndosReplay) {
    PlayAndReplay(kYard, {
        {0, {KeySpace}, 1},                    // nothing to undo: recorded all the same
        {KeyRight, {}, 1}, {0, {}, 10},
        {KeyUp, {}, 1}, {0, {}, 6},
        {KeyUp, {}, 1}, {0, {}, 6},
        {KeyRight, {}, 1}, {0, {}, 6},
        {KeyRight, {}, 1}, {0, {}, 6},
        {KeyRight, {}, 1}, {0, {}, 6},
        {KeyRight, {}, 1}, {0, {}, 6},         // the object at (9,2) into the corner: dead
        {KeyDown, {KeySpace}, 1}, {0, {}, 8},
    });
    EXPECT_EQ(recorded_[0], DemoUndo);
}

TEST_F(DemoTest, BombTakenAndSetOffMidStepReplays) {
    PlayAndReplay(kYard, {
        {KeyUp, {}, 1}, {0, {}, 6},            // (4,3)
        {KeyUp, {}, 1}, {0, {}, 6},            // (4,2)
        {KeyRight, {}, 1}, {0, {}, 10},        // (5,2)
        {KeyRight, {KeyReturn}, 1},            // onto the bomb: refused this frame
        {0, {}, 6},
        {KeyDown, {}, 1}, {0, {}, 1},          // (6,3) is a wall: nothing
        {KeyUp, {}, 1}, {0, {}, 1},            // (6,1), turning North
        {0, {KeyReturn}, 1}, {0, {}, 70},      // set off during the turn: the top wall goes
        {KeyLeft, {}, 1}, {0, {}, 10},
        {0, {KeySpace}, 1}, {0, {}, 10},       // undo the blast
    });
    // The undo took the blast back, not the taking of the bomb: the car is
    // where it set the bomb off and carries it again.
    EXPECT_EQ(g_Game.carX, 6);
    EXPECT_EQ(g_Game.carY, 1);
    EXPECT_EQ(g_Game.carriedBomb, Bomb);
    EXPECT_EQ(Cell(6, 2), Floor);
    EXPECT_TRUE(IsWallCode(Cell(6, 0)));
    EXPECT_EQ(std::count(recorded_.begin(), recorded_.end(), DemoBomb), 1);
}

TEST_F(DemoTest, BombKeyInTheFrameOfADeadPushReplays) {
    // The bomb key is released in the frame of a push that turns out dead:
    // the push is still taken back (not the explosion), and the bomb goes
    // off where the car stands once it is, as the playback does.
    const std::vector<std::string> rows = {"########",
                                           "#  $ B #",
                                           "#    @ #",
                                           "#    . #",
                                           "########"};
    PlayAndReplay(rows, {
        {KeyUp, {}, 1}, {0, {}, 6},            // onto the bomb at (5,1)
        {KeyLeft, {}, 1}, {0, {}, 6},          // (4,1)
        {KeyLeft, {KeyReturn}, 1}, {0, {}, 70},// push (3,1) to (2,1): dead
    });
    EXPECT_EQ(Cell(3, 1), Objet) << "the dead push was taken back";
    EXPECT_EQ(Cell(2, 1), Floor);
    EXPECT_EQ(g_Game.carX, 4);
    EXPECT_EQ(Cell(4, 0), Floor) << "the bomb went off above the car's cell";
    EXPECT_TRUE(IsWallCode(Cell(3, 0)));
    EXPECT_EQ(g_Game.carriedBomb, 0);
}

TEST_F(GameTest, RecorderKeepsAtMost64000Codes) {
    ClearDemoRecording();
    for (int i = 0; i < DemoCapacity + 5; ++i) AppendDemoCode(uint8_t(1 + i % 6));
    EXPECT_EQ(g_DemoRecording.length, DemoCapacity);
    EXPECT_EQ(g_DemoRecording.codes[DemoCapacity - 1], uint8_t(1 + (DemoCapacity - 1) % 6));
    ClearDemoRecording();
    EXPECT_EQ(g_DemoRecording.length, 0);
    EXPECT_EQ(g_DemoRecording.codes[0], 0);
}

}  // namespace
