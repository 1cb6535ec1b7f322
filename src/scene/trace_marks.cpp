// The game's own trace list; the rules add to it, the game frame fades it.
#include "res/options.h"
#include "scene/board_layout.h"

void AddTraceMark(int kind, int column, int row, float angle) { AddTraceMarkTo(TraceMarks, kind, column, row, angle); }
void FadeTraceMarks(float step) { FadeTraceMarksIn(TraceMarks, step, g_Options.Speed); }
void ClearTraceMarks() { TraceMarks.count = 0; }
