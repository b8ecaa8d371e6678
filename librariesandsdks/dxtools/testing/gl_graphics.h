// Test fixture: the graphics layer on the real GL device (llvmpipe when headless), with the
// default draw list set up, and a reader of back-buffer pixels.
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_lifecycle.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

#include <cstdint>
#include <vector>

class GlGraphics {
public:
    struct Rgba {
        int r, g, b, a;
    };

    explicit GlGraphics(int32_t width = 64, int32_t height = 64)
    {
        GraphicsDeviceSettings settings;
        settings.width = width;
        settings.height = height;
        ok_ = CreateDirect3D() == 1 && InitGraphicsDevice(settings) == 1;
        // A new device's back buffer holds nothing defined until its creator clears it.
        if (ok_) ClearTarget(D3DCLEAR_TARGET, 0xFF000000u);
        InitDefaultDrawList();
        ResetDrawList(nullptr);
        SetDrawBlendMode(1);
        SetDrawFilterMode(1);
    }
    ~GlGraphics()
    {
        ResetDrawList(nullptr);
        ShutdownDefaultDrawList();
        ShutdownDirect3D();
        SetDrawBlendMode(0);
        SetDrawFilterMode(0);
    }
    GlGraphics(const GlGraphics&) = delete;
    GlGraphics& operator=(const GlGraphics&) = delete;

    // False when no GL device could be made.
    bool ok() const { return ok_; }

    // A back-buffer pixel (after the drawing so far).
    Rgba Pixel(int x, int y) const
    {
        std::vector<uint8_t> px;
        uint32_t w = 0, h = 0;
        if (!plx::ReadGlBackBuffer(GetD3DDevice(), px, w, h) || x < 0 || y < 0 || uint32_t(x) >= w ||
            uint32_t(y) >= h)
            return {-1, -1, -1, -1};
        const uint8_t* p = px.data() + (size_t(y) * w + size_t(x)) * 4;
        return {p[2], p[1], p[0], p[3]};
    }

private:
    bool ok_ = false;
};
