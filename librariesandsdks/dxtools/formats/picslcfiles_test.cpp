#include "librariesandsdks/dxtools/formats/picslcfiles.h"
#include "librariesandsdks/dxtools/testing/spritebytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Fill(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

TEST(SpriteContainer, TilesCellsAndRuns) {
  HandContainer c(2, 32);
  c.Image(10, 0, 8, 128, 224, 159, 319, {}, {{128, 224, 32, 96, 64, 32, 2, 0}}, Fill(32 * 96, 5));
  c.Image(11, 0, 0, 0, 0, 95, 31, {}, {{100, 200, 96, 32, 0, 0, 1, 0}}, {});
  auto set = LoadSlicedSpriteSet(c.Finish());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->pageCount, 3);
  EXPECT_EQ(set->tileSize, 32);
  EXPECT_EQ(GetSpriteImageCount(set.get()), 2);
  EXPECT_EQ(set->imageMap[10], 0);
  EXPECT_EQ(set->imageMap[12], -1);
  EXPECT_EQ(set->firstDirectPage, 0xFFFFFFFFu);  // only type 0 images: no direct page
  const CSlicedSpriteTile& t = set->tiles[0];
  EXPECT_EQ(t.cell, 2 * 64 + 2 * 8 + 1);
  EXPECT_EQ(t.run, 3);
  EXPECT_EQ(t.x, 0);  // canvas (128, 224) is the character origin
  EXPECT_EQ(t.y, 0);
  EXPECT_EQ(set->tiles[1].run, -3);
  EXPECT_EQ(set->tiles[1].x, -28);
  EXPECT_EQ(GetSpriteImage(set.get(), 11)->pixelState, -1);
  EXPECT_EQ(set->pixels[10].size(), 32u * 96u);
  EXPECT_EQ(GetSpritePaletteEntry(set.get(), 3, 0)->g, 252);  // the shared palette
  EXPECT_EQ(GetSpritePaletteEntry(set.get(), 3, 1)->g, 3);    // the grey ramp

  CSpriteCellCursor cursor;
  cursor.Init(set.get());
  cursor.LocateTile(t);
  EXPECT_EQ(cursor.page, 2);
  EXPECT_EQ(cursor.x, 64);
  EXPECT_EQ(cursor.y, 32);
  EXPECT_EQ(cursor.width, 32);
  EXPECT_EQ(cursor.height, 96);
}

TEST(SpriteContainer, PagesFollowTheTileRules) {
  std::optional<ScopedSpriteFormats> formats(std::in_place, true, false);
  HandContainer c(1, 16);
  std::vector<uint8_t> pal2(256 * 4, 0);
  pal2[4 * 9 + 0] = 200;  // entry 9 of the image's own palette: (200, 100, 50)
  pal2[4 * 9 + 1] = 100;
  pal2[4 * 9 + 2] = 50;
  std::vector<uint8_t> red = {255, 0, 0, 255};
  // Type 0 on page 0: two chunks; the first is flagged, so it is not written, and the second
  // must still get its own pixels.
  std::vector<uint8_t> typed0 = Fill(16 * 16, 1);
  std::vector<uint8_t> second = Fill(16 * 16, 2);
  typed0.insert(typed0.end(), second.begin(), second.end());
  c.Image(0, 0, 8, 0, 0, 31, 15, {}, {{128, 224, 16, 16, 0, 0, 0, 1}, {144, 224, 16, 16, 16, 0, 0, 0}}, typed0);
  // Type 3 (one colour, alpha pixels) and type 2 (own palette) on page 1.
  c.Image(1, 3, 8, 0, 0, 15, 15, red, {{128, 224, 16, 16, 0, 0, 1, 0}}, Fill(16 * 16, 128));
  c.Image(2, 2, 8, 0, 0, 15, 15, pal2, {{128, 224, 16, 16, 16, 0, 1, 0}}, Fill(16 * 16, 9));
  // Type 4: index plane then alpha plane.
  std::vector<uint8_t> planes = Fill(16 * 16, 9);
  std::vector<uint8_t> alpha = Fill(16 * 16, 77);
  planes.insert(planes.end(), alpha.begin(), alpha.end());
  c.Image(3, 4, 8, 0, 0, 15, 15, pal2, {{128, 224, 16, 16, 32, 0, 1, 0}}, planes);
  auto set = LoadSlicedSpriteSet(c.Finish());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->firstDirectPage, 1u);

  CSpritePalette custom{};
  for (int i = 0; i < 256; ++i) custom[i] = {static_cast<uint8_t>(i), 0, 0, 255};
  CSpritePalette* palettes[2] = {&custom, nullptr};
  ASSERT_EQ(BuildSpritePages(set.get(), palettes, 2), 1);
  ASSERT_EQ(set->pages.size(), 2u);
  const CSpriteSurface& indexed = *set->pages[0];
  const CSpriteSurface& direct = *set->pages[1];
  EXPECT_EQ(indexed.format, D3DFMT_A8);
  EXPECT_EQ(direct.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(indexed.Row(0)[0], 0);    // flagged chunk: not written
  EXPECT_EQ(indexed.Row(5)[16], 2);   // the next chunk keeps its own pixels
  EXPECT_EQ(direct.ArgbAt(3, 3), 0x80FF0000u);   // type 3: alpha 128, red
  EXPECT_EQ(direct.ArgbAt(20, 3), 0xFFC86432u);  // type 2: own palette, alpha 255
  EXPECT_EQ(direct.ArgbAt(40, 3), 0x4DC86432u);  // type 4: colour from index, alpha plane
  // The set's palettes follow the given ones; an empty middle entry takes the first.
  EXPECT_EQ(set->palettes[0][5].r, 5);
  EXPECT_EQ(set->palettes[1][5].r, 5);
  ASSERT_NE(set->paletteTexture, nullptr);
  EXPECT_EQ(set->paletteTexture->ArgbAt(5, 0), 0xFF050000u);
  EXPECT_EQ(set->paletteTexture->ArgbAt(5, 4), 0xFF050000u);

  // Without the palette shader, index pages hold colours in A1R5G5B5.
  formats.reset();
  formats.emplace(false, true);
  ASSERT_EQ(BuildSpritePages(set.get(), palettes, 2), 1);
  const CSpriteSurface& colours = *set->pages[0];
  EXPECT_EQ(colours.format, D3DFMT_A1R5G5B5);
  const uint16_t texel = static_cast<uint16_t>(colours.Row(0)[32] | colours.Row(0)[33] << 8);
  EXPECT_EQ(texel, 0x8000 | (1 << 10));  // index 2 -> red 2 -> 1 in five bits
  EXPECT_EQ(set->pages[1]->format, D3DFMT_A4R4G4B4);
  const uint16_t four = static_cast<uint16_t>(set->pages[1]->Row(0)[0] | set->pages[1]->Row(0)[1] << 8);
  EXPECT_EQ(four, 0x8F00);  // alpha 128 -> 8, red 255 -> 15
}

TEST(SpriteContainer, EveryPageNumberGetsAPage) {
  // Four pages; tiles only on page 1 (palette-indexed) and page 2 (direct colour).
  ScopedSpriteFormats formats(true, false);
  HandContainer c(3, 16);
  c.Image(0, 0, 8, 0, 0, 15, 15, {}, {{128, 224, 16, 16, 0, 0, 1, 0}}, Fill(16 * 16, 1));
  c.Image(1, 3, 8, 0, 0, 15, 15, {255, 0, 0, 255}, {{128, 224, 16, 16, 0, 0, 2, 0}}, Fill(16 * 16, 128));
  auto set = LoadSlicedSpriteSet(c.Finish());
  ASSERT_NE(set, nullptr);
  CSpritePalette* palettes[1] = {nullptr};
  ASSERT_EQ(BuildSpritePages(set.get(), palettes, 1), 1);
  ASSERT_EQ(set->pages.size(), 4u);
  const D3DFORMAT want[4] = {D3DFMT_A8, D3DFMT_A8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8};
  for (size_t p = 0; p < 4; ++p) {
    ASSERT_NE(set->pages[p], nullptr) << p;
    EXPECT_EQ(set->pages[p]->width, 256) << p;
    EXPECT_EQ(set->pages[p]->height, 256) << p;
    EXPECT_EQ(set->pages[p]->format, want[p]) << p;
  }
  EXPECT_EQ(set->pages[0]->Row(255)[255], 0);  // an empty page is cleared
  EXPECT_EQ(set->pages[1]->Row(0)[0], 1);
}

TEST(SpriteContainer, PalettePreparationAndTexture) {
  CSpritePalette p{};
  p[0] = {10, 20, 30, 255};
  p[7] = {0, 0, 0, 255};
  p[8] = {0, 0, 5, 9};
  PrepareSpritePalette(p);
  EXPECT_EQ(p[0].r + p[0].g + p[0].b, 0);
  EXPECT_EQ(p[0].a, 255);
  EXPECT_EQ(p[7].r, 1);
  EXPECT_EQ(p[7].b, 1);
  EXPECT_EQ(p[8].b, 5);

  CSpritePalette pals[20]{};
  const CSpritePalette* ptrs[20];
  for (int i = 0; i < 20; ++i) {
    pals[i][1] = {static_cast<uint8_t>(i + 1), 2, 3, 4};
    ptrs[i] = &pals[i];
  }
  struct Case {
    int count;
    std::vector<std::pair<int, int>> paletteRows;  // (palette, row)
  };
  const Case cases[] = {
      {4, {{0, 0}, {1, 8}, {2, 4}, {3, 12}}},
      {1, {{0, 4}}},
      {20, {{0, 0}, {7, 56}, {10, 4}, {17, 60}}},  // palettes 8, 9, 18, 19 do not fit
  };
  for (const Case& c : cases) {
    auto tex = CreatePaletteTexture(ptrs, c.count);
    for (auto [palette, row] : c.paletteRows) {
      EXPECT_EQ(tex->ArgbAt(1, row), 0x04000000u | static_cast<uint32_t>(palette + 1) << 16 | 0x0203)
          << c.count << " " << palette;
      EXPECT_EQ(tex->ArgbAt(0, row) >> 24, 0u);  // texel 0 has alpha 0
    }
  }
}

TEST(SpriteContainer, CorruptContainersAreRefused) {
  using Edit = std::function<void(HandContainer&)>;
  struct Case {
    const char* name;
    Edit before;  // applied before the image is added
    HandContainer::Chunk chunk;
    size_t pixelBytes;
    std::function<void(std::vector<uint8_t>&)> after;
  };
  const HandContainer::Chunk good{128, 224, 32, 32, 0, 0, 0, 0};
  const Case cases[] = {
      {"wrong signature", nullptr, good, 1024, [](auto& b) { b[3] = 'x'; }},
      {"shorter than the header", nullptr, good, 1024, [](auto& b) { b.resize(20000); }},
      {"tile size 0", [](auto& c) { c.Put32(8228, 0); }, good, 1024, nullptr},
      {"tile size above 256", [](auto& c) { c.Put32(8228, 512); }, good, 1024, nullptr},
      {"page count beyond any container", [](auto& c) { c.Put32(8212, 0x7FFFFFF0); }, good, 1024, nullptr},
      {"image offset past the end", nullptr, good, 1024, [](auto& b) { b[8260 + 4 * 5 + 3] = 0x70; }},
      {"chunk table past the end", nullptr, good, 1024, [](auto& b) { b[20260 + 3] = 0x70; }},
      {"pixels cut short", nullptr, good, 900, nullptr},
      {"chunk on a page the set lacks", nullptr, {128, 224, 32, 32, 0, 0, 1, 0}, 1024, nullptr},
      {"chunk outside its page", nullptr, {128, 224, 32, 64, 0, 224, 0, 0}, 2048, nullptr},
      {"chunk off the tile grid", nullptr, {128, 224, 32, 32, 8, 0, 0, 0}, 1024, nullptr},
      {"chunk that is no run of tiles", nullptr, {128, 224, 48, 48, 0, 0, 0, 0}, 2304, nullptr},
      {"negative chunk size", nullptr, {128, 224, -32, 32, 0, 0, 0, 0}, 0, nullptr},
  };
  for (const Case& c : cases) {
    HandContainer h(0, 32);
    if (c.before) c.before(h);
    h.Image(5, 0, 8, 0, 0, 31, 31, {}, {c.chunk}, Fill(c.pixelBytes, 3));
    std::vector<uint8_t> bytes = h.Finish();
    if (c.after) c.after(bytes);
    EXPECT_EQ(LoadSlicedSpriteSet(bytes), nullptr) << c.name;
  }
  HandContainer ok(0, 32);
  ok.Image(5, 0, 8, 0, 0, 31, 31, {}, {good}, Fill(1024, 3));
  EXPECT_NE(LoadSlicedSpriteSet(ok.Finish()), nullptr);
}

// Image slots that point at one record would copy its chunks and pixels once per slot: up to
// 3000 copies of the container. Sharing is refused; the same images with their own bytes load.
TEST(SpriteContainer, ImagesSharingTheirBytesAreBoundedByTheContainer) {
  struct Case {
    const char* name;
    int tileSize, type, bpp;
    std::vector<HandContainer::Chunk> chunks;
    size_t pixelBytes;
  };
  const Case cases[] = {
      {"pixels", 256, 1, 8, {{128, 224, 256, 256, 0, 0, 0, 0}}, 256 * 256 * 4},
      {"chunk records", 32, 0, 0,
       std::vector<HandContainer::Chunk>(1000, HandContainer::Chunk{128, 224, 32, 32, 0, 0, 0, 0}), 0},
  };
  for (const Case& c : cases) {
    HandContainer h(0, c.tileSize);
    h.Image(5, c.type, c.bpp, 0, 0, 31, 31, {}, c.chunks, Fill(c.pixelBytes, 3));
    std::vector<uint8_t> bytes = h.Finish();
    auto own = LoadSlicedSpriteSet(bytes);
    ASSERT_NE(own, nullptr) << c.name;
    EXPECT_EQ(own->tiles.size(), c.chunks.size()) << c.name;
    // A few image numbers may share a record: each copies it.
    for (int slot = 6; slot < 8; ++slot) std::memcpy(&bytes[8260 + 4 * slot], &bytes[8260 + 4 * 5], 4);
    auto shared = LoadSlicedSpriteSet(bytes);
    ASSERT_NE(shared, nullptr) << c.name;
    EXPECT_EQ(shared->tiles.size(), 3 * c.chunks.size()) << c.name;
    // Many sharing it would claim far more than the container holds.
    for (int slot = 8; slot < 48; ++slot) std::memcpy(&bytes[8260 + 4 * slot], &bytes[8260 + 4 * 5], 4);
    EXPECT_EQ(LoadSlicedSpriteSet(bytes), nullptr) << c.name;
  }
}

TEST(SpriteContainer, ReleaseLeavesAnEmptySet) {
  HandContainer c(0, 32);
  c.Image(1, 0, 8, 0, 0, 31, 31, {}, {{128, 224, 32, 32, 0, 0, 0, 0}}, Fill(1024, 3));
  auto set = LoadSlicedSpriteSet(c.Finish());
  ASSERT_NE(set, nullptr);
  CSpritePalette pal{};
  CSpritePalette* ptr = &pal;
  EXPECT_EQ(BuildSpritePages(set.get(), &ptr, 1), 1);
  FreeSpritePixels(set.get());
  EXPECT_FALSE(set->loaded);
  EXPECT_EQ(BuildSpritePages(set.get(), &ptr, 1), 0);  // not loaded any more
  ReleaseSlicedSpriteSet(set.get());
  ReleaseSlicedSpriteSet(set.get());  // a release accepts what is already released
  EXPECT_EQ(GetSpriteImage(set.get(), 1), nullptr);
  EXPECT_EQ(GetSpriteImageCount(nullptr), 0);
}

}  // namespace

namespace {

// Damaged copies of a valid container load or are refused without reading outside it, and a
// loaded one builds its pages without writing outside them.
TEST(SpriteContainer, DamagedContainersNeverReachOutside) {
  HandContainer c(1, 16);
  c.Image(0, 0, 8, 0, 0, 31, 15, {}, {{128, 224, 16, 16, 0, 0, 0, 0}, {144, 224, 16, 16, 16, 0, 0, 1}}, Fill(512, 1));
  std::vector<uint8_t> planes = Fill(512, 9);
  c.Image(3, 4, 8, 0, 0, 15, 15, std::vector<uint8_t>(1024, 7), {{128, 224, 16, 16, 32, 0, 1, 0}}, planes);
  const std::vector<uint8_t> good = c.Finish();
  // The bytes worth damaging: the header fields, the records and the chunk table.
  std::vector<size_t> spots = {8212, 8213, 8228, 8260, 8261, 8272, 8273, 20260, 20261};
  for (size_t i = 20272; i < good.size(); ++i) spots.push_back(i);
  uint32_t seed = 777;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  CSpritePalette palette{};
  CSpritePalette* palettes[1] = {&palette};
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> damaged = good;
    for (int k = 0; k < 2; ++k) damaged[spots[next() % spots.size()]] = static_cast<uint8_t>(next());
    if (round % 5 == 0) damaged.resize(20272 + next() % (damaged.size() - 20272));
    auto set = LoadSlicedSpriteSet(damaged);
    if (set) BuildSpritePages(set.get(), palettes, 1);
  }
}

}  // namespace
