// Sprite containers ("PIC Slicer3"): up to 3000 numbered images, each cut into runs of square
// cells (chunks) packed into 256 x 256 pages, with the palettes the images use. The loader turns
// a container held in memory into a CSlicedSpriteSet; BuildSpritePages fills the set's page
// images for a chosen set of palettes, and CreatePaletteTexture the palette image the palette
// shader reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/gl_d3dtypes.h"

struct D3DTEX_ST;

constexpr int kSpriteImageSlots = 3000;
constexpr size_t kSpriteHeaderSize = 20272;
constexpr size_t kSpriteImageRecordSize = 72;
constexpr size_t kSpriteChunkRecordSize = 24;
constexpr int kSpritePageSize = 256;
constexpr int kSpriteOriginX = 128;
constexpr int kSpriteOriginY = 224;
// Page numbers above this mark a corrupt header (a 32-bit page count would otherwise size the
// page list).
constexpr int64_t kSpriteMaxPages = 32768;
constexpr char kSpriteSignature[] = "PIC Slicer3";  // the first 11 bytes of the file

// One palette colour as stored: R, G, B, A.
struct CSpritePaletteEntry {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};
using CSpritePalette = std::array<CSpritePaletteEntry, 256>;

// A system-memory image: the set's pages and its palette image. Pixels are in the memory order
// of the format (A8R8G8B8 is B, G, R, A; the 16-bit formats are little-endian words).
struct CSpriteSurface {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  int width = 0;
  int height = 0;
  int pitch = 0;
  // Zeroed bytes from calloc, which leaves the memory of a page that is never written to the
  // system until it is touched, so a set with many empty pages costs little. Null when the
  // memory could not be had.
  class ZeroedBytes {
   public:
    explicit ZeroedBytes(size_t size);
    [[nodiscard]] uint8_t* data() { return bytes_.get(); }
    [[nodiscard]] const uint8_t* data() const { return bytes_.get(); }
    [[nodiscard]] size_t size() const { return bytes_ ? size_ : 0; }

   private:
    struct Free {
      void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t[], Free> bytes_;
    size_t size_ = 0;
  };
  ZeroedBytes bits;

  CSpriteSurface(D3DFORMAT fmt, int w, int h);
  uint8_t* Row(int y) { return bits.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch); }
  const uint8_t* Row(int y) const { return bits.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch); }
  // A8R8G8B8 texel as one ARGB value (0 for other formats).
  uint32_t ArgbAt(int x, int y) const;
};
int SpriteFormatBytes(D3DFORMAT format);

struct CSlicedSpriteImage {
  // The 72-byte file record.
  char name[32] = {};
  int32_t type = 0;
  int32_t unused[2] = {0, 0};
  int32_t bitsPerPixel = 0;  // 0: no pixel data; 8: palette-indexed
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // canvas box, edges included
  int32_t firstChunk = 0;
  uint16_t chunkCount = 0;
  // Added by the loader.
  int32_t palettePosition = -1;  // first entry in the palette store; -1 = none
  int32_t firstTile = 0;
  int32_t tileCount = 0;
  int32_t pixelState = -1;       // 0 = has pixels, -1 = none

  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool IsPalettised() const { return bitsPerPixel == 8; }
};

struct CSlicedSpriteTile {
  int16_t x = 0, y = 0;  // relative to the character origin (canvas - (128, 224))
  int32_t cell = 0;      // page x cells per page + column x cells per row + row
  int8_t run = 1;        // vertical run: height / T; horizontal: -(width / T)
  uint8_t flag = 0;
};

// Bytes of pixel data per pixel of an image type (0 for types without pixels).
int SpriteTypePixelBytes(int32_t type);

class CSlicedSpriteSet {
 public:
  CSlicedSpriteSet();
  ~CSlicedSpriteSet();
  CSlicedSpriteSet(const CSlicedSpriteSet&) = delete;
  CSlicedSpriteSet& operator=(const CSlicedSpriteSet&) = delete;

  // A number no other set of this run has: the texture cache tells the images of two sets apart
  // by it when their callers give them the same key.
  const uint32_t serial;
  int imageCount = 0;
  int pageCount = 0;
  uint32_t firstDirectPage = 0xFFFFFFFFu;  // pages below hold palette indices
  CSpritePalette palettes[2];
  int32_t imageMap[kSpriteImageSlots];
  int tileSize = 0;
  std::vector<CSlicedSpriteImage> images;
  std::vector<CSlicedSpriteTile> tiles;
  std::vector<CSpritePaletteEntry> paletteStore;
  bool loaded = false;
  // Per image number: its pixel data in chunk order (empty for images without pixels).
  std::vector<std::vector<uint8_t>> pixels;
  // Per image number: byte count of the decoded slot (filled by the loader).
  std::vector<uint32_t> decodedBytes;
  // Filled by BuildSpritePages; a page that holds no tile stays empty.
  std::vector<std::unique_ptr<CSpriteSurface>> pages;
  std::unique_ptr<CSpriteSurface> paletteTexture;
  // Bumped whenever the palette image is replaced, so textures made from it are refreshed.
  uint32_t paletteVersion = 0;
  // The palette image as a drawable texture, made on first use by the drawing.
  mutable D3DTEX_ST* paletteHandle = nullptr;
  mutable uint32_t paletteHandleVersion = 0;
};

// Loaders: a new set, or null for a wrong signature, a file that cannot be read, or a corrupt
// container (offsets, counts, sizes, chunk pages and positions, tile size out of bounds).
std::unique_ptr<CSlicedSpriteSet> LoadSlicedSpriteSet(std::span<const uint8_t> container);
std::unique_ptr<CSlicedSpriteSet> LoadSlicedSpriteFile(const char* path);
bool IsSlicedSpriteFile(const char* path);

// The format questions the page building asks of the graphics layer: whether the palette shader
// can look colours up (more than one entry in the technique table), and whether the display has
// 16 bits per pixel. Without installed answers the technique table and the device are asked.
struct CSpriteFormatQueries {
  bool (*paletteShaderAvailable)() = nullptr;
  bool (*display16Bit)() = nullptr;
};
void SetSpriteFormatQueries(const CSpriteFormatQueries& queries);
bool SpritePaletteShaderAvailable();
bool SpriteDisplay16Bit();

// Palettes are passed as an array of `count` pointers (null = empty entry).
int BuildSpritePages(CSlicedSpriteSet* set, CSpritePalette* const* palettes, int count);
int SetSpritePalettes(CSlicedSpriteSet* set, const CSpritePalette* first, const CSpritePalette* second);
void ApplySpritePalettes(CSpritePalette* const* palettes, CSlicedSpriteSet* set, int count);
void SetSpritePaletteTexture(CSpritePalette* const* palettes, CSlicedSpriteSet* set, int count);
std::unique_ptr<CSpriteSurface> CreatePaletteTexture(const CSpritePalette* const* palettes, int count);
void PrepareSpritePalette(CSpritePalette& palette);

const CSlicedSpriteImage* GetSpriteImage(const CSlicedSpriteSet* set, int imageNumber);
int GetSpriteImageCount(const CSlicedSpriteSet* set);
const CSpritePaletteEntry* GetSpritePaletteEntry(const CSlicedSpriteSet* set, int entry, int palette);

void ReleaseSlicedSpriteSet(CSlicedSpriteSet* set);
void FreeSpritePixels(CSlicedSpriteSet* set);
void ReleaseSpritePages(CSlicedSpriteSet* set);

// Turns tiles back into page rectangles and converts their pixels.
class CSpriteCellCursor {
 public:
  enum Kind { kPlain = 0, kSingleColour = 1, kIndexAlpha = 2 };

  void Init(const CSlicedSpriteSet* set);
  void SelectImage(int imageNumber);
  void LocateTile(const CSlicedSpriteTile& tile);
  // LocateTile for tile `index` of the selected image, then the conversion choice.
  void PrepareTile(int index);

  const CSlicedSpriteSet* set = nullptr;
  int tileSize = 0;
  int cellsPerPage = 0;
  int cellsPerRow = 0;
  uint8_t flag = 0;
  int firstTile = 0;
  int tileCount = 0;
  int width = 0, height = 0;
  int x = 0, y = 0;
  int page = 0;
  const std::vector<uint8_t>* pixels = nullptr;
  const CSlicedSpriteImage* image = nullptr;
  int32_t type = 0;
  Kind kind = kPlain;
  const CSpritePaletteEntry* palette = nullptr;  // null: direct colour
  size_t tileBytes = 0;
};

// Writes one tile's pixels (read from `src`) into `page` at the cursor's rectangle, converted to
// the page format. Pairings of page format and conversion that have no rule write nothing.
void ConvertSpriteTile(const CSpriteCellCursor& cursor, const uint8_t* src, CSpriteSurface& page);
