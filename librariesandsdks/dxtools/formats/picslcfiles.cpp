/*
 * Reads a sliced sprite container into a CSlicedSpriteSet and paints its tiles onto square page
 * surfaces. LoadSlicedSpriteSet checks and copies images, tiles, palettes and pixels;
 * BuildSpritePages then creates the pages, makes the palette image and walks the tiles with a
 * CSpriteCellCursor, handing each unflagged one to ConvertSpriteTile. The pixel copies must still
 * be there when pages are built, so FreeSpritePixels belongs after that step. Page formats depend
 * on the display and on palette shader support, which callbacks held in one file-wide variable can
 * override.
 */
#include "librariesandsdks/dxtools/formats/picslcfiles.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/files/jud6files_io.h"

namespace {

// Byte positions in the container header. The one for the chunk table is the position of a field
// that holds the table's offset, not of the table itself. Between the image table and that field
// lie 12000 bytes, room for 3000 four-byte offsets.
constexpr size_t kOffsetSharedPalette = 20;
constexpr size_t kOffsetLastPage = 8212;
constexpr size_t kOffsetTileSize = 8228;
constexpr size_t kOffsetImageTable = 8260;
constexpr size_t kOffsetChunkTable = 20260;

// Number of palette entries stored between an image record and its pixels. Both loading passes
// depend on it to find the pixels, and PrepareTile must use the image's own palette for exactly
// the types that have entries here: 2, 3 and 4.
int PaletteEntriesOfType(int32_t type) {
  if (type == 2 || type == 4) return 256;
  if (type == 3) return 1;
  return 0;
}

void GreyRamp(CSpritePalette& palette) {
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    palette[i] = {v, v, v, static_cast<uint8_t>(i == 0 ? 0 : 255)};
  }
}

CSpritePaletteEntry PicslcReadEntry(bytes::ByteReader& r) {
  CSpritePaletteEntry e;
  e.r = r.u8();
  e.g = r.u8();
  e.b = r.u8();
  e.a = r.u8();
  return e;
}

// One chunk as the file places it: a position on the sprite canvas, a size in pixels, and a pixel
// position on a page. The loader turns it into a tile with a single cell number and a signed run
// length.
struct ChunkRecord {
  uint16_t canvasX, canvasY;
  int32_t width, height;
  int16_t pageX, pageY, page;
  uint8_t flag;
};

// Checks a chunk against the tile rules: a one-tile-wide vertical run or a one-tile-high
// horizontal run, aligned to the tile grid, inside its page, on a page of the set.
bool ChunkFitsPages(const ChunkRecord& c, int tileSize, int pageCount) {
  if (c.width <= 0 || c.height <= 0 || c.width > kSpritePageSize || c.height > kSpritePageSize) return false;
  // With 16-pixel tiles, 16x64 is a vertical run and 48x16 a horizontal one, while 32x32 is
  // refused. A single 16x16 tile passes as both and is later stored as a vertical run of 1.
  const bool vertical = c.width == tileSize && c.height % tileSize == 0;
  const bool horizontal = c.height == tileSize && c.width % tileSize == 0;
  if (!vertical && !horizontal) return false;
  if (c.pageX < 0 || c.pageY < 0 || c.pageX % tileSize != 0 || c.pageY % tileSize != 0) return false;
  // Together with the alignment check this keeps the column and row below the number of whole
  // cells per page side, so a cell number never runs over into the next page.
  if (c.pageX + c.width > kSpritePageSize || c.pageY + c.height > kSpritePageSize) return false;
  if (c.page < 0 || c.page >= pageCount) return false;
  return true;
}

CSpriteFormatQueries FormatQueries;

// 4-bit and 5-bit channel rules of the 16-bit page formats: 0 stays 0, small values become 1.
uint16_t To4(uint8_t v) { return v == 0 ? 0 : (v < 16 ? 1 : v / 16); }
// Plain division would turn 1 to 7 into 0 and make a dark colour black; here 7 gives 1, 8 gives 1
// and 255 gives 31.
uint16_t To5(uint8_t v) { return v == 0 ? 0 : (v < 8 ? 1 : v / 8); }

// B, G, R, A in memory is the little-endian word 0xAARRGGBB, the form in which ArgbAt reads a
// pixel back.
void PutArgb(uint8_t* p, uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  p[0] = b;
  p[1] = g;
  p[2] = r;
  p[3] = a;
}
void Put4444(uint8_t* p, uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  bytes::StoreU16LE(p, static_cast<uint16_t>(To4(a) << 12 | To4(r) << 8 | To4(g) << 4 | To4(b)));
}

}  // namespace

// The bytes come from calloc, so they must go back through free and not through delete.
void CSpriteSurface::ZeroedBytes::Free::operator()(uint8_t* p) const { std::free(p); }

// Asking for at least one byte keeps null for one meaning, a failed allocation, which
// BuildSpritePages tests for. The zero fill makes untouched texels transparent black.
CSpriteSurface::ZeroedBytes::ZeroedBytes(size_t size)
    : bytes_(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1))), size_(size) {}

// Rows follow each other without padding. The byte count is computed from pitch, so pitch has to
// be declared before bits in the class, since members are initialised in declaration order.
CSpriteSurface::CSpriteSurface(D3DFORMAT fmt, int w, int h)
    : format(fmt), width(w), height(h), pitch(w * SpriteFormatBytes(fmt)),
      bits(static_cast<size_t>(pitch) * static_cast<size_t>(h)) {}

// Gives 0 for a position outside the surface and for other formats, so 0 does not prove that a
// transparent pixel was read.
uint32_t CSpriteSurface::ArgbAt(int px, int py) const {
  if (format != D3DFMT_A8R8G8B8 || px < 0 || py < 0 || px >= width || py >= height) return 0;
  return bytes::LoadU32LE(Row(py) + static_cast<size_t>(px) * 4);
}

int SpriteFormatBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8: return 1;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: return 2;
    case D3DFMT_A8R8G8B8: return 4;
    default: return 0;
  }
}

// Bytes stored per pixel for each image type. Types 4 and 5 need two because an index plane is
// followed by an alpha plane of equal size. An unknown type gives 0, so such an image loads
// without pixel data.
int SpriteTypePixelBytes(int32_t type) {
  switch (type) {
    case 0: case 2: case 3: return 1;
    case 1: return 4;
    case 4: case 5: return 2;
    default: return 0;
  }
}

namespace {
// Sets are made on loader threads as well as on the game thread.
std::atomic<uint32_t> g_nextSpriteSetSerial{1};
}  // namespace

// The serial tells sets apart even if a new one gets the address of an old one. In imageMap, -1
// marks an image number without an image.
CSlicedSpriteSet::CSlicedSpriteSet() : serial(g_nextSpriteSetSerial.fetch_add(1)) {
  GreyRamp(palettes[0]);
  GreyRamp(palettes[1]);
  std::fill(std::begin(imageMap), std::end(imageMap), -1);
}

CSlicedSpriteSet::~CSlicedSpriteSet() { ReleaseSlicedSpriteSet(this); }

// Works in two passes: the first checks offsets and sizes against the container, the second
// copies. Failure in either returns null and drops the partly filled set. Nothing in the result
// points into the container, so the caller may free it afterwards.
std::unique_ptr<CSlicedSpriteSet> LoadSlicedSpriteSet(std::span<const uint8_t> container) {
  if (container.size() < kSpriteHeaderSize ||
      std::memcmp(container.data(), kSpriteSignature, sizeof kSpriteSignature - 1) != 0) {
    return nullptr;
  }
  auto set = std::make_unique<CSlicedSpriteSet>();
  bytes::ByteReader head(container.first(kSpriteHeaderSize));
  head.seek(kOffsetLastPage);
  const int32_t lastPage = head.i32le();
  head.seek(kOffsetTileSize);
  const int32_t tileSize = head.i32le();
  head.seek(kOffsetChunkTable);
  const int32_t chunkTable = head.i32le();
  // A tile size of 0 would divide by zero below, and one above the page size would give no cells
  // per row. A last page of -1 is valid and means no pages.
  if (tileSize <= 0 || tileSize > kSpritePageSize || lastPage < -1 || chunkTable < 0) return nullptr;

  int32_t offsets[kSpriteImageSlots];
  head.seek(kOffsetImageTable);
  for (int32_t& o : offsets) o = head.i32le();

  // First pass: every record, palette, chunk and pixel run must lie inside the container.
  // Each image number copies its record's chunks and pixels, so image numbers that share one
  // record copy the same bytes again. Some sharing is allowed; together the images may claim at
  // most kMaxSharedClaim times the container's bytes, so a small file cannot ask for gigabytes.
  constexpr uint64_t kMaxSharedClaim = 8;
  // Chunk records and pixel bytes are held to this limit separately. For a container of 1,000,000
  // bytes each may reach 8,000,000, counted per image number, so shared records count once for
  // each number that uses them.
  const uint64_t claimLimit = kMaxSharedClaim * container.size();
  uint64_t totalChunks = 0;
  uint64_t totalPixelBytes = 0;
  std::vector<CSlicedSpriteImage> records;
  for (int n = 0; n < kSpriteImageSlots; ++n) {
    // -1 is an unused image number; other negative offsets are errors. The second pass skips by
    // the same test, which keeps its running record index in step.
    if (offsets[n] == -1) continue;
    if (offsets[n] < 0) return nullptr;
    bytes::ByteReader r(container);
    r.seek(static_cast<size_t>(offsets[n]));
    CSlicedSpriteImage image;
    r.bytes(image.name, sizeof image.name);
    image.type = r.i32le();
    image.unused[0] = r.i32le();
    image.unused[1] = r.i32le();
    image.bitsPerPixel = r.i32le();
    image.left = r.i32le();
    image.top = r.i32le();
    image.right = r.i32le();
    image.bottom = r.i32le();
    image.firstChunk = r.i32le();
    image.chunkCount = r.u16le();
    r.skip(2);
    if (!r.ok() || image.firstChunk < 0) return nullptr;
    // Computed in 64 bits, since firstChunk can be close to 2^31 before it is multiplied. Once
    // this passes, the chunk reads in both passes stay inside the container.
    const uint64_t chunkEnd = static_cast<uint64_t>(chunkTable) +
                              (static_cast<uint64_t>(image.firstChunk) + image.chunkCount) * kSpriteChunkRecordSize;
    if (chunkEnd > container.size()) return nullptr;
    if (image.bitsPerPixel != 0) {
      // Its own palette and then its pixels follow the record directly.
      uint64_t need = static_cast<uint64_t>(PaletteEntriesOfType(image.type)) * 4;
      for (int k = 0; k < image.chunkCount; ++k) {
        const size_t at = static_cast<size_t>(chunkTable) + (static_cast<size_t>(image.firstChunk) + k) * kSpriteChunkRecordSize;
        bytes::ByteReader c(container.subspan(at, kSpriteChunkRecordSize));
        c.skip(8);
        const int32_t w = c.i32le();
        const int32_t h = c.i32le();
        if (w <= 0 || h <= 0 || w > kSpritePageSize || h > kSpritePageSize) return nullptr;
        need += static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * SpriteTypePixelBytes(image.type);
      }
      // need covers the image's palette as well as its pixels, because both are read in one
      // stretch after the record.
      if (need > r.remaining()) return nullptr;
      totalPixelBytes += need;
      if (totalPixelBytes > claimLimit) return nullptr;
    }
    records.push_back(image);
    totalChunks += image.chunkCount;
    if (totalChunks * kSpriteChunkRecordSize > claimLimit) return nullptr;
  }
  // Widened before adding 1, as a last page of 0x7FFFFFFF would overflow 32 bits.
  const int64_t pageCount = static_cast<int64_t>(lastPage) + 1;
  if (pageCount > kSpriteMaxPages) return nullptr;

  set->loaded = true;
  set->pageCount = static_cast<int>(pageCount);
  set->tileSize = tileSize;
  bytes::ByteReader shared(container.subspan(kOffsetSharedPalette, 1024));
  // The file's shared palette goes into the first palette alone; the second keeps its grey ramp
  // until a caller supplies palettes.
  for (auto& e : set->palettes[0]) e = PicslcReadEntry(shared);
  // Pixel buffers are indexed by image number, whereas images is a compact list reached through
  // imageMap.
  set->pixels.resize(kSpriteImageSlots);
  set->decodedBytes.assign(kSpriteImageSlots, 0);
  set->images.reserve(records.size());
  set->tiles.reserve(static_cast<size_t>(totalChunks));

  // Whole tiles per page side; a remainder at the edge belongs to no cell.
  const int cellsPerRow = kSpritePageSize / tileSize;
  const int cellsPerPage = cellsPerRow * cellsPerRow;
  size_t recordIndex = 0;
  for (int n = 0; n < kSpriteImageSlots; ++n) {
    if (offsets[n] == -1) continue;
    CSlicedSpriteImage image = records[recordIndex++];
    set->imageMap[n] = static_cast<int32_t>(set->images.size());
    image.firstTile = static_cast<int32_t>(set->tiles.size());
    image.tileCount = image.chunkCount;
    const int pixelBytes = SpriteTypePixelBytes(image.type);
    std::vector<ChunkRecord> chunks(image.chunkCount);
    for (int k = 0; k < image.chunkCount; ++k) {
      const size_t at = static_cast<size_t>(chunkTable) + (static_cast<size_t>(image.firstChunk) + k) * kSpriteChunkRecordSize;
      bytes::ByteReader c(container.subspan(at, kSpriteChunkRecordSize));
      ChunkRecord& ch = chunks[k];
      ch.canvasX = static_cast<uint16_t>(c.u32le());
      ch.canvasY = static_cast<uint16_t>(c.u32le());
      ch.width = c.i32le();
      ch.height = c.i32le();
      ch.pageX = c.i16le();
      ch.pageY = c.i16le();
      ch.page = c.i16le();
      ch.flag = c.u8();
      if (!ChunkFitsPages(ch, tileSize, set->pageCount)) return nullptr;
      // The run is stored in a signed byte, so 127 tiles is the longest that fits either way.
      if (ch.width / tileSize > 127 || ch.height / tileSize > 127) return nullptr;
      CSlicedSpriteTile tile;
      tile.x = static_cast<int16_t>(static_cast<int16_t>(ch.canvasX) - kSpriteOriginX);
      tile.y = static_cast<int16_t>(static_cast<int16_t>(ch.canvasY) - kSpriteOriginY);
      // Cells are counted down each column, then across, then page by page. With 8 cells per row,
      // page 2, column 3, row 5 gives 2 * 64 + 3 * 8 + 5 = 157, which LocateTile takes apart
      // again.
      tile.cell = ch.page * cellsPerPage + (ch.pageX / tileSize) * cellsPerRow + ch.pageY / tileSize;
      // The sign holds the direction: 4 is a vertical run of four tiles, -4 a horizontal one.
      tile.run = static_cast<int8_t>(ch.width == tileSize ? ch.height / tileSize : -(ch.width / tileSize));
      tile.flag = ch.flag;
      set->tiles.push_back(tile);
    }
    if (image.bitsPerPixel != 0) {
      bytes::ByteReader r(container);
      // The palette and pixels start right behind the record, so kSpriteImageRecordSize must equal
      // the bytes the first pass reads and skips for one.
      r.seek(static_cast<size_t>(offsets[n]) + kSpriteImageRecordSize);
      const int entries = PaletteEntriesOfType(image.type);
      if (entries > 0) {
        // Kept as an index and not as a pointer, because paletteStore may move its entries while
        // it grows.
        image.palettePosition = static_cast<int32_t>(set->paletteStore.size());
        for (int i = 0; i < entries; ++i) set->paletteStore.push_back(PicslcReadEntry(r));
      }
      image.pixelState = 0;
      std::vector<uint8_t>& buffer = set->pixels[n];
      // The runs are appended in chunk order, the same order as the tiles, and BuildSpritePages
      // relies on that to find each tile's pixels by adding up sizes.
      for (const ChunkRecord& ch : chunks) {
        const size_t count = static_cast<size_t>(ch.width) * static_cast<size_t>(ch.height) * pixelBytes;
        const auto run = r.span(count);
        buffer.insert(buffer.end(), run.begin(), run.end());
        if (image.type >= 1 && image.type <= 5) {
          // Remembers the lowest page touched by an image of types 1 to 5. If such images use
          // pages 3 and 5, pages 0 to 2 can hold palette indices and page 3 onwards gets the
          // direct colour format.
          set->firstDirectPage = std::min(set->firstDirectPage, static_cast<uint32_t>(ch.page));
        }
      }
      if (!r.ok()) return nullptr;
      set->decodedBytes[n] = static_cast<uint32_t>(buffer.size());
    }
    set->images.push_back(image);
  }
  set->imageCount = static_cast<int>(set->images.size());
  return set;
}

std::unique_ptr<CSlicedSpriteSet> LoadSlicedSpriteFile(const char* path) {
  std::vector<uint8_t> bytes;
  if (!ReadJudraWholeFile(path, bytes)) return nullptr;
  return LoadSlicedSpriteSet(bytes);
}

// Looks at the signature alone, so a file accepted here can still be refused by the loader.
// Checking the byte count keeps a file shorter than the signature from matching.
bool IsSlicedSpriteFile(const char* path) {
  if (!path || !*path) return false;
  CDxFile file;
  uint8_t head[32] = {};
  if (!file.OpenRead(path)) return false;
  file.Read(head, sizeof head, sizeof head);
  return file.GetBytesDone() >= sizeof kSpriteSignature - 1 &&
         std::memcmp(head, kSpriteSignature, sizeof kSpriteSignature - 1) == 0;
}

// Replaces both callbacks at once; an empty one falls back to asking the device. Pages already
// built keep their format until the next BuildSpritePages.
void SetSpriteFormatQueries(const CSpriteFormatQueries& queries) { FormatQueries = queries; }
bool SpritePaletteShaderAvailable() {
  if (FormatQueries.paletteShaderAvailable) return FormatQueries.paletteShaderAvailable();
  return GetTechniqueCount() > 1;
}
bool SpriteDisplay16Bit() {
  if (FormatQueries.display16Bit) return FormatQueries.display16Bit();
  switch (GetBackBufferFormat()) {
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
      return true;
    default:
      return false;
  }
}

// Reserves black for entry 0: other black entries become 1, 1, 1. To4 and To5 keep a 1 as 1, so
// the difference survives in the 16-bit formats. Alpha is untouched, and a second call changes
// nothing.
void PrepareSpritePalette(CSpritePalette& palette) {
  palette[0].r = palette[0].g = palette[0].b = 0;
  for (int i = 1; i < 256; ++i) {
    CSpritePaletteEntry& e = palette[i];
    if (e.r == 0 && e.g == 0 && e.b == 0) e.r = e.g = e.b = 1;
  }
}

std::unique_ptr<CSpriteSurface> CreatePaletteTexture(const CSpritePalette* const* palettes, int count) {
  auto texture = std::make_unique<CSpriteSurface>(D3DFMT_A8R8G8B8, 256, 64);
  if (!palettes || count <= 0) return texture;
  const int half = count / 2;
  for (int i = 0; i < count; ++i) {
    const CSpritePalette* palette = palettes[i];
    if (!palette) continue;
    // The first half of the list goes to rows 0, 8, 16 and the second half to the rows four below.
    // With count 4 the palettes land in rows 0, 8, 4 and 12. A null entry leaves its row zero.
    const int row = i < half ? 8 * i : 8 * (i - half) + 4;
    // Sixteen palettes fit; rows beyond the image are not written.
    if (row >= texture->height) continue;
    uint8_t* p = texture->Row(row);
    for (int j = 0; j < 256; ++j) {
      const CSpritePaletteEntry& e = (*palette)[j];
      // Entry 0 is written transparent whatever alpha the palette gives it.
      PutArgb(p + 4 * j, j == 0 ? 0 : e.a, e.r, e.g, e.b);
    }
  }
  return texture;
}

// Stores copies in the set without remaking the palette image, so paletteVersion stays as it is.
// Without a second palette both places get the first.
int SetSpritePalettes(CSlicedSpriteSet* set, const CSpritePalette* first, const CSpritePalette* second) {
  if (!set || !first) return 0;
  set->palettes[0] = *first;
  set->palettes[1] = second ? *second : *first;
  return 1;
}

namespace {

// The palette half of the page building; `use` receives the pointers the palette image is made
// from (empty first and middle entries taken from the set's own palettes).
void ChooseSpritePalettes(CSpritePalette* const* palettes, CSlicedSpriteSet* set, int count,
                          std::vector<CSpritePalette*>& use) {
  // Copies the pointers, not the palettes, so the preparation below changes the caller's own
  // palettes. count must be at least 1, because use[0] is read without a check.
  use.assign(palettes, palettes + count);
  const int half = count / 2;
  if (use[0]) {
    // Copied before the preparation, so the set keeps the colours as given while the palette image
    // gets the prepared ones.
    set->palettes[0] = *use[0];
    set->palettes[1] = use[half] ? *use[half] : *use[0];
  }
  for (CSpritePalette* p : use) {
    if (p) PrepareSpritePalette(*p);
  }
  if (!use[0]) use[0] = &set->palettes[0];
  if (!use[half]) use[half] = &set->palettes[1];
}

void ReplacePaletteTexture(CSlicedSpriteSet* set, const std::vector<CSpritePalette*>& use) {
  set->paletteTexture = CreatePaletteTexture(use.data(), static_cast<int>(use.size()));
  ++set->paletteVersion;
}

}  // namespace

void ApplySpritePalettes(CSpritePalette* const* palettes, CSlicedSpriteSet* set, int count) {
  if (!set || !palettes || count <= 0) return;
  std::vector<CSpritePalette*> use;
  ChooseSpritePalettes(palettes, set, count, use);
  ReplacePaletteTexture(set, use);
}

// Unlike ApplySpritePalettes, this leaves the set's own palettes and the caller's colours
// unchanged, and null entries are not filled in. A null list or a count of 0 gives a blank image.
void SetSpritePaletteTexture(CSpritePalette* const* palettes, CSlicedSpriteSet* set, int count) {
  if (!set) return;
  set->paletteTexture = CreatePaletteTexture(palettes, count);
  ++set->paletteVersion;
}

// Needs a loaded set whose pixels have not been freed, and returns 0 otherwise. Old pages are
// dropped before new ones are made. The result is 1 even if a page could not be allocated; tiles
// on that page are skipped.
int BuildSpritePages(CSlicedSpriteSet* set, CSpritePalette* const* palettes, int count) {
  if (!set || !set->loaded || count <= 0 || !palettes) return 0;
  ReleaseSpritePages(set);
  const D3DFORMAT indexed = SpritePaletteShaderAvailable() ? D3DFMT_A8 : D3DFMT_A1R5G5B5;
  const D3DFORMAT direct = SpriteDisplay16Bit() ? D3DFMT_A4R4G4B4 : D3DFMT_A8R8G8B8;
  // Every page number gets its page, also one that holds no tile.
  set->pages.resize(static_cast<size_t>(set->pageCount));
  for (size_t p = 0; p < set->pages.size(); ++p) {
    const D3DFORMAT format = p < set->firstDirectPage ? indexed : direct;
    set->pages[p] = std::make_unique<CSpriteSurface>(format, kSpritePageSize, kSpritePageSize);
    if (!set->pages[p]->bits.data()) set->pages[p].reset();  // a page that cannot be made stays empty
  }

  // Palettes are settled before any tile is converted, because types 0 and 5 take their colours
  // from set->palettes[0], which this step may replace.
  std::vector<CSpritePalette*> use;
  ChooseSpritePalettes(palettes, set, count, use);
  ReplacePaletteTexture(set, use);

  CSpriteCellCursor cursor;
  cursor.Init(set);
  for (int n = 0; n < kSpriteImageSlots; ++n) {
    if (set->imageMap[n] < 0 || set->pixels[n].empty()) continue;
    cursor.SelectImage(n);
    size_t readPos = 0;
    for (int t = 0; t < cursor.tileCount; ++t) {
      cursor.PrepareTile(t);
      if (readPos + cursor.tileBytes > cursor.pixels->size()) break;
      CSpriteSurface* page = set->pages[static_cast<size_t>(cursor.page)].get();
      if (cursor.flag == 0 && page) ConvertSpriteTile(cursor, cursor.pixels->data() + readPos, *page);
      // A flagged tile is not written, but its pixels were stored with the others: the read
      // position moves past them so the following tiles keep their own pixels.
      readPos += cursor.tileBytes;
    }
  }
  return 1;
}

// The pointer leads into the set's image list and is valid until ReleaseSlicedSpriteSet clears it.
const CSlicedSpriteImage* GetSpriteImage(const CSlicedSpriteSet* set, int imageNumber) {
  if (!set || imageNumber < 0 || imageNumber >= kSpriteImageSlots) return nullptr;
  const int32_t index = set->imageMap[imageNumber];
  return index < 0 ? nullptr : &set->images[static_cast<size_t>(index)];
}

int GetSpriteImageCount(const CSlicedSpriteSet* set) { return set ? set->imageCount : 0; }

const CSpritePaletteEntry* GetSpritePaletteEntry(const CSlicedSpriteSet* set, int entry, int palette) {
  if (!set || entry < 0 || entry > 255 || palette < 0 || palette > 1) return nullptr;
  return &set->palettes[palette][static_cast<size_t>(entry)];
}

// Empties the set but does not delete it. The handle is nulled and the lists cleared, which leaves
// the destructor's own call with nothing to release twice.
void ReleaseSlicedSpriteSet(CSlicedSpriteSet* set) {
  if (!set) return;
  ReleaseTexture(set->paletteHandle);
  set->paletteHandle = nullptr;
  set->paletteTexture.reset();
  set->images.clear();
  set->tiles.clear();
  set->paletteStore.clear();
  set->decodedBytes.clear();
  FreeSpritePixels(set);
  ReleaseSpritePages(set);
  set->imageCount = 0;
  std::fill(std::begin(set->imageMap), std::end(set->imageMap), -1);
}

// Clearing loaded makes a later BuildSpritePages return 0 before it touches existing pages. Tiles,
// palettes and finished pages stay usable.
void FreeSpritePixels(CSlicedSpriteSet* set) {
  if (!set) return;
  set->pixels.clear();
  set->loaded = false;
}

void ReleaseSpritePages(CSlicedSpriteSet* set) {
  if (set) set->pages.clear();
}

void CSpriteCellCursor::Init(const CSlicedSpriteSet* s) {
  *this = CSpriteCellCursor{};
  set = s;
  // Without a usable tile size cellsPerPage stays 0, which LocateTile takes as a sign to do
  // nothing.
  if (!s || s->tileSize <= 0) return;
  tileSize = s->tileSize;
  cellsPerRow = kSpritePageSize / tileSize;
  cellsPerPage = cellsPerRow * cellsPerRow;
}

// The counts are cleared first, so an image that is absent, or whose pixels are not at hand,
// leaves tileCount at 0 and a loop over its tiles does not run.
void CSpriteCellCursor::SelectImage(int imageNumber) {
  firstTile = 0;
  tileCount = 0;
  pixels = nullptr;
  image = GetSpriteImage(set, imageNumber);
  if (!image) return;
  type = image->type;
  if (image->pixelState != 0 || static_cast<size_t>(imageNumber) >= set->pixels.size()) return;
  firstTile = image->firstTile;
  tileCount = image->tileCount;
  pixels = &set->pixels[static_cast<size_t>(imageNumber)];
}

void CSpriteCellCursor::LocateTile(const CSlicedSpriteTile& tile) {
  if (cellsPerPage <= 0) return;
  page = tile.cell / cellsPerPage;
  // Undoes the loader's cell formula. With 8 cells per row, cell 157 is page 2 with 29 left over;
  // 29 / 8 is column 3 and 29 % 8 is row 5.
  const int inPage = tile.cell % cellsPerPage;
  x = tileSize * (inPage / cellsPerRow);
  y = tileSize * (inPage % cellsPerRow);
  if (tile.run > 0) {
    width = tileSize;
    height = tile.run * tileSize;
  } else {
    width = -tile.run * tileSize;
    height = tileSize;
  }
  flag = tile.flag;
}

// Call after SelectImage has found an image, with index from 0 to tileCount - 1; neither is
// checked here. Sets the position, the palette and the number of source bytes that the caller must
// advance by.
void CSpriteCellCursor::PrepareTile(int index) {
  LocateTile(set->tiles[static_cast<size_t>(firstTile + index)]);
  const CSpritePaletteEntry* own =
      image->palettePosition >= 0 ? set->paletteStore.data() + image->palettePosition : nullptr;
  const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
  switch (type) {
    case 0: kind = kPlain; palette = set->palettes[0].data(); break;
    case 1: kind = kPlain; palette = nullptr; break;
    case 2: kind = kPlain; palette = own; break;
    case 3: kind = kSingleColour; palette = own; break;
    case 4: kind = kIndexAlpha; palette = own; break;
    case 5: kind = kIndexAlpha; palette = set->palettes[0].data(); break;
    default: kind = kPlain; palette = nullptr; break;
  }
  // A 16x16 tile of type 4 takes 256 * 2 = 512 bytes. For an unknown type this is 0 and the pixel
  // buffer is empty, so BuildSpritePages skips the image before it gets here.
  tileBytes = area * static_cast<size_t>(SpriteTypePixelBytes(type));
}

// src must hold the whole tile, tileBytes long. Just the destination is clipped to the page: a
// 16-pixel tile cut to 10 columns still finds its row 2 at source pixel 32.
void ConvertSpriteTile(const CSpriteCellCursor& c, const uint8_t* src, CSpriteSurface& page) {
  const int w = std::min(c.width, page.width - c.x);
  const int h = std::min(c.height, page.height - c.y);
  if (w <= 0 || h <= 0 || c.x < 0 || c.y < 0) return;
  // Uses the unclipped size, because the alpha plane starts after the complete index plane.
  const size_t area = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
  const int texel = SpriteFormatBytes(page.format);
  for (int row = 0; row < h; ++row) {
    uint8_t* out = page.Row(c.y + row) + static_cast<size_t>(c.x) * texel;
    for (int col = 0; col < w; ++col, out += texel) {
      const size_t i = static_cast<size_t>(row) * static_cast<size_t>(c.width) + static_cast<size_t>(col);
      if (c.kind == CSpriteCellCursor::kPlain && c.palette) {
        const uint8_t index = src[i];
        const CSpritePaletteEntry& e = c.palette[index];
        switch (page.format) {
          // An A8 page keeps the bare index, so the colour is picked later through the palette
          // image. The other formats take the colour now, with alpha decided by the index: 0 is
          // transparent, the rest opaque.
          case D3DFMT_A8: *out = index; break;
          case D3DFMT_A8R8G8B8: PutArgb(out, index == 0 ? 0 : 255, e.r, e.g, e.b); break;
          case D3DFMT_A1R5G5B5:
            bytes::StoreU16LE(out, static_cast<uint16_t>((index != 0 ? 0x8000 : 0) | To5(e.r) << 10 |
                                                         To5(e.g) << 5 | To5(e.b)));
            break;
          case D3DFMT_A4R4G4B4:
            bytes::StoreU16LE(out, static_cast<uint16_t>((index != 0 ? 15 : 0) << 12 | To4(e.r) << 8 |
                                                         To4(e.g) << 4 | To4(e.b)));
            break;
          default: return;
        }
        continue;
      }
      // The kinds below bring an alpha value per pixel, so they are written just to the two direct
      // formats; on an A8 or A1R5G5B5 page the function stops without writing.
      uint8_t a, r, g, b;
      if (c.kind == CSpriteCellCursor::kPlain) {  // A8R8G8B8 pixels in memory order B, G, R, A
        const uint8_t* s = src + 4 * i;
        b = s[0];
        g = s[1];
        r = s[2];
        a = s[3];
      } else if (c.kind == CSpriteCellCursor::kSingleColour) {
        if (!c.palette) return;
        // The source byte is pure alpha here; the colour is the same for the whole tile and comes
        // from the image's one palette entry.
        a = src[i];
        r = c.palette[0].r;
        g = c.palette[0].g;
        b = c.palette[0].b;
      } else {  // index plane, then alpha plane
        if (!c.palette) return;
        const CSpritePaletteEntry& e = c.palette[src[i]];
        a = src[area + i];
        r = e.r;
        g = e.g;
        b = e.b;
      }
      if (page.format == D3DFMT_A8R8G8B8) {
        PutArgb(out, a, r, g, b);
      } else if (page.format == D3DFMT_A4R4G4B4) {
        Put4444(out, a, r, g, b);
      } else {
        return;
      }
    }
  }
}
