// Battle-wide words that move scripts set through the effect-object table: the object render mode
// (which objects without a draw-order slot are drawn), the no-damage flag, the camera focus-keep
// request and the stage words. They travel with the whole-battle image.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/bytestream.h"

struct OBJECT_RENDER_MODE {
    static constexpr size_t kStateSize = 12;

    int32_t mode = 0, side = -1, filter = -1;

    // The 12-byte big-endian record (mode, side, third word) of a battle snapshot; both answer 12,
    // or 0 with nothing done for a shorter buffer.
    size_t Save(std::span<uint8_t> out) const
    {
        if (out.size() < kStateSize) return 0;
        bytes::SpanWriter w(out);
        for (int32_t v : {mode, side, filter}) w.i32be(v);
        return kStateSize;
    }
    size_t Load(std::span<const uint8_t> in)
    {
        if (in.size() < kStateSize) return 0;
        bytes::ByteReader r(in);
        mode = r.i32be();
        side = r.i32be();
        filter = r.i32be();
        return kStateSize;
    }
};

// The stage's colour block: a reserved character tint (-1 none), the background colour (ARGB, -1
// opaque white) and the background specular colour (RGB, 0 none) that scripts set and the stage
// picture and its objects are drawn with.
struct STAGE_COLOR_WORDS {
    static constexpr size_t kStateSize = 12;

    int32_t charaTint = -1;
    int32_t bgColour = -1;
    int32_t bgSpecular = 0;
    void Reset() { *this = STAGE_COLOR_WORDS{}; }

    // The 12-byte big-endian block (tint, colour, specular) of a battle snapshot; both answer 12,
    // or 0 with nothing done for a shorter buffer.
    size_t Save(std::span<uint8_t> out) const
    {
        if (out.size() < kStateSize) return 0;
        bytes::SpanWriter w(out);
        for (int32_t v : {charaTint, bgColour, bgSpecular}) w.i32be(v);
        return kStateSize;
    }
    size_t Load(std::span<const uint8_t> in)
    {
        if (in.size() < kStateSize) return 0;
        bytes::ByteReader r(in);
        charaTint = r.i32be();
        bgColour = r.i32be();
        bgSpecular = r.i32be();
        return kStateSize;
    }
};

struct BTL_SCRIPT_WORDS {
    OBJECT_RENDER_MODE renderMode;
    int32_t focusKeepRequested = 0;
    int32_t bgNumber = 0;  // the stage's number, set when its resources load
    STAGE_COLOR_WORDS stageColours;

    static constexpr size_t kImageSize = OBJECT_RENDER_MODE::kStateSize + 2 * 4 + STAGE_COLOR_WORDS::kStateSize;

    // The image: the object render state record, the focus-keep request, the stage number and the
    // stage colour block, each record through its own snapshot writer.
    void Save(bytes::ByteWriter& out) const
    {
        if (uint8_t* p = out.reserve(OBJECT_RENDER_MODE::kStateSize)) renderMode.Save({p, OBJECT_RENDER_MODE::kStateSize});
        out.i32be(focusKeepRequested);
        out.i32be(bgNumber);
        if (uint8_t* p = out.reserve(STAGE_COLOR_WORDS::kStateSize)) stageColours.Save({p, STAGE_COLOR_WORDS::kStateSize});
    }
    // False for a short record; nothing changes then.
    bool Load(bytes::ByteReader& in)
    {
        if (!in.has(kImageSize)) return false;
        renderMode.Load(in.span(OBJECT_RENDER_MODE::kStateSize));
        focusKeepRequested = in.i32be();
        bgNumber = in.i32be();
        stageColours.Load(in.span(STAGE_COLOR_WORDS::kStateSize));
        return in.ok();
    }
};

// The running battle's object render state as a snapshot record (OBJECT_RENDER_MODE::Save/Load).
size_t SaveObjectRenderState(std::span<uint8_t> out);
size_t LoadObjectRenderState(std::span<const uint8_t> in);
