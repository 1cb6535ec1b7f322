/*
 * Computes the board's geometry, shadow pixels and animation values as plain data, mostly in free
 * functions that write to a container or buffer given by the caller. Cells are centred on whole
 * multiples of the cell size, so a half-cell shift appears wherever edges or corners are needed.
 * Placement reads the global CellSize, while the border and quad functions take the size as a
 * parameter, and both must agree for the pieces to line up. For shadows, the blurred image from
 * BlurShadow is the input CombineShadow expects.
 */
#include "scene/board_layout.h"

#include <algorithm>
#include <cmath>


float CellSize = 0.05f;
// Moves the centre of a 20 x 15 board to the origin: the middle lies at column 9.5, row 7. The
// 0.05 is written out here, so it has to change together with CellSize.
Vector3f BoardOffset{-9.5f * 0.05f, 0.0f, -7.0f * 0.05f};

StaticEntryList StaticEntries;
TraceMarkList TraceMarks;

// --- static drawables --------------------------------------------------------

static void AppendEntries(const LevelGrid& grid, int code, const StaticModel& model, bool atCorner,
                          StaticEntryList& out) {
    const float k = CellSize;
    // With a cell size of 0.05, an anchor at column 3, row 2 lands at x = 0.175, z = 0.125 instead
    // of 0.15, 0.1.
    const float shift = atCorner ? 0.5f * k : 0.0f;
    for (int r = 0; r < GridHeight; ++r) {
        for (int c = 0; c < GridWidth; ++c) {
            if (grid.at(c, r) != code || out.count >= MaxStaticEntries) continue;
            StaticEntry& e = out.entries[out.count++];
            e.visible = 0;
            e.code = code;
            e.x = c * k + shift;
            e.z = r * k + shift;
            e.boxMin = {e.x + model.min.x, model.min.y, e.z + model.min.z};
            e.boxMax = {e.x + model.max.x, model.max.y, e.z + model.max.z};
            e.object = model.object;
        }
    }
}

void FillStaticEntries(const LevelGrid& grid, const StaticModelSet& models, StaticEntryList& out) {
    out.count = 0;
    AppendEntries(grid, ObjetFixed, models.objetOn, false, out);
    AppendEntries(grid, SpecialCode, models.special, true, out);
    for (int i = 0; i < 16; ++i) AppendEntries(grid, WallFirst + i, models.walls[i], false, out);
}

// --- floor -------------------------------------------------------------------

std::vector<FloorRect> ComputeFloorRects(const LevelGrid& grid, bool wallsBelowFloor) {
    std::vector<FloorRect> rects;
    // Index range of the rectangles created in each row: the merge looks only
    // at the previous row's own runs, whatever their start row has become.
    int rowBegin[GridHeight + 1];
    for (int r = 0; r < GridHeight; ++r) {
        rowBegin[r] = (int)rects.size();
        int c = 0;
        while (c < GridWidth) {
            if (!IsFloorLayCell(grid.at(c, r), wallsBelowFloor)) {
                ++c;
                continue;
            }
            int start = c;
            while (c < GridWidth && IsFloorLayCell(grid.at(c, r), wallsBelowFloor)) ++c;
            rects.push_back(FloorRect{start, r, c - start, 1, false});
        }
    }
    // The extra end entry lets the last row use rowBegin[r + 1] like the others.
    rowBegin[GridHeight] = (int)rects.size();

    // Rows go top down so that a run inherits the height already gathered above it. Equal runs in
    // rows 2, 3 and 4 end as one unmerged rectangle with row 2, height 3. Nothing is added to
    // rects here, so the reference into it stays valid.
    for (int r = 1; r < GridHeight; ++r) {
        for (int i = rowBegin[r]; i < rowBegin[r + 1]; ++i) {
            for (int j = rowBegin[r - 1]; j < rowBegin[r]; ++j) {
                FloorRect& above = rects[j];
                if (above.merged || above.column != rects[i].column || above.width != rects[i].width) continue;
                above.merged = true;
                rects[i].row = above.row;
                rects[i].height = above.height + 1;
                break;
            }
        }
    }
    return rects;
}

// --- marks ---------------------------------------------------------------------

std::vector<TileMark> ComputeTileMarks(const LevelGrid& grid) {
    std::vector<TileMark> marks;
    for (int r = 0; r < GridHeight; ++r) {
        for (int c = 0; c < GridWidth; ++c) {
            CellCode code = grid.at(c, r);
            if (code == Start)
                marks.push_back(TileMark{TileKind::Start, c, r});
            else if (code == Hole || code == ObjetFixed || code == ObjetOn)
                marks.push_back(TileMark{TileKind::Arrival, c, r});
        }
    }
    return marks;
}

// --- border ------------------------------------------------------------------

void ComputeBorderFaces(float k, BorderFace out[4]) {
    // Half the extent of 20 x 15 cells. At k = 0.05 the left face is at -0.5, which is the outer
    // edge of column 0 once BoardOffset is applied.
    const float X = 10 * k, Z = 7.5f * k;
    // Texture u counts cells along the edge, 15 on the sides and 20 on the far and near faces. All
    // four faces list their corners clockwise as seen from outside.
    out[0] = {-1, 0, 0, {{-X, 0, -Z, 0, 0}, {-X, 0, Z, 15, 0}, {-X, -k, Z, 15, 1}, {-X, -k, -Z, 0, 1}}};
    out[1] = {1, 0, 0, {{X, 0, Z, 0, 0}, {X, 0, -Z, 15, 0}, {X, -k, -Z, 15, 1}, {X, -k, Z, 0, 1}}};
    out[2] = {0, 0, -1, {{X, 0, -Z, 0, 0}, {-X, 0, -Z, 20, 0}, {-X, -k, -Z, 20, 1}, {X, -k, -Z, 0, 1}}};
    out[3] = {0, 0, 1, {{-X, 0, Z, 0, 0}, {X, 0, Z, 20, 0}, {X, -k, Z, 20, 1}, {-X, -k, Z, 0, 1}}};
}

FlatQuad MakeFlatQuad(int x, int y, int w, int h, bool boardWide, float k) {
    FlatQuad q{};
    // Strip order: both corners of the first row edge, then both of the second. For x = 3, w = 4,
    // k = 0.05 the quad spans 0.125 to 0.325.
    const int cx[4] = {x, x + w, x, x + w};
    const int cy[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        q.pos[i][0] = cx[i] * k - 0.5f * k;
        q.pos[i][1] = 0;
        q.pos[i][2] = cy[i] * k - 0.5f * k;
        if (boardWide) {
            q.tex[i][0] = cx[i] / 20.0f;
            q.tex[i][1] = cy[i] / 15.0f;
        } else {
            q.tex[i][0] = (float)(cx[i] - x);
            q.tex[i][1] = (float)(cy[i] - y);
        }
    }
    return q;
}

// --- shadows -------------------------------------------------------------------

void ShadowMatrix(const float L[4], float m[16]) {
    // The projected y is L[1] * y - L[1] * y = 0. With a light at (0, 2, 0, 1), the point (1, 1,
    // 0) becomes (2, 0, 0, 1), its shadow at x = 2.
    const float P[4] = {0, 1, 0, 0};
    const float dot = P[0] * L[0] + P[1] * L[1] + P[2] * L[2] + P[3] * L[3];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            m[col * 4 + row] = (row == col ? dot : 0.0f) - L[row] * P[col];
}

Vector3f ShadowCasterColour(const Vector3f& c, float s) {
    return {1 - s + s * c.x, 1 - s + s * c.y, 1 - s + s * c.z};
}

void BlurShadow(const uint8_t* src, uint8_t* dst) {
    const int n = ShadowSize, stride = n * 3;
    // The full copy supplies the outer ring, whose pixels lack some neighbours; the loops then
    // overwrite the rest.
    std::copy(src, src + n * stride, dst);
    static const int w[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (int y = 1; y < n - 1; ++y) {
        for (int x = 1; x < n - 1; ++x) {
            for (int ch = 0; ch < 3; ++ch) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += w[dy + 1][dx + 1] * src[(y + dy) * stride + (x + dx) * 3 + ch];
                // The weights add up to 16, so the shift gives a weighted mean that cannot exceed
                // 255.
                dst[y * stride + x * 3 + ch] = (uint8_t)(sum >> 4);
            }
        }
    }
}

void CombineShadow(const uint8_t* S, const uint8_t* D, uint8_t* out) {
    const float f = 1.0f / 255.0f;
    for (int i = 0; i < ShadowSize * ShadowSize; ++i) {
        const uint8_t* s = S + i * 3;
        const uint8_t* d = D + i * 4;
        uint8_t* o = out + i * 4;
        for (int ch = 0; ch < 3; ++ch) o[ch] = (uint8_t)(int)((float)d[ch] * (float)s[ch] * f);
        // Darkness is taken from the mean of the three channels: a mean of 155 adds about 100 to
        // the detail alpha, capped at 255.
        int a = (s[0] + s[1] + s[2]) / 3;
        int alpha = (int)((float)d[3] + (1.0f - (float)a * f) * 255.0f);
        o[3] = (uint8_t)std::min(255, alpha);
    }
}

// --- tyre traces -----------------------------------------------------------------

void AddTraceMarkTo(TraceMarkList& list, int kind, int column, int row, float angle) {
    if (list.count >= MaxTraceMarks) return;
    list.marks[list.count++] = TraceMark{kind, column, row, angle, 1.0f};
}

void FadeTraceMarksIn(TraceMarkList& list, float step, int speed) {
    // A Speed of 0 never survives the options loader; the guard keeps a
    // hand-made record from dividing by zero.
    const float rate = step / (float)(std::max(1, speed) * 15);
    // Compacts in place and keeps the order; kept never passes i, so no unread mark is
    // overwritten.
    int kept = 0;
    for (int i = 0; i < list.count; ++i) {
        TraceMark m = list.marks[i];
        // Clamping to exactly 0 is what makes the comparison below reliable. At step 1 and speed 4
        // a mark loses 1/60 each call.
        m.opacity = std::max(0.0f, m.opacity - rate);
        if (m.opacity != 0.0f) list.marks[kept++] = m;
    }
    list.count = kept;
}


// --- morph factor -------------------------------------------------------------

float MorphFactor(float phase, int morphType) {
    // Gives 1 at phase 0, 0 at 64 and 1 again at 128.
    if (morphType == 0) return (std::cos(phase * (float)M_PI / 64.0f) + 1.0f) / 2.0f;
    long t = (long)phase;  // truncation; % keeps the dividend's sign
    // Phase 200.7 gives 72 / 128 = 0.5625, while -32.5 gives -0.25, so negative phases yield
    // factors of 0 or below.
    return (float)(t % 128) / 128.0f;
}
