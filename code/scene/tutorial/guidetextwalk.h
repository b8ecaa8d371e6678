// The walk of a guide text with an observer of what it places (characters with their position,
// colour and layer; icons and image glyphs by number), for checks of the layout.
#pragma once

#include <cstdint>
#include <string_view>

struct GUIDE_TEXT_ARGS {
    int32_t x = 0, y = 0, wrapWidth = 0;
    uint32_t colour = 0, second = 0;
    int32_t brightness = 255, layer = 0;
};

class IGuideTextSink {
public:
    virtual ~IGuideTextSink() = default;
    virtual void Char(std::string_view ch, int32_t x, int32_t y, uint32_t colour, int32_t layer) = 0;
    // Command icons 0-15 and 100-107; image glyph n as 1000 + n.
    virtual void Icon(int32_t number, int32_t x, int32_t y, int32_t layer) = 0;
};

int32_t WalkGuideText(const GUIDE_TEXT_ARGS& args, const char* text, IGuideTextSink* sink);
