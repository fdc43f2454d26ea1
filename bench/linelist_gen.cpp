// Writes the benchmarks' generated line lists into a folder, for timing
// whole runs of the programs on them: random-N.lin and room-N.lin for
// N = 250, 500, 900; rooms-N.lin, the map-like lists, for N = 10,000 to
// 100,000; and with a line list of whole numbers given, tiled-K.lin, that
// list laid out K by K times, for K = 2 to 8.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/linelists.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: linelist_gen FOLDER [LIST.lin]\n");
        return 64;
    }
    const std::string folder = argv[1];
    for (int n : {250, 500, 900}) {
        std::ofstream(folder + "/random-" + std::to_string(n) + ".lin")
            << orvantis::bench::RandomSegments(n, 7);
        std::ofstream(folder + "/room-" + std::to_string(n) + ".lin")
            << orvantis::bench::PillarRoom(n, 7);
    }
    for (int n : {10000, 20000, 50000, 100000})
        std::ofstream(folder + "/rooms-" + std::to_string(n) + ".lin") << orvantis::bench::RoomList(n, 7);
    if (argc == 3) {
        std::ifstream in(argv[2]);
        std::ostringstream text;
        text << in.rdbuf();
        for (int k = 2; k <= 8; k++) {
            std::string tiled = orvantis::bench::Tiled(text.str(), k);
            if (tiled.empty()) {
                std::fprintf(stderr, "linelist_gen: %s is no line list of whole numbers\n", argv[2]);
                return 1;
            }
            std::ofstream(folder + "/tiled-" + std::to_string(k) + ".lin") << tiled;
        }
    }
    return 0;
}
