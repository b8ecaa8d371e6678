/*
 * Fills a character set from the shared cache and palette files, then composes 16 colour rows for
 * drawing. LoadData borrows the cache's pointers and keeps a user id that holds them alive until
 * Release. Once LoadPalettes has read the colours, CreatePaletteTextures chooses the part colours
 * and passes the composed rows to ApplyPaletteImage, which updates the sprite set and the set's
 * own draw palette. FillDrawPalette then hands the result to a draw request.
 */
#include "code/loadcharaset/charadataset.h"

#include <mutex>

#include "code/loadcharaset/charadatacache.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/formats/jud6files_project.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/dxtools/formats/strformat.h"

namespace {

// Palette numbers from this one up are the player's edited colour slots.
constexpr int32_t kFirstEditedSlot = 42;

// Unpacks 0xAARRGGBB into red, green, blue, alpha: 0xFF010203 becomes {1, 2, 3, 255}.
CSpritePalette ToSpritePalette(const CCharaPalette::Row& row)
{
    CSpritePalette out;
    for (size_t k = 0; k < 256; ++k) {
        const uint32_t c = row[k];
        out[k] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                  static_cast<uint8_t>(c >> 24)};
    }
    return out;
}

}  // namespace

CCharaDataSet::~CCharaDataSet()
{
    Clear();
    palette.Release();
}

// Call Release before loading into a set that already holds data: userId is overwritten here, and
// the earlier registration would then never be given back. A cached name returns true even when
// its entry holds no data.
bool CCharaDataSet::LoadData(const char* name, bool hitboxOnly)
{
    if (!name) return false;
    {
        std::lock_guard registration(CharaDataCacheRegistrationLock());
        const int32_t index = FindCacheEntry(name);
        if (index >= 0) {
            CJudraDataPtr hitboxData;
            // Reads the file only when the cached entry lacks hit boxes. The registration lock is
            // held meanwhile, but the array's lock is not, so releases on other threads can go on.
            if (hitboxOnly && !GetCacheEntryData(index).data) {
                std::unique_ptr<CJudraProject> project = CJudraProject::Load(name);
                CJudraCharaGraphics graphics;
                if (project && LoadJudraCharaData(graphics, *project)) hitboxData = std::move(graphics.data);
            }
            // The look-up, the hand-over of the pointers and the registration happen in one step,
            // so a release on another thread cannot free the entry in between. A hit-box-only set
            // registers too: it must never outlive the data it points to.
            CharaCacheData shared;
            // False when the entry vanished after FindCacheEntry, as releases do not take the
            // registration lock; control then falls through to a fresh load.
            if (ShareCacheEntry(name, std::move(hitboxData), shared, userId)) {
                data = shared.data;
                spriteSet = shared.spriteSet;
                pani = shared.pani;
                return true;
            }
        }
    }

    // Loaded with neither lock held, so a slow read does not hold up other loaders.
    std::unique_ptr<CJudraProject> project = CJudraProject::Load(name);
    CJudraCharaGraphics graphics;
    bool result = false;
    if (project) {
        result = hitboxOnly ? LoadJudraCharaData(graphics, *project) : LoadJudraCharaGraphics(graphics, *project);
    }
    // The raw pointers are taken before ownership moves into the cache; afterwards the members of
    // graphics are empty.
    data = graphics.data.get();
    spriteSet = graphics.spriteSet.get();
    pani = graphics.pani.get();
    std::lock_guard registration(CharaDataCacheRegistrationLock());
    // The entry is kept whatever the result: a later load of the name finds it.
    userId = AddCacheEntry(name, std::move(graphics.data), std::move(graphics.spriteSet), std::move(graphics.pani));
    return result;
}

bool CCharaDataSet::LoadPalettes(const char* name)
{
    // Dropped before the name is tested, so a null name leaves the set without its old palettes.
    palette.Release();
    if (!name) return false;
    bool any = palette.LoadFile(StrFormat("%s.pal", name).c_str(), 0);
    const int first = any ? 1 : 0;
    for (int v = first; v < CCharaPalette::kVariants; ++v) {
        if (palette.LoadFile(StrFormat("%s_p%d.pal", name, v).c_str(), v)) any = true;
    }
    return any;
}

// Makes one pass for each of four variants and merges the passes into a single image. Each pass
// picks eight part colours, composes them and keeps only the rows that belong to its variant.
void CCharaDataSet::CreatePaletteTextures(bool rebuildSpritePalette)
{
    CCharaPalette::Row image[CCharaPalette::kRows];
    for (int v = 0; v < 4; ++v) {
        ColorEditPaletteBuilder builder;
        builder.AttachPalette(&palette);
        if (charaNo != -1) builder.FillLists(charaNo, v);
        // Read anew in each pass because composing can change the palette's number: slot 42
        // holding colour 20 ends as number 20.
        const int32_t number = palette.GetNumber();
        int32_t* parts = builder.partColours.data();
        // The order decides which source wins: custom colours, then a plain palette number (also
        // used without a character), then the player's edit data, then random colours.
        if (customFlag) {
            for (int p = 0; p < 8; ++p) parts[p] = customColours[p];
        } else if (number < kFirstEditedSlot || charaNo == -1) {
            for (int p = 0; p < 8; ++p) parts[p] = number;
        } else if (colourEdit) {
            const int32_t chara = colourEditCharaNo == -1 ? charaNo : colourEditCharaNo;
            // Slots count from 42, so number 45 reads slot 3. colourEditCharaNo replaces the
            // character for this look-up only; the builder's lists still use charaNo.
            GetColorSlotData(colourEdit, chara, number - kFirstEditedSlot, parts);
        } else {
            // Draws eight numbers from 0 to 9 and so advances the shared random sequence.
            for (int p = 0; p < 8; ++p) parts[p] = GetMasterRandom().NextBelow(10);
        }
        if (!builder.Compose()) {
            // A set without palettes reads the default page.
            for (int t = 0; t < ColorEditPaletteBuilder::kTables; ++t) {
                builder.colourBlocks[t] = palette.GetRow(palette.GetNumber(), t);
                builder.secondBlocks[t] = palette.GetRow(palette.GetNumber(), t + 8);
            }
        }
        for (int r = 0; r < CCharaPalette::kRows; ++r) {
            // Pass 0 fills all 16 rows, then pass 2, for example, replaces rows 2 and 10. Rows 4-7
            // and 12-15 therefore keep what variant 0 gave them.
            if (v == 0 || r == v || r == 8 + v) image[r] = builder.GetBlock(r);
        }
    }

    ApplyPaletteImage(image, rebuildSpritePalette);
}

void CCharaDataSet::ApplyPaletteImage(const CCharaPalette::Row (&image)[CCharaPalette::kRows], bool rebuildSpritePalette)
{
    CSpritePalette rows[CCharaPalette::kRows];
    CSpritePalette* pointers[CCharaPalette::kRows];
    for (int r = 0; r < CCharaPalette::kRows; ++r) {
        rows[r] = ToSpritePalette(image[r]);
        pointers[r] = &rows[r];
    }
    if (spriteSet) {
        if (rebuildSpritePalette) {
            SetSpritePalettes(spriteSet, &rows[0], &rows[8]);
            SetSpritePaletteTexture(pointers, spriteSet, CCharaPalette::kRows);
        } else {
            BuildSpritePages(spriteSet, pointers, CCharaPalette::kRows);
        }
    }
    // Tested after the step above. Without a sprite set or its palette texture, the draw palette
    // and colour table stay as they were.
    if (spriteSet && spriteSet->paletteTexture) {
        // The page building prepared the rows it was given; the set's own image is made from the
        // composed colours.
        drawPalette.Build(image);
        palette.ColourTable() = image[0];
    }
}

void CCharaDataSet::Release()
{
    // The id goes back first, which may free the data, and the pointers are cleared right after.
    // With userId at -1 a repeated call skips the cache.
    if (userId != -1) ReleaseCacheUser(userId);
    userId = -1;
    data = nullptr;
    spriteSet = nullptr;
    pani = nullptr;
    palette.Release();
    drawPalette.Release();
}

void CCharaDataSet::Clear()
{
    Release();
    charaNo = -1;
    colourEditCharaNo = -1;
    colourEdit = nullptr;
    customFlag = 0;
    for (int32_t& c : customColours) c = 0;
}

void CCharaDataSet::FillDrawPalette(CJudraDrawRequest& draw)
{
    drawPalette.Fill(draw);
    palette.SetPalette(palette.GetNumber(), 0);
}

CCharaDrawPalette::CCharaDrawPalette(CCharaDrawPalette&& other) noexcept
    : image_(std::move(other.image_)), handle_(other.handle_), colours_(other.colours_)
{
    // The handle is a raw pointer, so the source must forget it or both destructors would release
    // the same texture.
    other.handle_ = nullptr;
    other.colours_ = CSpritePalette{};
}

CCharaDrawPalette& CCharaDrawPalette::operator=(CCharaDrawPalette&& other) noexcept
{
    // Without this test, self-assignment would release the very image it is about to move.
    if (this == &other) return *this;
    Release();
    image_ = std::move(other.image_);
    handle_ = other.handle_;
    colours_ = other.colours_;
    other.handle_ = nullptr;
    other.colours_ = CSpritePalette{};
    return *this;
}

void CCharaDrawPalette::Build(const CCharaPalette::Row (&image)[CCharaPalette::kRows])
{
    // The old texture must go too: Fill makes one only when the handle is null, and would
    // otherwise keep drawing the previous colours.
    Release();
    CSpritePalette rows[CCharaPalette::kRows];
    const CSpritePalette* pointers[CCharaPalette::kRows];
    for (int r = 0; r < CCharaPalette::kRows; ++r) {
        rows[r] = ToSpritePalette(image[r]);
        pointers[r] = &rows[r];
    }
    image_ = CreatePaletteTexture(pointers, CCharaPalette::kRows);
    colours_ = rows[0];
}

void CCharaDrawPalette::Release()
{
    ReleaseTexture(handle_);
    handle_ = nullptr;
    image_.reset();
    colours_ = CSpritePalette{};
}

void CCharaDrawPalette::Fill(CJudraDrawRequest& draw)
{
    // Made at the first draw rather than in Build. An unbuilt palette passes a null override and
    // zeroed colours.
    if (image_ && !handle_) {
        handle_ = CreateTextureFromPixels(image_->width, image_->height, image_->format, image_->bits.data(),
                                          static_cast<uint32_t>(image_->pitch));
    }
    draw.paletteOverride = handle_;
    // Points into this object, which must therefore outlive the request's use of it.
    draw.paniPalette = colours_.data();
}
