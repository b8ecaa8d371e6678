#include "librariesandsdks/dxtools/formats/jud6files.h"
#include "librariesandsdks/dxtools/testing/judrabytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = JudraBytes;

bool Load(const Bytes& file, CJudraData& data, int mode) { return LoadJudraMemory(file.b, &data, mode); }

// A separate-mode pattern with one frame holding one body box and a graphics block.
Bytes SeparatePattern(int number) {
  Bytes f;
  f.T("PSTR").W({number}).T("PDST").W({1}).W({0});
  f.T("AFST").T("AFGP").W({0, 12}).T("AFDL").W({4}).T("AFED");
  f.T("HRNM").W({0, -10, -40, 10, 0}).T("FEND").T("PEND");
  return f;
}

TEST(JudraFile, SignatureAndTopLevel) {
  struct Case {
    const char* name;
    Bytes file;
    bool ok;
  };
  std::vector<Case> cases;
  {
    Bytes f;
    f.Sig("Judra6DataFile", "garbage after the NUL").T("_STR").W({0}).T("_END");
    cases.push_back({"bytes after the signature's NUL are not looked at", f, true});
  }
  {
    Bytes f;
    f.Sig("Judra5DataFile").T("_STR").W({0}).T("_END");
    cases.push_back({"other signature", f, false});
  }
  {
    Bytes f;
    f.Sig().T("_BEG").W({0}).T("_END");
    cases.push_back({"missing _STR", f, false});
  }
  {
    Bytes f;
    f.Head().T("XXXX").T("YYYY").T("_END");
    cases.push_back({"unknown top-level words are skipped one at a time", f, true});
  }
  {
    Bytes f;
    f.Head();
    cases.push_back({"file ends before _END", f, false});
  }
  {
    Bytes f = Bytes().Head();
    Bytes p = SeparatePattern(3);
    f.b.insert(f.b.end(), p.b.begin(), p.b.end() - 8);  // cut inside the frame
    cases.push_back({"file ends inside a pattern", f, false});
  }
  for (const Case& c : cases) {
    CJudraDataPtr data(NewJudraData());
    EXPECT_EQ(Load(c.file, *data, kJudraModePooled), c.ok) << c.name;
    for (int n = 0; n < kJudraPatternSlots; ++n) ASSERT_EQ(data->Pattern(n), nullptr) << c.name;
  }
}

TEST(JudraFile, SeparatePatternWithGraphicsStateAndAttack) {
  Bytes f;
  f.Head().T("PSTR").W({7});
  f.T("PTIT").Raw(std::string("Stand") + std::string(27, '\0'));
  f.T("PTCN").W({6}).Raw(std::string("stand") + '\0');
  f.T("PFLG").W({0x10}).T("PUPS").W({0x103}).T("PLVL").W({9});
  f.T("PDST").W({2});
  // Frame 0.
  f.W({0});
  f.T("AFST");
  f.T("AFGP").W({0, 0x10005});          // sprite word truncated to int16: 5
  f.T("AFOF").W({-3, 4});
  f.T("AFGX").W({2, 1, 40});            // layer 2 is a .pat layer
  f.T("AFRG").W({10, 20, 30}).T("AFAL").W({1, 128});
  f.T("AFTN").W({1, 0});
  f.T("AFZM").F(2.0f).F(0.5f).T("AFPL").W({3}).T("AFRT").W({1});
  f.T("AFGX").W({7, 0, 99});            // layer 7 does not exist: scratch, dropped
  f.T("AFY2");
  f.T("AFD3").T("AFF2").T("AFFE").W({0x0A}).T("AFJP").W({-1}).T("AFLP").W({1}).T("AFCT").W({3});
  f.T("AFPA").W({0x04030201}).T("AFED");
  f.T("ASST").T("ASV0").W({0x11, 1, 2, 3, 4}).T("ASS2").T("ASF0").W({0xDEADBEEF});
  f.T("AST0").W({5, 1, 2, 3, 4}).F(1.5f).F(-2.0f).T("ASV1").W({0, 0, 0, 0, 0}).T("ASED");
  f.T("ATST").T("ATHV").W({1, 0x0305}).T("ATVV").W({7 << 16, 2 << 16}).T("ATS4");
  f.T("ATC0").W({1, 2, 3}).T("ATED");
  f.T("HRNM").W({0, -10, -40, 10, 0}).T("HRAT").W({7, 1, 2, 3, 4});
  f.T("HRFF").W({0x80000007, 0x1FF});   // attack slot 7: flag = low byte
  f.T("EFST").W({2}).T("EFTP").W({9}).T("EFPR").W({13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}).T("EFED");
  f.T("FEND");
  // Frame 1: copies box 0 and the first state block.
  f.W({0}).T("HRNS").W({29, 0}).T("ASSM").W({0}).T("FEND");
  f.T("PEND").T("_END");

  CJudraDataPtr data(NewJudraData());
  ASSERT_TRUE(Load(f, *data, kJudraModePooled));
  const CJudraPattern* p = data->Pattern(7);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->name, "Stand");
  EXPECT_STREQ(GetJudraPatternLookupName(p), "stand");
  EXPECT_EQ(p->flags, 0x10u);
  EXPECT_EQ(p->defaultPalette, 3);
  EXPECT_EQ(p->loadMode, kJudraModeSeparate);  // "PDST" in a pooled data set
  ASSERT_EQ(p->FrameCount(), 2);

  const CJudraFrame& f0 = *p->frames[0];
  EXPECT_EQ(f0.layers[0].sprite, 5);
  EXPECT_EQ(f0.layers[0].offsetX, -3);
  EXPECT_EQ(f0.layers[0].offsetY, 4);
  const CJudraLayer& l2 = f0.layers[2];
  EXPECT_EQ(l2.kind, 1);
  EXPECT_EQ(l2.sprite, 40);
  EXPECT_EQ(l2.red, 10);
  EXPECT_EQ(l2.blue, 30);
  EXPECT_EQ(l2.blend, 1);
  EXPECT_EQ(l2.alpha, 128);
  EXPECT_EQ(l2.rotY, 0.5f);  // horizontal mirror
  EXPECT_EQ(l2.rotX, 0.0f);
  EXPECT_EQ(l2.zoomX, 2.0f);
  EXPECT_EQ(l2.drawLayer, 3);
  EXPECT_EQ(l2.rotOrder, 1);
  EXPECT_EQ(l2.offsetY, 0);   // "AFY2" went to the scratch layer
  EXPECT_EQ(f0.layers[1].sprite, -1);
  EXPECT_EQ(f0.duration, 3);
  EXPECT_EQ(f0.endCode, 2);
  EXPECT_EQ(f0.endFlags, 0x0A);
  EXPECT_EQ(f0.jumpFrame, -1);
  EXPECT_EQ(f0.loopCount, 3);
  EXPECT_EQ(f0.afpa[0], 1);
  EXPECT_EQ(f0.afpa[3], 4);

  ASSERT_NE(f0.state, nullptr);
  ASSERT_TRUE(f0.state->move.has_value());
  EXPECT_EQ(f0.state->move->flags, 0x11);
  EXPECT_EQ(f0.state->move->pairB[1], 4);
  EXPECT_EQ(f0.state->asss, 2);
  EXPECT_EQ(f0.state->asf0, 0xDEADBEEFu);
  ASSERT_TRUE(f0.state->extra.has_value());
  EXPECT_EQ(f0.state->extra->words[3], 4);
  EXPECT_EQ(f0.state->extra->floats[1], -2.0f);

  ASSERT_NE(f0.attack, nullptr);
  EXPECT_EQ(f0.attack->vectors[0].a, 3);
  EXPECT_EQ(f0.attack->vectors[0].b, 5);
  EXPECT_EQ(f0.attack->atat, 7);
  EXPECT_EQ(f0.attack->atca, 2);
  EXPECT_EQ(f0.attack->atsp, 4);
  EXPECT_EQ(f0.attack->c0, 1);
  EXPECT_EQ(f0.attack->c2, 2);
  EXPECT_EQ(f0.attack->c1, 3);

  EXPECT_EQ(f0.BodyBoxCount(), kJudraSeparateBodySlots);
  EXPECT_EQ(f0.AttackBoxCount(), kJudraSeparateAttackSlots);
  ASSERT_NE(f0.bodySlots[0], nullptr);
  EXPECT_TRUE(IsJudraBoxValid(*f0.bodySlots[0]));
  ASSERT_NE(f0.attackSlots[7], nullptr);
  EXPECT_EQ(f0.attackSlots[7]->flag, 0xFF);
  ASSERT_NE(f0.effectSlots[2], nullptr);
  EXPECT_EQ(f0.effectSlots[2]->type, 9);
  EXPECT_EQ(f0.effectSlots[2]->params[11], 12);  // the 13th value is read and dropped

  const CJudraFrame& f1 = *p->frames[1];
  ASSERT_NE(f1.bodySlots[29], nullptr);
  EXPECT_NE(f1.bodySlots[29], f0.bodySlots[0]);  // separate mode: a copy
  EXPECT_EQ(f1.bodySlots[29]->y1, -40);
  ASSERT_TRUE(f1.state->move.has_value());
  EXPECT_EQ(f1.state->move->pairA[0], 1);
  EXPECT_EQ(f1.attack, nullptr);

  EXPECT_EQ(FindJudraPattern(data.get(), "stand", 5), 7);
  EXPECT_EQ(FindJudraPattern(data.get(), "", 7), -1);
  EXPECT_EQ(FindJudraPattern(data.get(), "Stand", -1), -1);  // case-sensitive
}

// A pooled pattern: two frames, a box shared by "HRNS", state records shared by "ASSM".
Bytes PooledPattern(int number, uint32_t flags, int16_t sprite, int frames, bool attackInFrame0) {
  Bytes f;
  f.T("PSTR").W({number}).T("PFLG").W({flags});
  f.T("PDS2").W({32}).W({frames, frames + 1, 0, 0, 1, 0, 1, 0});
  for (int i = 0; i < frames; ++i) {
    f.W({0}).T("FSNH").W({3}).T("FSNA").W({1});
    f.T("AFST").T("AFGP").W({0, sprite + i}).T("AFDL").W({10 + i}).T("AFED");
    f.T("HRNM").W({0, i, -i, 20 + sprite, 40});
    if (i == 0) {
      f.T("ASST").T("ASMX").W({77}).T("ASED");
      if (attackInFrame0) f.T("ATST").T("ATGD").W({5}).T("ATED").T("HRAT").W({0, 1, 1, 9, 9});
    } else {
      f.T("HRNS").W({2, 0}).T("ASSM").W({0}).T("HRFF").W({2, 0x42});
    }
    f.T("FEND");
  }
  f.T("PEND");
  return f;
}

TEST(JudraFile, PooledPatternSharesBoxesAndStates) {
  Bytes f = Bytes().Head();
  Bytes p = PooledPattern(4, 0, 100, 2, true);
  f.b.insert(f.b.end(), p.b.begin(), p.b.end());
  f.T("_END");
  CJudraDataPtr data(NewJudraData());
  ASSERT_TRUE(Load(f, *data, kJudraModePooled));
  const CJudraPattern* pat = data->Pattern(4);
  ASSERT_NE(pat, nullptr);
  EXPECT_EQ(pat->loadMode, kJudraModePooled);
  EXPECT_EQ(pat->StateCount(), 1);
  const CJudraFrame& f0 = *pat->frames[0];
  const CJudraFrame& f1 = *pat->frames[1];
  EXPECT_EQ(f0.BodyBoxCount(), 3);
  EXPECT_EQ(f0.AttackBoxCount(), 1);
  EXPECT_EQ(f1.AttackBoxCount(), 0);  // no attack record arrived: count 0
  EXPECT_EQ(f0.EffectCount(), 0);
  // "HRNS" slot 2 shows the pattern's first box; "HRFF" on it is seen through every sharer.
  EXPECT_EQ(f1.bodySlots[2], f0.bodySlots[0]);
  EXPECT_EQ(f0.bodySlots[0]->flag, 0x42);
  EXPECT_EQ(f1.state, f0.state);
  EXPECT_EQ(f1.state->asmx, 77);
}

TEST(JudraFile, PatternAcceptanceAndLayering) {
  // Pooled data set, same pattern number in two files, the first read has flag bit 0 set:
  // the first keeps its timing, states and attacks and takes sprites, offsets and boxes.
  CJudraDataPtr data(NewJudraData());
  {
    Bytes f = Bytes().Head();
    Bytes p = PooledPattern(4, 1, 100, 3, false);
    f.b.insert(f.b.end(), p.b.begin(), p.b.end());
    f.T("_END");
    ASSERT_TRUE(Load(f, *data, kJudraModePooled));
  }
  const CJudraPattern* stored = data->Pattern(4);
  ASSERT_NE(stored, nullptr);
  const CJudraBox* thirdFrameBox = stored->frames[2]->bodySlots[0];
  {
    Bytes f = Bytes().Head();
    Bytes p = PooledPattern(4, 0, 200, 2, false);
    f.b.insert(f.b.end(), p.b.begin(), p.b.end());
    f.T("_END");
    ASSERT_TRUE(Load(f, *data, kJudraModePooled));
  }
  ASSERT_EQ(data->Pattern(4), stored);
  EXPECT_EQ(stored->flags, 0u);
  ASSERT_EQ(stored->FrameCount(), 3);
  EXPECT_EQ(stored->frames[0]->layers[0].sprite, 200);
  EXPECT_EQ(stored->frames[1]->layers[0].sprite, 201);
  EXPECT_EQ(stored->frames[2]->layers[0].sprite, 102);  // beyond the shorter count
  EXPECT_EQ(stored->frames[0]->duration, 10);           // timing stays
  EXPECT_EQ(stored->frames[0]->bodySlots[0]->x2, 220);  // boxes of the second file
  EXPECT_EQ(stored->frames[0]->AttackBoxCount(), 0);    // no attack record: no attack boxes
  // The third frame still refers to the first file's pool, which must still be alive.
  EXPECT_EQ(stored->frames[2]->bodySlots[0], thirdFrameBox);
  EXPECT_EQ(thirdFrameBox->x2, 120);
  EXPECT_EQ(thirdFrameBox->y1, -2);

  // A complete pattern (frames, bit 0 clear) is not replaced: the new one is parsed and dropped.
  {
    Bytes f = Bytes().Head();
    Bytes p = PooledPattern(4, 0, 300, 1, false);
    f.b.insert(f.b.end(), p.b.begin(), p.b.end());
    Bytes neg = PooledPattern(-1, 0, 400, 1, false);
    f.b.insert(f.b.end(), neg.b.begin(), neg.b.end());
    Bytes big = PooledPattern(1000, 0, 400, 1, false);
    f.b.insert(f.b.end(), big.b.begin(), big.b.end());
    f.T("_END");
    ASSERT_TRUE(Load(f, *data, kJudraModePooled));
  }
  EXPECT_EQ(data->Pattern(4)->frames[0]->layers[0].sprite, 200);

  // "PDS2" with size 0: not stored in pooled mode; a separate-mode pattern is stored without frames.
  {
    Bytes f = Bytes().Head();
    f.T("PSTR").W({8}).T("PDS2").W({0}).T("PEND");
    f.T("PSTR").W({9}).T("PDST").W({0}).T("PEND");
    f.T("_END");
    ASSERT_TRUE(Load(f, *data, kJudraModePooled));
  }
  EXPECT_EQ(data->Pattern(8), nullptr);
  ASSERT_NE(data->Pattern(9), nullptr);
  EXPECT_EQ(data->Pattern(9)->FrameCount(), 0);
  EXPECT_TRUE(CanStoreJudraPattern(data.get(), 9));
  EXPECT_FALSE(CanStoreJudraPattern(data.get(), 4));
}

TEST(JudraFile, CorruptRecordsAreRefused) {
  struct Case {
    const char* name;
    Bytes pattern;
  };
  std::vector<Case> cases;
  auto separate = [] {
    Bytes f;
    f.T("PSTR").W({2}).T("PDST").W({1}).W({0});
    return f;
  };
  {
    Bytes f = separate();
    f.T("HRNM").W({30, 0, 0, 1, 1}).T("FEND").T("PEND");
    cases.push_back({"body slot beyond the 30 slots", f});
  }
  {
    Bytes f = separate();
    f.T("EFST").W({8}).T("EFED").T("FEND").T("PEND");
    cases.push_back({"effect slot beyond the 8 slots", f});
  }
  {
    Bytes f = separate();
    f.T("HRNS").W({0, 0}).T("FEND").T("PEND");
    cases.push_back({"shared box that was never defined", f});
  }
  {
    Bytes f = separate();
    f.T("ASSM").W({0}).T("FEND").T("PEND");
    cases.push_back({"state block that was never read", f});
  }
  {
    Bytes f;
    f.T("PSTR").W({2}).T("PDS2").W({32}).W({1, 1, 0, 0, 0, 0, 1, 0});
    f.W({0}).T("FSNH").W({2}).T("HRNM").W({0, 0, 0, 1, 1}).T("HRNM").W({1, 0, 0, 1, 1});
    f.T("FEND").T("PEND");
    cases.push_back({"more boxes than the pool announces", f});
  }
  {
    Bytes f;
    f.T("PSTR").W({2}).T("PDS2").W({32}).W({1, 1, 0, 0, 0, 0, 1, 0});
    f.W({0}).T("HRNM").W({0, 0, 0, 1, 1}).T("FEND").T("PEND");
    cases.push_back({"pooled box without a declared slot count", f});
  }
  {
    Bytes f;
    f.T("PSTR").W({2}).T("PDS2").W({32}).W({0x7FFFFFFF, 1, 0, 0, 0, 0, 1, 0});
    cases.push_back({"frame count beyond the file", f});
  }
  {
    // Each header alone fits in what follows it; together they announce more boxes than the
    // file has words.
    Bytes f;
    f.T("PSTR").W({2});
    for (int header = 0; header < 2; ++header) f.T("PDS2").W({32}).W({0, 1000, 0, 0, 0, 0, 0, 0});
    for (int pad = 0; pad < 1010; ++pad) f.W({0});
    f.T("PEND");
    cases.push_back({"pool headers announcing more records than the file holds", f});
  }
  {
    Bytes f = separate();
    f.T("ATST").T("ATHV").W({0x40000000}).T("ATED").T("FEND").T("PEND");
    cases.push_back({"vector count beyond the file", f});
  }
  {
    Bytes f;
    f.T("PSTR").W({2}).T("PTT2").W({0xFFFFFFF0});
    cases.push_back({"name length beyond the file", f});
  }
  for (const Case& c : cases) {
    CJudraDataPtr data(NewJudraData());
    Bytes good = Bytes().Head();
    Bytes first = SeparatePattern(1);
    good.b.insert(good.b.end(), first.b.begin(), first.b.end());
    good.b.insert(good.b.end(), c.pattern.b.begin(), c.pattern.b.end());
    good.T("_END");
    EXPECT_FALSE(Load(good, *data, kJudraModePooled)) << c.name;
    EXPECT_NE(data->Pattern(1), nullptr) << c.name;  // read before the failure: stays
    EXPECT_EQ(data->Pattern(2), nullptr) << c.name;
  }
}

TEST(JudraFile, AttackVectorsOfAtv2) {
  Bytes f = Bytes().Head();
  f.T("PSTR").W({0}).T("PDST").W({1}).W({0});
  // Four entries of three pairs: entries beyond 3 and pairs beyond 2 are read and dropped.
  f.T("ATST").T("ATV2").W({4, 3});
  for (int e = 0; e < 4; ++e) {
    for (int p = 0; p < 3; ++p) f.W({e * 10 + p, -(e * 10 + p)});
  }
  f.T("ATSN").W({-5}).T("ATED").T("FEND").T("PEND").T("_END");
  CJudraDataPtr data(NewJudraData());
  ASSERT_TRUE(Load(f, *data, kJudraModeSeparate));
  const CJudraAttack& a = *data->Frame(0, 0)->attack;
  EXPECT_EQ(a.vectors[2].a, 20);
  EXPECT_EQ(a.vectors[2].b, -20);
  EXPECT_EQ(a.vectors[2].c, 21);
  EXPECT_EQ(a.vectors[1].d, -11);
  EXPECT_EQ(a.atsn, -5);
}

TEST(JudraFile, BoxValidity) {
  EXPECT_FALSE(IsJudraBoxValid(CJudraBox{0, 0, 0, 10, 0}));
  EXPECT_TRUE(IsJudraBoxValid(CJudraBox{-10, -40, 10, 0, 0}));
}

TEST(JudraFile, AttackAndBoxBlocksRoundTripBigEndian) {
  CJudraAttack a;
  a.atgd = 0x01020304;
  a.athe[0] = -2;
  a.atkk = 9;
  a.atf1 = 0xA0B0C0D0;
  a.c2 = 0x77;
  a.vectors[2].d = 0x1234;
  uint8_t block[kJudraAttackBlockSize];
  ASSERT_EQ(SaveJudraAttack(a, block), kJudraAttackBlockSize);
  EXPECT_EQ(block[0], 0x01);
  EXPECT_EQ(block[3], 0x04);
  EXPECT_EQ(block[4], 0xFF);   // "ATHE" a = -2
  EXPECT_EQ(block[5], 0xFE);
  EXPECT_EQ(block[16], 9);     // first of the nine bytes
  EXPECT_EQ(block[29], 0xA0);  // "ATF1" after the two int16
  EXPECT_EQ(block[46], 0x77);  // c2 ends the four bytes
  EXPECT_EQ(block[69], 0x12);
  EXPECT_EQ(block[70], 0x34);
  CJudraAttack b;
  ASSERT_EQ(LoadJudraAttack(b, block), kJudraAttackBlockSize);
  uint8_t again[kJudraAttackBlockSize];
  SaveJudraAttack(b, again);
  EXPECT_EQ(std::memcmp(block, again, sizeof block), 0);

  uint8_t boxBytes[8];
  ASSERT_EQ(SaveJudraBox(CJudraBox{-1, 2, 3, 4, 9}, boxBytes), 8);
  EXPECT_EQ(boxBytes[0], 0xFF);
  EXPECT_EQ(boxBytes[3], 0x02);
  CJudraBox box;
  ASSERT_EQ(LoadJudraBox(box, boxBytes), 8);
  EXPECT_EQ(box.x1, -1);
  EXPECT_EQ(box.y2, 4);
}

}  // namespace

namespace {

// Damaged copies of a valid file (bytes overwritten, the file cut short) load or are refused,
// and never read outside the file (the address-sanitised build checks the reads).
TEST(JudraFile, DamagedFilesNeverReadOutside) {
  Bytes f = Bytes().Head();
  Bytes sep = SeparatePattern(1);
  f.b.insert(f.b.end(), sep.b.begin(), sep.b.end());
  Bytes pooled = PooledPattern(2, 0, 100, 3, true);
  f.b.insert(f.b.end(), pooled.b.begin(), pooled.b.end());
  f.T("_END");
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> damaged = f.b;
    for (int k = 0; k < 3; ++k) damaged[32 + next() % (damaged.size() - 32)] = static_cast<uint8_t>(next());
    if (round % 4 == 0) damaged.resize(32 + next() % (damaged.size() - 32));
    CJudraDataPtr data(NewJudraData());
    LoadJudraMemory(damaged, data.get(), round % 2 ? kJudraModePooled : kJudraModeSeparate);
  }
}

}  // namespace

namespace {

// Loader threads make their sets in whatever order they run; numbering them in a fixed order gives
// the same ids whichever thread came first, and the look-up follows the new ids.
TEST(JudraDataIds, RenumberingFollowsTheListOrder) {
  for (bool secondFirst : {false, true}) {
    CJudraDataPtr made[2];
    made[secondFirst ? 1 : 0].reset(NewJudraData());
    made[secondFirst ? 0 : 1].reset(NewJudraData());
    const uint32_t low = std::min(made[0]->id, made[1]->id), high = std::max(made[0]->id, made[1]->id);
    CJudraData* const order[] = {made[0].get(), nullptr, made[1].get(), made[0].get()};
    RenumberJudraData(order);
    EXPECT_EQ(GetJudraDataId(made[0].get()), low) << "second made first: " << secondFirst;
    EXPECT_EQ(GetJudraDataId(made[1].get()), high);
    EXPECT_EQ(FindJudraDataById(low), made[0].get());
    EXPECT_EQ(FindJudraDataById(high), made[1].get());
  }
}

}  // namespace
