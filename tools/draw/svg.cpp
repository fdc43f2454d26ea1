/*
 * Writes a picture as SVG text: a header with the size and a white ground, then one line element
 * per stroke inside a group, then the closing tags. Strokes keep their order, since later elements
 * paint over earlier ones.
 */
#include "tools/draw/svg.h"

#include <cstdio>

namespace orvantis::draw {

namespace {

// Pixel i covers i to i + 1 in SVG's user space.
void AppendLine(std::string& text, const Stroke& stroke)
{
    char line[200];
    // The half-pixel shift moves a pixel's centre from i to i + 0.5: x0 = 10 is written as 10.50.
    std::snprintf(line, sizeof line,
                  "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#%06x\" stroke-width=\"%d\"/>\n",
                  stroke.x0 + 0.5, stroke.y0 + 0.5, stroke.x1 + 0.5, stroke.y1 + 0.5,
                  static_cast<unsigned>(stroke.rgb), stroke.width);
    text += line;
}

}  // namespace

std::string FormatSvg(const Picture& picture)
{
    char head[300];
    std::snprintf(head, sizeof head,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n"
                  "<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n"
                  "<g stroke-linecap=\"round\">\n",
                  picture.width, picture.height, picture.width, picture.height, picture.width, picture.height);
    std::string text = head;
    for (const Stroke& stroke : picture.strokes)
        AppendLine(text, stroke);
    text += "</g>\n</svg>\n";
    return text;
}

}  // namespace orvantis::draw
