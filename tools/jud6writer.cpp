/*
 * Writes hit-box data files as a stream of four-byte tags, each followed by its values.
 * WriteJudraFile creates one CJudraFileWriter, whose constructor emits the signature and "_STR",
 * passes it through WriteJudraPattern for each pattern in list order, and ends with Finish. The
 * file-local helpers append the records of one frame to that same writer, so the order of the
 * calls is the order in the file. Many fields are left out when they hold their default value.
 */
#include "tools/jud6writer.h"

#include <bit>
#include <cstring>

namespace {

constexpr char kSignature[] = "Judra6DataFile";

// The index is stored with the layer because WriteGraphics skips unused layers, so position alone
// would not tell which layer this is. The optional tags appear only when a value differs from its
// default.
void WriteLayer(CJudraFileWriter& w, int index, const CJudraLayer& layer) {
  const CJudraLayer defaults;
  w.Tag("AFGX").Word(index).Word(layer.kind).Word(layer.sprite);
  if (layer.offsetX != 0 || layer.offsetY != 0) w.Tag("AFOF").Word(layer.offsetX).Word(layer.offsetY);
  if (layer.red != 255 || layer.green != 255 || layer.blue != 255) {
    w.Tag("AFRG").Word(layer.red).Word(layer.green).Word(layer.blue);
  }
  // Values that share a tag are written together as soon as one of them differs: blend 0 with
  // alpha 100 still writes both words.
  if (layer.blend != 0 || layer.alpha != 0) w.Tag("AFAL").Word(layer.blend).Word(layer.alpha);
  if (layer.rotX != 0.0f) w.Tag("AFAX").Float(layer.rotX);
  if (layer.rotY != 0.0f) w.Tag("AFAY").Float(layer.rotY);
  if (layer.rotZ != 0.0f) w.Tag("AFAZ").Float(layer.rotZ);
  if (layer.rotOrder != 0) w.Tag("AFRT").Word(layer.rotOrder);
  if (layer.zoomX != defaults.zoomX || layer.zoomY != defaults.zoomY) {
    w.Tag("AFZM").Float(layer.zoomX).Float(layer.zoomY);
  }
  if (layer.drawLayer != 0) w.Tag("AFPL").Word(layer.drawLayer);
}

void WriteGraphics(CJudraFileWriter& w, const CJudraGraphics& g) {
  w.Tag("AFST");
  for (int i = 0; i < kJudraLayerCount; ++i) {
    // A negative sprite marks an unused layer, which leaves no trace in the file; sprite 0 is a
    // real one and is written.
    if (g.layers[i].sprite >= 0) WriteLayer(w, i, g.layers[i]);
  }
  w.Tag("AFDL").Word(g.duration).Tag("AFFL").Word(g.endCode).Tag("AFFE").Word(g.endFlags);
  w.Tag("AFJP").Word(g.jumpFrame).Tag("AFJC").Word(g.jumpPattern);
  w.Tag("AFCT").Word(g.loopCount).Tag("AFLP").Word(g.loopFrame);
  if (g.afhk) w.Tag("AFHK").Word(g.afhk);
  if (g.afpr) w.Tag("AFPR").Word(g.afpr);
  if (g.afid) w.Tag("AFID").Word(g.afid);
  if (g.afjh) w.Tag("AFJH").Word(g.afjh);
  w.Tag("AFED");
}

void WriteBox(CJudraFileWriter& w, const char* tag, int slot, const CJudraBox& box) {
  w.Tag(tag).Word(slot).Word(box.x1).Word(box.y1).Word(box.x2).Word(box.y2);
  // The flag is a separate record that finds its box by a key: the slot number, with the top bit
  // set for attack boxes. Attack slot 2 gives 0x80000002, body slot 2 gives 2. A zero flag writes
  // no record.
  if (box.flag) w.Tag("HRFF").Word((std::strcmp(tag, "HRAT") == 0 ? 0x80000000u : 0u) | static_cast<uint32_t>(slot)).Word(box.flag);
}

}  // namespace

CJudraFileWriter::CJudraFileWriter() {
  out_.fixed_string(kSignature, 32);
  Tag("_STR").Word(0);
}

// Copies exactly four bytes without a terminator, so the argument must have at least four readable
// bytes.
CJudraFileWriter& CJudraFileWriter::Tag(const char* tag) {
  out_.bytes(tag, 4);
  return *this;
}

// Keeps the low 32 bits. The 64-bit parameter takes signed and unsigned fields alike: -20 becomes
// 0xFFFFFFEC, and a key with its top bit set passes unchanged.
CJudraFileWriter& CJudraFileWriter::Word(int64_t value) {
  out_.u32le(static_cast<uint32_t>(value));
  return *this;
}

CJudraFileWriter& CJudraFileWriter::Float(float value) {
  out_.f32le(value);
  return *this;
}

// Writes neither a length nor padding; the caller puts the length in front where the format wants
// one.
CJudraFileWriter& CJudraFileWriter::Bytes(const void* data, size_t count) {
  out_.bytes(data, count);
  return *this;
}

// Call it once, after the last pattern, since each call appends another "_END".
std::vector<uint8_t> CJudraFileWriter::Finish() {
  Tag("_END");
  return out_.take();
}

namespace {

// The state record: position status and its change, moveable byte, hits the frame's attack
// starts, and the two flag words.
void WriteState(CJudraFileWriter& w, const CJudraState& s) {
  // The opening and closing tags are written even when all fields are zero, so every frame has a
  // state record.
  w.Tag("ASST");
  if (s.asss) w.Tag("ASSS").Word(s.asss);
  if (s.asct) w.Tag("ASCT").Word(s.asct);
  if (s.asmv) w.Tag("ASMV").Word(s.asmv);
  if (s.asaa) w.Tag("ASAA").Word(s.asaa);
  if (s.asf0) w.Tag("ASF0").Word(s.asf0);
  if (s.asf1) w.Tag("ASF1").Word(s.asf1);
  w.Tag("ASED");
}

// The attack record: guard flags, the three stance entries (flags and vector for a hit, then for
// a guard), damage, hit mark, the bound effect a hit starts, levels, hit stops and the flag word.
void WriteAttack(CJudraFileWriter& w, const CJudraAttack& a) {
  // Packs two values into one word, the first in bits 8 to 15: 1 and 7 give 0x0107. Going through
  // uint8_t keeps a negative low value from spreading its sign bits over the high byte.
  auto pair = [](int16_t hi, int16_t lo) { return int64_t((uint32_t(uint8_t(hi)) << 8) | uint8_t(lo)); };
  w.Tag("ATST");
  if (a.atgd) w.Tag("ATGD").Word(a.atgd);
  // The entries are found by position after the count, so all three are written even when they are
  // zero.
  w.Tag("ATHV").Word(3);
  for (const CJudraAttackVector& v : a.vectors) w.Word(pair(v.a, v.b));
  w.Tag("ATGV").Word(3);
  for (const CJudraAttackVector& v : a.vectors) w.Word(pair(v.c, v.d));
  if (a.athe[0] || a.athe[1]) w.Tag("ATHE").Word(uint16_t(a.athe[0])).Word(uint16_t(a.athe[1]));
  // The 16-bit cast stores a negative value without sign extension: 0 and -30 are written as 0 and
  // 65506.
  if (a.atge[0] || a.atge[1]) w.Tag("ATGE").Word(uint16_t(a.atge[0])).Word(uint16_t(a.atge[1]));
  if (a.atsn) w.Tag("ATSN").Word(uint16_t(a.atsn));
  if (a.atsu) w.Tag("ATSU").Word(uint16_t(a.atsu));
  if (a.atgn) w.Tag("ATGN").Word(uint16_t(a.atgn));
  if (a.atbc) w.Tag("ATBC").Word(uint16_t(a.atbc));
  if (a.atkk) w.Tag("ATKK").Word(a.atkk);
  if (a.atsp) w.Tag("ATSP").Word(a.atsp);
  if (a.atat) w.Tag("ATAT").Word(uint16_t(a.atat));
  if (a.atf1) w.Tag("ATF1").Word(a.atf1);
  w.Tag("ATED");
}

}  // namespace

// Writes one pattern from "PSTR" to "PEND". Without frames the "PDS2" header is left out as well.
void WriteJudraPattern(CJudraFileWriter& w, const JudraPatternDesc& p) {
  w.Tag("PSTR").Word(p.number);
  if (!p.name.empty()) {
    // The name is cut to 32 bytes and has no terminator. The lookup name below is not cut, and its
    // length includes the terminator: "walk" is stored with length 5.
    w.Tag("PTT2").Word(static_cast<int64_t>(std::min<size_t>(p.name.size(), 32)));
    w.Bytes(p.name.data(), std::min<size_t>(p.name.size(), 32));
  }
  if (!p.lookupName.empty()) {
    w.Tag("PTCN").Word(static_cast<int64_t>(p.lookupName.size() + 1)).Bytes(p.lookupName.c_str(), p.lookupName.size() + 1);
  }
  if (p.flags) w.Tag("PFLG").Word(p.flags);
  if (p.defaultPalette) w.Tag("PUPS").Word(p.defaultPalette);
  // The pool sizes precede the frames in the file, so they are summed in a pass of their own. They
  // must count exactly what the frame loop below writes; a new kind of pooled record needs a
  // change in both places.
  size_t boxes = 0, attacks = 0, effects = 0, ifs = 0;
  for (const JudraFrameDesc& f : p.frames) {
    boxes += f.bodyBoxes.size() + f.attackBoxes.size();
    attacks += f.hasAttack ? 1 : 0;
    effects += f.effects.size();
    ifs += f.ifRecords.size();
  }
  if (!p.frames.empty()) {
    // 32 is the byte size of the eight words that follow. Three frames with one body box each, one
    // of them with an attack and an attack box, give 3, 4, 0, 0, 1, 0, 3, 0.
    w.Tag("PDS2").Word(32);
    w.Word(static_cast<int64_t>(p.frames.size())).Word(static_cast<int64_t>(boxes));
    w.Word(static_cast<int64_t>(effects)).Word(static_cast<int64_t>(ifs));
    w.Word(static_cast<int64_t>(attacks)).Word(0).Word(static_cast<int64_t>(p.frames.size())).Word(0);
    for (const JudraFrameDesc& f : p.frames) {
      // In this form a frame opens with a zero word instead of a tag, and closes with "FEND".
      w.Word(0);
      // The frame's own counts come before its records. Both box counts are written even when
      // zero, the effect and pattern command counts only when there are some.
      w.Tag("FSNH").Word(static_cast<int64_t>(f.bodyBoxes.size()));
      w.Tag("FSNA").Word(static_cast<int64_t>(f.attackBoxes.size()));
      if (!f.effects.empty()) w.Tag("FSNE").Word(static_cast<int64_t>(f.effects.size()));
      if (!f.ifRecords.empty()) w.Tag("FSNI").Word(static_cast<int64_t>(f.ifRecords.size()));
      WriteGraphics(w, f.graphics);
      WriteState(w, f.state);
      if (f.hasAttack) WriteAttack(w, f.attack);
      for (size_t i = 0; i < f.effects.size(); ++i) {
        const CJudraEffect& e = f.effects[i];
        w.Tag("EFST").Word(static_cast<int64_t>(i));
        // The 12 must match the number of elements in e.params, all of which follow; the 10 for
        // the pattern commands below is tied to r.params in the same way.
        w.Tag("EFTP").Word(e.type).Tag("EFNO").Word(e.number).Tag("EFPR").Word(12);
        for (int32_t v : e.params) w.Word(v);
        w.Tag("EFED");
      }
      for (size_t i = 0; i < f.ifRecords.size(); ++i) {
        const CJudraIfRecord& r = f.ifRecords[i];
        w.Tag("IFST").Word(static_cast<int64_t>(i));
        w.Tag("IFTP").Word(r.type).Tag("IFPR").Word(10);
        for (int32_t v : r.params) w.Word(v);
        w.Tag("IFED");
      }
      // The slot is the position in the vector, so slots run from 0 without gaps.
      for (size_t i = 0; i < f.bodyBoxes.size(); ++i) WriteBox(w, "HRNM", static_cast<int>(i), f.bodyBoxes[i]);
      for (size_t i = 0; i < f.attackBoxes.size(); ++i) WriteBox(w, "HRAT", static_cast<int>(i), f.attackBoxes[i]);
      w.Tag("FEND");
    }
  }
  w.Tag("PEND");
}

std::vector<uint8_t> WriteJudraFile(const std::vector<JudraPatternDesc>& patterns) {
  CJudraFileWriter w;
  for (const JudraPatternDesc& p : patterns) WriteJudraPattern(w, p);
  return w.Finish();
}
