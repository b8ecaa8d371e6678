// A character data set: what a character needs to be drawn and hit-tested. Its hit-box data,
// sprite set and animation data come from the shared cache (named by the path of the character's
// hit-box project description); its palettes, colours and palette texture are its own.
#pragma once

#include <cstdint>
#include <memory>

#include "code/loadcharaset/charapalette.h"
#include "code/loadcharaset/colourcompose.h"
#include "librariesandsdks/dxtools/formats/picslcfiles.h"

struct CJudraData;
class CPaniFileData;
class CJudraDrawRequest;
struct D3DTEX_ST;

class CCharaDataSet {
public:
    CCharaDataSet() = default;
    virtual ~CCharaDataSet();
    CCharaDataSet(const CCharaDataSet&) = delete;
    CCharaDataSet& operator=(const CCharaDataSet&) = delete;

    // True when the set has its data. A name already cached shares that entry's data.
    bool LoadData(const char* name, bool hitboxOnly);
    // Reads "<name>.pal" and "<name>_p1.pal".."_p7.pal" (or "_p0".."_p7" without the first);
    // true when any file was read.
    bool LoadPalettes(const char* name);
    void CreateTextures() { CreatePaletteTextures(false); }
    // Composes the colours of the four variants and rebuilds the palette texture.
    void CreatePaletteTextures(bool rebuildSpritePalette);
    // Hands the sprites and the palette texture 16 composed tables (colour tables 0-7, then their
    // second tables): with rebuildSpritePalette the sprite palettes take tables 0 and 8, else the
    // sprite pages are rebuilt; table 0 becomes the colour table.
    void ApplyPaletteImage(const CCharaPalette::Row (&image)[CCharaPalette::kRows], bool rebuildSpritePalette);
    // Gives up the cache reference and forgets the data; releases the palette and its texture.
    void Release();
    // Release, then numbers -1, no colour-edit data, custom colours cleared.
    void Clear();
    // Hands a draw request the palette texture and the colour table; the palette's row becomes 0.
    void FillDrawPalette(CJudraDrawRequest& draw);

    CCharaPalette palette;
    CJudraData* data = nullptr;
    CSlicedSpriteSet* spriteSet = nullptr;
    CPaniFileData* pani = nullptr;
    uint8_t customFlag = 0;
    int32_t customColours[8] = {};
    int32_t charaNo = -1;
    int32_t colourEditCharaNo = -1;
    const CHARA_COLOR_EDIT_DATA* colourEdit = nullptr;
    int32_t userId = -1;
    // The 16-row palette image (256 x 64); null until built. Drawn through a texture made from it
    // on first use by the drawing thread.
    std::unique_ptr<CSpriteSurface> paletteTexture;

    [[nodiscard]] const CSpritePalette& DrawColours() const { return drawColours_; }

private:
    void DeletePaletteTexture();

    D3DTEX_ST* paletteHandle_ = nullptr;
    CSpritePalette drawColours_{};
};

// Deletes a holder record that embeds a set, clearing the set and its palette first.
template <class Holder>
void DeleteCharaDataSetHolder(Holder* holder)
{
    if (!holder) return;
    holder->set.Clear();
    holder->set.palette.Release();
    delete holder;
}
