#include "icon_render.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Distance from p to the segment a-b.
float SegmentDistance(IconPoint p, IconPoint a, IconPoint b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::max(0.0f, std::min(1.0f, t));
    float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

std::vector<IconStroke> StrokesFromEmblemTable(const float (*table)[3], int entries,
                                               const float colours[3][3]) {
    std::vector<IconStroke> out;
    std::vector<IconPoint> run;
    const float r = 0.05f;
    int ordinal = 0, closedSeen = 0;
    for (int i = 0; i < entries; ++i) {
        if (table[i][2] >= -0.5f) {
            run.push_back({table[i][0], table[i][1]});
            continue;
        }
        if (!run.empty()) {
            ++ordinal;
            float ddx = run.front().x - run.back().x, ddy = run.front().y - run.back().y;
            bool closed = run.size() > 2 && ddx * ddx + ddy * ddy < 0.0001f;
            int part;
            float radius;
            if (closed) {
                ++closedSeen;
                part = closedSeen == 1 ? 1 : 2;
                radius = closedSeen == 1 ? 0.5f * r : 0.7f * r;
            } else {
                part = ordinal <= 5 ? 0 : 2;
                radius = r;
            }
            out.push_back({run, radius, colours[part][0], colours[part][1], colours[part][2]});
            run.clear();
        }
        if (i + 1 < entries && table[i + 1][2] < -0.5f) break;
    }
    return out;
}

Image RenderIcon(const std::vector<IconStroke>& strokes, int size) {
    // Fit the strokes (with their radii) into the tile's inner 76 %.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const auto& s : strokes)
        for (const auto& p : s.points) {
            minX = std::min(minX, p.x - s.radius); maxX = std::max(maxX, p.x + s.radius);
            minY = std::min(minY, p.y - s.radius); maxY = std::max(maxY, p.y + s.radius);
        }
    float span = std::max(maxX - minX, maxY - minY) + 0.12f;
    if (!(span > 0)) span = 1;
    const float inner = 0.76f * size;
    const float scale = inner / span;  // pixels per emblem unit
    const float cx = 0.5f * (minX + maxX), cy = 0.5f * (minY + maxY);
    // An icon is seen small: the tubes are drawn thicker than the intro's,
    // and never under ~2.4 px wide at 48 pixels.
    const float thicken = 1.7f;
    const float minRadiusPx = 1.2f * size / 48.0f;

    Image img(size, size, 4);
    const int ss = 4;  // 4 x 4 samples a pixel
    const float corner = 0.2f * size;
    // Light from the upper left, toward the viewer.
    const float lx = -0.45f, ly = 0.55f, lz = 0.70f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    float px = x + (sx + 0.5f) / ss, py = y + (sy + 0.5f) / ss;
                    // Rounded tile: outside it the sample stays transparent.
                    float qx = std::max(std::fabs(px - 0.5f * size) - (0.5f * size - corner), 0.0f);
                    float qy = std::max(std::fabs(py - 0.5f * size) - (0.5f * size - corner), 0.0f);
                    if (qx * qx + qy * qy > corner * corner) continue;
                    // Dusk: deep blue at the top to a warm peach at the bottom.
                    float t = py / size;
                    float cr = 0.10f + 0.78f * t * t, cg = 0.14f + 0.46f * t * t, cb = 0.36f + 0.16f * t;
                    // The emblem, tube by tube; later tubes lie over earlier ones.
                    IconPoint e{cx + (px - 0.5f * size) / scale, cy - (py - 0.5f * size) / scale};
                    for (const auto& s : strokes) {
                        float rad = std::max(s.radius * thicken, minRadiusPx / scale);
                        float d = 1e9f;
                        for (size_t i = 0; i + 1 < s.points.size(); ++i)
                            d = std::min(d, SegmentDistance(e, s.points[i], s.points[i + 1]));
                        if (s.points.size() == 1) d = SegmentDistance(e, s.points[0], s.points[0]);
                        if (d >= rad) continue;
                        // Across a tube the surface normal turns from the viewer to the side.
                        float u = d / rad, nz = std::sqrt(1 - u * u);
                        float diffuse = Clamp01(0.35f + 0.65f * (nz * lz + u * 0.5f * (lx + ly)));
                        // A dark rim keeps neighbouring tubes apart at small sizes.
                        if (u > 0.85f) diffuse *= 0.55f;
                        float spec = std::pow(Clamp01(nz * 0.96f + 0.04f), 40.0f);
                        cr = Clamp01(s.r * diffuse + spec);
                        cg = Clamp01(s.g * diffuse + spec);
                        cb = Clamp01(s.b * diffuse + spec);
                    }
                    acc[0] += cr; acc[1] += cg; acc[2] += cb; acc[3] += 1;
                }
            const float n = float(ss * ss);
            float a = acc[3] / n;
            if (acc[3] > 0)
                img.Set(x, y, acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a);
            else
                img.Set(x, y, 0, 0, 0, 0);
        }
    return img;
}

}  // namespace art
