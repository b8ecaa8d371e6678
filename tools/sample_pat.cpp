/*
 * Draws a small emblem page in memory, cuts it into parts, and arranges these as four animation
 * patterns in one ".pat" file. EmblemFile drives the work: it registers shapes, page and parts
 * with the writer, adds the patterns that refer to them by number, then lets the announce module
 * append its own before finishing. AddPatSampleData stores the result under two names and adds a
 * stub text for each effect file named in the technique table.
 */
#include "tools/sample_pat.h"

#include <cmath>
#include <set>
#include <string>

#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"
#include "tools/patwriter.h"
#include "tools/sample_announce.h"
#include "tools/sampledata.h"

namespace {

// A 256 x 256 page: a shaded disc (0, 0, 128, 128), a bar (0, 128, 256, 32) and a diamond
// (128, 0, 64, 64).
std::vector<uint32_t> EmblemPage() {
  // Zero is fully transparent, so whatever the three loops leave untouched stays invisible.
  std::vector<uint32_t> px(256 * 256, 0);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // 63.5 is the middle of pixels 0 to 127, which keeps the disc symmetric.
      float dx = float(x) - 63.5f, dy = float(y) - 63.5f;
      float r = std::sqrt(dx * dx + dy * dy);
      if (r > 62) continue;
      // With r at most 62 the shade runs from about 253 in the middle to 131 at the rim, so it
      // stays within a byte.
      uint32_t shade = uint32_t(255 - r * 2);
      px[size_t(y * 256 + x)] = 0xFF000000u | (shade << 16) | ((shade / 2) << 8) | 0x20;
    }
  for (int y = 128; y < 160; ++y)
    for (int x = 0; x < 256; ++x) {
      // Alpha peaks at 255 on row 144 and falls by 12 per row, to 63 on row 128 and 75 on row 159,
      // so it cannot go negative.
      uint32_t a = uint32_t(255 - std::abs(y - 144) * 12);
      px[size_t(y * 256 + x)] = (a << 24) | 0x00FFE080u;
    }
  for (int y = 0; y < 64; ++y)
    for (int x = 128; x < 192; ++x)
      if (std::abs(x - 160) + std::abs(y - 32) < 30) px[size_t(y * 256 + x)] = 0xFFFFFFFFu;
  return px;
}

CPaniPart Part(const char* name, int32_t u, int32_t v, int32_t w, int32_t h) {
  CPaniPart p;
  p.name = name;
  p.u = u, p.v = v, p.width = w, p.height = h;
  p.centreX = w / 2, p.centreY = h / 2;
  p.sizeX = w, p.sizeY = h;
  return p;
}

void PatternPlace(CPaniPattern& pattern, int slot, int32_t part, int32_t priority, float zoom, float angle,
           uint32_t colour, uint8_t blend = 0) {
  auto pl = std::make_unique<CPaniPlacement>();
  pl->partId = part;
  pl->priority = priority;
  pl->zoomX = pl->zoomY = zoom;
  pl->angleZ = angle;
  pl->colour = colour;
  pl->blend = blend;
  pl->filter = 1;
  pattern.placements[size_t(slot)] = std::move(pl);
}

std::vector<uint8_t> EmblemFile() {
  CPatWriter w;
  CPaniShape quad, ring, donut;
  quad.words[0] = 1;
  ring.words = {3, 0, 0, 90, 6, 24, 10000, 0, 0};
  donut.words = {4, 0, 0, 110, 12, 32, 10000, 0, 0};
  const CPaniShape shapes[] = {quad, ring, donut};
  const std::string names[] = {"DefaultRect", "ring", "donut"};
  w.AddShapes(shapes, names);
  auto page = EmblemPage();
  w.AddPage(0, "emblem", 0, 256, 256, page);
  w.AddPart(0, Part("disc", 0, 0, 128, 128));
  w.AddPart(1, Part("bar", 0, 128, 256, 32));
  w.AddPart(2, Part("diamond", 128, 0, 64, 64));
  // The ring and the donut reuse the bar's rectangle as their picture; the last argument is the
  // shape's position in the shapes array.
  w.AddPart(3, Part("ring", 0, 128, 256, 32), 1);
  w.AddPart(4, Part("donut", 0, 128, 256, 32), 2);

  // Alpha is 00 in the first and last key and FF between, which gives the fade in and out.
  struct Key {
    float zoom, angle;
    uint32_t colour;
  } keys[] = {{0.2f, 0.0f, 0x00FFFFFF}, {1.2f, 0.1f, 0xFFFFFFFF}, {1.0f, 0.5f, 0xFFFFFFFF}, {1.6f, 1.0f, 0x00FFFFFF}};
  for (int i = 0; i < 4; ++i) {
    CPaniPattern p;
    p.name = "round0" + std::to_string(i);
    // Within a layer the part queued first ends up on top: the lowest priority is the top part.
    PatternPlace(p, 0, 1, 4, keys[i].zoom * 2, 0, keys[i].colour);
    PatternPlace(p, 1, 4, 3, keys[i].zoom, keys[i].angle, keys[i].colour, 1);
    // The negated angle turns the ring against the donut.
    PatternPlace(p, 2, 3, 2, keys[i].zoom, -keys[i].angle, keys[i].colour, 1);
    PatternPlace(p, 3, 0, 1, keys[i].zoom, keys[i].angle, keys[i].colour);
    PatternPlace(p, 4, 2, 0, keys[i].zoom * 0.8f, -keys[i].angle, keys[i].colour, 1);
    w.AddPattern(i, p);
  }
  // The loop used patterns 0 to 3, so 4 is the next free number.
  AddAnnounceCallPatterns(w, 4);
  return w.Finish();
}

}  // namespace

void AddPatSampleData(CSampleDataBuilder& data) {
  auto file = EmblemFile();
  data.AddLoose("grpdat/Announce/round_d00.pat", file);
  data.AddLoose("grpdat/Announce/round_tutorial00.pat", file);
  AddAnnounceSampleData(data);
  // The effect files the technique table opens; the programs behind their techniques are the
  // program's own, so the files only have to be there.
  std::set<std::string> files;
  // The set keeps one entry per name, so a file shared by several slots is added once.
  for (const CharaTechniqueSlot& slot : kCharaTechniqueSlots) files.insert(slot.file);
  for (const std::string& f : files)
    data.AddLooseText(f, "// Techniques of this effect file are built into the program.\r\n");
}
