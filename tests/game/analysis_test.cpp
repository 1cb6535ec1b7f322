// The dead-position test on small boards, one case per rule it applies.
#include "game_test_util.h"

namespace {

// One board and the verdict expected for the object at column x and row y, both counted from 0 at
// the top left.
struct DeadCase {
    const char* name;
    std::vector<std::string> rows;
    int x, y;
    bool dead;
};

class DeadPositionTest : public ::testing::TestWithParam<DeadCase> {
protected:
    // The pile is made before each case, so a failure to make it stops the case here and is not
    // mistaken for a wrong verdict.
    void SetUp() override { ASSERT_TRUE(InitPile()); }
};

TEST_P(DeadPositionTest, Verdict) {
    const DeadCase& c = GetParam();
    const LevelGrid grid = GridFromRows(c.rows);
    // A slip in the coordinates would otherwise test a floor or wall cell and might pass by luck.
    ASSERT_EQ(grid.at(c.x, c.y), Objet) << "the case must point at an object";
    EXPECT_EQ(IsDeadPosition(grid, c.x, c.y), c.dead) << "\n" << GridToText(grid);
}

// Neighbouring cases often differ in one cell, which isolates the rule. In
// FrozenNeighbourBlocksThroughRecursion the object at (3,2) has a wall above, and its neighbour at
// (4,2) has walls to the right and below, so neither can move. FreeNeighbourDoesNotBlock opens the
// cell below the neighbour, which can then be pushed up or down and no longer holds the first one.
const DeadCase kCases[] = {
    {"CornerOfTwoWalls", {"#####", "#$  #", "#   #", "# . #", "#####"}, 1, 1, true},
    {"OpenFloor", {"#####", "#   #", "# $ #", "# . #", "#####"}, 2, 2, false},
    {"AlongAWallWithAHole", {"#######", "#  $ .#", "#     #", "#######"}, 3, 1, false},
    {"AlongAWallWithoutHole", {"#######", "#  $  #", "#    .#", "#######"}, 3, 1, true},
    {"WallWithAGapAlongTheStretch",
     {"#######", "#     #", "## ####", "#  $  #", "#    .#", "#######"}, 3, 3, false},
    {"SquareOfTwoObjectsUnderAWall", {"#######", "# $$  #", "#    .#", "#######"}, 3, 1, true},
    {"SquareOfTwoObjectsAndTwoWalls", {"#######", "#     #", "#$    #", "#$   .#", "#######"}, 1, 2, true},
    {"FrozenNeighbourBlocksThroughRecursion",
     {"#######", "#  #  #", "#  $$##", "#   ###", "#    .#", "#######"}, 3, 2, true},
    {"FreeNeighbourDoesNotBlock",
     {"#######", "#  #  #", "#  $$##", "#     #", "#    .#", "#######"}, 3, 2, false},
    {"TopRowWithAHoleAlongIt", {"  $  . ", "       "}, 2, 0, false},
    {"TopRowWithAWallBeforeTheHole", {"  $ #. ", "       "}, 2, 0, true},
    {"BottomRowObjectsDoNotStopTheScan",
     {"", "", "", "", "", "", "", "", "", "", "", "", "", "      ", "  $ $."}, 2, 14, false},
    {"LeftColumnWithAHoleBelow", {"  ", "$ ", "  ", ". "}, 0, 1, false},
    {"LeftColumnWithoutHole", {"  ", "$ ", "  ", "  ", "", "", "", "", "", "", "", "", "", "", "   ."},
     0, 1, true},
    {"FilledHoleCountsAsSolid", {"#######", "#  $* #", "#    .#", "#######"}, 3, 1, true},
    {"EmptyHoleBesideIsNotSolid", {"#######", "#  $. #", "#     #", "#######"}, 3, 1, false},
    // The wall walk passes over a fixed object (15) but stops at 16.
    {"WalkPassesAFixedObjectToAHole", {"########", "#.X $  #", "#      #", "########"}, 4, 1, false},
    {"WalkStopsAtASolidBlock", {"########", "#.% $  #", "#      #", "########"}, 4, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Boards, DeadPositionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DeadCase>& i) { return std::string(i.param.name); });

TEST(PileTest, FreedPileIsMadeAgainOnFirstUse) {
    ASSERT_TRUE(InitPile());
    FreePile();
    EXPECT_EQ(g_Pile.column, nullptr);
    EXPECT_EQ(g_Pile.row, nullptr);
    FreePile();  // twice is harmless
    const LevelGrid g = GridFromRows({"#####", "#$  #", "#  .#", "#####"});
    // Both pointers are null at this point, so the verdict depends on the pile being made again
    // inside the call, which the next check confirms.
    EXPECT_TRUE(IsDeadPosition(g, 1, 1));
    EXPECT_NE(g_Pile.column, nullptr);
}

}  // namespace
