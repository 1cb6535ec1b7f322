// Random live sessions on random boards, driven through the real controller
// frame by frame: moves, undos, bombs, restarts and one save and load in the
// middle. After every frame the board must be sound (nothing off the board,
// entity lists matching the grid, every undo giving back the board as it was
// before its change); every won level and the end of each session must
// replay from the recorded demo to the same state, unless the session did
// something after loading that a demo cannot show (and then the game must not
// claim it can).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>

#include "game/state/app_state.h"
#include "files_support.h"
#include "game/demo.h"
#include "game/demo_file.h"
#include "game/game_state.h"
#include "game/hooks.h"
#include "game/lifecycle.h"
#include "game/replay.h"
#include "game/rules.h"
#include "game/savegame.h"
#include "game/undo.h"
#include "game_driver.h"
#include "res/options.h"

namespace {

// ---- random boards ---------------------------------------------------------

LevelGrid RandomBoard(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    LevelGrid g;
    for (CellCode& c : g.cells) c = WallFirst;
    // A small room somewhere on the board, so that a random walk meets its
    // objects, holes and bombs often. Sometimes it touches the board's edge.
    const int w = 4 + pick(8), h = 3 + pick(6);
    const int x0 = pick(GridWidth - w + 1), y0 = pick(GridHeight - h + 1);
    std::vector<int> room;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            if (pick(100) < 12) continue;  // a wall inside the room
            g.at(x, y) = Floor;
            room.push_back(y * GridWidth + x);
        }
    if (room.size() < 6) {
        room.clear();
        for (int x = 1; x < 8; ++x) {
            g.at(x, 1) = Floor;
            room.push_back(GridWidth + x);
        }
    }
    std::shuffle(room.begin(), room.end(), rng);
    size_t next = 0;
    auto place = [&](CellCode code) {
        if (next < room.size()) g.cells[room[next++]] = code;
    };
    place(Start);
    const int holes = 1 + pick(3);
    for (int i = 0; i < holes; ++i) place(Hole);
    const int objets = holes + pick(3);
    for (int i = 0; i < objets; ++i) place(Objet);
    if (pick(4) == 0) place(ObjetOn);
    if (pick(5) == 0) place(ObjetFixed);
    const int bombs = pick(4);
    for (int i = 0; i < bombs; ++i) place(Bomb);
    if (pick(3) == 0) place(static_cast<CellCode>(3 + pick(11)));  // behaves as floor
    // Now and then a special piece (2 x 2) in the walls outside the room.
    if (pick(4) == 0) {
        for (int tries = 0; tries < 20; ++tries) {
            int sx = pick(GridWidth - 1), sy = pick(GridHeight - 1);
            if (IsWallCode(g.at(sx, sy)) && IsWallCode(g.at(sx + 1, sy)) && IsWallCode(g.at(sx, sy + 1)) &&
                IsWallCode(g.at(sx + 1, sy + 1))) {
                g.at(sx, sy) = SpecialTopLeft;
                g.at(sx + 1, sy) = SpecialTopRight;
                g.at(sx, sy + 1) = SpecialBottomLeft;
                g.at(sx + 1, sy + 1) = SpecialBottomRight;
                break;
            }
        }
    }
    return g;
}

// ---- soundness checks ----------------------------------------------------------

bool KnownCode(CellCode c) {
    return c == Floor || c == Hole || c == Start || (c >= 3 && c <= 13) || c == Objet || c == ObjetFixed ||
           (c >= WallFirst && c <= SpecialBottomRight) || c == ObjetOn;
}

void CheckSound(const GameState& g, const UndoHistory& h) {
    ASSERT_TRUE(OnBoard(g.carX, g.carY)) << g.carX << "," << g.carY;
    for (CellCode c : g.grid.cells) ASSERT_TRUE(KnownCode(c)) << int(c);

    // Objects: one active entry on every Objet and ObjetOn cell, none
    // elsewhere; entries off the board never.
    ASSERT_GE(g.objetCount, 0);
    ASSERT_LE(g.objetCount, MaxObjets);
    std::set<int> entryCells;
    for (int i = 0; i < g.objetCount; ++i) {
        const ObjetEntry& o = g.objets[i];
        ASSERT_TRUE(OnBoard(o.cellX, o.cellY));
        if (!o.active) continue;
        CellCode c = g.grid.at(o.cellX, o.cellY);
        ASSERT_TRUE(c == Objet || c == ObjetOn) << "entry " << i << " on code " << int(c);
        ASSERT_TRUE(entryCells.insert(o.cellY * GridWidth + o.cellX).second) << "two entries on one cell";
    }
    int objetCells = 0;
    for (CellCode c : g.grid.cells) objetCells += (c == Objet || c == ObjetOn);
    ASSERT_EQ(objetCells, static_cast<int>(entryCells.size()));

    // Bombs: every Bomb cell has its active entry.
    ASSERT_GE(g.bombCount, 0);
    ASSERT_LE(g.bombCount, MaxBombs);
    for (int i = 0; i < g.bombCount; ++i) ASSERT_TRUE(OnBoard(g.bombs[i].cellX, g.bombs[i].cellY));
    for (int i = 0; i < GridCells; ++i) {
        if (g.grid.cells[i] != Bomb) continue;
        bool found = false;
        for (int b = 0; b < g.bombCount; ++b)
            found |= g.bombs[b].active && g.bombs[b].cellY * GridWidth + g.bombs[b].cellX == i;
        ASSERT_TRUE(found) << "bomb cell " << i << " without its entry";
    }
    ASSERT_GE(g.explosionCount, 0);
    ASSERT_LE(g.explosionCount, MaxExplosions);
    for (int i = 0; i < g.explosionCount; ++i)
        ASSERT_TRUE(OnBoard(g.explosions[i].cellX, g.explosions[i].cellY));

    ASSERT_LT(h.top, UndoCapacity);
    for (int i = 0; i < h.top; ++i) {
        const UndoRecord& r = h.records[i];
        ASSERT_TRUE(OnBoard(r.cellX, r.cellY));
        ASSERT_TRUE(OnBoard(r.carX, r.carY));
    }
}

// The board after an undo against the board before the change: equal, except
// that an object that was in its hole then may have been fixed since (fixing
// is not a recorded change).
bool RestoredAsBefore(const LevelGrid& before, const LevelGrid& now) {
    for (int i = 0; i < GridCells; ++i) {
        if (now.cells[i] == before.cells[i]) continue;
        if (before.cells[i] == ObjetOn && now.cells[i] == ObjetFixed) continue;
        return false;
    }
    return true;
}

// ---- the session -----------------------------------------------------------------

struct Snapshot {
    int start;  // index of the group's first record
    LevelGrid grid;
    int carX, carY, carriedBomb;
};

struct Stats {
    long frames = 0, undosChecked = 0, groupsSeen = 0, loads = 0, wins = 0;
    long replaysMatched = 0, inexactSessions = 0, refusedDemos = 0;
    long explosions = 0, refusals = 0, fixes = 0;  // sounds 5, 4 and 7
};

struct Session;
Session* g_Session = nullptr;

struct Session {
    LevelSet levels[AreaCount];  // the levels' own data, as their files hold them
    int setUps = 0;              // level set-ups seen (start, restart, next level, load)
    bool loadedThisLevel = false;
    bool historyAtSave = false;  // the history held records when the game was saved
    bool maybeInexact = false;   // something a demo cannot show has happened
    Stats* stats = nullptr;

    // Replays the recording on the level's own data and compares the end
    // with the live game.
    bool ReplayMatchesLive() {
        const GameState& g = g_Game;
        DemoFileData demo;
        demo.difficulty = g.difficulty;
        demo.mirroredLeftRight = g.mirroredLeftRight;
        demo.mirroredTopBottom = g.mirroredTopBottom;
        demo.codes.assign(g_DemoRecording.codes, g_DemoRecording.codes + g_DemoRecording.length);
        ReplayResult r;
        EXPECT_TRUE(ReplayDemo(levels[g.area].grids[g.level], g.area, g.level, demo, 1.0f, r));
        float heading = g.moveRemaining != 0 ? g.targetHeading : g.heading;
        return r.finished && r.carX == g.carX && r.carY == g.carY && r.moves == g.moves &&
               r.carriedBomb == g.carriedBomb && r.heading == heading && SameEndGrid(r.grid, g.grid);
    }

    void CheckDemo(const char* when) {
        bool match = ReplayMatchesLive();
        bool claimed = RecordingReplaysLiveGame();
        if (!maybeInexact) {
            EXPECT_TRUE(match) << when << ": the demo does not replay the game";
        }
        EXPECT_TRUE(!claimed || match) << when << ": an inexact demo passed as exact";
        stats->replaysMatched += match;
        stats->refusedDemos += !claimed;
    }
};

void CountSetUp() {
    if (g_Session) ++g_Session->setUps;
}

void CountSound(int index) {
    if (!g_Session) return;
    if (index == SoundExplosion) ++g_Session->stats->explosions;
    if (index == SoundError2) ++g_Session->stats->refusals;
    if (index == SoundTransform) ++g_Session->stats->fixes;
}

void WonLevel() {
    if (!g_Session) return;
    ++g_Session->stats->wins;
    g_Session->CheckDemo("level won");
}

enum Action { Arrow, Undo, BombKey, Restart, Idle };

void RunSession(unsigned seed, Stats& stats) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

    InstallDriverHooks();
    Session s;
    s.stats = &stats;
    g_Session = &s;
    g_GameHooks.ClearTraceMarks = CountSetUp;  // called by every level set-up
    g_GameHooks.SaveDemoQuestion = WonLevel;
    g_GameHooks.PlaySound = CountSound;
    g_Options.Speed = 1 + pick(5);
    const float step = std::array<float, 4>{1.0f, 0.5f, 2.5f, 3.0f}[pick(4)];

    for (int area = 0; area < AreaCount; ++area) {
        std::vector<LevelGrid> boards;
        for (int l = 0; l < LevelsPerArea; ++l) boards.push_back(RandomBoard(rng));
        std::string path = "data/level/level" + std::to_string(area + 1) + ".lvl";
        WriteLevelFile(path, boards);
        ASSERT_TRUE(LoadLevelFileInto(path.c_str(), s.levels[area]));
    }

    std::srand(seed);
    const int difficulty = pick(3);
    g_Options.Difficulty = difficulty;
    g_App.GameActive = true;
    g_App.MenuActive = false;
    StartGame(0, pick(LevelsPerArea));
    g_FrameClock.step = step;

    std::vector<Snapshot> stack;
    int setUpsSeen = s.setUps;
    const int frames = 500;
    const bool careful = seed % 2 == 0;
    for (int f = 0; f < frames && g_App.GameActive; ++f) {
        if (f == frames / 2) {
            // Save, play something else, and load the slot again.
            const GameState before = g_Game;
            const std::vector<uint8_t> recorded(g_DemoRecording.codes,
                                                g_DemoRecording.codes + g_DemoRecording.length);
            s.historyAtSave = UndoHistoryHasRecords(g_UndoHistory);
            ASSERT_TRUE(WriteSavedGame(0));
            g_App.GameActive = true;
            StartGame(before.area, (before.level + 1) % LevelsPerArea);
            ASSERT_TRUE(ReadSavedGame(0));
            StartLoadedGame();
            g_FrameClock.step = step;
            ++stats.loads;
            const GameState& g = g_Game;
            ASSERT_EQ(g.carX, before.carX);
            ASSERT_EQ(g.carY, before.carY);
            ASSERT_EQ(g.heading, before.moveRemaining != 0 ? before.targetHeading : before.heading);
            ASSERT_EQ(g.moves, before.moves);
            ASSERT_EQ(g.carriedBomb, before.carriedBomb);
            ASSERT_EQ(g.difficulty, before.difficulty);
            ASSERT_EQ(g.mirroredLeftRight, before.mirroredLeftRight);
            ASSERT_EQ(g.mirroredTopBottom, before.mirroredTopBottom);
            ASSERT_EQ(GridText(g.grid), GridText(before.grid));
            ASSERT_EQ(std::vector<uint8_t>(g_DemoRecording.codes, g_DemoRecording.codes + g_DemoRecording.length),
                      recorded);
            ASSERT_FALSE(UndoHistoryHasRecords(g_UndoHistory));
            stack.clear();
            setUpsSeen = s.setUps;
            s.loadedThisLevel = true;
        }

        const LevelGrid before = g_Game.grid;
        const int carX = g_Game.carX, carY = g_Game.carY, bomb = g_Game.carriedBomb;
        const int top0 = std::max(0, g_UndoHistory.top);
        const int areaBefore = g_Game.area, levelBefore = g_Game.level;

        int r = pick(100);
        Action action = r < 55 ? Arrow : r < 67 ? Undo : r < 76 ? BombKey : r < 77 ? Restart : Idle;
        GameInput in;
        switch (action) {
            case Arrow: in.Hold(std::array<int, 4>{KeyUp, KeyDown, KeyLeft, KeyRight}[pick(4)]); break;
            case Undo: in.Release(pick(2) ? KeySpace : KeyBackspace); break;
            case BombKey: in.Release(pick(2) ? KeyReturn : KeyPadEnter); break;
            case Restart: in.Release(KeyF1); break;
            case Idle: break;
        }
        // Half of the sessions keep, after the load, to what a demo can show,
        // so that the exact replay of a loaded game is tested as often as
        // the refusal of an inexact one.
        const bool unreplayable = (action == Undo && top0 == 0 && s.loadedThisLevel && s.historyAtSave) ||
                                  (action == Restart && s.loadedThisLevel);
        if (unreplayable && careful) {
            action = Idle;
            in = GameInput{};
        }
        if (unreplayable && !careful) s.maybeInexact = true;

        g_FrameClock.step = step;
        RunGameFrame(in);
        ++stats.frames;
        if (!g_App.GameActive) break;
        CheckSound(g_Game, g_UndoHistory);
        if (::testing::Test::HasFatalFailure()) return;

        if (s.setUps != setUpsSeen || g_Game.area != areaBefore || g_Game.level != levelBefore) {
            // A new level, or the same one restarted: the history is empty.
            setUpsSeen = s.setUps;
            stack.clear();
            if (g_Game.area != areaBefore || g_Game.level != levelBefore) {
                s.loadedThisLevel = false;
                s.maybeInexact = false;
            }
            continue;
        }
        const int top1 = std::max(0, g_UndoHistory.top);
        if (action == Undo && top0 > 0) {
            ASSERT_FALSE(stack.empty());
            ASSERT_EQ(top1, stack.back().start) << "the undo did not remove exactly one group";
            const Snapshot& snap = stack.back();
            EXPECT_TRUE(RestoredAsBefore(snap.grid, g_Game.grid))
                << "before:\n" << GridText(snap.grid) << "after undo:\n" << GridText(g_Game.grid);
            EXPECT_EQ(g_Game.carX, snap.carX);
            EXPECT_EQ(g_Game.carY, snap.carY);
            EXPECT_EQ(g_Game.carriedBomb, snap.carriedBomb);
            stack.pop_back();
            ++stats.undosChecked;
        } else if (top1 > top0) {
            // One new change (a step onto a cell that records, a push, an
            // explosion): the board before it is the board of this frame's
            // start.
            stack.push_back({top0, before, carX, carY, bomb});
            ++stats.groupsSeen;
        } else if (top1 < top0) {
            FAIL() << "records removed without an undo";
        } else {
            // No record left: a plain step, a refused request, or a dead push
            // taken back in its own frame. No cell may have changed, except
            // objects fixed in their holes (fixing is not recorded).
            EXPECT_TRUE(RestoredAsBefore(before, g_Game.grid))
                << GridText(before) << "->\n" << GridText(g_Game.grid);
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    if (!g_App.GameActive) {
        g_Session = nullptr;
        return;
    }
    // Let the last step and explosion end, then the demo must replay it.
    for (int i = 0; i < 1000 && (g_Game.moveRemaining != 0 || g_Game.explosionTimer != 0); ++i) {
        g_FrameClock.step = step;
        RunGameFrame(GameInput{});
    }
    if (g_App.GameActive) s.CheckDemo("session end");
    stats.inexactSessions += s.maybeInexact;
    g_Session = nullptr;
}

TEST(GameFilesProperty, RandomSessionsStaySoundAndReplayFromTheirDemo) {
    ScratchDir dir;
    Stats stats;
    const unsigned Sessions = 100;
    for (unsigned seed = 1; seed <= Sessions; ++seed) {
        RunSession(seed, stats);
        if (::testing::Test::HasFatalFailure()) break;
    }
    std::printf("sessions %u: frames %ld, changes %ld, undos checked %ld, loads %ld, wins %ld, "
                "replays matched %ld, demos refused %ld, sessions with an unreplayable step %ld, "
                "explosion sounds %ld, dead pushes and refused bombs %ld, objects fixed %ld\n",
                Sessions, stats.frames, stats.groupsSeen, stats.undosChecked, stats.loads, stats.wins,
                stats.replaysMatched, stats.refusedDemos, stats.inexactSessions, stats.explosions,
                stats.refusals, stats.fixes);
}

}  // namespace
