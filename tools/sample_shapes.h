// Pattern files of plain coloured shapes for the sample data: each pattern one square or disc,
// tinted by its placement colour; a file can also carry pictures cut from a page of its own.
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

struct PixelCanvas;

// A pattern that shows the rectangle (u, v, width, height) of the picture page with its top left
// at (x, y), tinted by `colour`.
struct PictureCut {
    std::string name;
    int32_t u, v, width, height;
    int32_t x, y;
    uint32_t colour = 0xFFFFFFFFu;
};

// The shapes, then the pictures cut from `page`, in one pattern file.
std::vector<uint8_t> ShapeFile(const std::vector<Shape>& shapes, const PixelCanvas& page, const std::vector<PictureCut>& cuts);
