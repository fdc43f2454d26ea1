// orvantis-import: line lists from the maps of Doom and Hexen format WAD files.
#include <cstdio>

#include "tools/orvantis-import/options.h"
#include "tools/orvantis-import/run.h"

int main(int argc, char** argv)
{
    orvantis::importer::Options options;
    const int code = orvantis::importer::parse_arguments(argc, argv, options, stdout, stderr);
    if (code >= 0) return code;
    return orvantis::importer::run(options, stdout, stderr);
}
