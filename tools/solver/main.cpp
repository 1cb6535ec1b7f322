// zorvath-solve: fewest-moves solutions of our levels, found with the game's
// own rules, written as demos the game plays back.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/demo_file.h"
#include "game/replay.h"
#include "platform/atomic_file.h"
#include "lib/game_adapter.h"
#include "lib/level_input.h"
#include "lib/search.h"

using namespace solver;

namespace {

// Indexed by the difficulty number. The same words are accepted by --difficulty and go into the
// demo file names and the table of --all, so changing one renames those files.
const char* const DifficultyNames[3] = {"easy", "normal", "hard"};

// Only prints. The caller picks the exit status: 0 after --help, 1 after a bad command line.
void Usage() {
    std::fprintf(stderr,
        "usage: zorvath-solve LEVELS LEVEL [options]\n"
        "       zorvath-solve --all --table OUT.md --demo-dir DIR [options] LEVELS...\n"
        "  LEVELS   an ASCII level source (data/levels/area1.txt) or a level file (.lvl)\n"
        "  LEVEL    the level number as the game shows it (1..10) or its code\n"
        "options:\n"
        "  --difficulty D   0/easy, 1/normal, 2/hard (default 2)\n"
        "  --mirror M       none, lr, tb or both: the board as Hard mirrors it (default none)\n"
        "  --time S         give up after S seconds (default: no limit; --all: 120)\n"
        "  --memory MB      give up when the search tables pass MB megabytes (default 3500)\n"
        "  --weight W       weighted search, faster but not proven optimal (default 1)\n"
        "  --demo PATH      where to write the solution's demo (default demo/demo_A_L.dem)\n"
        "  --no-demo        write no demo\n"
        "  --threads N      search threads (default 1)\n"
        "  --by-steps       the first solver (one state per car cell), to compare\n"
        "  --corral N       boards per corral sub-search of the push search (0, the default: off; e.g. 200)\n"
        "  --quiet          no progress line\n"
        "exit status: 0 solved, 2 no solution, 3 no solution within the budget, 1 error\n");
}

// Accepts the exact lower-case name or the digit, so "hard" and "2" both give 2 while "Hard" is
// refused. On failure `out` keeps its old value.
bool ParseDifficulty(const std::string& s, int& out) {
    for (int i = 0; i < 3; ++i)
        if (s == DifficultyNames[i] || s == std::to_string(i)) { out = i; return true; }
    return false;
}

// One letter per move code, in groups of ten to make counting easy: 23 codes print as groups of
// 10, 10 and 3.
std::string SolutionText(const std::vector<uint8_t>& codes) {
    // Indexed by the move code, with 1 to 4 being left, right, up and down. Code 0 shows as '?',
    // as does a code above 6, which the test below keeps from reading past the array.
    static const char Letters[7] = {'?', 'L', 'R', 'U', 'D', 'Z', 'B'};
    std::string s;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i && i % 10 == 0) s += ' ';
        s += codes[i] <= 6 ? Letters[codes[i]] : '?';
    }
    return s;
}

// The numeric options and their ranges. A weight beyond a few times the
// bound gains no speed and, as inf or 1e10, overflows the search's f values
// (an absurd bucket allocation); a time or memory budget must be finite.
struct NumberOption {
    const char* name;
    // A pointer to a member, so that one table row names the field it fills and main can store the
    // value without a branch per option.
    double SearchOptions::*field;
    double min, max;
};
// The option names here and in main's test for numeric options must agree: main uses the row it
// looks up without a null check, so a name added to that test needs a row here.
const NumberOption NumberOptions[] = {
    {"--time", &SearchOptions::timeLimitSeconds, 0, 1e7},        // 0: no limit
    {"--memory", &SearchOptions::memoryLimitMB, 0.001, 1048576},  // up to 1 TB
    {"--weight", &SearchOptions::weight, 1, 100},
};

// The result points into the constant table above and so stays valid for the whole run; an unknown
// name gives nullptr.
const NumberOption* FindNumberOption(const std::string& name) {
    for (const NumberOption& n : NumberOptions)
        if (name == n.name) return &n;
    return nullptr;
}

// The whole text must be a finite number within [min, max].
bool ParseNumberIn(const std::string& text, double min, double max, double& out) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // An end equal to the start means no number was read, as with empty text, and a character left
    // at the end refuses "10s". The finite test is needed beside the limits because nan compares
    // false with both of them and would pass. `out` is written only after all of these hold.
    if (errno || end == text.c_str() || *end || !std::isfinite(v) || v < min || v > max) return false;
    out = v;
    return true;
}

// What the command line asked for. Single runs read demoPath and writeDemo; --all reads table and
// demoDir instead and makes up its own demo names.
struct Options {
    int difficulty = Hard;
    bool mirrorLR = false, mirrorTB = false;
    SearchOptions search;
    // Empty means the default name, which main takes from DemoFileName once the level is known.
    std::string demoPath;
    bool writeDemo = true;
    bool all = false;
    bool bySteps = false;
    std::string table, demoDir;
    std::vector<std::string> positional;
};

// The result of one SolveOne call. An empty demoNote means that no demo was attempted, and a note
// with demoOk false means that the demo failed; StatusOf relies on that difference.
struct Outcome {
    SearchResult result;
    bool demoOk = false;      // written and replayed to a win
    std::string demoNote;
};

// Packs the moves with the level's place and the way its board was set up, so that playback can
// rebuild the same board.
DemoFileData MakeDemo(const InputLevel& in, const Options& o, const std::vector<uint8_t>& codes) {
    DemoFileData demo;
    demo.area = in.area;
    demo.level = in.level;
    demo.difficulty = o.difficulty;
    // Mirror flags are recorded for Hard only, so --mirror given with easy or normal leaves them
    // false in the demo.
    demo.mirroredLeftRight = o.difficulty == Hard && o.mirrorLR;
    demo.mirroredTopBottom = o.difficulty == Hard && o.mirrorTB;
    demo.codes = codes;
    return demo;
}

// Solves one level and, when asked, writes its demo and checks that the
// game's own playback of it wins the level in the same number of moves.
bool SolveOne(const InputLevel& in, const Options& o, const std::string& demoPath, Outcome& out) {
    // The return value is false only when the game refuses the board. A search that finds nothing
    // and a demo that fails both return true, with the details in `out`, so callers must look
    // there as well.
    SetUpChoice choice;
    choice.difficulty = o.difficulty;
    choice.mirrorLeftRight = o.mirrorLR;
    choice.mirrorTopBottom = o.mirrorTB;
    Board start;
    if (!SetUpBoard(in.grid, choice, start)) {
        std::fprintf(stderr, "zorvath-solve: the game refuses level %d-%d\n", in.area + 1, in.level + 1);
        return false;
    }
    GameRuleStepper rules;
    // Both searches get the same start board, rules and options, so --by-steps gives a
    // like-for-like comparison.
    out.result = o.bySteps ? SolveBySteps(start, rules, o.search) : Solve(start, rules, o.search);
    // An empty path is how callers ask for no demo. Leaving here keeps demoNote empty, which
    // StatusOf counts as success for a solved level.
    if (out.result.outcome != SearchOutcome::Solved || demoPath.empty()) return true;

    // Tested before anything is written, so a solution that is too long creates no file. It still
    // returns true, since the solution itself stands.
    if (out.result.codes.size() > size_t(DemoFileMaxCodes)) {
        out.demoNote = "not written: longer than a demo file holds";
        return true;
    }
    DemoFileData demo = MakeDemo(in, o, out.result.codes);
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(demoPath).parent_path();
    // A bare file name has an empty parent and needs no directory. The error code is not looked
    // at: it keeps the call from throwing, and a directory that could not be made shows up as the
    // failed write below.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (!WriteDemoFile(demoPath.c_str(), demo)) {
        out.demoNote = "could not be written";
        return true;
    }
    ReplayResult replay;
    // Playback gets the level's own unmirrored grid; the mirroring comes from the flags in the
    // demo. It runs on the demo held in memory, not on one read back from the file.
    if (!ReplayDemo(in.grid, in.area, in.level, demo, 1.0f, replay)) {
        out.demoNote = "written, but its playback did not end";
    } else if (!replay.won || replay.moves != out.result.moves) {
        // A win in another number of moves also ends here: if the search counted 40 and playback
        // wins after 41, the two disagree on the count and the demo is not accepted.
        out.demoNote = "written, but its playback ends with " + std::to_string(replay.holes) +
                       " holes left after " + std::to_string(replay.moves) + " moves";
    } else {
        out.demoOk = true;
        out.demoNote = "replays to a win in " + std::to_string(replay.moves) + " moves";
    }
    return true;
}

// Maps one outcome to the exit status listed in Usage. A solved level still gives 1 when a demo
// was wanted but was too long, could not be written or did not replay to the same win.
int StatusOf(const Outcome& o) {
    switch (o.result.outcome) {
        case SearchOutcome::Solved: return o.demoNote.empty() || o.demoOk ? 0 : 1;
        case SearchOutcome::NoSolution: return 2;
        default: return 3;
    }
}

void PrintOutcome(const InputLevel& in, const Options& o, const std::string& demoPath, const Outcome& out) {
    const SearchResult& r = out.result;
    // Area and level are counted from 0 inside and shown from 1, so area 0, level 2 prints as 1-3.
    // Mirroring is mentioned for Hard only, matching the flags MakeDemo records.
    std::printf("level %d-%d %s%s%s, %s%s\n", in.area + 1, in.level + 1, in.code.c_str(),
                in.title.empty() ? "" : " ", in.title.c_str(), DifficultyNames[o.difficulty],
                o.difficulty == Hard && (o.mirrorLR || o.mirrorTB)
                    ? (o.mirrorLR && o.mirrorTB ? ", mirrored both ways"
                                                : o.mirrorLR ? ", mirrored left-right" : ", mirrored top-bottom")
                    : "");
    if (r.outcome == SearchOutcome::Solved) {
        std::printf("solution: %s\n", SolutionText(r.codes).c_str());
        std::printf("moves: %d (%s)\n", r.moves, r.provenOptimal ? "proven optimal" : "not proven optimal");
    } else if (r.outcome == SearchOutcome::NoSolution) {
        std::printf("no solution: the level cannot be won\n");
    } else {
        std::printf("no solution found within budget\n");
    }
    std::printf("bound at start: %d\n", r.startBound);
    // The casts match %llu whatever type the platform uses for 64-bit counts, and a run too short
    // to measure prints a rate of 0 instead of dividing by zero.
    std::printf("states: %llu expanded, %llu stored, %llu generated; %.3f s, %.0f states/s, %.1f MB\n",
                (unsigned long long)r.expanded, (unsigned long long)r.stored,
                (unsigned long long)r.generated, r.seconds,
                r.seconds > 0 ? r.expanded / r.seconds : 0.0, r.peakMB);
    // Also printed when the demo failed; the note in brackets then says why.
    if (!demoPath.empty() && r.outcome == SearchOutcome::Solved)
        std::printf("demo: %s (%s)\n", demoPath.c_str(), out.demoNote.c_str());
}

// Hard mirrors the board at random and a demo replays on the board mirrored
// as its flags say, so each Hard solution is also written for the three
// mirrored boards: the moves mirrored (West and East swapped for left-right,
// North and South for top-bottom), checked by the game's playback, and
// searched again on the mirrored board should the mirrored moves not win in
// the same count. Returns the table cell: "same" or the counts that differ.
std::string WriteMirroredDemos(const InputLevel& in, Options o, const SearchResult& plain,
                               const std::string& demoDir, int& failures) {
    // The index is a pair of bits: 1 for left-right, 2 for top-bottom, so 3 is both. Entry 0 is
    // the plain board, which the loop skips because its demo is already written.
    static const char* const Names[4] = {"", "lr", "tb", "both"};
    std::string cell;
    for (int m = 1; m < 4; ++m) {
        // `o` is this function's own copy, so the flags set here do not leak into the caller's
        // later runs.
        o.difficulty = Hard;
        o.mirrorLR = (m & 1) != 0;
        o.mirrorTB = (m & 2) != 0;
        // Each mirroring starts again from the plain moves; swapping in place across rounds would
        // pile one mirroring on another.
        std::vector<uint8_t> codes = plain.codes;
        for (uint8_t& c : codes) {
            // 3 - c swaps 1 and 2, and 7 - c on the next line swaps 3 and 4. The pairs do not
            // overlap, so both swaps can run on one code, and codes outside 1 to 4 stay as they
            // are.
            if (o.mirrorLR && (c == 1 || c == 2)) c = uint8_t(3 - c);
            if (o.mirrorTB && (c == 3 || c == 4)) c = uint8_t(7 - c);
        }
        char name[64];
        std::snprintf(name, sizeof name, "demo_%d_%d_hard_%s.dem", in.area + 1, in.level + 1, Names[m]);
        std::string demoPath = (std::filesystem::path(demoDir) / name).string();
        DemoFileData demo = MakeDemo(in, o, codes);
        ReplayResult replay;
        // The steps run left to right and stop at the first failure, so playback is tried only
        // once the file is written. The count must match as well, since a win in another number of
        // moves would not be the same solution.
        bool ok = WriteDemoFile(demoPath.c_str(), demo) && ReplayDemo(in.grid, in.area, in.level, demo, 1.0f, replay) &&
                  replay.won && replay.moves == plain.moves;
        if (ok) continue;
        Outcome out;
        // Searches the mirrored board afresh and writes its demo to the same path, replacing the
        // mirrored moves that did not pass. Only when this also yields no accepted demo does it
        // count as a failure.
        if (!SolveOne(in, o, demoPath, out) || !out.demoOk) ++failures;
        // Each board that had to be searched again adds its name and count, as in "lr 41, both
        // 43".
        cell += std::string(cell.empty() ? "" : ", ") + Names[m] + " " +
                (out.result.outcome == SearchOutcome::Solved ? std::to_string(out.result.moves) : "none");
        std::printf("%d-%d hard mirrored %s: %s\n", in.area + 1, in.level + 1, Names[m], cell.c_str());
    }
    return cell.empty() ? "same" : cell;
}

// Solves each level of the given files on all three difficulties and writes one table row per run.
// It returns 1 for missing arguments, an unreadable input file or an unwritable table, 3 when some
// run failed and 0 otherwise.
int RunAll(Options& o) {
    if (o.table.empty() || o.demoDir.empty() || o.positional.empty()) {
        Usage();
        return 1;
    }
    // A limit of 0 means no limit in a single run, but here it becomes 120 seconds, even if --time
    // 0 was given, so that one hard level cannot hold up the rest.
    if (o.search.timeLimitSeconds <= 0) o.search.timeLimitSeconds = 120;
    // The table is collected in memory and written once at the end, so returning early on an
    // unreadable input leaves an existing table as it was.
    std::ostringstream table;
    table << "# Level solutions\n\n"
          << "Written by `zorvath-solve --all` (CMake target `solve_levels`): the fewest\n"
          << "moves of every level on every difficulty, found with the game's own rules\n"
          << "(Hard is solved unmirrored). Each solution's demo is in `solutions/` and\n"
          << "was replayed to a win by the game's playback. For Hard the demos of the\n"
          << "mirrored boards are there too (`_hard_lr`, `_hard_tb`, `_hard_both`);\n"
          << "\"Mirrored\" says whether they need the same moves.\n\n"
          << "| Level | Code | Difficulty | Moves | Proven optimal | Time (s) | States | Demo | Mirrored |\n"
          << "|---|---|---|---|---|---|---|---|---|\n";
    // Counts problems, not levels. A refused board, an unsolved or unproven run or a bad demo adds
    // one, and each mirrored board without an accepted demo adds another, so one Hard run can add
    // up to four.
    int failures = 0;
    double total[3] = {0, 0, 0};
    uint64_t states[3] = {0, 0, 0};
    for (const auto& path : o.positional) {
        std::vector<InputLevel> levels;
        std::string error;
        if (!ReadInputLevels(path, levels, error)) {
            std::fprintf(stderr, "zorvath-solve: %s\n", error.c_str());
            return 1;
        }
        for (const auto& in : levels) {
            for (int d = 0; d < 3; ++d) {
                o.difficulty = d;
                char name[64], label[64];
                // Level 1-3 on Hard gives demo_1_3_hard.dem; the mirrored demos put their suffix
                // after the difficulty, so they sit beside it without clashing.
                std::snprintf(name, sizeof name, "demo_%d_%d_%s.dem", in.area + 1, in.level + 1,
                              DifficultyNames[d]);
                std::snprintf(label, sizeof label, "%d-%d %s: ", in.area + 1, in.level + 1, DifficultyNames[d]);
                o.search.label = label;
                std::string demoPath = (std::filesystem::path(o.demoDir) / name).string();
                Outcome out;
                if (!SolveOne(in, o, demoPath, out)) {
                    // The game refuses the level: say so in the table, go on.
                    ++failures;
                    char line[256];
                    std::snprintf(line, sizeof line, "| %d-%d | %s | %s | refused by the game | no | - | - | - | - |\n",
                                  in.area + 1, in.level + 1, in.code.c_str(), DifficultyNames[d]);
                    table << line;
                    continue;
                }
                const SearchResult& r = out.result;
                // The totals cover these main runs only. Searches repeated for mirrored boards are
                // not in them, because WriteMirroredDemos hands back just the cell text and the
                // failure count.
                total[d] += r.seconds;
                states[d] += r.expanded;
                std::string moves = r.outcome == SearchOutcome::Solved ? std::to_string(r.moves)
                                    : r.outcome == SearchOutcome::NoSolution ? "no solution"
                                                                             : "none within budget";
                bool ok = r.outcome == SearchOutcome::Solved && out.demoOk;
                // Stricter than `ok`: a level solved with a good demo still counts when its move
                // count is not proven smallest, as can happen with a weight above 1.
                if (!ok || !r.provenOptimal) ++failures;
                std::string mirrored = "-";
                // Mirroring starts from the plain moves, so it is tried only once those have
                // replayed to a win.
                if (d == Hard && ok) mirrored = WriteMirroredDemos(in, o, r, o.demoDir, failures);
                char line[512];
                std::snprintf(line, sizeof line, "| %d-%d | %s | %s | %s | %s | %.2f | %llu | %s | %s |\n",
                              in.area + 1, in.level + 1, in.code.c_str(), DifficultyNames[d],
                              moves.c_str(), r.provenOptimal ? "yes" : "no", r.seconds,
                              (unsigned long long)r.expanded, ok ? name : "-", mirrored.c_str());
                table << line;
                std::printf("%d-%d %-6s %s: %s moves%s, %.2f s, %llu states, %.0f states/s%s%s\n",
                            in.area + 1, in.level + 1, DifficultyNames[d], in.code.c_str(), moves.c_str(),
                            r.provenOptimal ? " (proven optimal)" : "", r.seconds,
                            (unsigned long long)r.expanded, r.seconds > 0 ? r.expanded / r.seconds : 0.0,
                            out.demoNote.empty() ? "" : "; demo ", out.demoNote.c_str());
                // Output sent to a file or pipe is normally buffered in blocks; flushing lets a
                // long run be followed level by level.
                std::fflush(stdout);
            }
        }
    }
    table << "\nTotals: ";
    for (int d = 0; d < 3; ++d) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s%s %.2f s (%llu states)", d ? ", " : "", DifficultyNames[d],
                      total[d], (unsigned long long)states[d]);
        table << buf;
    }
    table << ".\n";
    // Replaced as a whole (a private file renamed over it): a full disk or
    // an interrupted run leaves the old table, never a truncated one.
    const std::string text = table.str();
    // On failure the demos already written stay in place; only the table is missing its update.
    if (!WriteFileAtomically(o.table, text.data(), text.size())) {
        std::fprintf(stderr, "zorvath-solve: cannot write %s\n", o.table.c_str());
        return 1;
    }
    for (int d = 0; d < 3; ++d)
        std::printf("total %s: %.2f s, %llu states, %.0f states/s\n", DifficultyNames[d], total[d],
                    (unsigned long long)states[d], total[d] > 0 ? states[d] / total[d] : 0.0);
    std::printf("table: %s (%d level runs not solved to proven optimality)\n", o.table.c_str(), failures);
    // Every kind of failure ends as 3 here, even a refused level or a failed demo, for which a
    // single run returns 1.
    return failures ? 3 : 0;
}

}  // namespace

// Reads all arguments before doing any work. Options may stand before, between or after the
// positional arguments, and when one that takes a value is repeated the last one counts.
int main(int argc, char** argv) {
    Options o;
    // The usage text quotes this default, so the two must change together.
    o.search.memoryLimitMB = 3500;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures the loop index by reference and moves it on, so the loop does not read the
        // value as an argument of its own. The next argument is taken whatever it looks like, even
        // with a leading dash; if there is none, the program exits with 1.
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zorvath-solve: %s needs a value\n", what);
                std::exit(1);
            }
            return argv[++i];
        };
        if (a == "--difficulty") {
            if (!ParseDifficulty(value("--difficulty"), o.difficulty)) {
                std::fprintf(stderr, "zorvath-solve: difficulty must be 0, 1, 2, easy, normal or hard\n");
                return 1;
            }
        } else if (a == "--mirror") {
            std::string m = value("--mirror");
            if (m != "none" && m != "lr" && m != "tb" && m != "both") {
                std::fprintf(stderr, "zorvath-solve: --mirror takes none, lr, tb or both\n");
                return 1;
            }
            // Both flags are assigned each time, so a later --mirror replaces an earlier one
            // outright and "none" clears both.
            o.mirrorLR = m == "lr" || m == "both";
            o.mirrorTB = m == "tb" || m == "both";
        } else if (a == "--time" || a == "--memory" || a == "--weight") {
            const std::string text = value(a.c_str());
            const NumberOption* n = FindNumberOption(a);
            double v = 0;
            // The limits come from the option's own row, and the message below prints the same two
            // numbers, so the text cannot drift from the check.
            if (!ParseNumberIn(text, n->min, n->max, v)) {
                std::fprintf(stderr, "zorvath-solve: %s must be a number from %g to %g, not \"%s\"\n", a.c_str(),
                             n->min, n->max, text.c_str());
                return 1;
            }
            (o.search.*(n->field)) = v;
        } else if (a == "--demo") {
            o.demoPath = value("--demo");
        } else if (a == "--no-demo") {
            o.writeDemo = false;
        } else if (a == "--threads") {
            // Text that does not start with a number gives 0, which the range test refuses.
            o.search.threads = std::atoi(value("--threads").c_str());
            if (o.search.threads < 1 || o.search.threads > 256) {
                std::fprintf(stderr, "zorvath-solve: --threads takes 1 to 256\n");
                return 1;
            }
        } else if (a == "--corral") {
            const std::string v = value("--corral");
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // Empty text needs its own test, because there `*end` is already the terminator and
            // the value 0 is in range. A number too large for long comes back as the largest long
            // and fails the upper limit, which also keeps the cast to int below exact.
            if (v.empty() || *end || n < 0 || n > 1000000) {
                std::fprintf(stderr, "zorvath-solve: --corral takes 0 to 1000000\n");
                return 1;
            }
            o.search.corralBudget = int(n);
        } else if (a == "--by-steps") {
            o.bySteps = true;
        } else if (a == "--quiet") {
            o.search.progress = false;
        } else if (a == "--all") {
            o.all = true;
        } else if (a == "--table") {
            o.table = value("--table");
        } else if (a == "--demo-dir") {
            o.demoDir = value("--demo-dir");
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "zorvath-solve: unknown option %s\n", a.c_str());
            Usage();
            return 1;
        } else {
            // File names and level numbers collect here in order. An empty argument lands here
            // too, as the dash test above skips it.
            o.positional.push_back(a);
        }
    }
    if (o.all) return RunAll(o);
    // Outside --all exactly two are expected, the source and then the level; a second level is
    // refused, not ignored.
    if (o.positional.size() != 2) {
        Usage();
        return 1;
    }
    InputLevel in;
    std::string error;
    if (!ReadInputLevel(o.positional[0], o.positional[1], in, error)) {
        std::fprintf(stderr, "zorvath-solve: %s\n", error.c_str());
        return 1;
    }
    std::string demoPath;
    // --no-demo leaves the path empty even when --demo gave one, in whichever order they came, and
    // the empty path tells both SolveOne and PrintOutcome that there is no demo.
    if (o.writeDemo) demoPath = o.demoPath.empty() ? DemoFileName(in.area, in.level) : o.demoPath;
    Outcome out;
    // SolveOne has already printed the reason, and there is no result to report.
    if (!SolveOne(in, o, demoPath, out)) return 1;
    PrintOutcome(in, o, demoPath, out);
    return StatusOf(out);
}
