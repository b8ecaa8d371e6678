/*
 * Packs two images, writes them out, loads the bytes back and compares what the loader reports
 * with what went in. The loaded set is then built into pages, and the tall image's tiles are
 * walked to match page pixels against the source indices.
 */
#include "tools/picslcwriter.h"

#include <gtest/gtest.h>

namespace {

TEST(PicslcWriter, PackedImagesReadBackAndBuildPages) {
  CPicslcPacker packer(32);
  // A 40 x 300 image: two tile columns, the second partly empty; runs longer than a page column
  // continue in the next column.
  std::vector<uint8_t> pixels(40 * 300, 0);
  // Indices run from 1 to 200, never 0, so the packer has no blank rows to leave out; (39, 299)
  // gets 1 + 338 % 200 = 139.
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 40; ++x) pixels[static_cast<size_t>(y * 40 + x)] = static_cast<uint8_t>(1 + (x + y) % 200);
  }
  packer.AddIndexedImage(7, "tall", 100, 0, 40, 300, pixels);
  std::vector<uint8_t> small(16 * 16, 9);
  packer.AddIndexedImage(8, "small", 120, 200, 16, 16, small);
  // Has to be filled before the file is written; red equals the index, so entry 5 reads back as 5.
  for (int i = 0; i < 256; ++i) packer.Desc().sharedPalette[i] = {static_cast<uint8_t>(i), 0, 0, 255};
  auto set = LoadSlicedSpriteSet(WritePicslcFile(packer.Desc()));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(GetSpriteImageCount(set.get()), 2);
  const CSlicedSpriteImage* tall = GetSpriteImage(set.get(), 7);
  ASSERT_NE(tall, nullptr);
  EXPECT_STREQ(tall->name, "tall");
  EXPECT_EQ(tall->Width(), 40);
  EXPECT_EQ(tall->Height(), 300);
  EXPECT_EQ(set->palettes[0][5].r, 5);

  CSpritePalette palette = set->palettes[0];
  CSpritePalette* p = &palette;
  SetSpriteFormatQueries({[] { return true; }, [] { return false; }});
  ASSERT_EQ(BuildSpritePages(set.get(), &p, 1), 1);
  // Drops the fixed answers again, so later tests don't inherit them.
  SetSpriteFormatQueries({});
  // Every pixel of the image is found again through its tiles on the pages.
  CSpriteCellCursor cursor;
  cursor.Init(set.get());
  int checked = 0;
  for (int t = 0; t < tall->tileCount; ++t) {
    const CSlicedSpriteTile& tile = set->tiles[static_cast<size_t>(tall->firstTile + t)];
    cursor.LocateTile(tile);
    const CSpriteSurface& page = *set->pages[static_cast<size_t>(cursor.page)];
    for (int y = 0; y < cursor.height; ++y) {
      for (int x = 0; x < cursor.width; ++x) {
        const int ix = tile.x + kSpriteOriginX - tall->left + x;
        const int iy = tile.y + kSpriteOriginY - tall->top + y;
        // The second tile column reaches past x = 39, where the padding must read 0.
        const uint8_t want = ix < 40 && iy < 300 ? pixels[static_cast<size_t>(iy * 40 + ix)] : 0;
        ASSERT_EQ(page.Row(cursor.y + y)[cursor.x + x], want) << ix << "," << iy;
        ++checked;
      }
    }
  }
  // Padding counts too, hence a lower bound; it also fails if no tile was walked.
  EXPECT_GE(checked, 40 * 300);
}

}  // namespace
