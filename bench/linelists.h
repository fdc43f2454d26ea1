// Generated line lists for the benchmarks: random short segments, and
// rooms of axis-aligned walls with square pillars.
#pragma once

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace orvantis::bench {

// n short segments between 990 random points of a 1000 by 1000 square:
// each joins a random point to its nearest neighbour not joined to it yet.
inline std::string RandomSegments(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> where(0, 1000), pick(0, 989);
    std::vector<std::pair<int, int>> points;
    std::vector<std::pair<int, int>> joined;
    std::ostringstream out;
    for (int i = 0; i < 990; i++)
        points.push_back({where(random), where(random)});
    for (const auto& p : points)
        out << p.first << ',' << p.second << ",\n";
    out << "2147483647,0,\n";
    for (int i = 0; i < n; i++) {
        int a = pick(random), best = -1;
        long bestd = 0;
        for (int b = 0; b < 990; b++) {
            long dx = points[a].first - points[b].first, dy = points[a].second - points[b].second;
            long d = dx * dx + dy * dy;
            bool used = false;
            for (const auto& j : joined)
                used = used || (j.first == a && j.second == b) || (j.first == b && j.second == a);
            if (b != a && !used && (best < 0 || d < bestd)) {
                best = b;
                bestd = d;
            }
        }
        joined.push_back({a, best});
        out << a << ',' << best << ", 64,0, " << i % 16 << '\n';
    }
    out << "2147483647,0, 0,0, 0\n";
    return out.str();
}

// A room of axis-aligned walls: the outer box and square pillars of four
// walls each, one in each cell of a grid at a random place inside its
// cell, so that their lines cut through other pillars. n is 4 + 4 *
// pillars.
inline std::string PillarRoom(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offset(0, 36);
    int pillars = (n - 4) / 4;
    int side = 1;
    while (side * side < pillars)
        side++;
    std::ostringstream out;
    std::vector<std::pair<int, int>> v;
    double size = 64.0 * side + 32;
    v.push_back({0, 0});
    v.push_back({(int)size, 0});
    v.push_back({(int)size, (int)size});
    v.push_back({0, (int)size});
    for (int p = 0; p < pillars; p++) {
        int x = 16 + 64 * (p % side) + offset(random), y = 16 + 64 * (p / side) + offset(random);
        v.push_back({x, y});
        v.push_back({x, y + 24});
        v.push_back({x + 24, y + 24});
        v.push_back({x + 24, y});
    }
    for (const auto& p : v)
        out << p.first << ',' << p.second << ",\n";
    out << "2147483647,0,\n";
    for (int q = 0; q <= pillars; q++)
        for (int k = 0; k < 4; k++)
            out << 4 * q + k << ',' << 4 * q + (k + 1) % 4 << ", 64,0, " << q % 16 << '\n';
    out << "2147483647,0, 0,0, 0\n";
    return out.str();
}

}  // namespace orvantis::bench
