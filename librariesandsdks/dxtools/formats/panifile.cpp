/*
 * Turns the bytes of a pattern-animation file into an in-memory CPaniFileData. The bytes pass a
 * signature check, then a loop reads four-byte tags and hands each known chunk to a reader for
 * shapes, texture pages, parts or patterns, which stores its result in the shared data object. All
 * readers draw on one cursor whose failure is sticky, so a single bad read or refused value
 * discards the whole result. Patterns refer to parts, and parts to pages and shapes, only by
 * number; the references are not checked while reading, so chunks may come in any order and the
 * lookup methods do the range checks.
 */
#include "librariesandsdks/dxtools/formats/panifile.h"

#include <algorithm>
#include <cstring>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/toollib.h"
#include "librariesandsdks/dxtools/graphics/panitexture.h"

namespace {

// Limits beyond which a file is taken as corrupt rather than allocated for.
constexpr int32_t kMaxPatternIndex = 65535;
constexpr int32_t kMaxPageNumber = 4095;
constexpr int32_t kMaxShapeCount = 65536;
constexpr int32_t kMaxImageSide = 8192;
// 64 MiB (67,108,864 bytes), compared with the size a packed image claims for itself before
// anything is expanded.
constexpr uint32_t kMaxUnpackedSize = 64u << 20;

// Bounds-checked little-endian reading over the file bytes; any read past the end marks the
// reader failed and yields zeros, and the parse is then refused as a whole.
class PatReader {
 public:
  explicit PatReader(std::span<const uint8_t> b) : bytes_(b) {}
  bool ok() const { return ok_; }
  void Fail() { ok_ = false; }
  size_t Remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
  bool Has(size_t n) {
    // Subtracting cannot wrap because pos_ never passes the end, whereas pos_ + n could overflow
    // for a huge n.
    if (!ok_ || bytes_.size() - pos_ < n) ok_ = false;
    return ok_;
  }
  // An empty result is not proof of failure: Take(0) succeeds and is empty too. Callers with a
  // variable length must ask ok().
  std::span<const uint8_t> Take(size_t n) {
    if (!Has(n)) return {};
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  void Skip(size_t n) { Take(n); }
  uint8_t U8() {
    auto s = Take(1);
    return s.empty() ? 0 : s[0];
  }
  uint32_t U32() {
    auto s = Take(4);
    if (s.empty()) return 0;
    // The bytes are widened to unsigned first, so a top byte of 0x80 or more shifts into bit 31
    // without signed overflow.
    return uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
  }
  // Words of 0x80000000 and up come out negative (FF FF FF FF is -1), which is why counts and
  // indices are tested against zero as well as an upper limit.
  int32_t I32() { return int32_t(U32()); }
  float F32() {
    uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  // A fixed 32-byte name field, up to its first NUL.
  std::string Name32() {
    auto s = Take(32);
    size_t n = 0;
    while (n < s.size() && s[n] != 0) ++n;
    // The cursor always moves 32 bytes, wherever the NUL is; a field with no NUL gives all 32
    // characters.
    return std::string(reinterpret_cast<const char*>(s.data()), n);
  }
  // A length byte (0..31) and that many bytes.
  std::string ShortName() {
    // Consumes 1 + len bytes, so a 5-character name takes 6 and the tags after it are no longer on
    // a 4-byte boundary. Nothing here may assume alignment.
    uint8_t len = U8();
    if (len > 31) Fail();
    auto s = Take(len);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Bytes 0xA0 to 0xDF are left out because Shift-JIS uses that range for single-byte characters,
// with no trail byte to skip.
bool IsShiftJisLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE); }

// Lowers ASCII letters only. A Shift-JIS trail byte can have the value of a capital letter: in 83
// 41 the 41 belongs to the character, and turning it into 61 would make a different one. A lead
// byte at the very end just ends the loop.
std::string LowerPageName(const std::string& name) {
  std::string out = name;
  for (size_t i = 0; i < out.size(); ++i) {
    uint8_t c = uint8_t(out[i]);
    if (IsShiftJisLead(c)) {
      ++i;  // the trail byte stays as it is
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = char(c - 'A' + 'a');
    }
  }
  return out;
}

// Replaces the whole shape table, so a later shape chunk wins over an earlier one. The chunk
// starts with the record count n and the words per record k.
bool ReadShapes(PatReader& r, CPaniFileData& d) {
  int32_t n = r.I32();
  int32_t k = r.I32();
  if (!r.ok() || n < 0 || n > kMaxShapeCount || k < 0) return false;
  // Every record takes its words from the file: records of no words would let a few bytes make
  // tens of thousands of shapes, chunk after chunk.
  if (n > 0 && k == 0) return false;
  // Done in 64 bits, since n * k * 4 can exceed 32 bits, and before any allocation, so the counts
  // cannot ask for more records than the file has bytes for.
  if (uint64_t(n) * uint64_t(k) * 4 > r.Remaining()) return false;
  d.shapes.clear();
  // Sized to n even when no names follow, which keeps shapeNames parallel to shapes.
  d.shapeNames.assign(size_t(n), std::string());
  for (int32_t i = 0; i < n; ++i) {
    auto shape = std::make_unique<CPaniShape>();
    for (int32_t w = 0; w < k; ++w) {
      int32_t v = r.I32();
      // Words past the sixteenth are still read, to keep the cursor in step, but dropped. With
      // fewer than 16 per record the rest stay zero.
      if (w < 16) shape->words[size_t(w)] = v;
    }
    d.shapes.push_back(std::move(shape));
  }
  uint32_t tag = r.U32();
  if (tag == PaniTag("VNST")) {
    if (uint64_t(n) * 32 > r.Remaining()) return false;
    for (int32_t i = 0; i < n; ++i) d.shapeNames[size_t(i)] = r.Name32();
  }
  r.U32();  // the word that ends the chunk; its value is not checked
  return r.ok();
}

bool ReadPage(PatReader& r, CPaniFileData& d, bool createTextures) {
  int32_t number = r.I32();
  if (!r.ok() || number < 0 || number > kMaxPageNumber) return false;
  // A repeated page number replaces the earlier page, whose texture is released here, before the
  // new one is made.
  if (size_t(number) < d.pages.size()) d.pages[size_t(number)].reset();
  // Gaps become null: page 5 in an empty table makes six slots, with 0 to 4 empty.
  if (d.pages.size() < size_t(number) + 1) d.pages.resize(size_t(number) + 1);
  auto page = std::make_unique<CPaniTexPage>();
  for (;;) {
    uint32_t tag = r.U32();
    // Needed in every tag loop: after a failure U32 keeps returning 0, which matches no tag, so
    // the loop would never end.
    if (!r.ok()) return false;
    if (tag == PaniTag("PGED")) break;
    if (tag == PaniTag("PGNM")) {
      page->name = LowerPageName(r.Name32());
    } else if (tag == PaniTag("PGTE")) {
      page->pageWord = r.I32();
    } else if (tag == PaniTag("PGTP")) {
      uint32_t v = r.U32();
      // Puts the value in both halves of the word: 3 becomes 0x00030003.
      page->pageWord = int32_t((v << 16) | v);
    } else if (tag == PaniTag("PGTX")) {
      // The declarators are evaluated left to right, so this order is the file's order.
      int32_t w = r.I32(), h = r.I32(), bits = r.I32();
      if (!r.ok() || w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || bits <= 0 ||
          bits > 32 || (int64_t(w) * bits) % 8 != 0)
        return false;
      // Exact because widths that do not fill whole bytes were refused above: 100 pixels at 4 bits
      // give 50 bytes a row.
      size_t rowBytes = size_t(w) * size_t(bits) / 8;
      auto rows = r.Take(rowBytes * size_t(h));
      if (!r.ok()) return false;
      if (createTextures) {
        // A page may carry more than one image chunk; the last one stays, and the earlier texture
        // is released first.
        ReleasePaniPageTexture(page->texture);
        page->texture = CreatePaniPageTextureFromRows(w, h, rows, rowBytes);
      }
    } else if (tag == PaniTag("PGT2")) {
      int32_t count = r.I32(), w = r.I32(), h = r.I32();
      r.Skip(12);
      if (!r.ok() || count < 0 || w < 0 || h < 0 || w > kMaxImageSide || h > kMaxImageSide)
        return false;
      auto payload = r.Take(size_t(count));
      if (!r.ok()) return false;
      // Without textures the payload is stepped over and never unpacked, so a malformed packed
      // image fails the parse only when createTextures is set.
      if (createTextures) {
        std::vector<uint8_t> image;
        if (!UnpackPaniImagePayload(payload, image)) return false;
        ReleasePaniPageTexture(page->texture);
        page->texture = CreatePaniPageTextureFromImage(w, h, image);
      }
    }
    // Any other word is passed over, 4 bytes at a time.
  }
  d.pages[size_t(number)] = std::move(page);
  return true;
}

bool ReadPart(PatReader& r, CPaniFileData& d) {
  int32_t id = r.I32();
  if (!r.ok() || id < 0 || id >= kPaniPartIds) return false;
  // Frees the earlier part of this id before its tags are read. It must come first, because it
  // resets the id's shape index, which the PPPP tag below may set.
  d.RemovePart(id);
  auto part = std::make_unique<CPaniPart>();
  for (;;) {
    uint32_t tag = r.U32();
    if (!r.ok()) return false;
    if (tag == PaniTag("PPED")) break;
    if (tag == PaniTag("PPNM")) {
      part->name = r.Name32();
    } else if (tag == PaniTag("PPNA")) {
      part->name = r.ShortName();
    } else if (tag == PaniTag("PPTP")) {
      part->page = r.I32();
    } else if (tag == PaniTag("PPTE")) {
      part->wordE = r.I32();
    } else if (tag == PaniTag("PPTX")) {
      uint32_t v = r.U32();
      // Puts the value in the top byte and in bits 8 to 15: 2 becomes 0x02000200.
      part->wordE = int32_t((v << 24) | (v << 8));
    } else if (tag == PaniTag("PPUV")) {
      part->u = r.I32();
      part->v = r.I32();
      part->width = r.I32();
      part->height = r.I32();
    } else if (tag == PaniTag("PPCC")) {
      part->centreX = r.I32();
      part->centreY = r.I32();
    } else if (tag == PaniTag("PPSS")) {
      part->sizeX = r.I32();
      part->sizeY = r.I32();
    } else if (tag == PaniTag("PPJP")) {
      part->wordJ1 = r.I32();
      part->wordJ2 = r.I32();
    } else if (tag == PaniTag("PPPA")) {
      // A whole word is consumed but only its low byte kept: 0x00000105 gives 5.
      part->paletteEntry = uint8_t(r.U32() & 0xFF);
    } else if (tag == PaniTag("PPPP")) {
      // Stored unchecked, since the shape table may come later in the file; GetShapeOfPart does
      // the range check.
      d.shapeMap[size_t(id)] = r.I32();
    }
    if (!r.ok()) return false;
  }
  // A part without a usable rectangle is dropped.
  if (part->width != 0 && part->height != 0) d.PutPart(id, std::move(part));
  return true;
}

bool ReadPlacement(PatReader& r, CPaniPattern& pattern) {
  int32_t slot = r.I32();
  if (!r.ok() || slot < 0 || slot >= kPaniPlacementSlots) return false;
  auto pl = std::make_unique<CPaniPlacement>();
  for (;;) {
    uint32_t tag = r.U32();
    if (!r.ok()) return false;
    if (tag == PaniTag("PRED")) break;
    if (tag == PaniTag("PRID")) {
      pl->partId = r.I32();
    } else if (tag == PaniTag("PRPR")) {
      pl->priority = r.I32();
    } else if (tag == PaniTag("PRXY")) {
      pl->x = r.I32();
      pl->y = r.I32();
    } else if (tag == PaniTag("PRPA")) {
      pl->wordA = r.I32();
    } else if (tag == PaniTag("PRZM")) {
      pl->zoomX = r.F32();
      pl->zoomY = r.F32();
    } else if (tag == PaniTag("PRA3")) {
      pl->wordB = r.I32();
      pl->angleX = r.F32();
      pl->angleY = r.F32();
      pl->angleZ = r.F32();
    } else if (tag == PaniTag("PRAN")) {
      pl->angleZ = r.F32();
    } else if (tag == PaniTag("PRCL")) {
      pl->colour = r.U32();
    } else if (tag == PaniTag("PRSP")) {
      pl->addColour = r.U32();
    } else if (tag == PaniTag("PRRV")) {
      pl->flip = r.U8();
    } else if (tag == PaniTag("PRAL")) {
      pl->blend = r.U8();
    } else if (tag == PaniTag("PRFL")) {
      pl->filter = r.U8();
    }
    if (!r.ok()) return false;
  }
  // Stored only once its end tag is reached; a second placement for the same slot replaces the
  // first.
  pattern.placements[size_t(slot)] = std::move(pl);
  return true;
}

bool ReadPattern(PatReader& r, CPaniFileData& d) {
  int32_t index = r.I32();
  if (!r.ok() || index < 0 || index > kMaxPatternIndex) return false;
  // An index already in the table loses its old pattern; a larger one grows the table, so index
  // 5000 makes 5001 slots.
  if (size_t(index) < d.patterns.size())
    d.patterns[size_t(index)].reset();
  else
    d.patterns.resize(size_t(index) + 1);
  auto pattern = std::make_unique<CPaniPattern>();
  for (;;) {
    uint32_t tag = r.U32();
    if (!r.ok()) return false;
    if (tag == PaniTag("P_ED")) break;
    if (tag == PaniTag("PANM")) {
      pattern->name = r.Name32();
    } else if (tag == PaniTag("PANA")) {
      pattern->name = r.ShortName();
    } else if (tag == PaniTag("PRST")) {
      // The nested reader consumes everything up to its own PRED, so this loop resumes at the next
      // tag of the pattern.
      if (!ReadPlacement(r, *pattern)) return false;
    }
    if (!r.ok()) return false;
  }
  d.patterns[size_t(index)] = std::move(pattern);
  return true;
}

}  // namespace

// The page owns its texture, so dropping a page, even when a parse is abandoned halfway, releases
// it. Also runs for pages whose texture is null.
CPaniTexPage::~CPaniTexPage() { ReleasePaniPageTexture(texture); }

CPaniFileData::CPaniFileData() : patterns(kPaniInitialPatternSlots) {
  partMap.fill(-1);
  // Index 0 is the shape of a part that names none; AddDefaultShape makes sure that a parsed file
  // has a shape there.
  shapeMap.fill(0);
}

// Has to run after all chunks are read: only then is it known that no table came, or that it had
// no records.
void CPaniFileData::AddDefaultShape() {
  if (!shapes.empty()) return;
  auto shape = std::make_unique<CPaniShape>();
  shape->words[0] = 1;
  shapes.push_back(std::move(shape));
  shapeNames.assign(1, "DefaultRect");
}

void CPaniFileData::RemovePart(int32_t id) {
  if (id < 0 || id >= kPaniPartIds) return;
  int32_t slot = partMap[size_t(id)];
  if (slot >= 0 && size_t(slot) < parts.size() && parts[size_t(slot)]) {
    // The slot is emptied, not erased, because partMap holds positions and erasing would shift
    // every later part.
    parts[size_t(slot)].reset();
    partMap[size_t(id)] = -1;
    shapeMap[size_t(id)] = 0;
  }
}

// The id must be in range and have no part, as ReadPart ensures; otherwise the old part would keep
// its slot with no id leading to it.
void CPaniFileData::PutPart(int32_t id, std::unique_ptr<CPaniPart> part) {
  auto empty = std::find(parts.begin(), parts.end(), nullptr);
  // Taken before push_back, which may invalidate the iterators. With no empty slot it equals the
  // old size, which is where the new part lands.
  size_t slot = size_t(empty - parts.begin());
  if (empty == parts.end())
    parts.push_back(std::move(part));
  else
    *empty = std::move(part);
  partMap[size_t(id)] = int32_t(slot);
}

CPaniPattern* CPaniFileData::GetPattern(int32_t index) const {
  if (index < 0 || size_t(index) >= patterns.size()) return nullptr;
  return patterns[size_t(index)].get();
}

CPaniPart* CPaniFileData::GetPart(int32_t id) const {
  if (id < 0 || id >= kPaniPartIds) return nullptr;
  int32_t slot = partMap[size_t(id)];
  if (slot < 0 || size_t(slot) >= parts.size()) return nullptr;
  return parts[size_t(slot)].get();
}

// Gives the raw map value, which may lie outside shapes; 0 does not show that the part exists.
int32_t CPaniFileData::GetShapeIndex(int32_t id) const {
  if (id < 0 || id >= kPaniPartIds) return -1;
  return shapeMap[size_t(id)];
}

CPaniShape* CPaniFileData::GetShapeOfPart(int32_t id) const {
  int32_t index = GetShapeIndex(id);
  if (index < 0 || size_t(index) >= shapes.size()) return nullptr;
  return shapes[size_t(index)].get();
}

CPaniTexPage* CPaniFileData::GetPage(int32_t number) const {
  if (number < 0 || size_t(number) >= pages.size()) return nullptr;
  return pages[size_t(number)].get();
}

bool IsPaniSignature(std::span<const uint8_t> buffer) {
  // Compared as a string of at most 16 characters: bytes 0..12 decide.
  if (buffer.size() < sizeof(kPaniSignature)) return false;
  return std::memcmp(buffer.data(), kPaniSignature, sizeof(kPaniSignature)) == 0;
}

bool UnpackPaniImagePayload(std::span<const uint8_t> payload, std::vector<uint8_t>& out) {
  if (payload.size() < CRunLengthBlock::kHeaderSize || payload[0] != 0xFF || payload[1] != 0x0B) {
    out.assign(payload.begin(), payload.end());
    return true;
  }
  // The size follows four header bytes and two words, hence offset 12.
  const uint32_t unpacked = bytes::LoadU32LE(payload.data() + 12);
  if (payload[2] < CRunLengthBlock::kHeaderSize || unpacked > kMaxUnpackedSize) return false;
  return ExpandRunLengthBlock(payload, out);
}

std::unique_ptr<CPaniFileData> ParsePaniFile(std::span<const uint8_t> bytes, bool createTextures) {
  if (!IsPaniSignature(bytes)) return nullptr;
  PatReader r(bytes);
  // The signature field takes 32 bytes, though only the first 13 are compared.
  r.Skip(32);
  if (r.U32() != PaniTag("_STR") || !r.ok()) return nullptr;
  auto data = std::make_unique<CPaniFileData>();
  for (;;) {
    uint32_t tag = r.U32();
    if (!r.ok()) return nullptr;  // the data ended before "_END"
    if (tag == PaniTag("_END")) break;
    bool good = true;
    if (tag == PaniTag("VEST"))
      good = ReadShapes(r, *data);
    else if (tag == PaniTag("PGST"))
      good = ReadPage(r, *data, createTextures);
    else if (tag == PaniTag("PPST"))
      good = ReadPart(r, *data);
    else if (tag == PaniTag("P_ST"))
      good = ReadPattern(r, *data);
    // Unknown tags leave good set and cost just their own 4 bytes. On failure the partly filled
    // data is destroyed, along with its pages and textures.
    if (!good || !r.ok()) return nullptr;
  }
  data->AddDefaultShape();
  return data;
}

// Empties the object without deleting it; the caller still owns it. The id maps keep their old
// values, but the part and shape lookups then return null because their tables are empty.
void FreePaniFileData(CPaniFileData* data) {
  if (!data) return;
  data->patterns.clear();
  data->patterns.shrink_to_fit();
  data->parts.clear();
  data->parts.shrink_to_fit();
  data->shapes.clear();
  data->shapes.shrink_to_fit();
  data->shapeNames.clear();
  data->shapeNames.shrink_to_fit();
  data->pages.clear();  // each page releases its texture
  data->pages.shrink_to_fit();
}

std::string PaniFilePath(const std::string& path) {
  if (path.empty()) return path;
  // The extension is what follows the last dot of the last path element.
  size_t slash = path.find_last_of("/\\:");
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  // The dot must lie in the last element: "a.b/c" becomes "a.b/c.pat", while "a/c.tex" becomes
  // "a/c.pat".
  if (dot != std::string::npos && dot >= base) return path.substr(0, dot) + ".pat";
  return path + ".pat";
}

std::unique_ptr<CPaniFileData> LoadPaniFile(const char* path, bool createTextures) {
  if (!path || !*path) return nullptr;
  auto file = ReadWholeFile(PaniFilePath(path).c_str());
  if (!file) return nullptr;
  return ParsePaniFile(file->bytes(), createTextures);
}
