// Writes the benchmarks' generated line lists into a folder:
// random-N.lin and room-N.lin for N = 250, 500, 900.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/linelists.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: linelist_gen FOLDER\n");
        return 64;
    }
    for (int n : {250, 500, 900}) {
        std::ofstream(std::string(argv[1]) + "/random-" + std::to_string(n) + ".lin")
            << orvantis::bench::RandomSegments(n, 7);
        std::ofstream(std::string(argv[1]) + "/room-" + std::to_string(n) + ".lin")
            << orvantis::bench::PillarRoom(n, 7);
    }
    return 0;
}
