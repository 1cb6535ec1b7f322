#include "scene/board_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each pair is (column, row). The grid is taken by value, so a grid passed in as a base is not
// changed.
LevelGrid GridFrom(const std::vector<std::pair<int, int>>& cells, CellCode code, LevelGrid g = {}) {
    for (auto [c, r] : cells) g.at(c, r) = code;
    return g;
}

StaticModelSet UnitModels() {
    StaticModelSet m;
    // Only the addresses of these ints are used, as 18 distinct non-null model pointers (16 walls
    // and two others). They are static so that the addresses stay valid after the return, and must
    // not be dereferenced as Objet3D.
    static int tags[18];
    for (int i = 0; i < 16; ++i) m.walls[i] = {reinterpret_cast<Objet3D*>(&tags[i]), {-0.01f, 0, -0.02f}, {0.01f, 0.04f, 0.02f}};
    m.objetOn = {reinterpret_cast<Objet3D*>(&tags[16]), {-0.02f, 0, -0.02f}, {0.02f, 0.03f, 0.02f}};
    m.special = {reinterpret_cast<Objet3D*>(&tags[17]), {-0.05f, 0, -0.05f}, {0.05f, 0.1f, 0.05f}};
    return m;
}

}  // namespace

TEST(StaticEntries, GroupedByCodeInScanOrderWithPlacedBoxes) {
    LevelGrid g;
    g.at(5, 0) = 21;
    g.at(1, 2) = 20;
    g.at(3, 1) = ObjetFixed;
    g.at(0, 3) = 21;
    g.at(7, 4) = SpecialTopLeft;
    g.at(8, 4) = SpecialTopRight;  // the rest of the block draws nothing
    g.at(9, 9) = ObjetOn;          // drawn from the object list, not static
    g.at(2, 2) = 16;               // solid block without a model
    StaticModelSet models = UnitModels();
    StaticEntryList list;
    FillStaticEntries(g, models, list);

    struct Expect { int code; int c, r; };
    // The cells were set in a different order from this one, so the list cannot just echo
    // insertion. Within code 21, (5, 0) comes before (0, 3): the scan goes row by row, since a
    // column-first scan would swap them.
    const Expect order[] = {{ObjetFixed, 3, 1}, {SpecialTopLeft, 7, 4}, {20, 1, 2}, {21, 5, 0}, {21, 0, 3}};
    ASSERT_EQ(list.count, 5);
    const float k = CellSize;
    for (int i = 0; i < 5; ++i) {
        const StaticEntry& e = list.entries[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.code, order[i].code);
        // The special piece covers 2 x 2 cells and stands at their common corner: from column 7,
        // row 4 it moves to 7.5 and 4.5 cells.
        float shift = e.code == SpecialTopLeft ? 0.5f * k : 0.0f;
        EXPECT_FLOAT_EQ(e.x, order[i].c * k + shift);
        EXPECT_FLOAT_EQ(e.z, order[i].r * k + shift);
        // Wall codes start at 20, so code 21 uses walls[1].
        const StaticModel& m = e.code == ObjetFixed ? models.objetOn
                               : e.code == SpecialTopLeft ? models.special
                                                          : models.walls[e.code - 20];
        EXPECT_EQ(e.object, m.object);
        // The box is the model's box moved by the entry's x and z; y is taken over unchanged
        // because the pieces are not raised.
        EXPECT_FLOAT_EQ(e.boxMin.x, e.x + m.min.x);
        EXPECT_FLOAT_EQ(e.boxMin.y, m.min.y);
        EXPECT_FLOAT_EQ(e.boxMax.z, e.z + m.max.z);
        EXPECT_FLOAT_EQ(e.boxMax.y, m.max.y);
    }
}

// The second fill reuses a list that holds two entries. An empty grid must bring the count back to
// 0 instead of leaving or appending to them.
TEST(StaticEntries, RebuildEmptiesTheOldList) {
    StaticEntryList list;
    FillStaticEntries(GridFrom({{0, 0}, {1, 0}}, 20), UnitModels(), list);
    ASSERT_EQ(list.count, 2);
    FillStaticEntries(LevelGrid{}, UnitModels(), list);
    EXPECT_EQ(list.count, 0);
}

// Rectangles flagged as merged have been absorbed by another one, so counting them too would cover
// their cells twice.
static std::vector<FloorRect> Drawn(const std::vector<FloorRect>& all) {
    std::vector<FloorRect> out;
    for (const FloorRect& r : all)
        if (!r.merged) out.push_back(r);
    return out;
}

// With the flag false, wall cells get floor as well, so the two walls do not split the 20 x 15
// rectangle.
TEST(FloorRects, WholeBoardIsOneRectangleWhenWallsStandOnTheFloor) {
    LevelGrid g = GridFrom({{4, 4}, {5, 4}}, 20);
    auto d = Drawn(ComputeFloorRects(g, false));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].column, 0);
    EXPECT_EQ(d[0].row, 0);
    EXPECT_EQ(d[0].width, 20);
    EXPECT_EQ(d[0].height, 15);
}

TEST(FloorRects, OnlyWallCellsWhenWallsReachBelowTheFloor) {
    // Column 3 is wall on every row: one rectangle of height 15. Rows 2..3
    // have a run of 2 at column 10 and row 4 a run of 3 there: the differing
    // width starts a new rectangle.
    LevelGrid g;
    for (int r = 0; r < 15; ++r) g.at(3, r) = 22;
    g.at(10, 2) = g.at(11, 2) = 21;
    g.at(10, 3) = g.at(11, 3) = 21;
    g.at(10, 4) = g.at(11, 4) = g.at(12, 4) = 21;
    g.at(15, 7) = Start;  // never floor in this mode
    auto d = Drawn(ComputeFloorRects(g, true));
    // The block at rows 2..3 is closed by the wider run in row 4, that run by row 5, and column 3
    // only by the bottom of the board. So column 3 comes last although it starts at row 0.
    ASSERT_EQ(d.size(), 3u);
    // Drawn rectangles come in the order of the row that finished them.
    EXPECT_EQ(d[0].column, 10); EXPECT_EQ(d[0].row, 2); EXPECT_EQ(d[0].width, 2); EXPECT_EQ(d[0].height, 2);
    EXPECT_EQ(d[1].column, 10); EXPECT_EQ(d[1].row, 4); EXPECT_EQ(d[1].width, 3); EXPECT_EQ(d[1].height, 1);
    EXPECT_EQ(d[2].column, 3);  EXPECT_EQ(d[2].row, 0); EXPECT_EQ(d[2].width, 1); EXPECT_EQ(d[2].height, 15);
}

TEST(FloorRects, EveryCellIsCoveredExactlyOnce) {
    LevelGrid g;
    // One row further adds 7 * 20 + 1 = 141, a multiple of 3, so the pattern repeats on every row:
    // floor in columns 0, 3, ... 18 and walls between them, with codes running through 20..35.
    for (int i = 0; i < GridCells; ++i) g.cells[i] = (i * 7 + i / 20) % 3 ? 20 + i % 16 : Floor;
    for (bool below : {false, true}) {
        int cover[GridCells] = {};
        for (const FloorRect& r : Drawn(ComputeFloorRects(g, below)))
            for (int y = r.row; y < r.row + r.height; ++y)
                for (int x = r.column; x < r.column + r.width; ++x) cover[y * 20 + x]++;
        // A count of 2 would mean overlapping rectangles, and 0 on a cell that should be laid a
        // gap.
        for (int i = 0; i < GridCells; ++i)
            ASSERT_EQ(cover[i], IsFloorLayCell(g.cells[i], below) ? 1 : 0) << "cell " << i << " below " << below;
    }
}

TEST(TileMarks, StartAndArrivalCellsWithTextureSwitchesOnAlternation) {
    LevelGrid g;
    g.at(1, 0) = Hole;
    g.at(4, 0) = Start;
    g.at(6, 0) = ObjetFixed;
    g.at(2, 1) = Start;
    g.at(3, 1) = ObjetOn;
    g.at(5, 1) = Objet;  // no mark
    g.at(6, 1) = Bomb;   // no mark
    auto marks = ComputeTileMarks(g);
    const TileKind A = TileKind::Arrival, S = TileKind::Start;
    // Scan order, row 0 first: hole, start and fixed object, then start and ObjetOn in row 1. The
    // hole and both object codes give arrival marks.
    const TileKind kinds[] = {A, S, A, S, A};
    ASSERT_EQ(marks.size(), 5u);
    int switches = 0;
    // Arrival counts as already bound, so the first mark costs no switch and the five alternating
    // marks need four.
    TileKind bound = A;
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].kind, kinds[i]) << i;
        if (marks[i].kind != bound) ++switches, bound = marks[i].kind;
    }
    EXPECT_EQ(switches, 4);
    EXPECT_EQ(marks[1].column, 4);
    EXPECT_EQ(marks[3].row, 1);
}

TEST(FlatQuads, CornersAndBothTextureMappings) {
    const float k = 0.05f;
    FlatQuad rep = MakeFlatQuad(2, 3, 4, 5, false, k);
    FlatQuad wide = MakeFlatQuad(2, 3, 4, 5, true, k);
    // Cell coordinates name cell centres, so edges lie half a cell lower: column 2 begins at 1.5 *
    // 0.05 = 0.075. The repeating mapping runs 0..4 by 0..5, once per cell; the wide one takes the
    // quad's share of the whole board, here u from 2/20 to 6/20.
    const float px[4] = {2, 6, 2, 6}, pz[4] = {3, 3, 8, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(rep.pos[i][0], px[i] * k - 0.5f * k);
        EXPECT_FLOAT_EQ(rep.pos[i][2], pz[i] * k - 0.5f * k);
        EXPECT_FLOAT_EQ(rep.tex[i][0], px[i] - 2);
        EXPECT_FLOAT_EQ(rep.tex[i][1], pz[i] - 3);
        EXPECT_FLOAT_EQ(wide.tex[i][0], px[i] / 20);
        EXPECT_FLOAT_EQ(wide.tex[i][1], pz[i] / 15);
    }
}

TEST(BorderFaces, FacesSpanTheBoardEdgesOneCellDeep) {
    BorderFace f[4];
    ComputeBorderFaces(0.05f, f);
    for (int i = 0; i < 4; ++i) {
        float minY = 1, maxY = -1;
        for (auto& c : f[i].corners) minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
        EXPECT_FLOAT_EQ(maxY, 0);
        EXPECT_FLOAT_EQ(minY, -0.05f);
        // Every corner lies on the face's plane |x| = 0.5 or |z| = 0.375.
        for (auto& c : f[i].corners) {
            if (f[i].nx != 0) EXPECT_FLOAT_EQ(c.x, f[i].nx * 0.5f);
            else EXPECT_FLOAT_EQ(c.z, f[i].nz * 0.375f);
        }
    }
    // u ends at a number of cells, 20 on face 2 and 15 on face 0, so the texture repeats once per
    // cell along the edge.
    EXPECT_FLOAT_EQ(f[2].corners[1].u, 20);
    EXPECT_FLOAT_EQ(f[0].corners[2].u, 15);
}

TEST(Shadows, MatrixProjectsPointsAlongTheLightOntoTheFloor) {
    const float L[4] = {1, 2, 0.5f, 0};  // directional
    float m[16];
    ShadowMatrix(L, m);
    const float p[4] = {0.3f, 0.4f, -0.2f, 1};
    float q[4] = {};
    // The matrix is column-major, as OpenGL expects, so element (r, c) is m[c * 4 + r]. The result
    // is homogeneous and has to be divided by q[3].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) q[r] += m[c * 4 + r] * p[c];
    ASSERT_NE(q[3], 0);
    EXPECT_NEAR(q[1] / q[3], 0, 1e-6);
    // Moving down by y = 0.4 along -L: x - 0.4 * 1/2, z - 0.4 * 0.5/2.
    EXPECT_NEAR(q[0] / q[3], 0.3f - 0.2f, 1e-6);
    EXPECT_NEAR(q[2] / q[3], -0.2f - 0.1f, 1e-6);
    // Each channel moves half of the way to white: 0.2 + 0.8 * 0.5 = 0.6, 0.4 becomes 0.7, and 1
    // stays 1.
    Vector3f c = ShadowCasterColour({0.2f, 0.4f, 1.0f}, 0.5f);
    EXPECT_FLOAT_EQ(c.x, 0.6f);
    EXPECT_FLOAT_EQ(c.y, 0.7f);
    EXPECT_FLOAT_EQ(c.z, 1.0f);
}

TEST(Shadows, BlurSpreadsOneDarkPixelAndKeepsTheOuterRing) {
    std::vector<uint8_t> src(ShadowSize * ShadowSize * 3, 255), dst(src.size());
    auto px = [](std::vector<uint8_t>& img, int x, int y) { return &img[(y * ShadowSize + x) * 3]; };
    std::memset(px(src, 10, 10), 0, 3);
    std::memset(px(src, 0, 5), 0, 3);  // on the ring
    BlurShadow(src.data(), dst.data());
    // The weights are 4 for the pixel, 2 for each side neighbour and 1 for each diagonal, 16 in
    // all. One black pixel therefore leaves 12, 14 or 15 sixteenths of 255, that is 191, 223 or
    // 239 after the shift.
    EXPECT_EQ(px(dst, 10, 10)[0], (255 * 12) >> 4);
    EXPECT_EQ(px(dst, 11, 10)[1], (255 * 14) >> 4);
    EXPECT_EQ(px(dst, 11, 11)[2], (255 * 15) >> 4);
    EXPECT_EQ(px(dst, 12, 10)[0], 255);
    EXPECT_EQ(px(dst, 0, 5)[0], 0);        // ring kept as it was
    EXPECT_EQ(px(dst, 1, 5)[0], (255 * 14) >> 4);  // but it feeds its inner neighbour
    EXPECT_EQ(px(dst, 0, 6)[0], 255);
}

TEST(Shadows, CombineKeepsWhiteAndDarkensShadow) {
    const int n = ShadowSize * ShadowSize;
    std::vector<uint8_t> s(n * 3, 255), d(n * 4), out(n * 4);
    // 37 is odd, so any 256 bytes in a row hold every value once and the equality below tries them
    // all.
    for (int i = 0; i < n * 4; ++i) d[i] = (uint8_t)(i * 37 % 256);
    CombineShadow(s.data(), d.data(), out.data());
    EXPECT_EQ(out, d);  // unshadowed: exactly the detail image

    // Pixel 0 black shadow, pixel 1 mid grey.
    std::memset(&s[0], 0, 3);
    // Blue differs by one to show that alpha does not follow it: 129 would add 126 and give 136,
    // not 137.
    s[3] = 128, s[4] = 128, s[5] = 129;
    d[0] = 200, d[1] = 100, d[2] = 50, d[3] = 10;
    d[4] = 200, d[5] = 100, d[6] = 50, d[7] = 10;
    CombineShadow(s.data(), d.data(), out.data());
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 255);  // 10 + 255 clamps
    EXPECT_EQ(out[4], 100);  // 200 * 128 / 255 = 100.39
    EXPECT_EQ(out[5], 50);
    EXPECT_EQ(out[6], 25);
    EXPECT_EQ(out[7], 10 + 127);  // a = 128: (1 - 128/255) * 255 = 127
}

TEST(TraceMarksList, SeventeenthMarkIsDroppedAndFadedMarksLeaveInOrder) {
    TraceMarkList list;
    for (int i = 0; i < 17; ++i) AddTraceMarkTo(list, i % 2, i, 0, 90);
    ASSERT_EQ(list.count, 16);
    EXPECT_EQ(list.marks[15].column, 15);
    EXPECT_FLOAT_EQ(list.marks[0].opacity, 1.0f);

    // Speed 4: 60 frame units to vanish. Make the even marks older.
    for (int i = 0; i < 16; i += 2) list.marks[i].opacity = 0.5f;
    // 30 of 60 units take 0.5 off each mark. The even ones drop to 0 and leave; the odd ones close
    // up in their old order, columns 1, 3, ... 15.
    FadeTraceMarksIn(list, 30, 4);
    ASSERT_EQ(list.count, 8);  // those at 0.5 reached 0 in the same call
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list.marks[i].column, 2 * i + 1);
        EXPECT_FLOAT_EQ(list.marks[i].opacity, 0.5f);
    }
    // 29.9 / 60 is just under 0.5, so a trace of opacity remains until the next call takes it
    // below 0.
    FadeTraceMarksIn(list, 29.9f, 4);
    EXPECT_EQ(list.count, 8);
    FadeTraceMarksIn(list, 0.2f, 4);
    EXPECT_EQ(list.count, 0);
}

TEST(TraceMarksList, SlowSpeedFadesOverThreeHundredSeventyFiveUnits) {
    TraceMarkList list;
    AddTraceMarkTo(list, 0, 1, 1, 0);
    for (int i = 0; i < 374; ++i) FadeTraceMarksIn(list, 1, 25);
    ASSERT_EQ(list.count, 1);
    // After 374 units 1/375 is left. The last step is slightly over 1 so that rounding built up in
    // the float sums cannot keep the mark alive. Both fade tests fit a life of 15 * speed units,
    // so a larger speed fades more slowly.
    FadeTraceMarksIn(list, 1.01f, 25);
    EXPECT_EQ(list.count, 0);
}

TEST(MorphFactors, SwingAndRamp) {
    struct Case { float phase; int type; float expect; };
    // Type 0 swings from 1 down to 0 at phase 64 and back to 1 at 128. Types 1 and 2 ramp up in
    // whole steps and wrap at 128: 64.9 counts as 64 / 128, and 130 as 2 / 128.
    const Case cases[] = {
        {0, 0, 1.0f}, {64, 0, 0.0f}, {32, 0, 0.5f}, {128, 0, 1.0f},
        {0, 1, 0.0f}, {64.9f, 1, 0.5f}, {127.99f, 2, 127.0f / 128}, {130, 1, 2.0f / 128},
    };
    for (const Case& c : cases) EXPECT_NEAR(MorphFactor(c.phase, c.type), c.expect, 1e-6) << c.phase << " " << c.type;
}
