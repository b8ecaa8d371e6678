#include "tools/sample_shapes.h"

#include <cmath>
#include <memory>

#include "tools/patwriter.h"
#include "tools/pixelcanvas.h"

namespace {

CPaniPart ShapePart(const char* name, int32_t u, int32_t v, int32_t w, int32_t h, int32_t centreX, int32_t centreY)
{
    CPaniPart p;
    p.name = name;
    p.u = u, p.v = v, p.width = w, p.height = h;
    p.centreX = centreX, p.centreY = centreY;
    p.sizeX = w, p.sizeY = h;
    return p;
}

void ShapePlace(CPaniPattern& pattern, int slot, int32_t part, int32_t x, int32_t y, float zoomX, float zoomY,
           uint32_t colour)
{
    auto pl = std::make_unique<CPaniPlacement>();
    pl->partId = part;
    pl->x = x;
    pl->y = y;
    pl->zoomX = zoomX;
    pl->zoomY = zoomY;
    pl->colour = colour;
    pl->filter = 1;
    pattern.placements[size_t(slot)] = std::move(pl);
}

// A 64 x 64 page: a white square (0, 0, 32, 32) and a soft disc (32, 0, 32, 32); everything else
// is tinted by the placement colour.
std::vector<uint32_t> ShapesPage()
{
    std::vector<uint32_t> px(64 * 64, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            px[size_t(y * 64 + x)] = 0xFFFFFFFFu;
            const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r < 15.5f) px[size_t(y * 64 + 32 + x)] = (uint32_t(255 - r * 8) << 24) | 0xFFFFFFu;
        }
    return px;
}

}  // namespace

namespace {

// The shapes' page and parts (0 the square, 1 the disc).
void AddShapeParts(CPatWriter& w)
{
    w.AddDefaultRectShape();
    const std::vector<uint32_t> page = ShapesPage();
    w.AddPage(0, "shapes", 0, 64, 64, page);
    w.AddPart(0, ShapePart("square", 0, 0, 32, 32, 0, 0));
    w.AddPart(1, ShapePart("disc", 32, 0, 32, 32, 16, 16));
}

void AddShapePatterns(CPatWriter& w, const std::vector<Shape>& shapes)
{
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        CPaniPattern p;
        p.name = s.name;
        ShapePlace(p, 0, s.part, s.x, s.y, float(s.width) / 32.0f, float(s.height) / 32.0f, s.colour);
        w.AddPattern(int32_t(i), p);
    }
}

}  // namespace

std::vector<uint8_t> ShapeFile(const std::vector<Shape>& shapes)
{
    CPatWriter w;
    AddShapeParts(w);
    AddShapePatterns(w, shapes);
    return w.Finish();
}

std::vector<uint8_t> ShapeFile(const std::vector<Shape>& shapes, const PixelCanvas& page, const std::vector<PictureCut>& cuts)
{
    CPatWriter w;
    AddShapeParts(w);
    w.AddPage(1, "pictures", 0, page.width, page.height, page.px);
    // Each cut is a part of the picture page after the two shapes, its pivot at its top left. A
    // part addresses its page in 256ths of the page's width and height whatever the page's size;
    // its drawn size stays the cut's size in pixels.
    const auto across = [](int32_t pixels, int32_t extent) { return int32_t(int64_t(pixels) * 256 / extent); };
    for (size_t i = 0; i < cuts.size(); ++i) {
        const PictureCut& c = cuts[i];
        CPaniPart part = ShapePart(c.name.c_str(), across(c.u, page.width), across(c.v, page.height), across(c.width, page.width),
                                   across(c.height, page.height), 0, 0);
        part.sizeX = c.width;
        part.sizeY = c.height;
        part.page = 1;
        w.AddPart(int32_t(2 + i), part);
    }
    AddShapePatterns(w, shapes);
    for (size_t i = 0; i < cuts.size(); ++i) {
        const PictureCut& c = cuts[i];
        CPaniPattern p;
        p.name = c.name;
        ShapePlace(p, 0, int32_t(2 + i), c.x, c.y, 1.0f, 1.0f, c.colour);
        w.AddPattern(int32_t(shapes.size() + i), p);
    }
    return w.Finish();
}
