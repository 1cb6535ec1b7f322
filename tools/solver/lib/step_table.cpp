/*
 * Lets the rules apply one step to the right on small made-up boards, for each of the 256 cell
 * codes, and records the answers in a StepTable. The walk and act answers must come before the
 * combined kind, which is derived from them. The neighbours and landing masks need only the
 * board's shape.
 */
#include "step_table.h"

#include <algorithm>

namespace solver {

void ProbeSteps(RuleStepper& rules, StepTable& t) {
    for (int carried = 0; carried < 2; ++carried)
        for (int code = 0; code < 256; ++code) {
            Board b;
            std::fill(b.grid.cells, b.grid.cells + GridCells, CellCode(16));
            for (int x = 1; x < 6; ++x) b.grid.cells[GridWidth + x] = Floor;
            for (int x = 1; x < 6; ++x) b.grid.cells[2 * GridWidth + x] = Floor;
            // The car at x 2 steps right (action 1) into the probed cell at x 3; x 4 and 5 stay
            // floor, so a push has room.
            b.grid.cells[GridWidth + 3] = CellCode(code);
            b.carX = 2;
            b.carY = 1;
            b.carriedBomb = carried ? Bomb : 0;
            Board to;
            StepKind k = rules.Apply(b, 1, to);
            t.walks[carried][code] = k == StepKind::Walked;
            t.acts[carried][code] = k == StepKind::Changed || k == StepKind::DeadPush;
        }
    for (int code = 0; code < 256; ++code) {
        Board b;
        std::fill(b.grid.cells, b.grid.cells + GridCells, CellCode(16));
        for (int x = 1; x < 7; ++x) b.grid.cells[GridWidth + x] = Floor;
        for (int x = 1; x < 7; ++x) b.grid.cells[2 * GridWidth + x] = Floor;
        for (int x = 1; x < 7; ++x) b.grid.cells[3 * GridWidth + x] = Floor;
        // Here the object is fixed at x 3 and the probed code lies beyond it at x 4.
        b.grid.cells[2 * GridWidth + 3] = Objet;
        b.grid.cells[2 * GridWidth + 4] = CellCode(code);
        b.carX = 2;
        b.carY = 2;
        Board to;
        StepKind k = rules.Apply(b, 1, to);
        t.takesObject[code] = k == StepKind::Changed || k == StepKind::DeadPush;
    }
    for (int carried = 0; carried < 2; ++carried)
        for (int code = 0; code < 256; ++code)
            t.kind[carried][code] = t.walks[carried][code] ? StepTable::Walks
                                    : t.acts[carried][code] ? StepTable::Acts : StepTable::Stops;
    for (int c = 0; c < GridCells; ++c)
        for (int a = 0; a < 4; ++a) {
            const int x = c % GridWidth + StepX[a], y = c / GridWidth + StepY[a];
            t.neighbour[c][a] = int16_t(x < 0 || y < 0 || x >= GridWidth || y >= GridHeight ? -1 : y * GridWidth + x);
            // For a = 1 this sets each cell outside column 0, so Stepped drops bits carried over
            // from the row before.
            if (t.neighbour[c][a] >= 0) t.landing[a].Set(t.neighbour[c][a]);
        }
}

}  // namespace solver
