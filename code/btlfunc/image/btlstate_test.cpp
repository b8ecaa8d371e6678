#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/image/btlstate.h"
#include "code/btlfunc/image/btlimageio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/image/btlimageform_fixture.h"
#include "code/btlfunc/input/btlinput.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/gauge/pcgauge.h"
#include "code/btlfunc/input/btlskilllist.h"
#include "code/btlfunc/objects/btltalk.h"

namespace {

using namespace battletest;

std::vector<uint8_t> SaveEffect(const CHARA_DATA& o)
{
    std::vector<uint8_t> image(MaxEffectRecordSize(o));
    bytes::SpanWriter w(image);
    image.resize(SaveEffectRecord(w, o));
    return image;
}

std::vector<uint8_t> SavePlayer(const PLAYER_DATA& p)
{
    bytes::ByteWriter w;
    SavePlayerState(w, p);
    return w.take();
}

TEST(StateImage, FreeFighterSlotIsOneByte)
{
    CBattleWorld world;
    CBattleScope scope(world);
    EXPECT_EQ(SavePlayer(world.Player(4)), std::vector<uint8_t>{0});
    const std::vector<uint8_t> image = {0, 0xAA};
    bytes::ByteReader r(image);
    PLAYER_DATA& p = world.Player(5);
    p.inUse = 1;
    EXPECT_EQ(LoadPlayerState(p, r), 1u);
    EXPECT_EQ(p.inUse, 0);
}

TEST(StateImage, OptionalRecordsWriteOneByteWhenEmpty)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    const size_t base = SavePlayer(p).size();
    struct Case { const char* name; std::function<void(CHARA_DATA&)> set; size_t extra; };
    const Case cases[] = {
        {"override value without frames", [](CHARA_DATA& o) { o.overrides.superArmour.value = 9; }, 0},
        {"byte override running", [](CHARA_DATA& o) { o.overrides.superArmour = {9, 1, 2, 3}; }, 10},
        {"16-bit override running", [](CHARA_DATA& o) { o.overrides.status = {9, 1, 2, 3}; }, 11},
        {"32-bit override running", [](CHARA_DATA& o) { o.overrides.chipDamage = {9, 1, 2, 3}; }, 13},
        {"motion with only current speeds", [](CHARA_DATA& o) { o.ownMotion.curX = 5; o.ownMotion.curY = 6; }, 0},
        {"motion moving", [](CHARA_DATA& o) { o.knockMotion.ay = 5; }, 24},
        {"wave running", [](CHARA_DATA& o) { o.sineX.mode = 1; }, 16},
        {"catch request running", [](CHARA_DATA& o) { o.overrides.catchRequest.frames = 2; }, 11},
        {"hit rect with frame data", [](CHARA_DATA& o) { o.hitRects[3].frameRef = 1; }, 71},
        {"two child slots", [](CHARA_DATA& o) { o.children = {0, 0}; }, 8},
    };
    for (const Case& c : cases) {
        SyntheticBattle fresh;
        c.set(fresh.P(0));
        EXPECT_EQ(SavePlayer(fresh.P(0)).size(), base + c.extra) << c.name;
    }
    // An override whose frames are 0 loads back cleared, value included.
    p.overrides.superArmour.value = 9;
    p.ownMotion.curX = 5;
    const auto image = SavePlayer(p);
    bytes::ByteReader r(image);
    ASSERT_EQ(LoadPlayerState(p, r), image.size());
    EXPECT_EQ(p.overrides.superArmour.value, 0);
    EXPECT_EQ(p.ownMotion.curX, 0);
}

TEST(StateImage, ScaleIsStoredInMachineOrderAmongBigEndianWords)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    p.angle = {0x01020304, 0x05060708, 0x0A0B0C0D};
    p.scaleX = 1.0f;  // 0x3F800000
    const auto image = SavePlayer(p);
    const uint8_t angle3[] = {0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_NE(std::search(image.begin(), image.end(), std::begin(angle3), std::end(angle3)), image.end());
}

TEST(StateImage, PlayerRoundTripsAndKeepsItsExtraGauge)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    for (int i = 0; i < 10; ++i) RunBattleFrame(1, 1, 1);
    auto* gauge = static_cast<CBtlPCGauge_Quorrin*>(SetPlayerExtraGauge(p, CBtlPCGauge_Base::kTypeQuorrin));
    ASSERT_NE(gauge, nullptr);
    gauge->eventState = 11;
    gauge->eventFrames = 7;
    p.pp = {3, 2, 30, 100};
    p.usedMoves.Add("Mv_Attack");
    p.usedPatterns.Add({1, 7});
    p.children = {b.P(1).id, 0};
    p.childCount = 1;
    p.hitRects[0].frameRef = 5;
    p.hitRects[0].attack.atsn = 321;
    p.previousMove.name = "Mv_Neutral";
    p.SetPatternVariable(13, -4);
    PushInputHistoryWord(p.history, 0x123, false);
    const auto image = SavePlayer(p);

    PLAYER_DATA& q = b.P(2);
    bytes::ByteReader r(image);
    ASSERT_EQ(LoadPlayerState(q, r), image.size());
    // The copy differs only by its own id, which is not in the image.
    EXPECT_EQ(SavePlayer(q), image);
    ASSERT_NE(q.extraGauge, nullptr);
    EXPECT_EQ(q.extraGauge->GetType(), CBtlPCGauge_Base::kTypeQuorrin);
    EXPECT_EQ(static_cast<CBtlPCGauge_Quorrin&>(*q.extraGauge).eventFrames, 7);
    EXPECT_EQ(q.pp, p.pp);
    EXPECT_EQ(q.currentFrame, p.currentFrame);
    EXPECT_EQ(q.patternTable, b.data.get());
    EXPECT_EQ(q.hitRects[0].attack.atsn, 321);
    EXPECT_EQ(q.GetPatternVariable(13), -4);

    // Loading an image without a gauge deletes the gauge.
    p.extraGauge.reset();
    const auto noGauge = SavePlayer(p);
    bytes::ByteReader r2(noGauge);
    ASSERT_EQ(LoadPlayerState(q, r2), noGauge.size());
    EXPECT_EQ(q.extraGauge, nullptr);
}

// The input history travels as a block: entry by entry its four words, then its eight hold
// counters, each big-endian, as if written field by field; it reads back into the same entries.
TEST(StateImage, InputHistoryIsWrittenAsBigEndianFieldsAndReadBack)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    bytes::ByteWriter expected;
    for (size_t i = 0; i < p.history.entries.size(); ++i) {
        INPUT_HISTORY_ENTRY& e = p.history.entries[i];
        const uint32_t base = uint32_t(i) * 0x01010101u;
        e.duration = base ^ 0x80000001u;
        e.state = base ^ 0x00C0FF02u;
        e.pressed = base ^ 0x12345603u;
        e.released = base ^ 0xFEDCBA04u;
        for (size_t k = 0; k < e.hold.size(); ++k) e.hold[k] = uint16_t(0x8100u + i * 8 + k);
        for (uint32_t v : {e.duration, e.state, e.pressed, e.released}) expected.u32be(v);
        for (uint16_t h : e.hold) expected.u16be(h);
    }
    const std::vector<uint8_t> history = expected.take();
    const std::vector<uint8_t> image = SavePlayer(p);
    EXPECT_NE(std::search(image.begin(), image.end(), history.begin(), history.end()), image.end());

    PLAYER_DATA& q = b.P(2);
    bytes::ByteReader r(image);
    ASSERT_EQ(LoadPlayerState(q, r), image.size());
    for (size_t i = 0; i < p.history.entries.size(); ++i) {
        const INPUT_HISTORY_ENTRY &a = p.history.entries[i], &c = q.history.entries[i];
        ASSERT_EQ(std::tie(a.duration, a.state, a.pressed, a.released, a.hold),
                  std::tie(c.duration, c.state, c.pressed, c.released, c.hold))
            << "entry " << i;
    }
}

TEST(StateImage, TruncatedOrCorruptImagesFail)
{
    SyntheticBattle b;
    const auto image = SavePlayer(b.P(0));
    for (size_t cut : {size_t(1), size_t(40), image.size() / 2, image.size() - 1}) {
        bytes::ByteReader r(std::span<const uint8_t>(image.data(), cut));
        EXPECT_EQ(LoadPlayerState(b.P(3), r), 0u) << "cut at " << cut;
    }
}

// An effect record with every group of fields written: optional parts present, a named move and
// child slots.
PL_EFFECT* SpawnRichEffect(SyntheticBattle& b)
{
    PL_EFFECT* e = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    if (!e) return nullptr;
    e->hitRects[2].frameRef = 1;
    e->currentMove.name = "Mv_Long_Name";
    e->children.assign(3, 0);
    return e;
}

// The two forms of an effect record the battle image reads: the grouped record it writes, and the
// full record of images from before the group word (the longest one in the kept image of that
// form).
struct RECORD_FORM {
    const char* name;
    std::vector<uint8_t> image;
    size_t (*load)(CHARA_DATA&, bytes::ByteReader&);
    size_t reserve;
};

std::vector<RECORD_FORM> RecordForms(SyntheticBattle& b)
{
    PL_EFFECT* e = SpawnRichEffect(b);
    return {
        {"grouped", e ? SaveEffect(*e) : std::vector<uint8_t>{}, LoadEffectRecord, kEffectRecordWordSize + kCharaStateFixedBound},
        {"full", imagetest::LongestFullEffectRecord(), LoadCharaState, kCharaStateFixedBound},
    };
}

// An effect record with one word overwritten by 0xFFFFFFFF, at every offset: the record is read or
// refused, and a refused record stops at the bad field (an object reference out of range, a count
// larger than the record, a group word naming groups the record does not have) without handing the
// blocks behind it to their readers.
TEST(StateImage, EveryCorruptWordOfAnEffectRecordIsReadOrRefused)
{
    SyntheticBattle b;
    for (const RECORD_FORM& form : RecordForms(b)) {
        ASSERT_FALSE(form.image.empty()) << form.name;
        size_t refused = 0;
        for (size_t at = 0; at + 4 <= form.image.size(); ++at) {
            auto corrupt = form.image;
            std::fill_n(corrupt.begin() + std::ptrdiff_t(at), 4, uint8_t(0xFF));
            PL_EFFECT scratch;
            bytes::ByteReader r(corrupt);
            const size_t n = form.load(scratch, r);
            EXPECT_TRUE(n == 0 || n == r.position()) << form.name << " offset " << at;
            if (n == 0) {
                ++refused;
                EXPECT_FALSE(r.ok()) << form.name << " offset " << at;
            }
        }
        EXPECT_GT(refused, 0u) << form.name;
    }
}

// With room behind it for the largest fixed record, a record is read without a test per fixed
// field. It reads the same as a record at the very end of the image, and a corrupt word anywhere
// is read or refused as there: the lengths the image gives are tested against the room left.
TEST(StateImage, ARecordWithRoomBehindItReadsAsAtTheEnd)
{
    SyntheticBattle b;
    for (const RECORD_FORM& form : RecordForms(b)) {
        const auto& image = form.image;
        ASSERT_FALSE(image.empty()) << form.name;
        const auto withRoom = [&](const std::vector<uint8_t>& record) {
            std::vector<uint8_t> bytes = record;
            bytes.resize(record.size() + form.reserve, 0);
            return bytes;
        };
        {
            PL_EFFECT atEnd, withTail;
            bytes::ByteReader r1(image);
            ASSERT_EQ(form.load(atEnd, r1), image.size()) << form.name;
            const auto tailed = withRoom(image);
            bytes::ByteReader r3(tailed);
            ASSERT_EQ(form.load(withTail, r3), image.size()) << form.name;
            EXPECT_EQ(SaveEffect(withTail), SaveEffect(atEnd)) << form.name;
        }
        size_t refused = 0;
        for (size_t at = 0; at + 4 <= image.size(); ++at) {
            auto corrupt = image;
            std::fill_n(corrupt.begin() + std::ptrdiff_t(at), 4, uint8_t(0xFF));
            const auto tailed = withRoom(corrupt);
            PL_EFFECT scratch;
            // Slots left from before are not read into when the count is refused.
            scratch.children.assign(5000, 7);
            bytes::ByteReader r(tailed);
            const size_t n = form.load(scratch, r);
            EXPECT_TRUE(n == 0 || n == r.position()) << form.name << " offset " << at;
            EXPECT_LE(r.position(), tailed.size()) << form.name << " offset " << at;
            if (n == 0) {
                ++refused;
                EXPECT_FALSE(r.ok()) << form.name << " offset " << at;
                EXPECT_NE(scratch.children.size(), 5000u) << form.name << " offset " << at;
            } else {
                EXPECT_LE(scratch.children.size(), 3u + (tailed.size() - image.size()) / 4) << form.name << " offset " << at;
            }
        }
        EXPECT_GT(refused, 0u) << form.name;
    }
}

// An effect record leaves out its all-zero groups, and reads them back as zeros: a fresh effect's
// record is a fraction of the full one, and a field set in a group left out before comes back.
TEST(StateImage, AnEffectRecordLeavesOutItsZeroGroups)
{
    SyntheticBattle b;
    PL_EFFECT* e = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    const size_t fresh = SaveEffect(*e).size();
    EXPECT_LT(fresh, MaxCharaStateSize(*e) / 2);
    struct Case { const char* name; std::function<void(CHARA_DATA&)> set; };
    const Case cases[] = {
        {"pattern variable", [](CHARA_DATA& o) { o.patternVariables[13] = -4; }},
        {"last pattern variable", [](CHARA_DATA& o) { o.patternVariables[19] = 1; }},
        {"motion acceleration", [](CHARA_DATA& o) { o.decayMotion[2].ay = 3; }},
        {"knock-back step", [](CHARA_DATA& o) { o.knockRequest.words[12] = 9; }},
        {"health", [](CHARA_DATA& o) { o.health = 1; }},
        {"child slot", [](CHARA_DATA& o) { o.children = {0}; }},
        {"move name", [](CHARA_DATA& o) { o.pendingMove.name = "Mv_Next"; }},
        {"bound correction", [](CHARA_DATA& o) { o.boundCorrection = -1; }},
        {"running override", [](CHARA_DATA& o) { o.overrides.chipDamage = {9, 1, 2, 3}; }},
    };
    for (const Case& c : cases) {
        SyntheticBattle fresh;
        PL_EFFECT* set = SpawnEffect(fresh.world, fresh.P(0), fresh.data.get(), 4, false);
        ASSERT_NE(set, nullptr);
        const auto before = SaveEffect(*set);
        c.set(*set);
        const auto image = SaveEffect(*set);
        EXPECT_GT(image.size(), before.size()) << c.name;
        PL_EFFECT back;
        bytes::ByteReader r(image);
        ASSERT_EQ(LoadEffectRecord(back, r), image.size()) << c.name;
        EXPECT_EQ(SaveEffect(back), image) << c.name;
        // Read over a record whose groups were all set, the left-out groups are zeroed.
        PL_EFFECT over;
        bytes::ByteReader r1(before);
        ASSERT_EQ(LoadEffectRecord(over, r1), before.size());
        bytes::ByteReader r2(image);
        ASSERT_EQ(LoadEffectRecord(over, r2), image.size());
        bytes::ByteReader r3(before);
        ASSERT_EQ(LoadEffectRecord(over, r3), before.size());
        EXPECT_EQ(SaveEffect(over), before) << c.name << ": the group read back as zeros";
    }
}

// A record read over one whose data set is gone: the load takes the data set and the pattern
// and frame from the image and never follows the old pointers (here an address nothing may read),
// for a fighter's record and an effect's.
TEST(StateImage, ALoadDoesNotFollowTheRecordsOldPatternPointers)
{
    SyntheticBattle b;
    const auto* gone = reinterpret_cast<const CJudraData*>(uintptr_t(16));
    const auto fighter = SavePlayer(b.P(0));
    PLAYER_DATA& q = b.P(2);
    q.patternTable = gone;
    bytes::ByteReader r(fighter);
    ASSERT_EQ(LoadPlayerState(q, r), fighter.size());
    EXPECT_EQ(q.patternTable, b.P(0).patternTable);
    EXPECT_EQ(q.currentFrame, b.P(0).currentFrame);

    PL_EFFECT* e = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    e->patternTable = b.data.get();
    const auto effect = SaveEffect(*e);
    PL_EFFECT back;
    back.patternTable = gone;
    bytes::ByteReader r2(effect);
    ASSERT_EQ(LoadEffectRecord(back, r2), effect.size());
    EXPECT_EQ(back.patternTable, b.data.get());
    EXPECT_EQ(back.currentFrame, e->currentFrame);
    EXPECT_EQ(SaveEffect(back), effect);
}

// The one-pass save writes the colour flash and input groups before testing them, and takes a group
// back when all its bytes are zero; the checked save (into a span that holds only the record) tests
// each group first. Both must give the same bytes, and name the same groups in the group word,
// whichever of those groups' fields are set.
TEST(StateImage, AGroupWrittenBeforeItsTestIsLeftOutExactlyWhenItIsZero)
{
    // The group word's bits of the two groups: the nineteenth and twentieth of the record.
    constexpr uint32_t kColourGroup = 1u << 18, kInputGroup = 1u << 19;
    struct Case {
        const char* name;
        std::function<void(CHARA_DATA&)> set;
        uint32_t groups;
    };
    const Case cases[] = {
        {"both zero", [](CHARA_DATA&) {}, 0},
        {"flash byte", [](CHARA_DATA& o) { o.flash.byte = 1; }, kColourGroup},
        {"last colour half", [](CHARA_DATA& o) { o.colour.halves[2] = -1; }, kColourGroup},
        {"child count", [](CHARA_DATA& o) { o.childCount = 1; }, kColourGroup},
        {"empty child slot", [](CHARA_DATA& o) { o.children = {0}; }, kColourGroup},
        {"child slots", [](CHARA_DATA& o) { o.children = {0, 0, 5}; }, kColourGroup},
        {"released mark", [](CHARA_DATA& o) { o.rawInput.released = 1u << 24; }, kInputGroup},
        {"first input word", [](CHARA_DATA& o) { o.input.current = 1; }, kInputGroup},
        {"both", [](CHARA_DATA& o) { o.colour.word = -1; o.input.pressed = 1; }, kColourGroup | kInputGroup},
    };
    for (const Case& c : cases) {
        SyntheticBattle b;
        PL_EFFECT* e = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
        ASSERT_NE(e, nullptr);
        // A fresh effect holds both groups: the colour word starts at -1, the change marks are set.
        EXPECT_EQ(bytes::LoadU32BE(SaveEffect(*e).data()) & (kColourGroup | kInputGroup), kColourGroup | kInputGroup);
        e->colour = FLASH_STATE{};
        e->input = e->rawInput = CHARA_INPUT{0, 0, 0, 0};
        c.set(*e);
        const auto image = SaveEffect(*e);
        EXPECT_EQ(bytes::LoadU32BE(image.data()) & (kColourGroup | kInputGroup), c.groups) << c.name;
        std::vector<uint8_t> block(image.size() + 4, 0xEE);
        bytes::SpanWriter w(std::span<uint8_t>(block.data(), image.size()));
        ASSERT_LT(image.size(), MaxEffectRecordSize(*e)) << c.name << ": the span must be too small for the one-pass save";
        ASSERT_EQ(SaveEffectRecord(w, *e), image.size()) << c.name;
        EXPECT_TRUE(std::equal(image.begin(), image.end(), block.begin())) << c.name;
        EXPECT_EQ(block[image.size()], 0xEE) << c.name;
        PL_EFFECT back;
        bytes::ByteReader r(image);
        ASSERT_EQ(LoadEffectRecord(back, r), image.size()) << c.name;
        EXPECT_EQ(SaveEffect(back), image) << c.name;
    }
}

// The one-pass save writes without a bound test per field once the record's largest size fits:
// a record with every group written and every optional part present, named moves and child slots
// must not exceed it.
TEST(StateImage, TheLargestRecordFitsItsBound)
{
    SyntheticBattle b;
    PL_EFFECT* e = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    CHARA_OVERRIDES& o = e->overrides;
    o.ForEachTimed([](auto& t) { t.frames = 3; });
    o.catchRequest.frames = 2;
    for (BTLVECTOR* m : {&e->ownMotion, &e->knockMotion, &e->decayMotion[0], &e->decayMotion[1], &e->decayMotion[2]}) m->vx = 1;
    e->sineX.mode = e->sineY.mode = 1;
    for (HIT_RECT_ENTRY& h : e->hitRects) h.frameRef = 1;
    // A field of every group that a fresh effect leaves at zero.
    e->health = e->moveState = e->recoverByte = e->linkActive = 1;
    e->patternVariables[0] = e->knockState.words[0] = e->gauge.value = e->flash.word = 1;
    e->currentMove.kind1 = e->pendingMove.kind1 = 1;
    e->input.current = 1;
    e->currentMove.name.clear();
    e->pendingMove.name.clear();
    e->previousMove.name.clear();
    e->children.clear();
    const size_t fixed = SaveEffect(*e).size();
    EXPECT_EQ(fixed, MaxEffectRecordSize(*e)) << "the bound is exact for a record without strings or child slots";
    e->currentMove.name = "Mv_Long_Name";
    e->pendingMove.name = "Mv_Other";
    e->previousMove.name = "Mv_Third_One";
    e->children.assign(7, 0);
    EXPECT_EQ(SaveEffect(*e).size(), MaxEffectRecordSize(*e));

    // Written into a span that ends exactly there, the largest record takes the same bytes.
    const auto image = SaveEffect(*e);
    std::vector<uint8_t> block(image.size() + 8, 0xEE);
    bytes::SpanWriter w(std::span<uint8_t>(block.data(), image.size()));
    ASSERT_EQ(SaveEffectRecord(w, *e), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), block.begin()));
    EXPECT_EQ(block[image.size()], 0xEE);
}

// A fighter's record is written in one pass without a bound test per field once its largest size
// fits: with every optional part present (trail samples, aura, extra gauge, used moves and
// patterns, speech balloon, skill command list) and its character record at its largest, the
// record takes exactly that size, and a block that ends there holds it and nothing past it.
TEST(StateImage, TheLargestFighterRecordFitsItsBound)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    ASSERT_NE(p.aura, nullptr);
    ASSERT_NE(SetPlayerExtraGauge(p, CBtlPCGauge_Base::kTypeQuorrin), nullptr);
    p.afterImage.samples.resize(4);
    p.usedMoves.Add("Mv_Attack");
    p.usedMoves.Add("Mv_Second_Attack");
    p.usedPatterns.Add({1, 7});
    p.usedPatterns.Add({2, 8});
    p.talk = std::make_unique<CBtlTalk>();
    p.skillState.commands = std::make_shared<CBtlSkillCommandList>();
    p.skillState.commands->entries.resize(5);
    p.overrides.ForEachTimed([](auto& t) { t.frames = 3; });
    p.overrides.catchRequest.frames = 2;
    for (BTLVECTOR* m : {&p.ownMotion, &p.knockMotion, &p.decayMotion[0], &p.decayMotion[1], &p.decayMotion[2]}) m->vx = 1;
    p.sineX.mode = p.sineY.mode = 1;
    for (HIT_RECT_ENTRY& h : p.hitRects) h.frameRef = 1;
    p.currentMove.name = "Mv_Long_Name";
    p.pendingMove.name = "Mv_Other";
    p.previousMove.name = "Mv_Third_One";
    p.children.assign(7, 0);
    const std::vector<uint8_t> image = SavePlayer(p);
    EXPECT_EQ(image.size(), MaxPlayerStateSize(p)) << "the bound is exact for a record with every part at its largest";

    std::vector<uint8_t> block(image.size() + 8, 0xEE);
    bytes::SpanWriter w(std::span<uint8_t>(block.data(), image.size()));
    ASSERT_EQ(SavePlayerState(w, p), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), block.begin()));
    EXPECT_TRUE(std::all_of(block.begin() + std::ptrdiff_t(image.size()), block.end(), [](uint8_t v) { return v == 0xEE; }));
}

// A fighter (with its extra gauge, used moves and history) and an effect written into a block
// that ends anywhere inside their image: the writer fails, what it wrote is the start of the image
// a growing buffer takes, and nothing past the block is touched.
TEST(StateImage, ARecordCutShortByItsBlockFailsAndWritesOnlyInsideIt)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    ASSERT_NE(SetPlayerExtraGauge(p, CBtlPCGauge_Base::kTypeQuorrin), nullptr);
    p.usedMoves.Add("Mv_Attack");
    p.previousMove.name = "Mv_Neutral";
    PushInputHistoryWord(p.history, 0x123, false);
    PL_EFFECT* e = SpawnEffect(b.world, p, b.data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    e->children.assign(3, 0);
    RunBattleFrame(1, 1, 1);
    const struct {
        const char* name;
        std::vector<uint8_t> image;
        std::function<size_t(bytes::SpanWriter&)> save;
    } cases[] = {
        {"fighter", SavePlayer(p), [&](bytes::SpanWriter& w) { return SavePlayerState(w, p); }},
        {"effect", SaveEffect(*e), [&](bytes::SpanWriter& w) { return SaveEffectRecord(w, *e); }},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.image.empty()) << c.name;
        for (size_t size = 0; size <= c.image.size(); ++size) {
            std::vector<uint8_t> block(size + 16, 0xEE);
            bytes::SpanWriter w(std::span<uint8_t>(block.data(), size));
            c.save(w);
            EXPECT_EQ(w.ok(), size == c.image.size()) << c.name << " in " << size << " bytes";
            EXPECT_TRUE(std::equal(block.begin(), block.begin() + std::ptrdiff_t(w.position()), c.image.begin()))
                << c.name << " in " << size << " bytes";
            EXPECT_TRUE(std::all_of(block.begin() + std::ptrdiff_t(size), block.end(), [](uint8_t v) { return v == 0xEE; }))
                << c.name << " in " << size << " bytes";
        }
    }
}

// A snapshot block too small for the battle: the save answers 0 and writes nothing past the block,
// wherever the block ends; a block of the image's size takes the same bytes as a growing image.
TEST(StateImage, ABlockTooSmallForTheBattleIsRefusedWithoutWritingPastIt)
{
    SyntheticBattle b;
    for (int i = 0; i < 20; ++i) SpawnEffect(b.world, b.P(i % 2), b.data.get(), 4, false);
    RunBattleFrame(1, 1, 1);
    const auto image = b.world.SaveState();
    ASSERT_FALSE(image.empty());
    for (size_t size : {size_t(0), size_t(100), image.size() / 3, image.size() / 2, image.size() - 1}) {
        std::vector<uint8_t> block(size + 64, 0xEE);
        EXPECT_EQ(b.world.SaveState(std::span<uint8_t>(block.data(), size)), 0u) << "block of " << size;
        EXPECT_TRUE(std::all_of(block.begin() + std::ptrdiff_t(size), block.end(), [](uint8_t v) { return v == 0xEE; }))
            << "block of " << size;
    }
    std::vector<uint8_t> exact(image.size());
    ASSERT_EQ(b.world.SaveState(std::span<uint8_t>(exact)), image.size());
    EXPECT_EQ(exact, image);
}

TEST(BattleState, SaveStepLoadCompareAfterFrames)
{
    SyntheticBattle b;
    for (int i = 0; i < 5; ++i) SpawnEffect(b.world, b.P(i % 2), b.data.get(), 4, false);
    b.world.slowMotion.Add({0, 40, 3000, 0, 0, 0}, 0);
    for (int i = 0; i < 20; ++i) RunBattleFrame(1, 1, 1);
    chara::ChangePattern(b.P(0), 1, 0);
    b.world.stopList.Add({1, 4, 0, 10, 1});
    const std::vector<uint8_t> saved = b.world.SaveState();

    std::vector<std::vector<uint8_t>> run1;
    for (int i = 0; i < 30; ++i) {
        RunBattleFrame(1, 1, 1);
        run1.push_back(b.world.SaveState());
    }
    ASSERT_NE(run1.back(), saved);
    ASSERT_TRUE(b.world.LoadState(saved));
    EXPECT_EQ(b.world.SaveState(), saved);
    for (int i = 0; i < 30; ++i) {
        RunBattleFrame(1, 1, 1);
        ASSERT_EQ(b.world.SaveState(), run1[size_t(i)]) << "frame " << i;
    }
}

TEST(BattleState, ACorruptImageIsRefusedAndLosesNothing)
{
    SyntheticBattle b;
    for (int i = 0; i < 3; ++i) RunBattleFrame(1, 1, 1);
    const auto before = b.world.SaveState();
    auto corrupt = before;
    corrupt.resize(corrupt.size() / 3);
    EXPECT_FALSE(b.world.LoadState(corrupt));
    EXPECT_EQ(b.world.SaveState(), before);
    EXPECT_FALSE(b.world.LoadState({}));
    auto trailing = before;
    trailing.push_back(0);
    EXPECT_FALSE(b.world.LoadState(trailing));
    EXPECT_EQ(b.world.SaveState(), before);
}

// A load decodes into a scratch world first: an image refused at its very end (after the
// direction tables were read from it) leaves the live battle and its tables as they were; a good
// image then loads into the same battle, with its effects.
TEST(BattleState, ARefusedImageLeavesTheProcessWideTables)
{
    SyntheticBattle b;
    for (int i = 0; i < 4; ++i) SpawnEffect(b.world, b.P(i % 2), b.data.get(), 4, false);
    RunBattleFrame(1, 1, 1);
    const auto image = b.world.SaveState();
    const auto mirror = Battle().directionTables.mirror;
    for (int i = 0; i < 6; ++i) RunBattleFrame(1, 1, 1);
    Battle().directionTables.mirror[3] = 77;
    const auto before = b.world.SaveState();
    auto trailing = image;
    trailing.push_back(0);
    EXPECT_FALSE(b.world.LoadState(trailing));
    EXPECT_EQ(Battle().directionTables.mirror[3], 77);
    EXPECT_EQ(b.world.SaveState(), before);

    ASSERT_TRUE(b.world.LoadState(image));
    EXPECT_EQ(Battle().directionTables.mirror, mirror);
    EXPECT_EQ(b.world.SaveState(), image);
    ASSERT_TRUE(b.world.LoadState(before));
    EXPECT_EQ(b.world.SaveState(), before) << "a second load reuses the scratch world";
    Battle().directionTables.mirror = mirror;
}

} // namespace

// A fixed record image is written without a test per field once its field list is known to fit:
// the list of a word, a wide word and a flag (13 bytes) fills a 13-byte image; a shorter buffer,
// or a size the list does not fit, writes nothing and answers 0.
TEST(BattleState, AFixedRecordImageIsWrittenOnlyWhereItsFieldListFits)
{
    struct RECORD {
        int32_t word = 0x01020304;
        uint64_t wide = 0x05060708090A0B0Cull;
        uint8_t flag = 7;
    };
    const auto visit = [](auto& io, auto& r) {
        io.Word(r.word);
        io.Wide(r.wide);
        io.Flag(r.flag);
    };
    struct CASE {
        size_t buffer, size, answer;
    };
    for (const CASE& c : {CASE{13, 13, 13}, CASE{16, 13, 13}, CASE{12, 13, 0}, CASE{16, 12, 0}}) {
        std::vector<uint8_t> out(c.buffer, 0xEE);
        const RECORD record;
        EXPECT_EQ(SaveRecordImage(record, std::span<uint8_t>(out), c.size, visit), c.answer) << c.buffer << " " << c.size;
        if (c.answer == 0) {
            EXPECT_EQ(std::count(out.begin(), out.end(), 0xEE), long(c.buffer)) << "nothing written";
            continue;
        }
        const std::vector<uint8_t> image = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1};
        EXPECT_TRUE(std::equal(image.begin(), image.end(), out.begin()));
        RECORD back{0, 0, 0};
        EXPECT_EQ(LoadRecordImage(back, std::span<const uint8_t>(out), c.size, visit), c.size);
        EXPECT_EQ(back.word, record.word);
        EXPECT_EQ(back.wide, record.wide);
        EXPECT_EQ(back.flag, 1);
    }
}
