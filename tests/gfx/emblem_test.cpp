// The intro emblem without OpenGL: reading the polyline table, the tube
// sweep's counts and geometry, and the environment image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gfx/emblem.h"
#include "gfx/material.h"

namespace {

constexpr float End = -1.0f;

float Dist(const Vector3f& a, const Vector3f& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

void ExpectValid(const EmblemSweep& s) {
    for (const EmblemTriangle& t : s.triangles)
        for (uint32_t v : t.v) ASSERT_LT(v, s.vertices.size());
}

TEST(EmblemTable, TerminatorsClosedLinesAndTheEnd) {
    const float table[][3] = {
        {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.005f, 0, 0}, {0, 0, End},  // ends 0.005 from its start: closed
        {0, 0, 0}, {0.5f, 0, 0}, {0, 0, End},                           // open
        {0, 0, End},                                                     // the table ends here
        {5, 5, 0}, {6, 6, 0}, {0, 0, End}, {0, 0, End},
    };
    const auto lines = ReadEmblemPolylines(table, sizeof table / sizeof table[0]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_EQ(lines[0].points.size(), 4u);
    EXPECT_FALSE(lines[1].closed);
    EXPECT_EQ(lines[1].points.size(), 2u);
}

TEST(EmblemSweep, OpenLineCountsCapsAndParts) {
    const float r = 0.05f;
    for (int m : {2, 3, 7}) {
        EmblemPolyline line;
        for (int i = 0; i < m; ++i) line.points.push_back({0.1f * float(i), 0.02f * float(i * i), 0});
        EmblemSweep s;
        ASSERT_TRUE(SweepTubes({line}, 8, r, s));
        EXPECT_EQ(s.vertices.size(), size_t(8 * (m + 14) + 2)) << m;
        EXPECT_EQ(s.triangles.size(), size_t(16 * (m + 14))) << m;
        ExpectValid(s);
        for (const EmblemTriangle& t : s.triangles) EXPECT_EQ(t.part, 0);
        // The end tip is on the axis, a radius beyond the last point.
        const Vector3f last = line.points.back(), before = line.points[size_t(m - 2)];
        const float len = Dist(last, before);
        const Vector3f d{(last.x - before.x) / len, (last.y - before.y) / len, 0};
        const Vector3f tip = s.vertices.back();
        EXPECT_NEAR(tip.x, last.x + r * d.x, 1e-5);
        EXPECT_NEAR(tip.y, last.y + r * d.y, 1e-5);
        // The body's first ring lies at the full radius around the first point.
        const size_t bodyStart = 1 + 7 * 8;
        for (size_t j = 0; j < 8; ++j) EXPECT_NEAR(Dist(s.vertices[bodyStart + j], line.points[0]), r, 1e-5);
    }
}

TEST(EmblemSweep, ClosedLinesAndPlacesDecideRadiusAndPart) {
    const auto square = [](float z) {
        EmblemPolyline l;
        l.points = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}, {0, 0, z}};
        l.closed = true;
        return l;
    };
    EmblemPolyline open;
    open.points = {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.003f, 0}};  // the last repeats the one before: dropped
    std::vector<EmblemPolyline> lines = {square(0), square(1), open, open, open, open};
    EmblemSweep s;
    ASSERT_TRUE(SweepTubes(lines, 8, 0.05f, s));
    ExpectValid(s);
    // Two closed squares of 4 points, then four open lines of 2 points.
    EXPECT_EQ(s.vertices.size(), size_t(2 * 32 + 4 * 130));
    int parts[3] = {0, 0, 0};
    for (const EmblemTriangle& t : s.triangles) parts[t.part]++;
    EXPECT_EQ(parts[1], 64);            // the first closed line
    EXPECT_EQ(parts[2], 64 + 256);      // the second closed line and the sixth line
    EXPECT_EQ(parts[0], 3 * 256);       // open lines in places 3 to 5
    // Ring radii: 0.5 r and 0.7 r around a corner of each square (the ring
    // plane is tilted at a corner, so its vertices are that far from it).
    EXPECT_NEAR(Dist(s.vertices[0], Vector3f{0, 0, 0}), 0.025f, 1e-5);
    EXPECT_NEAR(Dist(s.vertices[32], Vector3f{0, 0, 1}), 0.035f, 1e-5);
    // The closing connection joins the last ring (24..31) back to the first (0..7).
    const uint32_t closing[2][3] = {{31, 7, 0}, {31, 0, 24}};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(s.triangles[size_t(62 + t)].v[k], closing[t][k]);
}

TEST(EmblemSweep, ShippedTableFitsItsLayout) {
    EXPECT_EQ(EmblemPointCount, 188u);
    const auto lines = ReadEmblemPolylines(EmblemPoints, EmblemPointCount);
    ASSERT_EQ(lines.size(), 8u);
    size_t points = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        points += lines[k].points.size();
        EXPECT_EQ(lines[k].closed, k == 0) << k;
        for (const Vector3f& p : lines[k].points) EXPECT_EQ(p.z, lines[k].points[0].z);
    }
    EXPECT_EQ(points, 179u);
    EmblemSweep s;
    ASSERT_TRUE(SweepTubes(lines, 8, 0.05f, s));
    EXPECT_LE(s.vertices.size(), EmblemSweepRoom);
    EXPECT_LE(s.triangles.size(), EmblemSweepRoom);
    int parts[3] = {0, 0, 0};
    for (const EmblemTriangle& t : s.triangles) parts[t.part]++;
    EXPECT_GT(parts[0], 0);
    EXPECT_EQ(parts[1], 16 * 40);
    EXPECT_GT(parts[2], 0);
}

TEST(EmblemSweep, RoomIsNeverExceeded) {
    EmblemPolyline big;
    for (int i = 0; i < 2000; ++i) big.points.push_back({0.02f * float(i), 0, 0});
    EmblemSweep s;
    EXPECT_FALSE(SweepTubes({big}, 8, 0.05f, s));
    EXPECT_LE(s.vertices.size(), EmblemSweepRoom);
    EXPECT_LE(s.triangles.size(), EmblemSweepRoom);
    ExpectValid(s);
}

TEST(EmblemImage, HighlightOverTheColour) {
    Texture a, b;
    ASSERT_TRUE(MakeEmblemImage(a, {1, 1, 1}));
    ASSERT_TRUE(MakeEmblemImage(b, {1, 1, 1}));
    ASSERT_EQ(a.surface->w, 128);
    const auto px = [](const Texture& t, int x, int y) {
        return static_cast<const uint8_t*>(t.surface->pixels) + (y + 64) * t.surface->pitch + (x + 64) * 3;
    };
    for (int y = -64; y < 64; ++y) ASSERT_EQ(std::memcmp(px(a, -64, y), px(b, -64, y), 128 * 3), 0);
    EXPECT_EQ(px(a, 0, 0)[0], 255);
    EXPECT_EQ(px(a, -64, -64)[1], 0);
    Texture c;
    ASSERT_TRUE(MakeEmblemImage(c, {0.5f, 0, 1}));
    // (12, 0): e = 12, f = 230 then 165, h = 106; red 106 + trunc(243 * 0.5).
    EXPECT_EQ(px(c, 12, 0)[0], 227);
    EXPECT_EQ(px(c, 12, 0)[1], 106);
    EXPECT_EQ(px(c, 12, 0)[2], 255);
}

}  // namespace
