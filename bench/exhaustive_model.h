// A model of the compile with the selection rule counted in full: every
// record of a list is a candidate and counts every record of the list,
// the count abandoned only once it reaches the best so far; plain double
// arithmetic throughout, as exact as the line test for lists of small
// whole numbers. Partitioning as the compiler's. The yardstick selection
// is measured against.
#pragma once

#include <vector>

#include "src/model.h"

namespace orvantis::bench {

class ExhaustiveModel {
public:
    // Compiles the loaded list; the number of nodes, or 0 when the
    // loaded list is empty.
    int Compile()
    {
        pieces_.clear();
        pieces_.reserve((size_t)numlinesegs * 2);
        int head = -1;
        for (int i = numlinesegs - 1; i >= 0; i--) {
            pieces_.push_back({plineseglist[i].startvertex, plineseglist[i].endvertex, 0.0, 1.0, head});
            head = (int)pieces_.size() - 1;
        }
        depth_ = 0;
        if (head >= 0)
            Select(head, 1);
        return (int)pieces_.size();
    }
    int Depth() const { return depth_; }

private:
    struct Piece {
        int start, end;
        double t0, t1;
        int next;
    };
    struct Line {
        double sx, sy, nx, ny;
    };

    Line LineOf(const Piece& p) const
    {
        const VERTEX_TYPE& s = pvertexlist[p.start];
        const VERTEX_TYPE& e = pvertexlist[p.end];
        return {s.x, s.y, s.y - e.y, -(s.x - e.x)};
    }
    void Test(const Line& l, const Piece& p, double* numer, double* denom) const
    {
        const VERTEX_TYPE& a = pvertexlist[p.start];
        const VERTEX_TYPE& b = pvertexlist[p.end];
        *numer = (a.x - l.sx) * l.nx + (a.y - l.sy) * l.ny;
        *denom = (-l.nx) * (b.x - a.x) + (-l.ny) * (b.y - a.y);
    }
    double SideAt(const Line& l, const Piece& p, double u) const
    {
        const VERTEX_TYPE& a = pvertexlist[p.start];
        const VERTEX_TYPE& b = pvertexlist[p.end];
        double x = a.x + (b.x - a.x) * u, y = a.y + (b.y - a.y) * u;
        return (x - l.sx) * l.nx + (y - l.sy) * l.ny;
    }

    int Choose(int head) const
    {
        int best = -1, bestcount = 0;
        for (int c = head; c >= 0; c = pieces_[(size_t)c].next) {
            Line l = LineOf(pieces_[(size_t)c]);
            int count = 0;
            for (int r = head; r >= 0 && (best < 0 || count < bestcount); r = pieces_[(size_t)r].next) {
                const Piece& p = pieces_[(size_t)r];
                double numer, denom;
                Test(l, p, &numer, &denom);
                if (denom != 0.0) {
                    double t = numer / denom;
                    count += p.t0 < t && t < p.t1;
                }
            }
            if (best < 0 || count < bestcount) {
                best = c;
                bestcount = count;
            }
        }
        return best;
    }

    void Push(int* list, int piece)
    {
        pieces_[(size_t)piece].next = *list;
        *list = piece;
    }

    // front 0, back 1, of a piece the line does not split
    int Side(const Line& l, const Piece& p, double numer) const
    {
        double v = SideAt(l, p, p.t0);
        if (v < -0.00001)
            return 0;
        if (v > 0.00001)
            return 1;
        v = SideAt(l, p, p.t1);
        if (v < -0.00001)
            return 0;
        if (v > 0.00001)
            return 1;
        return numer < 0 ? 0 : 1;
    }

    void Select(int head, int depth)
    {
        int root = Choose(head);
        Line l = LineOf(pieces_[(size_t)root]);
        int front = -1, back = -1;
        if (depth > depth_)
            depth_ = depth;
        for (int r = head; r >= 0;) {
            int next = pieces_[(size_t)r].next;
            if (r != root) {
                double numer, denom;
                Test(l, pieces_[(size_t)r], &numer, &denom);
                double t = denom != 0.0 ? numer / denom : 0.0;
                if (denom == 0.0) {
                    Push(numer < 0 ? &front : &back, r);
                } else if (pieces_[(size_t)r].t0 < t && t < pieces_[(size_t)r].t1) {
                    Piece split = pieces_[(size_t)r];
                    split.t0 = t;
                    pieces_[(size_t)r].t1 = t;
                    pieces_.push_back(split);
                    int s = (int)pieces_.size() - 1;
                    Push(numer < 0 ? &front : &back, r);
                    Push(numer < 0 ? &back : &front, s);
                } else {
                    Push(Side(l, pieces_[(size_t)r], numer) == 0 ? &front : &back, r);
                }
            }
            r = next;
        }
        if (front >= 0)
            Select(front, depth + 1);
        if (back >= 0)
            Select(back, depth + 1);
    }

    std::vector<Piece> pieces_;
    int depth_ = 0;
};

}  // namespace orvantis::bench
