// What every benchmark prints its figures with: wall-clock milliseconds, the
// machine's load average (a shared machine's figures mean little without
// it) and the spread of a set of rounds.
#pragma once

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The three figures of /proc/loadavg, as text.
inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

struct Spread {
    double median, q1, q3, best;
};

// Median and quartiles (linear between the two nearest ranks) and the smallest.
inline Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return Spread{0, 0, 0, 0};
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        const double pos = q * double(v.size() - 1);
        const size_t i = size_t(pos);
        const double f = pos - double(i);
        return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
    };
    return Spread{at(0.5), at(0.25), at(0.75), v.front()};
}

}  // namespace bench
