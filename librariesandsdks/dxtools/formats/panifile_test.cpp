/*
 * Checks the PAni parser against byte images built in memory, so the parse tests need no data
 * files. FullFile lays out one sound file tag by tag; one test compares the parsed lists with it,
 * another cuts it at each shorter length, and another frees the result. The remaining tests build
 * small files of their own or call the unpacking and path helpers directly. Parse joins the byte
 * builder to ParsePaniFile, and a null result means the bytes were refused.
 */
#include "librariesandsdks/dxtools/formats/panifile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "librariesandsdks/dxtools/testing/patbytes.h"

namespace {

using PaniFileBytes = PatBytes;

std::unique_ptr<CPaniFileData> Parse(const PaniFileBytes& b) { return ParsePaniFile(b.b, false); }

// The values here and the expectations in ReadsAFileLaidOutByHand belong together, so a changed
// number or tag must be followed there. Neighbouring fields such as 10, 20, 30, 40 differ, which
// makes swapped reads show up.
PaniFileBytes FullFile() {
  PaniFileBytes f;
  f.Header();
  f.I(0x12345678);  // an unknown word at chunk level is skipped
  // Two shapes of 20 words each, with names.
  f.Tag("VEST").I(2).I(20);
  // Word w of shape s holds s * 100 + w, so a value tells where it came from: 115 is word 15 of
  // shape 1.
  for (int s = 0; s < 2; ++s)
    for (int w = 0; w < 20; ++w) f.I(s * 100 + w);
  f.Tag("VNST").Str("ring", 32).Str("cone", 32).Tag("VNED");
  f.Tag("PGST").I(1).Tag("PGNM").Str("Menu\x83" "A_PAGE", 32).Tag("PGTP").I(3);
  f.Tag("PGT2").I(4).I(1).I(1).I(0).I(0).I(0).Raw({1, 2, 3, 4});  // passed over by its byte count
  // One pixel at 24 bits takes 3 bytes, and 2 rows make the 6 raw bytes given. Rows are packed
  // without padding; a reader that rounded them up to 4 bytes would take 8 and swallow half of the
  // end tag.
  f.Tag("PGTX").I(1).I(2).I(24).Raw({1, 2, 3, 4, 5, 6}).Tag("PGED");  // and by its rows
  // Part names carry a length byte before their characters, unlike the fixed 32-byte shape and
  // page names.
  f.Tag("PPST").I(7).Tag("PPNA").Raw({4}).Str("part", 4).Tag("PPTP").I(1).Tag("PPTX").I(2);
  f.Tag("PPUV").I(10).I(20).I(30).I(40).Tag("PPCC").I(5).I(6).Tag("PPSS").I(31).I(41);
  // The word after the shape index is no tag, so unknown words must be stepped over inside a part
  // too. The palette word 0x1F3 needs more than eight bits; its low byte 0xF3 is what the test
  // expects back.
  f.Tag("PPJP").I(-1).I(-2).Tag("PPPA").I(0x1F3).Tag("PPPP").I(1).I(0x0BADF00D).Tag("PPED");
  f.Tag("P_ST").I(2).Tag("PANA").Raw({3}).Str("cur", 3);
  f.Tag("PRST").I(4).Tag("PRID").I(7).Tag("PRPR").I(9).Tag("PRXY").I(-3).I(12);
  f.Tag("PRAN").F(0.25f).Tag("PRZM").F(2.0f).F(0.5f);
  f.Tag("PRCL").I(int32_t(0x80FF0000)).Tag("PRSP").I(0x00102030);
  f.Tag("PRRV").Raw({3}).Tag("PRAL").Raw({1}).Tag("PRFL").Raw({1}).Tag("PRED");
  // Slot 79 is the highest one accepted, as the corrupt-file cases refuse 80. This placement names
  // no part, zoom or colour, so it shows the defaults.
  f.Tag("PRST").I(79).Tag("PRAN").F(0.5f).Tag("PRA3").I(4).F(0.1f).F(0.2f).F(0.3f).Tag("PRED");
  f.Tag("P_ED");
  f.Tag("_END");
  return f;
}

TEST(PaniFile, ReadsAFileLaidOutByHand) {
  auto d = Parse(FullFile());
  ASSERT_NE(d, nullptr);

  ASSERT_EQ(d->shapes.size(), 2u);
  EXPECT_EQ(d->shapes[1]->words[0], 100);
  EXPECT_EQ(d->shapes[1]->words[15], 115);  // words 16..19 were read and dropped
  EXPECT_EQ(d->shapeNames[0], "ring");

  CPaniTexPage* page = d->GetPage(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(d->GetPage(0), nullptr);
  // The file gives the single word 3 for this page, and the result is expected to carry 3 in both
  // 16-bit halves.
  EXPECT_EQ(page->pageWord, 0x00030003);
  EXPECT_EQ(page->name, "menu\x83" "A_page");  // the trail byte of a double-byte char stays

  CPaniPart* part = d->GetPart(7);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->name, "part");
  EXPECT_EQ(part->page, 1);
  EXPECT_EQ(uint32_t(part->wordE), 0x02000200u);
  EXPECT_EQ(part->u, 10);
  EXPECT_EQ(part->height, 40);
  EXPECT_EQ(part->centreY, 6);
  EXPECT_EQ(part->sizeX, 31);
  EXPECT_EQ(part->wordJ2, -2);
  EXPECT_EQ(part->paletteEntry, 0xF3);
  EXPECT_EQ(d->GetShapeIndex(7), 1);
  EXPECT_EQ(d->GetShapeOfPart(7), d->shapes[1].get());

  CPaniPattern* p = d->GetPattern(2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "cur");
  EXPECT_EQ(p->orderCount, -1);
  const CPaniPlacement* a = p->placements[4].get();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->partId, 7);
  EXPECT_EQ(a->priority, 9);
  EXPECT_EQ(a->x, -3);
  EXPECT_EQ(a->y, 12);
  EXPECT_EQ(a->angleX, 0.0f);  // "PRAN" alone keeps x and y at 0
  EXPECT_EQ(a->angleZ, 0.25f);
  EXPECT_EQ(a->zoomY, 0.5f);
  EXPECT_EQ(a->colour, 0x80FF0000u);
  EXPECT_EQ(a->addColour, 0x00102030u);
  EXPECT_EQ(a->flip, 3);
  EXPECT_EQ(a->blend, 1);
  EXPECT_EQ(a->filter, 1);
  const CPaniPlacement* b = p->placements[79].get();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->partId, -1);  // defaults
  EXPECT_EQ(b->zoomX, 1.0f);
  EXPECT_EQ(b->colour, 0xFFFFFFFFu);
  EXPECT_EQ(b->wordB, 4);
  EXPECT_EQ(b->angleZ, 0.3f);  // a later "PRA3" overwrites angle z
  EXPECT_EQ(p->placements[0], nullptr);
}

TEST(PaniFile, SignatureDecidesOnBytesZeroToTwelve) {
  PaniFileBytes ok;
  // Twelve letters and a zero fill bytes 0 to 12; the 19 bytes after them complete the 32-byte
  // header and may hold anything. Changing byte 12, the terminator, is therefore enough to be
  // refused.
  ok.Str("PAniDataFile", 13).Raw({'x', 'y', 'z'}).Str("junk", 16).Tag("_STR").Tag("_END");
  EXPECT_NE(Parse(ok), nullptr);
  PaniFileBytes bad = ok;
  bad.b[12] = '!';
  EXPECT_EQ(Parse(bad), nullptr);
  EXPECT_FALSE(IsPaniSignature(bad.b));
  PaniFileBytes noStr;
  noStr.Str("PAniDataFile", 32).Tag("_XXX").Tag("_END");
  EXPECT_EQ(Parse(noStr), nullptr);
}

TEST(PaniFile, FileWithoutShapesGetsTheDefaultRect) {
  PaniFileBytes f;
  // The part names no shape, so its index must come out as 0, which is where the default rectangle
  // is placed.
  f.Header().Tag("PPST").I(3).Tag("PPUV").I(0).I(0).I(8).I(8).Tag("PPED").Tag("_END");
  auto d = Parse(f);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->shapes.size(), 1u);
  EXPECT_EQ(d->shapes[0]->type(), 1);
  EXPECT_EQ(d->shapeNames[0], "DefaultRect");
  EXPECT_EQ(d->GetShapeIndex(3), 0);
}

TEST(PaniFile, ShortShapeRecordsLeaveUpperWordsZero) {
  PaniFileBytes f;
  // One shape of four words: 3, 1, 2, 3. The next word, 0xDEAD, stands where the name block could
  // begin, and 0xEE is the extra word consumed with it, which leaves the reader exactly on the end
  // tag.
  f.Header().Tag("VEST").I(1).I(4).I(3).I(1).I(2).I(3).I(0xDEAD).I(0xEE).Tag("_END");
  auto d = Parse(f);  // no "VNST": that word ends the chunk and one more is read
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->shapes.size(), 1u);
  EXPECT_EQ(d->shapes[0]->words[3], 3);
  EXPECT_EQ(d->shapes[0]->words[4], 0);
  EXPECT_EQ(d->shapes[0]->words[15], 0);
}

TEST(PaniFile, ListsGrowToLargeIndexes) {
  PaniFileBytes f;
  f.Header().Tag("P_ST").I(4100).Tag("P_ED").Tag("PGST").I(5).Tag("PGED").Tag("_END");
  auto d = Parse(f);
  ASSERT_NE(d, nullptr);
  // An index is also a position, so index 4100 needs 4101 entries; the pages below index 5 stay
  // null in the same way.
  EXPECT_EQ(d->patterns.size(), 4101u);
  EXPECT_NE(d->GetPattern(4100), nullptr);
  ASSERT_EQ(d->pages.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d->GetPage(i), nullptr);
  EXPECT_NE(d->GetPage(5), nullptr);
}

TEST(PaniFile, SecondPartOfAnIdReplacesTheFirstAndEmptyRectanglesAreDropped) {
  PaniFileBytes f;
  f.Header();
  f.Tag("PPST").I(1).Tag("PPUV").I(0).I(0).I(4).I(4).Tag("PPED");
  f.Tag("PPST").I(2).Tag("PPUV").I(0).I(0).I(4).I(4).Tag("PPED");
  // Part 1 took slot 0 and part 2 slot 1. This second part 1 frees slot 0 before it is stored, so
  // partMap[1] is 0 again and the list does not grow.
  f.Tag("PPST").I(1).Tag("PPUV").I(9).I(0).I(4).I(4).Tag("PPPP").I(3).Tag("PPED");
  // A width of 0 makes the rectangle empty and the part is dropped, but its shape index 2 has been
  // recorded by then. The file has just the default shape, so looking up that shape gives null.
  f.Tag("PPST").I(5).Tag("PPUV").I(0).I(0).I(0).I(4).Tag("PPPP").I(2).Tag("PPED");
  f.Tag("_END");
  auto d = Parse(f);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->GetPart(1), nullptr);
  EXPECT_EQ(d->GetPart(1)->u, 9);
  EXPECT_EQ(d->partMap[1], 0);  // the freed first slot was reused
  EXPECT_EQ(d->GetPart(5), nullptr);
  EXPECT_EQ(d->partMap[5], -1);
  EXPECT_EQ(d->shapeMap[5], 2);  // "PPPP" stays even for a dropped part
  EXPECT_EQ(d->GetShapeOfPart(5), nullptr);  // index past the shape list: none
}

TEST(PaniFile, CorruptFilesAreRefused) {
  struct Case {
    const char* what;
    PaniFileBytes body;
  };
  // Each body breaks one rule between a good header and end tag, so the refusal comes from the
  // body. Shapes of no words need their own check: 65536 shapes times 0 words claims no data, and
  // a test against the remaining bytes alone would let it through.
  std::vector<Case> cases = {
      {"part id 2000", PaniFileBytes().Tag("PPST").I(2000).Tag("PPED")},
      {"negative part id", PaniFileBytes().Tag("PPST").I(-1).Tag("PPED")},
      {"placement slot 80", PaniFileBytes().Tag("P_ST").I(0).Tag("PRST").I(80).Tag("PRED").Tag("P_ED")},
      {"negative pattern index", PaniFileBytes().Tag("P_ST").I(-2).Tag("P_ED")},
      {"huge pattern index", PaniFileBytes().Tag("P_ST").I(0x7FFFFFFF).Tag("P_ED")},
      {"negative page", PaniFileBytes().Tag("PGST").I(-1).Tag("PGED")},
      {"name length 32", PaniFileBytes().Tag("P_ST").I(0).Tag("PANA").Raw({32}).Str("x", 32).Tag("P_ED")},
      {"shape count past the data", PaniFileBytes().Tag("VEST").I(1000).I(16).Tag("VNED").I(0)},
      {"negative words per shape", PaniFileBytes().Tag("VEST").I(1).I(-1).Tag("VNED").I(0)},
      {"shapes of no words", PaniFileBytes().Tag("VEST").I(65536).I(0).Tag("VNED").I(0)},
      {"image rows past the data", PaniFileBytes().Tag("PGST").I(0).Tag("PGTX").I(4).I(4).I(32).I(0)},
      {"zero-sized image", PaniFileBytes().Tag("PGST").I(0).Tag("PGTX").I(0).I(4).I(32).Tag("PGED")},
      {"image byte count past the data",
       PaniFileBytes().Tag("PGST").I(0).Tag("PGT2").I(100).I(1).I(1).I(0).I(0).I(0).Tag("PGED")},
      {"chunk without its end", PaniFileBytes().Tag("PPST").I(1).Tag("PPUV").I(1).I(1).I(1).I(1)},
  };
  for (auto& c : cases) {
    PaniFileBytes f;
    f.Header();
    f.b.insert(f.b.end(), c.body.b.begin(), c.body.b.end());
    f.Tag("_END");
    EXPECT_EQ(Parse(f), nullptr) << c.what;
  }
}

TEST(PaniFile, EveryTruncationOfAGoodFileIsRefused) {
  PaniFileBytes f = FullFile();
  // The loop stops one byte short of the whole file, so even a cut inside the final end tag must
  // be refused, although all lists are complete by then. Length 0 covers empty input.
  for (size_t n = 0; n < f.b.size(); ++n) {
    std::span<const uint8_t> prefix(f.b.data(), n);
    EXPECT_EQ(ParsePaniFile(prefix, false), nullptr) << n;
  }
}

TEST(PaniFile, RunLengthUnpack) {
  // Byte 12 starts the unpacked size, here 7. In the data the three bytes 0, 'z', 4 stand for four
  // z, so 'A', the run, 'B' and 'C' give seven bytes.
  std::vector<uint8_t> packed = {0xFF, 0x0B, 16, 1, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0,
                                 'A', 0, 'z', 4, 'B', 'C'};
  std::vector<uint8_t> out;
  ASSERT_TRUE(UnpackPaniImagePayload(packed, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "AzzzzBC");

  // A run longer than the room left stops at the unpacked size.
  packed[12] = 3;
  ASSERT_TRUE(UnpackPaniImagePayload(packed, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "Azz");

  // Input that ends before the unpacked size, or a header longer than the payload, is refused.
  packed[12] = 50;
  EXPECT_FALSE(UnpackPaniImagePayload(packed, out));
  // The size goes back to 7 first, so the refusal can come just from the header length: 200 is
  // more than the 22 bytes of the payload.
  packed[12] = 7;
  packed[2] = 200;
  EXPECT_FALSE(UnpackPaniImagePayload(packed, out));

  // A payload without the packed header is the image itself.
  std::vector<uint8_t> plain = {'B', 'M', 1, 2};
  ASSERT_TRUE(UnpackPaniImagePayload(plain, out));
  EXPECT_EQ(out, plain);
}

TEST(PaniFile, PathGetsThePatExtension) {
  // A dot counts as the start of an extension when it follows the last separator, slash or
  // backslash; dots in directory names stay. An empty path stays empty and does not become a bare
  // extension.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"grpdat/menu/title.png", "grpdat/menu/title.pat"},
      {"grpdat/menu/title", "grpdat/menu/title.pat"},
      {"./grp.v2/title", "./grp.v2/title.pat"},
      {"a\\b.c\\d.dds", "a\\b.c\\d.pat"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(PaniFilePath(c.in), c.out) << c.in;
  EXPECT_EQ(LoadPaniFile("", true), nullptr);
}

TEST(PaniFile, FreeEmptiesEveryList) {
  auto d = Parse(FullFile());
  ASSERT_NE(d, nullptr);
  // Freeing empties the lists but leaves the object itself to the unique_ptr, which is why its
  // members can still be read below.
  FreePaniFileData(d.get());
  EXPECT_TRUE(d->patterns.empty());
  EXPECT_TRUE(d->parts.empty());
  EXPECT_TRUE(d->shapes.empty());
  EXPECT_TRUE(d->pages.empty());
  FreePaniFileData(d.get());  // a second free is harmless
}

}  // namespace
