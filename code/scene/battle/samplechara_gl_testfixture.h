// Test fixture of drawing on the GL device: the sample character's data in a fresh folder, loaded
// on a 1280 x 720 device with its sprite pages built; and the back buffer read back with a count
// of the pixels that differ from the grey the tests clear the target to.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"
#include "librariesandsdks/dxtools/formats/jud6files_project.h"
#include "librariesandsdks/dxtools/formats/picslcfiles.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

struct GreyClearedScreen {
    std::vector<uint8_t> bgra;
    uint32_t width = 0, height = 0;

    // Reads the device's back buffer; false when it cannot be read.
    bool Read() { return plx::ReadGlBackBuffer(GetD3DDevice(), bgra, width, height); }
    // Pixels of the rectangle (clipped to the screen) that differ from the cleared grey.
    int CountDrawn(int left, int top, int w, int h) const
    {
        int drawn = 0;
        for (int y = std::max(top, 0); y < top + h && y < int(height); ++y)
            for (int x = std::max(left, 0); x < left + w && x < int(width); ++x) {
                const uint8_t* p = bgra.data() + (size_t(y) * width + size_t(x)) * 4;
                if (p[0] != 0x40 || p[1] != 0x40 || p[2] != 0x40) ++drawn;
            }
        return drawn;
    }
    // The same for the square of half size `r` round (x, y).
    int CountDrawnAround(int x, int y, int r) const { return CountDrawn(x - r, y - r, 2 * r, 2 * r); }
};

class SampleCharacterOnGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("Shader/sh_chara.txt", "the palette techniques");
        {
            CSampleDataBuilder data(folder.path().string());
            AddCharacterSampleData(data);
            std::string problem;
            ASSERT_TRUE(data.Finish(&problem)) << problem;
        }
        gl = std::make_unique<GlGraphics>(1280, 720);
        ASSERT_TRUE(gl->ok());
        InitEffectTechniqueTable();
        RegisterCharaTechniques();
        project = CJudraProject::Load("data/sample/sample.txt");
        ASSERT_TRUE(project);
        ASSERT_TRUE(LoadJudraCharaGraphics(chara, *project));
        ASSERT_TRUE(chara.data && chara.spriteSet);
        CSpritePalette* palettes[2] = {&chara.spriteSet->palettes[0], &chara.spriteSet->palettes[1]};
        ASSERT_EQ(BuildSpritePages(chara.spriteSet.get(), palettes, 2), 1);
    }

    TempDataFolder folder;
    std::unique_ptr<GlGraphics> gl;
    std::unique_ptr<CJudraProject> project;
    CJudraCharaGraphics chara;
};
