// Generated line lists for the benchmarks: random short segments, rooms
// of axis-aligned walls with square pillars, map-like lists of rooms and
// corridors, and real maps tiled.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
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

// Vertices and segments of a line list being made, vertices shared by
// position.
class ListBuilder {
public:
    void Wall(int x0, int y0, int x1, int y1)
    {
        segments_.push_back({Vertex(x0, y0), Vertex(x1, y1)});
    }
    size_t Walls() const { return segments_.size(); }
    // The list, cut to its first limit walls.
    std::string Text(size_t limit) const
    {
        std::ostringstream out;
        for (const auto& p : points_)
            out << p.first << ',' << p.second << ",\n";
        out << "2147483647,0,\n";
        for (size_t i = 0; i < segments_.size() && i < limit; i++)
            out << segments_[i].first << ',' << segments_[i].second << ", 128,0, " << i % 16 << '\n';
        out << "2147483647,0, 0,0, 0\n";
        return out.str();
    }

private:
    int Vertex(int x, int y)
    {
        auto found = index_.emplace(std::make_pair(x, y), (int)points_.size());
        if (found.second)
            points_.push_back({x, y});
        return found.first->second;
    }
    std::map<std::pair<int, int>, int> index_;
    std::vector<std::pair<int, int>> points_;
    std::vector<std::pair<int, int>> segments_;
};

// A map-like list of n segments: a square grid of rooms of random size,
// each joined to its east and north neighbours by a corridor through a
// doorway in each wall, with square pillars and diamond-shaped ones in
// some rooms, whose lines cross the others at angles. Whole coordinates.
inline std::string RoomList(int n, unsigned seed)
{
    const int cell = 512;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> inset(16, 96), door(-96, 96), width(16, 32), coin(0, 5), spot(128, 384);
    int side = 1;
    while (side * side * 12 < n) // about 13 segments a room
        side++;
    // The grid is centred on the origin, so that 100,000 segments still fit
    // the 16.16 range of a saved tree.
    auto corner = [&](int i) { return i * cell - side * cell / 2; };
    struct Room {
        int x0, y0, x1, y1;
    };
    std::vector<Room> rooms;
    for (int k = 0; k < side * side; k++) {
        int cx = corner(k % side), cy = corner(k / side);
        rooms.push_back({cx + inset(random), cy + inset(random), cx + cell - inset(random), cy + cell - inset(random)});
    }
    // Door centres and half widths: east doors at a height inside both
    // rooms, north doors at an x inside both.
    std::vector<std::pair<int, int>> east(rooms.size()), north(rooms.size());
    for (size_t k = 0; k < rooms.size(); k++) {
        int cx = corner((int)(k % side)), cy = corner((int)(k / side));
        east[k] = {cy + cell / 2 + door(random), width(random)};
        north[k] = {cx + cell / 2 + door(random), width(random)};
    }
    ListBuilder list;
    // A wall along x (or y) from a to b at c, broken by the doors given.
    auto wall = [&](bool along_x, int c, int a, int b, const std::vector<std::pair<int, int>>& doors) {
        int from = a;
        for (const auto& d : doors) {
            if (along_x)
                list.Wall(from, c, d.first - d.second, c);
            else
                list.Wall(c, from, c, d.first - d.second);
            from = d.first + d.second;
        }
        if (along_x)
            list.Wall(from, c, b, c);
        else
            list.Wall(c, from, c, b);
    };
    for (size_t k = 0; k < rooms.size(); k++) {
        const Room& r = rooms[k];
        int i = (int)(k % side), j = (int)(k / side);
        std::vector<std::pair<int, int>> south_doors, north_doors, west_doors, east_doors;
        if (j > 0)
            south_doors.push_back(north[k - side]);
        if (j < side - 1)
            north_doors.push_back(north[k]);
        if (i > 0)
            west_doors.push_back(east[k - 1]);
        if (i < side - 1)
            east_doors.push_back(east[k]);
        wall(true, r.y0, r.x0, r.x1, south_doors);
        wall(false, r.x1, r.y0, r.y1, east_doors);
        wall(true, r.y1, r.x0, r.x1, north_doors);
        wall(false, r.x0, r.y0, r.y1, west_doors);
        if (i < side - 1) {
            const Room& e = rooms[k + 1];
            list.Wall(r.x1, east[k].first - east[k].second, e.x0, east[k].first - east[k].second);
            list.Wall(r.x1, east[k].first + east[k].second, e.x0, east[k].first + east[k].second);
        }
        if (j < side - 1) {
            const Room& u = rooms[k + side];
            list.Wall(north[k].first - north[k].second, r.y1, north[k].first - north[k].second, u.y0);
            list.Wall(north[k].first + north[k].second, r.y1, north[k].first + north[k].second, u.y0);
        }
        int cx = corner(i), cy = corner(j), shape = coin(random);
        if (shape == 0) {
            int x = cx + spot(random), y = cy + spot(random);
            list.Wall(x, y, x, y + 24);
            list.Wall(x, y + 24, x + 24, y + 24);
            list.Wall(x + 24, y + 24, x + 24, y);
            list.Wall(x + 24, y, x, y);
        } else if (shape == 1) {
            int x = cx + spot(random), y = cy + spot(random);
            list.Wall(x, y - 20, x - 20, y);
            list.Wall(x - 20, y, x, y + 20);
            list.Wall(x, y + 20, x + 20, y);
            list.Wall(x + 20, y, x, y - 20);
        }
    }
    return list.Text((size_t)n);
}

// The line list text laid out k by k times, each copy moved by the
// width (height) of the list's bounds and a gap; the copies' lines run on
// across the others, as in a large map. Empty when text is no line list
// of whole numbers.
inline std::string Tiled(const std::string& text, int k)
{
    std::istringstream in(text);
    std::string line;
    std::vector<std::pair<long, long>> points;
    std::vector<std::pair<int, int>> segments;
    std::vector<std::string> rest;
    bool vertices = true;
    while (std::getline(in, line)) {
        long x, y;
        int s, e;
        char tail[128];
        if (vertices) {
            if (std::sscanf(line.c_str(), "%ld,%ld,", &x, &y) != 2)
                return "";
            if (x == 2147483647) {
                vertices = false;
                continue;
            }
            points.push_back({x, y});
        } else {
            if (std::sscanf(line.c_str(), "%d,%d,%127[^\n]", &s, &e, tail) != 3)
                return "";
            if (s == 2147483647)
                break;
            segments.push_back({s, e});
            rest.push_back(tail);
        }
    }
    if (points.empty())
        return "";
    long minx = points[0].first, maxx = minx, miny = points[0].second, maxy = miny;
    for (const auto& p : points) {
        minx = std::min(minx, p.first);
        maxx = std::max(maxx, p.first);
        miny = std::min(miny, p.second);
        maxy = std::max(maxy, p.second);
    }
    std::ostringstream out;
    for (int t = 0; t < k * k; t++)
        for (const auto& p : points)
            out << p.first + (t % k) * (maxx - minx + 64) << ',' << p.second + (t / k) * (maxy - miny + 64) << ",\n";
    out << "2147483647,0,\n";
    for (int t = 0; t < k * k; t++)
        for (size_t i = 0; i < segments.size(); i++)
            out << segments[i].first + t * (long)points.size() << ',' << segments[i].second + t * (long)points.size()
                << ',' << rest[i] << '\n';
    out << "2147483647,0, 0,0, 0\n";
    return out.str();
}

}  // namespace orvantis::bench
