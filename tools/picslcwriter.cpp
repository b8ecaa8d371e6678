/*
 * Writes sprite files and cuts indexed images into the chunks such files hold. AddIndexedImage
 * splits an image into tile-wide columns, gives each non-empty run of rows a place on the texture
 * pages, and adds the result to desc_. WritePicslcFile lays out a description as a fixed-size
 * header, the image records with their pixels, and one chunk table for all images. Offsets known
 * only after writing are patched into the header at the end.
 */
#include "tools/picslcwriter.h"

#include <algorithm>

#include "base/bytestream.h"

namespace {

void PutEntry(bytes::ByteWriter& w, const CSpritePaletteEntry& e) {
  w.u8(e.r);
  w.u8(e.g);
  w.u8(e.b);
  w.u8(e.a);
}

}  // namespace

std::vector<uint8_t> WritePicslcFile(const PicslcFileDesc& desc) {
  bytes::ByteWriter w;
  w.bytes(kSpriteSignature, sizeof kSpriteSignature - 1);
  // The header fields have fixed offsets, reached by padding with zeros. The data before each must
  // not run past its offset, or the unsigned subtraction wraps. The shared palette has 8212 - 20 =
  // 8192 bytes, room for 2048 entries.
  w.zeros(20 - w.size());
  for (const auto& e : desc.sharedPalette) PutEntry(w, e);
  w.zeros(8212 - w.size());
  w.i32le(desc.lastPage);
  w.zeros(8228 - w.size());
  w.i32le(desc.tileSize);
  w.zeros(8260 - w.size());
  // Slots without an image keep -1 as their offset.
  std::vector<int32_t> offsets(kSpriteImageSlots, -1);
  w.zeros(4 * kSpriteImageSlots);
  w.i32le(0);  // chunk table offset, patched below
  w.zeros(kSpriteHeaderSize - w.size());

  int32_t firstChunk = 0;
  for (const PicslcImageDesc& image : desc.images) {
    // The number indexes the slot table directly and must lie in 0..kSpriteImageSlots - 1. If two
    // images share a number, the slot points to the later one.
    offsets[static_cast<size_t>(image.number)] = static_cast<int32_t>(w.size());
    w.fixed_string(image.name, 32);
    w.i32le(image.type);
    w.zeros(8);
    w.i32le(image.bitsPerPixel);
    w.i32le(image.left);
    w.i32le(image.top);
    w.i32le(image.right);
    w.i32le(image.bottom);
    // An index into the chunk table shared by all images: if the first image has 3 chunks, the
    // second starts at 3.
    w.i32le(firstChunk);
    w.u16le(static_cast<uint16_t>(image.chunks.size()));
    w.zeros(2);
    // With a depth of zero neither palette nor pixels are written, but the chunks still count and
    // still get their table entries.
    if (image.bitsPerPixel != 0) {
      for (const auto& e : image.palette) PutEntry(w, e);
      for (const PicslcChunkDesc& c : image.chunks) w.bytes(c.pixels);
    }
    firstChunk += static_cast<int32_t>(image.chunks.size());
  }
  const size_t chunkTable = w.size();
  // Must visit images and chunks in the same order as the loop above, or the stored first indices
  // point to the wrong entries.
  for (const PicslcImageDesc& image : desc.images) {
    for (const PicslcChunkDesc& c : image.chunks) {
      w.u32le(static_cast<uint32_t>(c.canvasX));
      w.u32le(static_cast<uint32_t>(c.canvasY));
      w.i32le(c.width);
      w.i32le(c.height);
      w.i16le(static_cast<int16_t>(c.pageX));
      w.i16le(static_cast<int16_t>(c.pageY));
      w.i16le(static_cast<int16_t>(c.page));
      w.u8(c.flag);
      w.u8(0);
    }
  }
  for (int n = 0; n < kSpriteImageSlots; ++n) w.patch_u32le(8260 + 4 * static_cast<size_t>(n), static_cast<uint32_t>(offsets[n]));
  // 20260 is 8260 + 4 * 3000, the word right after the slot table, so it depends on
  // kSpriteImageSlots being 3000.
  w.patch_u32le(20260, static_cast<uint32_t>(chunkTable));
  return w.take();
}

// Expects width * height indices in row order; index 0 counts as empty. The page position is kept
// between calls, so the next image goes on where this one ended.
void CPicslcPacker::AddIndexedImage(int number, const std::string& name, int left, int top, int width,
                                    int height, const std::vector<uint8_t>& pixels) {
  PicslcImageDesc image;
  image.number = number;
  image.name = name;
  image.type = 0;
  image.bitsPerPixel = 8;
  image.left = left;
  image.top = top;
  // The right and bottom edges are inclusive: left -8 with width 16 gives 7.
  image.right = left + width - 1;
  image.bottom = top + height - 1;
  const int t = tileSize_;
  for (int cx = 0; cx < width; cx += t) {
    // Rows of the column that hold any non-zero index, rounded out to whole tiles.
    int first = height, last = -1;
    for (int y = 0; y < height; ++y) {
      for (int x = cx; x < std::min(cx + t, width); ++x) {
        if (pixels[static_cast<size_t>(y * width + x)] != 0) {
          first = std::min(first, y);
          last = std::max(last, y);
        }
      }
    }
    // An empty column makes no chunk and takes up no page space.
    if (last < 0) continue;
    // With tiles of 32 and used rows 40 to 70, first becomes 32 and the height 64, covering rows
    // 32 to 95.
    first = first / t * t;
    int runHeight = ((last - first) / t + 1) * t;
    while (runHeight > 0) {
      // A run that does not fit below pageY_ is split. On a page 256 high, a run of 64 at 224
      // gives a chunk of 32 there and another at the top of the next column.
      const int h = std::min(runHeight, kSpritePageSize - pageY_);
      PicslcChunkDesc chunk;
      chunk.canvasX = left + cx;
      chunk.canvasY = top + first;
      chunk.width = t;
      chunk.height = h;
      chunk.page = page_;
      chunk.pageX = pageX_;
      chunk.pageY = pageY_;
      chunk.pixels.assign(static_cast<size_t>(t * h), 0);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < t; ++x) {
          const int sx = cx + x, sy = first + y;
          // Rounding to tiles can reach past the image's edges; those pixels keep the 0 assigned
          // above.
          if (sx < width && sy < height) chunk.pixels[static_cast<size_t>(y * t + x)] = pixels[static_cast<size_t>(sy * width + sx)];
        }
      }
      image.chunks.push_back(std::move(chunk));
      // Set before the position moves on, so a page that was opened but not yet used is not
      // counted.
      desc_.lastPage = page_;
      first += h;
      runHeight -= h;
      pageY_ += h;
      if (pageY_ >= kSpritePageSize) {
        pageY_ = 0;
        pageX_ += t;
        if (pageX_ >= kSpritePageSize) {
          pageX_ = 0;
          ++page_;
        }
      }
    }
  }
  desc_.images.push_back(std::move(image));
}
