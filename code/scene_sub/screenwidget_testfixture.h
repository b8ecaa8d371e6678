// Test fixture of the shared screen parts: a data folder with a fixed-width font of 10-pixel
// cells in slots 0 and 3, a recorder in place of the draw lists, stand-in sheet handles and the
// icon style back at 0 afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "tools/fntwriter.h"

class RecordingQuadSink : public IBMGlyphSink {
public:
    void DrawGlyphQuad(const BMGlyphQuad& quad) override { quads.push_back(quad); }
    bool Is(std::size_t i, D3DTEX_ST* texture, int x, int y, int w, int h, int sx, int sy) const
    {
        if (i >= quads.size()) return false;
        const BMGlyphQuad& q = quads[i];
        return q.texture == texture && q.x == x && q.y == y && q.width == w && q.height == h && q.srcX == sx &&
               q.srcY == sy;
    }
    std::vector<BMGlyphQuad> quads;
};

class ScreenWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto bytes = WriteFnt(MakeGridFntDesc(10, {}, "page.png"));
        folder.WriteBytes("font.fnt", bytes);
        LoadBMFontSlot("font.fnt", 0, 0, 0);
        LoadBMFontSlot("font.fnt", 0, 3, 3);
        ASSERT_TRUE(GetBMFont(0)->loaded());
        GetBMFont(0)->letterSpacing = 0;
        GetBMFont(3)->letterSpacing = 0;
        SetBMFontCurrentSlot(0);
        for (int i = 0; i < kSystemSheetCount; ++i) SetSystemSheet(i, Sheet(10 + i));
        KeyGuidePhase() = 0;
    }
    void TearDown() override
    {
        for (int i = 0; i < kSystemSheetCount; ++i) SetSystemSheet(i, nullptr);
        KeyGuidePhase() = 0;
        ReleaseAllBMFontSlots();
    }
    // Distinct handles that only the recorder sees.
    static D3DTEX_ST* Sheet(std::uintptr_t n) { return reinterpret_cast<D3DTEX_ST*>(n * 16); }
    static CBMFont* Font() { return GetBMFont(0); }
    static int CharWidth() { return int(GetBMFont(0)->GetTextWidth("A")); }
    static int CharWidth2(const char* two) { return int(GetBMFont(0)->GetTextWidth(two)); }

    TempDataFolder folder;
    RecordingQuadSink sink;
    ScopedScreenPartSink scoped{sink};
};
