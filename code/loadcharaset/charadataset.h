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

// A palette a character is drawn with: the 16-row palette image (256 x 64) the palette shader
// reads, made into a texture on first use, and the colour table (image row 0) the pattern layers
// are drawn with. Whoever draws a shared character in its own colours owns one.
class CCharaDrawPalette {
public:
    CCharaDrawPalette() = default;
    ~CCharaDrawPalette() { Release(); }
    CCharaDrawPalette(const CCharaDrawPalette&) = delete;
    CCharaDrawPalette& operator=(const CCharaDrawPalette&) = delete;
    CCharaDrawPalette(CCharaDrawPalette&& other) noexcept;
    CCharaDrawPalette& operator=(CCharaDrawPalette&& other) noexcept;

    // Image and colour table from 16 composed tables (colour tables 0-7, then their second tables);
    // a texture made from the image before is freed.
    void Build(const CCharaPalette::Row (&image)[CCharaPalette::kRows]);
    void Release();
    // Hands a draw request the texture (made now when needed) and the colour table.
    void Fill(CJudraDrawRequest& draw);

    [[nodiscard]] bool IsBuilt() const { return image_ != nullptr; }
    [[nodiscard]] const CSpriteSurface* Image() const { return image_.get(); }
    [[nodiscard]] const CSpritePalette& Colours() const { return colours_; }

private:
    std::unique_ptr<CSpriteSurface> image_;
    D3DTEX_ST* handle_ = nullptr;
    CSpritePalette colours_{};
};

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
    // The set's own colours; not built until the palettes are applied to a sprite set.
    CCharaDrawPalette drawPalette;

    [[nodiscard]] const CSpritePalette& DrawColours() const { return drawPalette.Colours(); }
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
