// Pattern-animation files (".pat"): named patterns of up to 80 placed parts, the parts cut from
// texture pages, the texture pages themselves and a table of primitive-shape records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct D3DTEX_ST;

// The file's signature field: "PAniDataFile" and a NUL (bytes 0..12 decide).
inline constexpr char kPaniSignature[] = "PAniDataFile";
inline constexpr int kPaniPlacementSlots = 80;
inline constexpr int kPaniPartIds = 2000;
inline constexpr int kPaniInitialPatternSlots = 4000;

// Four ASCII characters in reading order as the little-endian word they form ("_STR" = 0x5254535F).
constexpr uint32_t PaniTag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
         uint32_t(uint8_t(t[3])) << 24;
}

struct CPaniPlacement {
  int32_t partId = -1;
  int32_t priority = 0;  // placements are queued in ascending priority
  int32_t x = 0, y = 0;  // where the part's pivot is placed
  int32_t wordA = 0;
  float zoomX = 1.0f, zoomY = 1.0f;
  int32_t wordB = 0;
  float angleX = 0, angleY = 0, angleZ = 0;  // turns
  uint32_t colour = 0xFFFFFFFF;
  uint32_t addColour = 0;
  uint8_t flip = 0;    // bit 0 mirror horizontally, bit 1 vertically
  uint8_t blend = 0;   // 0 alpha, 1 additive, 2 subtractive, 3 alpha inside the blur/mask hooks
  uint8_t filter = 0;  // 1 linear, else point
};

struct CPaniPattern {
  std::string name;
  std::array<std::unique_ptr<CPaniPlacement>, kPaniPlacementSlots> placements;
  int32_t orderCount = -1;  // drawable placements in draw order; -1 = not computed yet
  std::array<uint8_t, kPaniPlacementSlots> order{};
};

struct CPaniPart {
  std::string name;
  int32_t page = 0;
  int32_t wordE = 0;
  int32_t u = 0, v = 0, width = 0, height = 0;
  int32_t centreX = 0, centreY = 0;
  uint8_t paletteEntry = 0;
  int32_t wordJ1 = 0, wordJ2 = 0;
  int32_t sizeX = 0, sizeY = 0;
};

struct CPaniTexPage {
  std::string name;  // lower-cased, Shift-JIS double-byte characters kept
  int32_t pageWord = 0;
  D3DTEX_ST* texture = nullptr;  // none when the page has no image or no textures were made
  ~CPaniTexPage();
};

struct CPaniShape {
  std::array<int32_t, 16> words{};  // word 0: 1 quad, 2 rect, 3 ring, 4 donut, 5 sphere, 6 cone
  int32_t type() const { return words[0]; }
};

class CPaniFileData {
 public:
  CPaniFileData();

  std::vector<std::unique_ptr<CPaniPattern>> patterns;  // a pattern's index is its slot
  std::array<int32_t, kPaniPartIds> partMap;            // part id -> slot in parts, -1 = none
  std::array<int32_t, kPaniPartIds> shapeMap;           // part id -> index in shapes
  std::vector<std::unique_ptr<CPaniPart>> parts;        // empty slots are reused
  std::vector<std::unique_ptr<CPaniShape>> shapes;
  std::vector<std::string> shapeNames;                  // parallel to shapes
  std::vector<std::unique_ptr<CPaniTexPage>> pages;     // by page number; gaps are empty

  void AddDefaultShape();
  void RemovePart(int32_t id);
  void PutPart(int32_t id, std::unique_ptr<CPaniPart> part);

  // Lookups; every one answers none for an index out of range or an empty slot.
  CPaniPattern* GetPattern(int32_t index) const;
  CPaniPart* GetPart(int32_t id) const;
  int32_t GetShapeIndex(int32_t id) const;
  CPaniShape* GetShapeOfPart(int32_t id) const;
  CPaniTexPage* GetPage(int32_t number) const;
};

// Reads a ".pat" file through the file layer; the path's extension is replaced by ".pat".
// None for a missing, short or corrupt file.
std::unique_ptr<CPaniFileData> LoadPaniFile(const char* path, bool createTextures);
// Reads ".pat" bytes held in memory; none when they are not a well-formed file.
std::unique_ptr<CPaniFileData> ParsePaniFile(std::span<const uint8_t> bytes, bool createTextures);
void FreePaniFileData(CPaniFileData* data);
bool IsPaniSignature(std::span<const uint8_t> buffer);

// The path the reader opens for a given path: drive + folder + base name + ".pat".
std::string PaniFilePath(const std::string& path);

// Run-length unpack of a packed "PGT2" image payload (header FF 0B len ver, two words, unpacked
// size). Payloads without the header are returned unchanged; a malformed one gives false.
bool UnpackPaniImagePayload(std::span<const uint8_t> payload, std::vector<uint8_t>& out);
