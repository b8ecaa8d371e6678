// Pattern files of plain coloured shapes for the sample data: each pattern one square or disc,
// tinted by its placement colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CPaniPart;
struct CPaniPattern;

// A pattern: {name, part, x, y, width, height, colour}; part 0 a square (pivot top left), 1 a disc
// (pivot centre).
struct Shape {
    std::string name;
    int32_t part;
    int32_t x, y, width, height;
    uint32_t colour;
};

std::vector<uint8_t> ShapeFile(const std::vector<Shape>& shapes);

// A picture page beside the shapes: its ARGB pixels and the patterns cut from it, each one cut
// {name, u, v, width, height} placed unscaled with its top-left corner at (x, y), tinted by its
// colour.
struct PictureCut {
    std::string name;
    int32_t u, v, width, height;
    int32_t x, y;
    uint32_t colour = 0xFFFFFFFFu;
};
struct PicturePage {
    int32_t width, height;
    std::vector<uint32_t> argb;
    std::vector<PictureCut> cuts;
};
std::vector<uint8_t> ShapeFile(const std::vector<Shape>& shapes, const PicturePage& pictures);
