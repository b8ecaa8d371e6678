// Battle-wide words that move scripts set through the effect-object table: the object render mode
// (which objects without a draw-order slot are drawn), the no-damage flag, the camera focus-keep
// request and the stage words. They travel with the whole-battle image.
#pragma once

#include <array>
#include <cstdint>

#include "librariesandsdks/dxtools/bytestream.h"

struct OBJECT_RENDER_MODE {
    int32_t mode = 0, side = -1, filter = -1;
};

struct BTL_SCRIPT_WORDS {
    static constexpr int32_t kNoDamageFixed = 255;  // set by the battle; scripts cannot change it

    OBJECT_RENDER_MODE renderMode;
    int32_t noDamage = 0;
    int32_t focusKeepRequested = 0;
    int32_t bgNumber = 0;
    int32_t bgColour = 0, bgSpecular = 0;

    static constexpr size_t kImageSize = 8 * 4;

    template <class Fn>
    void ForEachWord(Fn&& fn)
    {
        for (int32_t* w : {&renderMode.mode, &renderMode.side, &renderMode.filter, &noDamage, &focusKeepRequested,
                           &bgNumber, &bgColour, &bgSpecular}) {
            fn(*w);
        }
    }
    void Save(bytes::ByteWriter& out) const
    {
        const_cast<BTL_SCRIPT_WORDS*>(this)->ForEachWord([&](int32_t& w) { out.i32be(w); });
    }
    // False for a short record; nothing changes then.
    bool Load(bytes::ByteReader& in)
    {
        if (!in.has(kImageSize)) return false;
        ForEachWord([&](int32_t& w) { w = in.i32be(); });
        return in.ok();
    }
};
