/*
 * Builds a pattern-animation file in memory as tags followed by little-endian values. The
 * constructor puts the header into bytes_, each Add method appends one complete record group, and
 * Finish returns a copy closed with "_END". Nothing is reordered or checked for consistency, so
 * the groups appear in the order of the calls and the caller keeps numbers such as part ids and
 * shape indices matching.
 */
#include "tools/patwriter.h"

#include <cstring>
#include <fstream>

// The header is 32 zero bytes with the signature copied over its start, so the signature array
// must not be larger than that.
CPatWriter::CPatWriter() {
  bytes_.resize(32, 0);
  std::memcpy(bytes_.data(), kPaniSignature, sizeof(kPaniSignature));
  Tag("_STR");
}

// The array reference accepts only literals of four characters, so a tag of the wrong length does
// not compile.
void CPatWriter::Tag(const char (&t)[5]) { I32(int32_t(PaniTag(t))); }

// Shifting an unsigned copy gives the same byte order on every host: -5 is written as FB FF FF FF.
void CPatWriter::I32(int32_t v) {
  uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(u >> (8 * i)));
}

// Stores the bit pattern, not a converted number: 1.5 is 0x3FC00000 and is written as 00 00 C0 3F.
void CPatWriter::F32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  I32(int32_t(u));
}

// Cuts at 31 bytes so that at least one zero always ends the field: "anim" is followed by 28
// zeros.
void CPatWriter::Name32(const std::string& s) {
  size_t n = std::min<size_t>(s.size(), 31);
  bytes_.insert(bytes_.end(), s.begin(), s.begin() + ptrdiff_t(n));
  bytes_.insert(bytes_.end(), 32 - n, 0);
}

void CPatWriter::AddShapes(std::span<const CPaniShape> shapes, std::span<const std::string> names) {
  Tag("VEST");
  I32(int32_t(shapes.size()));
  // The words per record; it must match the length of CPaniShape::words, which is written in full.
  I32(16);
  for (const auto& s : shapes)
    for (int32_t w : s.words) I32(w);
  Tag("VNST");
  // There is one name for each shape. Missing names become empty fields and surplus ones are
  // ignored.
  for (size_t i = 0; i < shapes.size(); ++i) Name32(i < names.size() ? names[i] : std::string());
  Tag("VNED");
}

void CPatWriter::AddPage(int32_t number, const std::string& name, int32_t pageWord, int32_t width,
                         int32_t height, std::span<const uint32_t> argb) {
  Tag("PGST");
  I32(number);
  Tag("PGNM");
  Name32(name);
  Tag("PGTE");
  I32(pageWord);
  // The pixel count is not stored or compared with the size, so a non-empty argb must hold width *
  // height values.
  if (!argb.empty()) {
    Tag("PGTX");
    I32(width);
    I32(height);
    I32(32);
    for (uint32_t px : argb) I32(int32_t(px));
  }
  Tag("PGED");
}

// The shape index is the position of a record in the table written by AddShapes. It is a parameter
// of its own, not taken from the part.
void CPatWriter::AddPart(int32_t id, const CPaniPart& p, int32_t shapeIndex) {
  Tag("PPST");
  I32(id);
  Tag("PPNM");
  Name32(p.name);
  Tag("PPTP");
  I32(p.page);
  Tag("PPTE");
  I32(p.wordE);
  Tag("PPUV");
  I32(p.u);
  I32(p.v);
  I32(p.width);
  I32(p.height);
  Tag("PPCC");
  I32(p.centreX);
  I32(p.centreY);
  Tag("PPSS");
  I32(p.sizeX);
  I32(p.sizeY);
  Tag("PPJP");
  I32(p.wordJ1);
  I32(p.wordJ2);
  Tag("PPPA");
  I32(p.paletteEntry);
  Tag("PPPP");
  I32(shapeIndex);
  Tag("PPED");
}

void CPatWriter::AddPattern(int32_t index, const CPaniPattern& pattern) {
  Tag("P_ST");
  I32(index);
  Tag("PANM");
  Name32(pattern.name);
  for (size_t slot = 0; slot < pattern.placements.size(); ++slot) {
    const CPaniPlacement* pl = pattern.placements[slot].get();
    // Empty slots are skipped, and the stored slot number lets a reader restore the gaps.
    if (!pl) continue;
    Tag("PRST");
    I32(int32_t(slot));
    Tag("PRID");
    I32(pl->partId);
    Tag("PRPR");
    I32(pl->priority);
    Tag("PRXY");
    I32(pl->x);
    I32(pl->y);
    Tag("PRPA");
    I32(pl->wordA);
    Tag("PRZM");
    F32(pl->zoomX);
    F32(pl->zoomY);
    Tag("PRA3");
    I32(pl->wordB);
    F32(pl->angleX);
    F32(pl->angleY);
    F32(pl->angleZ);
    Tag("PRCL");
    I32(int32_t(pl->colour));
    Tag("PRSP");
    I32(int32_t(pl->addColour));
    Tag("PRRV");
    // This and the next two values are single bytes without padding, so the tags after them are no
    // longer aligned to four bytes.
    bytes_.push_back(pl->flip);
    Tag("PRAL");
    bytes_.push_back(pl->blend);
    Tag("PRFL");
    bytes_.push_back(pl->filter);
    Tag("PRED");
  }
  Tag("P_ED");
}

// Works on a copy, so it can be called repeatedly and more records can still be added afterwards.
std::vector<uint8_t> CPatWriter::Finish() const {
  std::vector<uint8_t> out = bytes_;
  uint32_t end = PaniTag("_END");
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(end >> (8 * i)));
  return out;
}

bool CPatWriter::WriteFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  auto bytes = Finish();
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // If the file could not be opened, the stream is already in a failed state, the write does
  // nothing and the result is false.
  return bool(out);
}

void CPatWriter::AddDefaultRectShape() {
  CPaniShape quad;
  quad.words[0] = 1;
  const CPaniShape shapes[] = {quad};
  const std::string names[] = {"DefaultRect"};
  AddShapes(shapes, names);
}
