/*
 * Loads per-slot lighting images and character heights into static arrays and answers lookups from
 * them. A load resets its strip or table before reading, so a failed read leaves defaults rather
 * than the previous stage's data. The image path runs from file through decoder to packed ARGB
 * pixels, which the samplers read by screen column and turn into fractions of 255. The height path
 * picks a stage's column from a CSV and stores it by character number. Lookups before loading or
 * after clearing give zeros for light and the default for heights.
 */
#include "code/btlbg/stagelight.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "code/btlbg/stagelist.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/toollib.h"

namespace {

constexpr const char* kHeightTable = "bg/bg_chara_height.csv";
constexpr size_t kMaxCsvColumns = 999;
constexpr size_t kMaxCsvRows = 999;

StageLightStrip Strips[kStageLightModes];          // blur-alpha strips
StageLightStrip SpecularStrips[kStageLightModes];  // light strips
StageStandardHeights Heights[kStageLightModes];

// Every slot-based entry point checks this before indexing the arrays, so negative slots are
// refused as well as those above 3.
bool InSlots(int slot) { return slot >= 0 && slot < kStageLightModes; }

void ResetHeights(StageStandardHeights& table)
{
    table.present = 0;
    std::fill(std::begin(table.heights), std::end(table.heights), kStageCharaHeightDefault);
}

// Shifts x so that 0 falls on the middle column, then clamps to the edges. With width 1280, x = 0
// gives 640, 700 gives 1279 and -700 gives 0. The width must be above zero, because std::clamp
// needs its upper bound not to lie below the lower one; the samplers check this first.
int32_t StripColumn(const StageLightStrip& strip, int32_t x)
{
    return std::clamp(x + strip.width / 2, 0, strip.width - 1);
}

uint32_t StripPixel(const StageLightStrip& strip, int32_t x, int32_t y)
{
    // A strip with a single row therefore reads as 0 in row 1, which makes the base colour black
    // and the difference the whole highlight.
    if (x < 0 || y < 0 || x >= strip.width || y >= strip.height) return 0;
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(strip.width) + static_cast<size_t>(x);
    return at < strip.pixels.size() ? strip.pixels[at] : 0;
}

}  // namespace

uint8_t StageLightStrip::Red(int32_t x, int32_t y) const {
  return static_cast<uint8_t>(StripPixel(*this, x, y) >> 16);
}

StageLightStrip* GetStageLightStrip(int mode) {
  return InSlots(mode) ? &Strips[mode] : nullptr;
}

StageStandardHeights* GetStageStandardHeights(int mode) {
  return InSlots(mode) ? &Heights[mode] : nullptr;
}

// The cast drops the fraction towards zero, so -0.9 and 0.9 both sample the centre column.
void SampleStageLightColors(int mode, float screenX, float specularBase[4], float specularHeight[4]) {
  SampleStageLight(mode, static_cast<int32_t>(screenX), specularBase, specularHeight);
}

// The folder must end with its separator, as the two names are joined directly. A true result does
// not prove there are pixels; the samplers test the strip's own loaded flag instead.
bool LoadStageImageStrip(StageLightStrip& strip, const char* folder, const char* file)
{
    strip = StageLightStrip{};
    char path[300];
    std::snprintf(path, sizeof(path), "%s%s", folder ? folder : "", file ? file : "");
    auto whole = ReadWholeFile(path);
    if (!whole) return false;
    lib::CMemoryAccess access;
    access.Attach(lib::CMemoryAccess::kBorrowed, whole->data.get(), whole->size);
    lib::CCGImageRead image;
    const bool decoded = image.Reload(access);
    access.Detach();
    if (!decoded) return true;  // the file was read; an undecodable image leaves the strip empty
    strip.width = static_cast<int32_t>(std::min<uint32_t>(image.GetWidth(), 1u << 16));
    // Rows past the second are dropped, since sampling reads only rows 0 and 1.
    strip.height = static_cast<int32_t>(std::min<uint32_t>(image.GetHeight(), 2u));
    strip.pixels.reserve(static_cast<size_t>(strip.width) * static_cast<size_t>(strip.height));
    for (int32_t y = 0; y < strip.height; ++y) {
        for (int32_t x = 0; x < strip.width; ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            image.GetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), &r, &g, &b, &a);
            strip.pixels.push_back(static_cast<uint32_t>(a & 0xFF) << 24 | static_cast<uint32_t>(r & 0xFF) << 16 |
                                   static_cast<uint32_t>(g & 0xFF) << 8 | static_cast<uint32_t>(b & 0xFF));
        }
    }
    strip.loaded = true;
    strip.kind = 1;
    return true;
}

// Each image is optional: a missing one leaves just its own strip empty, and the result only
// reports whether the slot was valid.
bool LoadStageLightStrips(int slot, const char* folder)
{
    if (!InSlots(slot)) return false;
    LoadStageImageStrip(SpecularStrips[slot], folder, "stage_specular.img");
    LoadStageImageStrip(Strips[slot], folder, "stage_bokashi_alpha.img");
    return true;
}

// Row 0 of the CSV holds stage numbers from column 1 on, and column 0 holds character short names
// from row 1 on.
bool ReadStageCharaHeights(StageStandardHeights& table, int32_t stage)
{
    ResetHeights(table);
    auto whole = ReadWholeFile(kHeightTable);
    if (!whole) return false;
    CCsvRowList csv;
    csv.Parse(reinterpret_cast<char*>(whole->data.get()), whole->size);
    size_t column = 0;
    for (size_t j = 1; j < kMaxCsvColumns; ++j) {
        const char* cell = csv.GetCell(j, 0);
        // A blank heading ends the search, so stage columns must follow one another without gaps.
        if (cell == nullptr || *cell == '\0') break;
        if (std::atoi(cell) == stage) {
            column = j;
            break;
        }
    }
    // Column 0 holds the names and can never be a stage, so it doubles as the not-found mark.
    if (column == 0) return false;
    for (size_t k = 1; k < kMaxCsvRows; ++k) {
        const char* name = csv.GetCell(0, k);
        if (name == nullptr || *name == '\0' || *name == '\r' || *name == '\n') break;
        const int32_t chara = FindCharaByShortName(name);
        // An unknown name ends the reading rather than skipping one row; the characters below it
        // keep the default height, and the table still counts as present.
        if (chara < 0) break;
        const char* value = csv.GetCell(column, k);
        const int32_t height = value ? std::atoi(value) : 0;
        // Characters beyond the table have no place in it and are skipped.
        if (chara < kStageCharaHeightCount) table.heights[chara] = height > 0 ? height : kStageCharaHeightDefault;
    }
    table.present = 1;
    return true;
}

bool LoadStageCharaHeights(int slot, int32_t stage)
{
    return InSlots(slot) && ReadStageCharaHeights(Heights[slot], stage);
}

// The result speaks for the heights alone; strips that could not be read do not change it.
bool LoadStageLightingSlot(int slot, const char* folder, int32_t stage)
{
    if (!InSlots(slot)) return false;
    LoadStageLightStrips(slot, folder);
    return LoadStageCharaHeights(slot, stage);
}

// Fills slots 0 and 1 and ignores both results, so a stage lacking some lighting data still loads.
bool LoadStageLighting(int32_t index)
{
    char folder[128];
    FormatStageFolderPath(index, folder, sizeof(folder));
    LoadStageLightingSlot(0, folder, index);
    FormatStageFolderPath(kCommonStageNo, folder, sizeof(folder));
    LoadStageLightingSlot(1, folder, kCommonStageNo);
    return true;
}

bool LoadCommonStageTextures()
{
    char folder[128];
    FormatStageFolderPath(kCommonStageNo, folder, sizeof(folder));
    return LoadStageLightingSlot(0, folder, kCommonStageNo);
}

int32_t GetStageCharaHeight(int slot, int32_t chara)
{
    if (!InSlots(slot)) return 0;
    const StageStandardHeights& t = Heights[slot];
    if (!t.present || chara < 0 || chara >= kStageCharaHeightCount) return kStageCharaHeightDefault;
    return t.heights[chara];
}

void SampleStageLight(int slot, int32_t x, float base[4], float delta[4])
{
    constexpr float kScale = 0.0f;  // the holders' scale word: every load sets it to 0
    if (!InSlots(slot)) {
        // This path leaves base[3] as the caller had it, while the paths below write all four
        // floats.
        std::fill(delta, delta + 4, 0.0f);
        std::fill(base, base + 3, 0.0f);
        return;
    }
    const StageLightStrip& strip = SpecularStrips[slot];
    if (!strip.loaded || strip.width <= 0) {
        std::fill(base, base + 4, kScale);
        std::fill(delta, delta + 4, kScale);
        return;
    }
    const int32_t c = StripColumn(strip, x);
    const uint32_t high = StripPixel(strip, c, 0);
    const uint32_t low = StripPixel(strip, c, 1);
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        // Signed values let the difference go negative where the highlight is darker than the
        // base. A highlight of 200 over a base of 50 gives base 0.196 and delta 0.588, so base
        // plus delta is the highlight again.
        const int h = static_cast<int>((high >> shift) & 0xFF);
        const int l = static_cast<int>((low >> shift) & 0xFF);
        base[i] = static_cast<float>(l) / 255.0f;
        delta[i] = static_cast<float>(h - l) / 255.0f;
    }
    base[3] = kScale;
    delta[3] = kScale;
}

// The alpha is taken from the red channel of row 0, not from the image's alpha: red 128 gives
// about 0.502.
float SampleStageBlurAlpha(int slot, int32_t x)
{
    if (!InSlots(slot)) return 0.0f;
    const StageLightStrip& strip = Strips[slot];
    if (!strip.loaded || strip.width <= 0) return 0.0f;
    return static_cast<float>(strip.Red(StripColumn(strip, x), 0)) / 255.0f;
}

void ClearCharaHeightTables()
{
    for (StageStandardHeights& t : Heights) ResetHeights(t);
}

// The arrays themselves stay, so pointers from the slot getters remain valid and then show empty
// strips and default heights.
void ClearStageLighting()
{
    for (StageLightStrip& s : Strips) s = StageLightStrip{};
    for (StageLightStrip& s : SpecularStrips) s = StageLightStrip{};
    ClearCharaHeightTables();
}
