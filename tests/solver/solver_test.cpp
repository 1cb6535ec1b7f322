// The solver against boards whose optimum is counted by hand, against a plain
// breadth-first search over the game's own rules, and through the game's
// demo playback.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <sys/wait.h>
#include <unordered_map>
#include <memory>
#include <iterator>
#include <fstream>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/analysis.h"
#include "game/demo_file.h"
#include "game/lifecycle.h"
#include "game/replay.h"
#include "game/rules.h"
#include "lib/corral.h"
#include "lib/game_adapter.h"
#include "lib/level_model.h"
#include "lib/search.h"
#include "levelc/level_source.h"

using namespace solver;

namespace {

// A board from ASCII rows in the level source format. The rest of the board
// is filled with solid blocks that bombs leave standing, so that a blown
// outer wall does not open the whole board.
LevelGrid Grid(const std::vector<std::string>& rows) {
    std::string text = "level TESTA\n";
    for (int r = 0; r < GridHeight; ++r) {
        std::string row = r < int(rows.size()) ? rows[r] : "";
        row.resize(GridWidth, '%');
        text += row + "\n";
    }
    LevelSource src;
    std::string error;
    EXPECT_TRUE(ParseLevelSource(text, "test", src, error)) << error;
    return src.levels.empty() ? LevelGrid() : src.levels[0].grid;
}

SearchResult SolveGrid(const LevelGrid& grid, int difficulty, SearchOptions opt = {}) {
    SetUpChoice choice;
    choice.difficulty = difficulty;
    Board start;
    EXPECT_TRUE(SetUpBoard(grid, choice, start));
    GameRuleStepper rules;
    opt.progress = false;
    return Solve(start, rules, opt);
}

// The reference: a plain 0-1 breadth-first search over whole game states
// (grid, car, carried bomb), expanded with the rule operations on a scratch
// GameState: no packed states, no bound, no dead-cell table. Bombs cost no
// move, steps one. The search starts from all the given boards at once and
// returns the fewest moves to a win, or -1 when none can be won.
LevelGrid LevelGridOf(const std::string& k) {
    LevelGrid grid;
    std::memcpy(grid.cells, k.data(), GridCells);
    return grid;
}

std::string KeyOf(const GameState& g) {
    std::string k(reinterpret_cast<const char*>(g.grid.cells), GridCells);
    k += char(g.carX);
    k += char(g.carY);
    k += char(g.carriedBomb);
    return k;
}

void LoadKey(GameState& g, const std::string& k) {
    std::memcpy(g.grid.cells, k.data(), GridCells);
    BuildEntityLists(g);
    g.carX = k[GridCells];
    g.carY = k[GridCells + 1];
    g.carPosX = float(g.carX);
    g.carPosY = float(g.carY);
    g.carriedBomb = k[GridCells + 2];
    g.moveRemaining = 0;
    g.pushedObjet = -1;
    g.deadPushRequest = false;
    g.explosionTimer = 0;
    g.explosionCount = 0;
}

int ReferenceMoves(const std::vector<LevelGrid>& grids, int difficulty, size_t stateCap = 300000) {
    if (!g_Pile.column) InitPile();
    auto g = std::make_unique<GameState>();
    std::unordered_map<std::string, int> best;
    std::deque<std::pair<std::string, int>> queue;
    for (const LevelGrid& grid : grids) {
        *g = GameState();
        g->difficulty = difficulty;
        EXPECT_TRUE(SetUpLevelFrom(*g, grid, true, -1, -1, false));  // positions without a hole too
        FixWedgedObjets(*g);
        std::string k = KeyOf(*g);
        if (best.emplace(k, 0).second) queue.push_back({k, 0});
    }
    while (!queue.empty()) {
        auto [key, moves] = queue.front();
        queue.pop_front();
        if (best[key] < moves) continue;
        if (CountHoles(LevelGridOf(key)) == 0) return moves;
        for (int a = 0; a < 5; ++a) {
            LoadKey(*g, key);
            if (a == 4) {
                if (!g->carriedBomb || !DetonateToRest(*g)) continue;
            } else {
                StepResult r = RunStepToRest(*g, Direction(a));
                if (!r.started || r.dead || g->deadPushRequest) continue;
            }
            int m = moves + (a == 4 ? 0 : 1);
            std::string next = KeyOf(*g);
            auto it = best.find(next);
            if (it != best.end() && it->second <= m) continue;
            best[next] = m;
            if (best.size() > stateCap) {
                ADD_FAILURE() << "reference search too large";
                return -2;
            }
            if (a == 4) queue.push_front({next, m});
            else queue.push_back({next, m});
        }
    }
    return -1;
}

int ReferenceMoves(const LevelGrid& grid, int difficulty) {
    return ReferenceMoves(std::vector<LevelGrid>{grid}, difficulty);
}

// A random room for the comparisons with exhaustive search: the outer ring
// walled, and a wall on about one inner cell in `wallOneIn`. The cells are
// drawn in a fixed order from the test's own generator, so each test's
// rooms stay the same from run to run.
struct RandomRoom {
    RandomRoom(std::mt19937& generator, int width, int height, int wallOneIn)
        : rng(generator), w(width), h(height), rows(height, std::string(width, ' ')) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || rng() % wallOneIn == 0) rows[y][x] = '#';
    }
    // On a free inner cell; nothing when a hundred tries find none.
    void Place(char c) {
        for (int tries = 0; tries < 100; ++tries) {
            int x = 1 + rng() % (w - 2), y = 1 + rng() % (h - 2);
            if (rows[y][x] == ' ') { rows[y][x] = c; return; }
        }
    }
    // Away from the outer wall where there is room: objects against it
    // could mostly only slide along it.
    void PlaceInside(char c) {
        for (int tries = 0; tries < 100; ++tries) {
            int x = 2 + rng() % (w - 4), y = 2 + rng() % (h - 4);
            if (rows[y][x] == ' ') { rows[y][x] = c; return; }
        }
        Place(c);
    }
    std::mt19937& rng;
    int w, h;
    std::vector<std::string> rows;
};

}  // namespace

// Boards small enough to count by hand. Every one is checked against the
// plain search as well, so a wrong hand count cannot hide a solver fault.
struct HandCase {
    const char* name;
    std::vector<std::string> rows;
    int difficulty;
    int moves;  // -1: cannot be won
};

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

class HandCounted : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandCounted, FewestMovesAsCountedByHand) {
    const HandCase& c = GetParam();
    LevelGrid grid = Grid(c.rows);
    SearchResult r = SolveGrid(grid, c.difficulty);
    if (c.moves < 0) {
        EXPECT_EQ(r.outcome, SearchOutcome::NoSolution);
        EXPECT_TRUE(r.codes.empty());
    } else {
        ASSERT_EQ(r.outcome, SearchOutcome::Solved);
        EXPECT_TRUE(r.provenOptimal);
        EXPECT_EQ(r.moves, c.moves);
        int steps = 0;
        for (uint8_t code : r.codes) steps += code != 6;
        EXPECT_EQ(steps, r.moves) << "every code but the bomb is one move";
        EXPECT_LE(r.startBound, r.moves);
    }
    EXPECT_EQ(ReferenceMoves(grid, c.difficulty), c.moves);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, HandCounted,
    ::testing::Values(
        HandCase{"OnePush", {"#####", "#@$.#", "#####"}, Hard, 1},
        // The car has to drive round the object to push it back west.
        HandCase{"Detour", {"#######", "#     #", "#.@$  #", "#     #", "#######"}, Hard, 6},
        // Easy keeps the bomb: take it, blow the wall east, two steps, two
        // pushes. Hard removes it: the way round the wall is 7 steps.
        HandCase{"BombShortcut", {"#########", "#@B# $ .#", "#  #    #", "#       #", "#########"}, Easy, 5},
        HandCase{"BombShortcutNormal", {"#########", "#@B# $ .#", "#  #    #", "#       #", "#########"}, Normal, 5},
        HandCase{"BombShortcutHard", {"#########", "#@B# $ .#", "#  #    #", "#       #", "#########"}, Hard, 9},
        // The corner hole at (5,2) fixes whatever is pushed into it, and it
        // is the only way into the shaft on the right: the shaft's object
        // must be done first (8 moves), then back round (8) and two pushes.
        HandCase{"FixedObjectBlocksLaterRoute",
                 {"#######", "#@   ##", "#  $ .#", "##### #", "##### #", "#####$#", "#####.#", "#######"},
                 Hard, 18},
        // The same board with the corner hole already filled: the shaft
        // can no longer be entered.
        HandCase{"NoSolutionBehindFixedObject",
                 {"#######", "#@   ##", "#  $ *#", "##### #", "##### #", "#####$#", "#####.#", "#######"},
                 Hard, -1},
        // Two holes, one object: nothing to search.
        HandCase{"MoreHolesThanObjects", {"######", "#@$..#", "######"}, Hard, -1},
        // The quick first search finds the 13 moves here; the exact search
        // that may only beat it reached a 14-move win and once took that
        // one for the answer.
        HandCase{"QuickAnswerNotReplacedByALongerOne",
                 {"########", "#.$ @ $#", "#  $ $ #", "#.    .#", "########"}, Hard, 13},
        // More objects than holes is allowed: one hole filled wins.
        HandCase{"SpareObject", {"#######", "#@$. $#", "#     #", "#######"}, Hard, 1},
        // A level with no hole at all is won on its first frame.
        HandCase{"NoHole", {"#####", "#@$ #", "#####"}, Hard, 0}),
    [](const ::testing::TestParamInfo<HandCase>& i) { return std::string(i.param.name); });

// Small random rooms: the solver's count must equal the plain search's.
TEST(SolverAgainstPlainSearch, RandomRoomsGiveTheSameFewestMoves) {
    std::mt19937 rng(7);
    int solved = 0, unsolvable = 0, searchedDry = 0;
    for (int round = 0; round < 40; ++round) {
        const int w = 7, h = 6;
        RandomRoom room(rng, w, h, 6);
        std::vector<std::string>& rows = room.rows;
        int objects = 1 + rng() % 2;
        room.Place('@');
        for (int i = 0; i < objects; ++i) room.Place('$');
        for (int i = 0; i < objects; ++i) room.Place('.');
        if (round % 3 == 0) room.Place('B');
        int difficulty = round % 3 == 0 ? Easy : Hard;
        LevelGrid grid = Grid(rows);
        int expect = ReferenceMoves(grid, difficulty);
        ASSERT_GE(expect, -1);
        SearchResult r = SolveGrid(grid, difficulty);
        std::string board;
        for (auto& row : rows) board += row + "\n";
        if (expect < 0) {
            EXPECT_EQ(r.outcome, SearchOutcome::NoSolution) << board;
            ++unsolvable;
            searchedDry += r.expanded > 0;
        } else {
            ASSERT_EQ(r.outcome, SearchOutcome::Solved) << board;
            EXPECT_EQ(r.moves, expect) << board;
            EXPECT_LE(r.startBound, expect) << board;
            ++solved;
        }
    }
    // The rooms must exercise both answers, or the comparison says little,
    // and some hopeless room must have been searched to its end rather
    // than refused by the bound at once.
    EXPECT_GT(solved, 5);
    EXPECT_GT(unsolvable, 0);
    EXPECT_GT(searchedDry, 0);
}

// Rooms with three to five objects: the push search (on one thread and on
// three) and the step search must both give the plain search's count.
TEST(SolverAgainstPlainSearch, RoomsWithUpToFiveObjects) {
    std::mt19937 rng(19);
    // Most random rooms with five objects cannot be won; rooms are drawn
    // until enough of them can.
    int solved = 0, fiveObjects = 0;
    for (int round = 0; round < 400 && (solved < 12 || fiveObjects < 4); ++round) {
        const int objects = 3 + round % 3;
        const int w = objects == 5 ? 9 : 8, h = 5;
        RandomRoom room(rng, w, h, 12);
        std::vector<std::string>& rows = room.rows;
        room.Place('@');
        for (int i = 0; i < objects; ++i) room.PlaceInside('$');
        for (int i = 0; i < objects; ++i) room.Place('.');
        LevelGrid grid = Grid(rows);
        std::string board;
        for (auto& row : rows) board += row + "\n";
        const int expect = ReferenceMoves(std::vector<LevelGrid>{grid}, Hard, 600000);
        ASSERT_GE(expect, -1) << board;
        SetUpChoice choice;
        Board start;
        ASSERT_TRUE(SetUpBoard(grid, choice, start));
        for (int variant = 0; variant < 3; ++variant) {
            GameRuleStepper rules;
            SearchOptions opt;
            opt.progress = false;
            opt.threads = variant == 1 ? 3 : 1;
            SearchResult r = variant == 2 ? SolveBySteps(start, rules, opt) : Solve(start, rules, opt);
            if (expect < 0) {
                EXPECT_EQ(r.outcome, SearchOutcome::NoSolution) << "variant " << variant << "\n" << board;
            } else {
                ASSERT_EQ(r.outcome, SearchOutcome::Solved) << "variant " << variant << "\n" << board;
                EXPECT_TRUE(r.provenOptimal);
                EXPECT_EQ(r.moves, expect) << "variant " << variant << "\n" << board;
                EXPECT_LE(r.startBound, expect);
                // The codes are the solution: the game's playback wins with them.
                DemoFileData demo;
                demo.difficulty = Hard;
                demo.codes = r.codes;
                ReplayResult replay;
                ASSERT_TRUE(ReplayDemo(grid, 0, 0, demo, 1.0f, replay));
                EXPECT_TRUE(replay.won) << "variant " << variant << "\n" << board;
                EXPECT_EQ(replay.moves, expect);
            }
        }
        if (expect >= 0) {
            ++solved;
            fiveObjects += objects == 5;
        }
    }
    EXPECT_GE(solved, 12);
    EXPECT_GE(fiveObjects, 4);
}

// Hard mirrors the board at random; the demo carries the flags, and the
// fewest moves must not depend on them (the solutions table gives one count
// per level).
TEST(SolverAgainstPlainSearch, MirroredBoardsNeedTheSameMoves) {
    std::mt19937 rng(5);
    int solved = 0;
    for (int round = 0; round < 80; ++round) {
        const int w = 9, h = 7;
        RandomRoom room(rng, w, h, 9);
        std::vector<std::string>& rows = room.rows;
        room.Place('@');
        const int objects = 1 + round % 2;
        for (int i = 0; i < objects; ++i) room.Place('$');
        for (int i = 0; i < objects; ++i) room.Place('.');
        LevelGrid grid = Grid(rows);
        int moves[4];
        for (int m = 0; m < 4; ++m) {
            SetUpChoice choice{Hard, (m & 1) != 0, (m & 2) != 0};
            Board start;
            ASSERT_TRUE(SetUpBoard(grid, choice, start));
            GameRuleStepper rules;
            SearchOptions opt;
            opt.progress = false;
            SearchResult r = Solve(start, rules, opt);
            moves[m] = r.outcome == SearchOutcome::Solved ? r.moves : -1;
        }
        std::string board;
        for (auto& row : rows) board += row + "\n";
        for (int m = 1; m < 4; ++m) EXPECT_EQ(moves[m], moves[0]) << "mirror " << m << "\n" << board;
        solved += moves[0] >= 0;
    }
    EXPECT_GT(solved, 15);
}

// The static dead-cell table marks a cell only when no sequence of game
// moves can bring an object from it into a hole, whatever the car's cell.
TEST(DeadCells, NeverMarkACellFromWhichAHoleIsReachable) {
    std::mt19937 rng(11);
    int strongerThanGame = 0, live = 0;
    for (int round = 0; round < 24; ++round) {
        const int w = 7, h = 6;
        RandomRoom room(rng, w, h, 5);
        std::vector<std::string>& rows = room.rows;
        const bool bomb = round % 3 == 0;
        rows[1 + rng() % (h - 2)][1 + rng() % (w - 2)] = '.';
        if (bomb) rows[1 + rng() % (h - 2)][1 + rng() % (w - 2)] = 'B';
        const int difficulty = bomb ? Easy : Hard;
        std::string board;
        for (auto& row : rows) board += row + "\n";
        for (int oy = 1; oy < h - 1; ++oy) {
            for (int ox = 1; ox < w - 1; ++ox) {
                if (rows[oy][ox] != ' ') continue;
                // Every car cell at once: the object at (ox, oy) can reach
                // the hole exactly when one of these boards can be won.
                std::vector<LevelGrid> starts;
                for (int cy = 1; cy < h - 1; ++cy)
                    for (int cx = 1; cx < w - 1; ++cx) {
                        if (rows[cy][cx] != ' ' || (cx == ox && cy == oy)) continue;
                        std::vector<std::string> b = rows;
                        b[oy][ox] = '$';
                        b[cy][cx] = '@';
                        starts.push_back(Grid(b));
                    }
                if (starts.empty()) continue;
                Board start;
                SetUpChoice choice;
                choice.difficulty = difficulty;
                ASSERT_TRUE(SetUpBoard(starts[0], choice, start));
                LevelModel model;
                BuildLevelModel(start, model);
                bool modelDead = model.deadCell[oy * GridWidth + ox];
                bool gameDead = IsDeadPosition(start.grid, ox, oy);
                bool reachable = ReferenceMoves(starts, difficulty) >= 0;
                if (reachable) {
                    ++live;
                    EXPECT_FALSE(modelDead) << "cell " << ox << "," << oy << "\n" << board;
                }
                if (modelDead && !gameDead) ++strongerThanGame;
            }
        }
    }
    // Both kinds of cell must occur, and the table must see more than the
    // game's cautious test, or the check says little.
    EXPECT_GT(live, 20);
    EXPECT_GT(strongerThanGame, 0);
}

// The tables follow the car round the object: here the object could be
// pushed east twice and then north into the hole, but after the second push
// the car stands west of it and the only cell south of it is a pocket it
// cannot reach without crossing the object. The object is dead from the
// start, though the game's own test does not see it.
TEST(DeadCells, TheCarMustBeAbleToGetRoundTheObject) {
    std::vector<std::string> rows = {"########", "#####.##", "#@ $  ##", "##### ##", "########"};
    Board start;
    SetUpChoice choice;
    ASSERT_TRUE(SetUpBoard(Grid(rows), choice, start));
    LevelModel model;
    BuildLevelModel(start, model);
    EXPECT_TRUE(model.deadCell[2 * GridWidth + 3]);
    EXPECT_FALSE(IsDeadPosition(start.grid, 3, 2));
    EXPECT_EQ(ReferenceMoves(Grid(rows), Hard), -1);
    SearchResult r = SolveGrid(Grid(rows), Hard);
    EXPECT_EQ(r.outcome, SearchOutcome::NoSolution);
    EXPECT_EQ(r.expanded, 0u);   // refused from its bound, nothing searched
}

// A wall a bomb can still blow away is open for the tables: the object
// behind the wall below is only reachable through it.
TEST(DeadCells, WallsCountAsOpenWhileABombIsInPlay) {
    std::vector<std::string> rows = {"#######", "#@B   #", "#######", "#  $ .#", "#######"};
    Board easy, hard;
    SetUpChoice choice;
    choice.difficulty = Easy;
    ASSERT_TRUE(SetUpBoard(Grid(rows), choice, easy));
    choice.difficulty = Hard;
    ASSERT_TRUE(SetUpBoard(Grid(rows), choice, hard));
    LevelModel withBomb, without;
    BuildLevelModel(easy, withBomb);
    BuildLevelModel(hard, without);
    EXPECT_TRUE(withBomb.bombsInPlay);
    EXPECT_FALSE(without.bombsInPlay);
    // An object at (5,1) could be pushed down into the hole through the
    // wall at (5,2) once it is blown away; without a bomb it cannot.
    EXPECT_FALSE(withBomb.deadCell[1 * GridWidth + 5]);
    EXPECT_TRUE(without.deadCell[1 * GridWidth + 5]);
    EXPECT_NE(withBomb.pushDist[0][1 * GridWidth + 5], FarAway);
    EXPECT_EQ(without.pushDist[0][1 * GridWidth + 5], FarAway);
    // Take the bomb, blow the wall below, two steps down, two pushes.
    SearchResult easyRun = SolveGrid(Grid(rows), Easy);
    ASSERT_EQ(easyRun.outcome, SearchOutcome::Solved);
    EXPECT_EQ(easyRun.moves, 5);
    EXPECT_EQ(SolveGrid(Grid(rows), Hard).outcome, SearchOutcome::NoSolution);
}

// The bound counts only holes still empty and never exceeds the optimum,
// also with more objects than holes and objects already sitting in holes.
TEST(LowerBound, SumsOverHolesLeftAndStaysBelowTheOptimum) {
    struct Case { std::vector<std::string> rows; int push, walk, tour; };
    const Case cases[] = {
        {{"########", "#@ $ . #", "########"}, 2, 1, 3},
        // Spare object far away: the hole takes the near one, and with a
        // spare no object has to move, so there is no tour.
        {{"##########", "#@$. $   #", "##########"}, 1, 0, 0},
        // An object in a hole costs nothing for that hole; the other hole
        // takes the object next to it, and the car walks to the nearest one.
        // The tour must reach the far object: 4 steps and its push.
        {{"#########", "#@ *  $.#", "#########"}, 1, 1, 5},
        // Objects on both sides of the car: the tour goes to one (2 steps),
        // on to the other (4) and pushes it twice.
        {{"#############", "#. $  @  $ .#", "#############"}, 4, 2, 8},
        // Every hole filled: nothing left to count, not even the walk.
        {{"#######", "#@  * #", "#######"}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Board start;
        SetUpChoice choice;
        LevelGrid grid = Grid(c.rows);
        ASSERT_TRUE(SetUpBoard(grid, choice, start));
        LevelModel model;
        BuildLevelModel(start, model);
        int push = PushBound(model, start);
        EXPECT_EQ(push, c.push) << c.rows[1];
        EXPECT_EQ(WalkBound(model, start, push), c.walk) << c.rows[1];
        TourTails tour;
        ComputeTourTails(model, start, tour);
        EXPECT_EQ(TourBoundFrom(model, tour, start.carX, start.carY), c.tour) << c.rows[1];
        int best = ReferenceMoves(grid, Hard);
        if (best >= 0) {
            EXPECT_LE(push + WalkBound(model, start, push), best) << c.rows[1];
            EXPECT_LE(c.tour, best) << c.rows[1];
        }
    }
}

// On small rooms the whole state graph is enumerated with the game's rules;
// at every state the bound must stay at or below the true fewest moves to a
// win. (It need not fall by at most one per move: the search opens a state
// again when it finds a shorter way to it.)
// Every state reachable from the level's start, found with the rule
// operations, and the fewest moves from each to a win (Inf: none), from
// the whole graph (complete is false when the cap cut it short).
struct Exhaustive {
    std::vector<std::string> states;
    std::vector<int> toWin;
    bool complete = true;
    static constexpr int Inf = 1 << 29;
};

Exhaustive SearchExhaustively(const LevelGrid& grid, int difficulty, size_t cap = 60000) {
    if (!g_Pile.column) InitPile();
    Exhaustive x;
    auto g = std::make_unique<GameState>();
    g->difficulty = difficulty;
    EXPECT_TRUE(SetUpLevelFrom(*g, grid, true, -1, -1, false));  // rooms without a hole too
    FixWedgedObjets(*g);
    x.states.push_back(KeyOf(*g));
    std::unordered_map<std::string, int> index{{x.states[0], 0}};
    struct Edge { int from, to, cost; };
    std::vector<Edge> edges;
    for (size_t i = 0; i < x.states.size(); ++i) {
        if (x.states.size() >= cap) { x.complete = false; break; }
        if (CountHoles(LevelGridOf(x.states[i])) == 0) continue;  // the game ends here
        for (int a = 0; a < 5; ++a) {
            LoadKey(*g, x.states[i]);
            if (a == 4) {
                if (!g->carriedBomb || !DetonateToRest(*g)) continue;
            } else {
                StepResult r = RunStepToRest(*g, Direction(a));
                if (!r.started || r.dead || g->deadPushRequest) continue;
            }
            std::string k = KeyOf(*g);
            auto [it, added] = index.emplace(k, int(x.states.size()));
            if (added) x.states.push_back(k);
            edges.push_back({int(i), it->second, a == 4 ? 0 : 1});
        }
    }
    // Backward: fewest moves to a win (Bellman-Ford style relaxation; the
    // graphs are small).
    x.toWin.assign(x.states.size(), Exhaustive::Inf);
    for (size_t i = 0; i < x.states.size(); ++i)
        if (CountHoles(LevelGridOf(x.states[i])) == 0) x.toWin[i] = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (const Edge& e : edges)
            if (x.toWin[e.to] < Exhaustive::Inf && x.toWin[e.to] + e.cost < x.toWin[e.from]) {
                x.toWin[e.from] = x.toWin[e.to] + e.cost;
                changed = true;
            }
    }
    return x;
}

Board BoardOfKey(const std::string& k) {
    Board b;
    b.grid = LevelGridOf(k);
    b.carX = k[GridCells];
    b.carY = k[GridCells + 1];
    b.carriedBomb = k[GridCells + 2];
    return b;
}

// Both searches' bounds: the step search's (plain tables) and the push
// search's (fixed holes closed, frozen objects kept to their own hole).
int BoundOf(const LevelModel& model, const Board& b, bool strong) {
    int push = strong ? StrongPushBound(model, b) : PushBound(model, b);
    if (push >= NoBound) return NoBound;
    int hb = push + WalkBound(model, b, push);
    if (push > 0) {
        TourTails tour;
        if (strong) ComputeTourTails(model, b, tour, &ClosedPushDistFor(model, b), true);
        else ComputeTourTails(model, b, tour);
        hb = std::max(hb, TourBoundFrom(model, tour, b.carX, b.carY));
    }
    return hb;
}

TEST(LowerBound, AdmissibleOnEveryReachableState) {
    std::mt19937 rng(23);
    int checkedStates = 0;
    for (int round = 0; round < 24; ++round) {
        const int w = 7, h = 6;
        RandomRoom room(rng, w, h, 7);
        std::vector<std::string>& rows = room.rows;
        room.Place('@');
        const int objects = 1 + round % 3;
        for (int i = 0; i < objects; ++i) room.Place('$');
        for (int i = 0; i < objects - (round % 4 == 1); ++i) room.Place('.');
        if (round % 3 == 0) room.Place('B');
        const int difficulty = round % 3 == 0 ? Easy : Hard;
        LevelGrid grid = Grid(rows);
        Exhaustive x = SearchExhaustively(grid, difficulty);

        // The bounds as the searches compute them, on every state.
        Board start;
        SetUpChoice choice;
        choice.difficulty = difficulty;
        ASSERT_TRUE(SetUpBoard(grid, choice, start));
        LevelModel model;
        BuildLevelModel(start, model);
        std::string board;
        for (auto& row : rows) board += row + "\n";
        for (size_t i = 0; i < x.states.size(); ++i) {
            const Board b = BoardOfKey(x.states[i]);
            if (x.toWin[i] < Exhaustive::Inf) {
                ASSERT_LE(BoundOf(model, b, false), x.toWin[i]) << board;
                ASSERT_LE(BoundOf(model, b, true), x.toWin[i]) << board;
            }
            ++checkedStates;
        }
    }
    EXPECT_GT(checkedStates, 2000);
}

// The push search's tour bound counts, from each object the car first
// comes to, the pushes of that object and of all visited after it. It only
// tells with several objects and no spare one: rooms of three to five
// objects, every state against its exact distance to a win. It must never
// be below the plain tour (tour plus the last object's pushes), and must be
// above it somewhere, or the rooms do not try it.
TEST(LowerBound, VisitOrderTourAdmissibleWithUpToFiveObjects) {
    std::mt19937 rng(41);
    int checkedStates = 0, higher = 0, rooms = 0, fiveObjectRooms = 0;
    for (int round = 0; round < 400 && (rooms < 8 || fiveObjectRooms < 2); ++round) {
        const int objects = 3 + round % 3;
        const int w = objects == 5 ? 9 : 8, h = 5;
        RandomRoom room(rng, w, h, 10);
        std::vector<std::string>& rows = room.rows;
        room.Place('@');
        for (int i = 0; i < objects; ++i) room.PlaceInside('$');
        for (int i = 0; i < objects; ++i) room.Place('.');
        LevelGrid grid = Grid(rows);
        Exhaustive x = SearchExhaustively(grid, Hard, 400000);
        if (!x.complete || x.toWin[0] >= Exhaustive::Inf) continue;   // only rooms that can be won
        ++rooms;
        fiveObjectRooms += objects == 5;
        Board start;
        SetUpChoice choice;
        ASSERT_TRUE(SetUpBoard(grid, choice, start));
        LevelModel model;
        BuildLevelModel(start, model);
        std::string board;
        for (auto& row : rows) board += row + "\n";
        for (size_t i = 0; i < x.states.size(); ++i) {
            if (x.toWin[i] >= Exhaustive::Inf) continue;
            const Board b = BoardOfKey(x.states[i]);
            if (StrongPushBound(model, b) >= NoBound) continue;   // Pruning's tests cover these
            TourTails plain, visits;
            ComputeTourTails(model, b, plain, &ClosedPushDistFor(model, b), false);
            ComputeTourTails(model, b, visits, &ClosedPushDistFor(model, b), true);
            const int plainBound = TourBoundFrom(model, plain, b.carX, b.carY);
            const int visitBound = TourBoundFrom(model, visits, b.carX, b.carY);
            ASSERT_LE(visitBound, x.toWin[i]) << board;
            ASSERT_GE(visitBound, plainBound) << board;
            higher += visitBound > plainBound;
            ++checkedStates;
        }
    }
    EXPECT_GE(rooms, 8);
    EXPECT_GE(fiveObjectRooms, 2);
    EXPECT_GT(checkedStates, 20000);
    EXPECT_GT(higher, 100);
}

// The push search's pruning (frozen objects, fixed holes closed in the
// tables, a bomb spent for nothing) against a search of every state: a
// state it calls lost can never be won, a state it skips is never needed,
// and the rules it adds to the step search's must fire.
// Rooms with pillars and several objects, where objects freeze in groups.
// The search's stepper takes short cuts round the game's full step (the
// entity lists kept from the last grid, the fixing walk left out where no
// object stands in a hole); on every state of small rooms, each action must
// leave the same board as the game's own step does, and be classed as the
// game classes it (refused, dead, a walk, a change).
TEST(RuleStepper, EveryActionAsTheGamesOwnStep) {
    std::mt19937 rng(53);
    int changed = 0, walked = 0, fixedByStep = 0;
    auto g = std::make_unique<GameState>();
    GameRuleStepper rules;
    for (int round = 0; round < 12; ++round) {
        const int w = 7, h = 6;
        RandomRoom room(rng, w, h, 8);
        std::vector<std::string>& rows = room.rows;
        room.Place('@');
        const int objects = 2 + round % 3;
        for (int i = 0; i < objects; ++i) room.Place('$');
        for (int i = 0; i < objects; ++i) room.Place('.');
        if (round % 3 == 0) room.Place('B');
        const int difficulty = round % 3 == 0 ? Easy : Hard;
        Exhaustive x = SearchExhaustively(Grid(rows), difficulty, 4000);
        for (const std::string& k : x.states) {
            Board from;
            from.grid = LevelGridOf(k);
            from.carX = k[GridCells];
            from.carY = k[GridCells + 1];
            from.carriedBomb = k[GridCells + 2];
            for (int a = 0; a < 5; ++a) {
                LoadKey(*g, k);
                g->difficulty = difficulty;
                StepKind expect;
                if (a == 4) {
                    expect = g->carriedBomb && DetonateToRest(*g) ? StepKind::Changed : StepKind::Refused;
                } else {
                    StepResult r = RunStepToRest(*g, Direction(a));
                    expect = !r.started ? StepKind::Refused
                             : (r.dead || g->deadPushRequest) ? StepKind::DeadPush
                                                              : StepKind::Changed;
                }
                if (expect == StepKind::Changed && KeyOf(*g).compare(0, GridCells, k, 0, GridCells) == 0 &&
                    g->carriedBomb == from.carriedBomb)
                    expect = StepKind::Walked;
                Board to;
                const StepKind got = rules.Apply(from, a == 4 ? ActionBomb : a, to);
                ASSERT_EQ(int(got), int(expect)) << "action " << a << " on\n" << rows[0];
                if (got == StepKind::Changed || got == StepKind::Walked) {
                    EXPECT_EQ(std::memcmp(to.grid.cells, g->grid.cells, GridCells), 0) << "action " << a;
                    EXPECT_EQ(to.carX, g->carX);
                    EXPECT_EQ(to.carY, g->carY);
                    EXPECT_EQ(to.carriedBomb, g->carriedBomb);
                }
                changed += got == StepKind::Changed;
                walked += got == StepKind::Walked;
                if (got == StepKind::Changed)
                    for (int c = 0; c < GridCells; ++c)
                        fixedByStep += from.grid.cells[c] != ObjetFixed && to.grid.cells[c] == ObjetFixed;
            }
        }
    }
    // The rooms must push objects and wedge some of them in holes, or the
    // comparison says little.
    EXPECT_GT(changed, 100);
    EXPECT_GT(walked, 100);
    EXPECT_GT(fixedByStep, 0);
}

// The push search drops a push unmade when the board it would make is
// stored already; it relies on the stepper's AtRest to know that coming to
// rest would change nothing. On every step of small rooms, taken by the
// game's own operations up to the fixing walk, AtRest must say whether the
// walk then changes the grid, with the level's holes told and without.
TEST(RuleStepper, AtRestAsTheFixingWalkSays) {
    std::mt19937 rng(71);
    int atRest = 0, notAtRest = 0;
    auto g = std::make_unique<GameState>();
    for (int round = 0; round < 60; ++round) {
        const int w = 7, h = 6;
        RandomRoom room(rng, w, h, 8);
        std::vector<std::string>& rows = room.rows;
        room.Place('@');
        const int objects = 2 + round % 3;
        for (int i = 0; i < objects; ++i) room.Place('$');
        for (int i = 0; i < objects; ++i) room.Place('.');
        const LevelGrid grid = Grid(rows);
        std::vector<int> holes;
        for (int c = 0; c < GridCells; ++c)
            if (grid.cells[c] == Hole || grid.cells[c] == ObjetOn) holes.push_back(c);
        GameRuleStepper told, untold;
        told.KnowLevel(true, holes);
        Exhaustive x = SearchExhaustively(grid, Hard, 4000);
        for (const std::string& k : x.states)
            for (int a = 0; a < 4; ++a) {
                LoadKey(*g, k);
                g->difficulty = Hard;
                const int before = g->moves;
                TryMove(*g, Direction(a));
                if (g->moves == before || g->deadPushRequest) continue;
                PickUpBomb(*g);
                FinishRunningStep(*g);
                const LevelGrid beforeWalk = g->grid;
                FixWedgedObjets(*g);
                const bool unchanged = std::memcmp(beforeWalk.cells, g->grid.cells, GridCells) == 0;
                ASSERT_EQ(told.AtRest(beforeWalk), unchanged) << "action " << a;
                ASSERT_EQ(untold.AtRest(beforeWalk), unchanged) << "action " << a;
                atRest += unchanged;
                notAtRest += !unchanged;
            }
    }
    EXPECT_GT(atRest, 1000);
    EXPECT_GT(notAtRest, 30);
}

TEST(Pruning, NothingSolvableIsPrunedOnSmallRooms) {
    std::mt19937 rng(31);
    int prunedOnlyByNewRules = 0, solvableStates = 0, rooms = 0, bombDominance = 0;
    for (int round = 0; round < 30; ++round) {
        const int w = 7 + round % 2, h = 6;
        RandomRoom room(rng, w, h, 8);
        std::vector<std::string>& rows = room.rows;
        room.Place('@');
        const int objects = 2 + round % 3;
        for (int i = 0; i < objects; ++i) room.Place('$');
        for (int i = 0; i < objects - (round % 5 == 2); ++i) room.Place('.');
        if (round % 4 == 0) room.Place('B');
        const int difficulty = round % 4 == 0 ? Easy : Hard;
        LevelGrid grid = Grid(rows);
        Exhaustive x = SearchExhaustively(grid, difficulty, 200000);
        if (!x.complete) continue;   // "never won" needs the whole graph
        ++rooms;
        Board start;
        SetUpChoice choice;
        choice.difficulty = difficulty;
        ASSERT_TRUE(SetUpBoard(grid, choice, start));
        LevelModel model;
        BuildLevelModel(start, model);
        std::string board;
        for (auto& row : rows) board += row + "\n";
        for (size_t i = 0; i < x.states.size(); ++i) {
            const Board b = BoardOfKey(x.states[i]);
            const bool pruned = StrongPushBound(model, b) >= NoBound;
            if (x.toWin[i] < Exhaustive::Inf) {
                ++solvableStates;
                ASSERT_FALSE(pruned) << "solvable state pruned, " << x.toWin[i] << " moves to go\n" << board;
            }
            if (pruned && PushBound(model, b) < NoBound) ++prunedOnlyByNewRules;
        }
        // A bomb set off for nothing once no bomb lies on the board is
        // skipped: the state that still carries it must never need more
        // moves than the one without it.
        std::unordered_map<std::string, size_t> at;
        for (size_t i = 0; i < x.states.size(); ++i) at[x.states[i]] = i;
        for (size_t i = 0; i < x.states.size(); ++i) {
            const std::string& k = x.states[i];
            if (!k[GridCells + 2] || k.find(char(Bomb)) < size_t(GridCells)) continue;
            std::string without = k;
            without[GridCells + 2] = 0;
            auto it = at.find(without);
            if (it == at.end()) continue;
            ++bombDominance;
            ASSERT_LE(x.toWin[i], x.toWin[it->second]) << board;
        }
    }
    EXPECT_GT(rooms, 15);
    EXPECT_GT(solvableStates, 1000);
    EXPECT_GT(prunedOnlyByNewRules, 100);
    EXPECT_GT(bombDominance, 20);
}

// A frozen pair: two objects side by side against the wall above hold each
// other (neither can move along the wall: the other blocks it, nor away:
// the wall), and the corner object is frozen by the walls alone; an object
// with room on one axis is not frozen.
TEST(Pruning, FrozenObjectsAsTheRulesHoldThem) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::pair<int, int>> frozen;   // cells expected frozen
    };
    const Case cases[] = {
        {"PairUnderAWall", {"#######", "# $$  #", "#     #", "#@  ..#", "#######"}, {{2, 1}, {3, 1}}},
        {"Corner", {"#####", "#$  #", "#  .#", "#@  #", "#####"}, {{1, 1}}},
        {"FreeAlongTheWall", {"#######", "#  $  #", "#     #", "#@   .#", "#######"}, {}},
        // A square of four objects holds itself anywhere.
        {"SquareOfFour", {"########", "#      #", "# $$   #", "# $$   #", "#@ ....#", "########"},
         {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
    };
    for (const Case& c : cases) {
        Board start;
        SetUpChoice choice;
        ASSERT_TRUE(SetUpBoard(Grid(c.rows), choice, start));
        LevelModel model;
        BuildLevelModel(start, model);
        std::array<bool, GridCells> frozen;
        FindFrozenObjects(model, start, frozen);
        std::vector<std::pair<int, int>> got;
        for (int cell = 0; cell < GridCells; ++cell)
            if (frozen[cell]) got.push_back({cell % GridWidth, cell / GridWidth});
        EXPECT_EQ(got, c.frozen) << c.name;
        // A frozen object off a hole can serve no hole: with no spare
        // object the state is lost.
        if (!c.frozen.empty()) {
            EXPECT_GE(StrongPushBound(model, start), NoBound) << c.name;
        }
    }
}

// The corral test against a search of every state: on random small rooms
// (three to five objects, pillars, some with an object to spare), a state it
// calls lost must have no win left, and the push search with it must still
// find the fewest moves. It must also call states lost that the bound
// leaves open, or the rooms do not try it.
TEST(Corral, LostOnlyWhereNoWinIsLeftAndTheSearchStaysOptimal) {
    std::mt19937 rng(53);
    int rooms = 0, fiveObjectRooms = 0, spareRooms = 0, solvedRooms = 0, comparedWithPlain = 0;
    long checkedStates = 0, lost = 0, lostBeyondTheBound = 0;
    for (int round = 0; round < 600 && (rooms < 60 || fiveObjectRooms < 8 || spareRooms < 8 || solvedRooms < 12); ++round) {
        const int objects = 3 + round % 3;
        const bool spare = round % 4 == 1;
        const int w = objects == 5 ? 9 : 8, h = 5 + (round % 5 == 3);
        RandomRoom room(rng, w, h, 9);
        std::vector<std::string>& rows = room.rows;
        room.Place('@');
        for (int i = 0; i < objects; ++i) room.PlaceInside('$');
        for (int i = 0; i < objects - spare; ++i) room.Place('.');
        LevelGrid grid = Grid(rows);
        Exhaustive x = SearchExhaustively(grid, Hard, 300000);
        if (!x.complete) continue;   // "no win left" needs the whole graph
        ++rooms;
        fiveObjectRooms += objects == 5;
        spareRooms += spare;
        Board start;
        SetUpChoice choice;
        ASSERT_TRUE(SetUpBoard(grid, choice, start));
        LevelModel model;
        BuildLevelModel(start, model);
        GameRuleStepper rules;
        StepTable steps;
        ProbeSteps(rules, steps);
        // One memory for the whole room, as a search thread keeps it.
        CorralMemo memo;
        std::string board;
        for (auto& row : rows) board += row + "\n";
        for (size_t i = 0; i < x.states.size(); ++i) {
            const Board b = BoardOfKey(x.states[i]);
            if (CountHoles(b.grid) == 0) continue;   // won: the search never asks
            ++checkedStates;
            // With the memory and without: an answer kept from another
            // board must be the one a fresh search gives.
            const bool remembered = CorralDead(model, rules, steps, b, 200, &memo);
            const bool fresh = CorralDead(model, rules, steps, b, 200);
            if (!remembered && !fresh) continue;
            ++lost;
            lostBeyondTheBound += StrongPushBound(model, b) < NoBound;
            ASSERT_GE(x.toWin[i], Exhaustive::Inf)
                << "called lost with a win " << x.toWin[i] << " moves away\n" << board << "car "
                << int(b.carX) << "," << int(b.carY) << "\n" << [&] {
                       std::string s;
                       for (int y = 0; y < h; ++y) {
                           for (int xx = 0; xx < w; ++xx) s += std::to_string(int(b.grid.at(xx, y))) + " ";
                           s += "\n";
                       }
                       return s;
                   }();
        }
        // The fewest moves with the test on and off, against the plain
        // search.
        if (x.toWin[0] < Exhaustive::Inf) ++solvedRooms;
        SearchOptions off;
        off.progress = false;
        off.corralBudget = 0;
        const SearchResult without = Solve(start, rules, off);
        for (int threads : {1, 3}) {
            SearchOptions opt;
            opt.progress = false;
            opt.threads = threads;
            opt.corralBudget = 200;
            SearchResult r = Solve(start, rules, opt);
            if (x.toWin[0] >= Exhaustive::Inf) {
                EXPECT_EQ(r.outcome, SearchOutcome::NoSolution) << board;
            } else {
                ASSERT_EQ(r.outcome, SearchOutcome::Solved) << board;
                EXPECT_TRUE(r.provenOptimal);
                EXPECT_EQ(r.moves, x.toWin[0]) << board;
                EXPECT_EQ(without.moves, x.toWin[0]) << board;
                ++comparedWithPlain;
            }
        }
    }
    EXPECT_GE(rooms, 60);
    EXPECT_GE(fiveObjectRooms, 8);
    EXPECT_GE(spareRooms, 8);
    EXPECT_GE(solvedRooms, 12);
    EXPECT_GE(comparedWithPlain, 10);
    EXPECT_GT(checkedStates, 100000);
    EXPECT_GT(lostBeyondTheBound, 500);
    std::printf("corral test: %d rooms (%d solvable), %ld states, %ld called lost, %ld of them open to the bound\n",
                rooms, solvedRooms, checkedStates, lost, lostBeyondTheBound);
}

// Corrals by hand. Lost: two objects in the top row of a pocket the car
// cannot enter but by pushing them up against the wall; the bound sees a
// hole for each. Open: the same with a gap the car can walk through. And a
// budget too small for the search answers "not lost".
TEST(Corral, HandMadeCorrals) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int budget;
        bool lost;
    };
    const Case cases[] = {
        {"ShutPocket", {"########", "#.    .#", "##$##$##", "#      #", "#@     #", "########"}, 200, true},
        {"PocketWithAWay", {"########", "#.    .#", "##$## $#", "#      #", "#@     #", "########"}, 200, false},
        {"BudgetTooSmall", {"########", "#.    .#", "##$##$##", "#      #", "#@     #", "########"}, 1, false},
    };
    for (const Case& c : cases) {
        Board start;
        SetUpChoice choice;
        ASSERT_TRUE(SetUpBoard(Grid(c.rows), choice, start));
        LevelModel model;
        BuildLevelModel(start, model);
        GameRuleStepper rules;
        StepTable steps;
        ProbeSteps(rules, steps);
        EXPECT_EQ(CorralDead(model, rules, steps, start, c.budget), c.lost) << c.name;
        EXPECT_LT(StrongPushBound(model, start), NoBound) << c.name;
    }
}


TEST(Budget, ReportsTheBestSoFarOrNoSolutionWithinBudget) {
    // A roomy board with several objects needs thousands of states.
    std::vector<std::string> rows = {"################", "#@             #", "#  $  $  $  $  #",
                                     "#              #", "#  .  .  .  .  #", "#              #",
                                     "################"};
    SearchResult full = SolveGrid(Grid(rows), Hard);
    ASSERT_EQ(full.outcome, SearchOutcome::Solved);
    EXPECT_TRUE(full.provenOptimal);

    // Cut short with nothing found: no solution within budget.
    SearchOptions bare;
    bare.memoryLimitMB = 0.01;
    bare.seedWithQuickSolution = false;
    SearchResult r = SolveGrid(Grid(rows), Hard, bare);
    EXPECT_EQ(r.outcome, SearchOutcome::OutOfBudget);
    EXPECT_FALSE(r.provenOptimal);
    EXPECT_TRUE(r.codes.empty());

    // Cut short after the quick search: its solution, not proven.
    SearchOptions small;
    small.memoryLimitMB = 0.01;
    SearchResult best = SolveGrid(Grid(rows), Hard, small);
    ASSERT_EQ(best.outcome, SearchOutcome::Solved);
    EXPECT_FALSE(best.provenOptimal);
    EXPECT_GE(best.moves, full.moves);
    EXPECT_EQ(int(best.codes.size()), best.moves);

    // A weighted search finds some solution, not proven.
    SearchOptions weighted;
    weighted.weight = 3;
    SearchResult w = SolveGrid(Grid(rows), Hard, weighted);
    ASSERT_EQ(w.outcome, SearchOutcome::Solved);
    EXPECT_FALSE(w.provenOptimal);
    EXPECT_GE(w.moves, full.moves);

    // Without the quick search the exact one gives the same count.
    SearchOptions plain;
    plain.seedWithQuickSolution = false;
    SearchResult p = SolveGrid(Grid(rows), Hard, plain);
    ASSERT_EQ(p.outcome, SearchOutcome::Solved);
    EXPECT_TRUE(p.provenOptimal);
    EXPECT_EQ(p.moves, full.moves);
}

// A solution written as a demo file replays to a win through the game's own
// playback, with the bomb code and with Hard's mirroring.
TEST(DemoOutput, SolutionReplaysToAWin) {
    struct Case { int difficulty; bool lr, tb; };
    std::vector<std::string> rows = {"#########", "#@B# $ .#", "#  #    #", "#     $.#", "#########"};
    for (Case c : {Case{Easy, false, false}, Case{Hard, true, true}, Case{Hard, true, false}}) {
        LevelGrid grid = Grid(rows);
        SetUpChoice choice{c.difficulty, c.lr, c.tb};
        Board start;
        ASSERT_TRUE(SetUpBoard(grid, choice, start));
        GameRuleStepper rules;
        SearchOptions opt;
        opt.progress = false;
        SearchResult r = Solve(start, rules, opt);
        ASSERT_EQ(r.outcome, SearchOutcome::Solved);
        if (c.difficulty == Easy) {
            EXPECT_NE(std::find(r.codes.begin(), r.codes.end(), 6), r.codes.end()) << "bomb used";
        }
        DemoFileData demo;
        demo.difficulty = c.difficulty;
        demo.mirroredLeftRight = c.lr;
        demo.mirroredTopBottom = c.tb;
        demo.codes = r.codes;
        std::string path = std::string(ZORVATH_BINARY_DIR) + "/solver_test_demo.dem";
        ASSERT_TRUE(WriteDemoFile(path.c_str(), demo));
        DemoFileData back;
        ASSERT_TRUE(ReadDemoFile(path.c_str(), back));
        ReplayResult replay;
        ASSERT_TRUE(ReplayDemo(grid, 0, 0, back, 1.0f, replay));
        EXPECT_TRUE(replay.won);
        EXPECT_EQ(replay.moves, r.moves);
    }
}

// The program as the level designer runs it on an ASCII source.
namespace {

struct RunOutput {
    int status = -1;
    std::string out;
};

RunOutput RunSolver(const std::string& args) {
    std::string cmd = std::string(ZORVATH_BINARY_DIR) + "/tools/solver/zorvath-solve " + args + " 2>&1";
    RunOutput r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.out += buf;
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string WriteSource(const std::string& name, const std::vector<std::vector<std::string>>& levels) {
    std::string path = std::string(ZORVATH_BINARY_DIR) + "/" + name;
    FILE* f = fopen(path.c_str(), "w");
    const char* codes[] = {"ONEAA", "TWOBB", "THREE", "FOURS"};
    for (size_t l = 0; l < levels.size(); ++l) {
        fprintf(f, "level %s\ntitle Test %zu\n", codes[l], l + 1);
        for (int r = 0; r < GridHeight; ++r) {
            std::string row = r < int(levels[l].size()) ? levels[l][r] : "";
            row.resize(GridWidth, '%');
            fprintf(f, "%s\n", row.c_str());
        }
    }
    fclose(f);
    return path;
}

}  // namespace

TEST(SolverProgram, SolvesAnAsciiSourceWritesTheDemoAndReportsFailures) {
    std::vector<std::string> bombBoard = {"#########", "#@B# $ .#", "#  #    #", "#       #", "#########"};
    std::vector<std::string> noWay = {"######", "#@$..#", "######"};
    std::vector<std::string> roomy = {"################", "#@             #", "#  $  $  $  $  #",
                                      "#              #", "#  .  .  .  .  #", "#              #",
                                      "################"};
    // Five objects in three open rooms: far beyond a tiny budget.
    std::vector<std::string> rooms = {"####################", "#    #      #      #", "# $  #  $   #  $   #",
                                      "#    #      #      #", "##  ###   ####  ####", "#   .   .    .  .  #",
                                      "#  ##  $   ##      #", "#  ##      ##   $  #", "#@          .      #",
                                      "####################"};
    std::string src = WriteSource("solver_program_area3.txt", {noWay, bombBoard, roomy, rooms});
    std::string demo = std::string(ZORVATH_BINARY_DIR) + "/solver_program_out/demo.dem";
    std::remove(demo.c_str());

    // Level 2 by its number as the game shows it, on Easy.
    RunOutput r = RunSolver(src + " 2 --difficulty easy --quiet --demo " + demo);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("level 3-2 TWOBB Test 2, easy"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("moves: 5 (proven optimal)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("replays to a win in 5 moves"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("states/s"), std::string::npos) << r.out;
    DemoFileData back;
    ASSERT_TRUE(ReadDemoFile(demo.c_str(), back));
    EXPECT_EQ(back.area, 2);
    EXPECT_EQ(back.level, 1);
    EXPECT_EQ(back.difficulty, Easy);
    EXPECT_EQ(back.codes.size(), 6u);  // five moves and the bomb

    // The same level by its code on Hard, mirrored: the flags go into the demo.
    r = RunSolver(src + " TWOBB --difficulty 2 --mirror both --quiet --demo " + demo);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("moves: 9 (proven optimal)"), std::string::npos) << r.out;
    ASSERT_TRUE(ReadDemoFile(demo.c_str(), back));
    EXPECT_EQ(back.mirroredLeftRight, 1);
    EXPECT_EQ(back.mirroredTopBottom, 1);

    r = RunSolver(src + " 1 --quiet --no-demo");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("no solution: the level cannot be won"), std::string::npos) << r.out;

    // A tiny budget: the quick search's solution, marked as such.
    r = RunSolver(src + " 3 --quiet --no-demo --memory 0.01");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("(not proven optimal)"), std::string::npos) << r.out;
    r = RunSolver(src + " 4 --quiet --no-demo --memory 0.01");
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("no solution found within budget"), std::string::npos) << r.out;

    // A compiled level file: ten records, level 7 holds the bomb board.
    std::string lvl = std::string(ZORVATH_BINARY_DIR) + "/solver_program_level2.lvl";
    {
        std::vector<uint8_t> bytes(LevelFileBytes);
        LevelCode code;
        std::memcpy(code.letters, "LVLAA", 5);
        for (int l = 0; l < LevelsPerArea; ++l)
            EncodeLevelRecord(code, Grid(l == 6 ? bombBoard : noWay), &bytes[size_t(l) * LevelRecordBytes]);
        FILE* f = fopen(lvl.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    r = RunSolver(lvl + " 7 --difficulty 0 --quiet --demo " + demo);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("level 2-7 LVLAA"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("moves: 5 (proven optimal)"), std::string::npos) << r.out;
    r = RunSolver(lvl + " 6 --quiet --no-demo");
    EXPECT_EQ(r.status, 2) << r.out;

    r = RunSolver(src + " 5 --quiet");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("no level 5"), std::string::npos) << r.out;
    r = RunSolver(src + " 1 --difficulty 7");
    EXPECT_EQ(r.status, 1);

    // Threads change nothing but the time; the first solver agrees.
    r = RunSolver(src + " 2 --difficulty easy --quiet --no-demo --threads 3");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("moves: 5 (proven optimal)"), std::string::npos) << r.out;
    r = RunSolver(src + " 2 --difficulty easy --quiet --no-demo --by-steps");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("moves: 5 (proven optimal)"), std::string::npos) << r.out;
    r = RunSolver(src + " 2 --quiet --no-demo --threads 0");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("--threads takes 1 to 256"), std::string::npos) << r.out;
}

// Values that ended in an uncaught exception or an absurd allocation (a
// weight of inf or 1e10), or that no budget means: refused before any
// search, naming the argument, with status 1.
TEST(SolverProgram, NumericArgumentsOutsideTheirRangesAreRefused) {
    std::string src = WriteSource("solver_args_area3.txt", {{"#####", "#@$.#", "#####"}});
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--weight inf", "--weight must be a number from 1 to 100, not \"inf\""},
        {"--weight 1e10", "--weight must be a number from 1 to 100, not \"1e10\""},
        {"--weight nan", "--weight must be a number from 1 to 100"},
        {"--weight 0.5", "--weight must be a number from 1 to 100"},
        {"--weight 2x", "--weight must be a number from 1 to 100"},
        {"--time -1", "--time must be a number from 0 to 1e+07"},
        {"--time inf", "--time must be a number from 0 to 1e+07"},
        {"--memory 1e300", "--memory must be a number from 0.001 to 1.04858e+06"},
        {"--memory 0", "--memory must be a number from 0.001 to 1.04858e+06"},
        {"--memory many", "--memory must be a number from 0.001 to 1.04858e+06"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        RunOutput r = RunSolver(src + " 1 --quiet --no-demo " + c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out.rfind(std::string("zorvath-solve: ") + c.message, 0), 0u) << r.out;
    }
    RunOutput ok = RunSolver(src + " 1 --quiet --no-demo --weight 100 --time 5 --memory 64");
    EXPECT_EQ(ok.status, 0) << ok.out;
}

// The table is replaced as a whole: with the disk full part-way (a file
// size limit, its signal ignored so that the write fails instead), the old
// table stays complete and no temporary file is left beside it.
TEST(SolverProgram, TheTableIsReplacedWholeOrNotAtAll) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(ZORVATH_BINARY_DIR) / "solver_table_test";
    fs::remove_all(dir);
    fs::create_directories(dir / "demos");
    std::string src = WriteSource("solver_table_area3.txt", {{"#####", "#@$.#", "#####"}});
    const std::string table = (dir / "table.md").string();
    const std::string old = "old table\n";
    {
        FILE* f = fopen(table.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(old.c_str(), f);
        fclose(f);
    }
    const std::string args = "--all --quiet --table " + table + " --demo-dir " + (dir / "demos").string() + " " + src;
    const std::string cmd = "sh -c \"trap '' XFSZ; ulimit -f 1; exec " + std::string(ZORVATH_BINARY_DIR) +
                            "/tools/solver/zorvath-solve " + args + "\" 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << out;
    EXPECT_NE(out.find("cannot write " + table), std::string::npos) << out;
    std::ifstream in(table);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, old);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"demos", "table.md"}));

    RunOutput r = RunSolver(args);
    EXPECT_EQ(r.status, 0) << r.out;
    std::ifstream again(table);
    std::string written((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.rfind("# Level solutions\n", 0), 0u);
    EXPECT_NE(written.find("Totals: "), std::string::npos);
}

