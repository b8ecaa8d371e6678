// The rollback snapshot, field by field: for each record a snapshot block of the rollback layout
// carries, a value set before the save comes back after the battle was disturbed and the snapshot
// loaded. A field that the snapshot left out would keep the disturbed value.
#include "code/sceneproc/battle/battleonline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlglobals.h"
#include "network/match/matchlayercontrol.h"
#include "network/match/matchseries.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"
#include "network/rollback/deferredachievement.h"

namespace {

using namespace battletest;

// A short digest of a byte image, to compare records that have no single value to read.
int64_t Digest(const std::vector<uint8_t>& bytes)
{
    // Each byte is mixed in by an exclusive or followed by a multiplication, so the order of the
    // bytes counts as well as their values. The unsigned arithmetic wraps by definition, and the
    // final cast only fits the result to the type that the getters return.
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return int64_t(h);
}

int64_t ProfilesDigest()
{
    // The buffer has room for three profile images, and the live profiles are written into it by
    // the snapshot's own writer. The digest therefore covers what that writer stores, not just the
    // one rating that the test changes.
    std::vector<uint8_t> bytes(3 * CNetworkPlayerProfile::kSnapshotBytes);
    WriteProfilesSnapshot(bytes.data(), bytes.size());
    return Digest(bytes);
}

int64_t RandomDigest(const CRandomGenerator& random)
{
    // The generator is read through its saved state because drawing a number to look at it would
    // move it on and change the very thing being compared.
    std::vector<uint8_t> bytes(CRandomGenerator::kStateSize);
    random.SaveState(bytes.data());
    return Digest(bytes);
}

// One row of the test. The block number picks the two test values and appears in the failure
// messages; it does not limit what is saved, since each row saves and loads the whole snapshot.
// The setter must produce the same state for the same number, and the getter must fold everything
// the row checks into one number without changing it.
struct FieldCase {
    int block;
    const char* field;
    std::function<void(CBattleWorld&, int32_t)> set;
    std::function<int64_t(CBattleWorld&)> get;
};

TEST(RollbackSnapshotBlocks, EveryFieldOfTheBlocksComesBack)
{
    SyntheticBattle b;
    CDeferredAchievementQueue& queue = DeferredAchievements();
    MatchSession& session = GetMatchSession();
    // Getters that check several fields shift them apart by powers of ten, so that a change in one
    // of them shows in the sum. Rows that need a small range reduce the value by a remainder or a
    // bit mask; the two test values are 601 apart, and 601 is an odd prime, so remainders such as
    // % 3, % 5 or % 8 and the lowest bit still differ between the saved and the disturbed state.
    const FieldCase cases[] = {
        {1, "achievement queue: entries and their bytes",
         [&](CBattleWorld&, int32_t v) {
             // Without this the entries of the earlier call would stay in the queue and the count
             // would no longer follow from the value alone.
             queue.Clear();
             // The number of entries changes along with their contents. Block 1 saves with 11,
             // which gives 11 % 4 + 1 = 4 entries, and disturbs with 612, which gives 1, so the
             // load has to bring back entries that are gone.
             for (int32_t i = 0; i < v % 4 + 1; ++i) queue.QueueStatSet(v + i, int16_t(v));
         },
         [&](CBattleWorld&) {
             // For the saved value 11 the last of four entries has index 14 and value 11, which
             // reads as 4000000 + 1400 + 11 = 4001411. The last entry is the one read, as it is
             // among those lost in the disturbance.
             return int64_t(queue.entries.size()) * 1000000 + queue.entries.back().statIndex * 100 + queue.entries.back().value;
         }},
        {1, "achievement queue: free indexes",
         [&](CBattleWorld&, int32_t v) { queue.freeList = {int32_t(v % 2)}; },
         [&](CBattleWorld&) { return int64_t(queue.freeList.size()) * 100 + queue.freeList.front(); }},
        {2, "player objects: side 1", [](CBattleWorld& w, int32_t v) { w.Player(0).posX = v; },
         [](CBattleWorld& w) { return int64_t(w.Player(0).posX); }},
        {2, "player objects: side 2", [](CBattleWorld& w, int32_t v) { w.Player(1).posY = -v; },
         [](CBattleWorld& w) { return int64_t(w.Player(1).posY); }},
        {3, "character list: its second word", [](CBattleWorld& w, int32_t v) { w.charaList.changeSerial = v; },
         [](CBattleWorld& w) { return int64_t(w.charaList.changeSerial); }},
        {3, "character list: an entry's flag byte",
         [](CBattleWorld& w, int32_t v) { w.charaList.entries[0].flags = uint8_t(v & 0x7F); },
         [](CBattleWorld& w) { return int64_t(w.charaList.entries[0].flags); }},
        {5, "camera: lock and zoom", [](CBattleWorld& w, int32_t v) { w.camera.lockTimer = v; w.camera.zoomHold = v + 1; },
         [](CBattleWorld& w) { return int64_t(w.camera.lockTimer) * 1000 + w.camera.zoomHold; }},
        {7, "effects: the module's counter word", [](CBattleWorld& w, int32_t v) { w.effectCursor = v % kEffectPoolSize; },
         [](CBattleWorld& w) { return int64_t(w.effectCursor); }},
        {8, "battle-flow record", [](CBattleWorld& w, int32_t v) { w.intro.counter = v; w.intro.startBgm = v + 2; },
         [](CBattleWorld& w) { return int64_t(w.intro.counter) * 1000 + w.intro.startBgm; }},
        {9, "battle flow word", [](CBattleWorld& w, int32_t v) { w.introPreRun = v; },
         [](CBattleWorld& w) { return int64_t(w.introPreRun); }},
        {10, "battle status: frame counters", [](CBattleWorld& w, int32_t v) { w.status.logicFrames = uint32_t(v); },
         [](CBattleWorld& w) { return int64_t(w.status.logicFrames); }},
        {10, "battle status: hit marker", [](CBattleWorld& w, int32_t v) { w.status.hitMarker = v; },
         [](CBattleWorld& w) { return int64_t(w.status.hitMarker); }},
        {11, "announcers: round call and the intro word",
         [](CBattleWorld& w, int32_t v) { w.announce.round.counter = v; w.roundIntroState = v % 3; },
         [](CBattleWorld& w) { return int64_t(w.announce.round.counter) * 10 + w.roundIntroState; }},
        {11, "announcers: the finish and winner calls",
         [](CBattleWorld& w, int32_t v) { w.announceKo.finishKind = v; w.announceWinner.winnerSide = v & 1; },
         [](CBattleWorld& w) { return int64_t(w.announceKo.finishKind) * 10 + w.announceWinner.winnerSide; }},
        {12, "battle messages: the cut-in sequence", [](CBattleWorld& w, int32_t v) { w.cutInSequence = v; },
         [](CBattleWorld& w) { return int64_t(w.cutInSequence); }},
        {13, "round and match flow", [](CBattleWorld& w, int32_t v) { w.roundFlow.flowFrames = v; w.roundFlow.winnerSide = v & 1; },
         [](CBattleWorld& w) { return int64_t(w.roundFlow.flowFrames) * 10 + w.roundFlow.winnerSide; }},
        {13, "round timer", [](CBattleWorld& w, int32_t v) { w.roundTimer.remaining = v; w.roundTimer.elapsed = v * 2; },
         [](CBattleWorld& w) { return int64_t(w.roundTimer.remaining) * 100000 + w.roundTimer.elapsed; }},
        {14, "pause control: four words",
         [](CBattleWorld& w, int32_t v) {
             // The four words get four neighbouring values, so two of them swapped on loading
             // would show as well as one that is missing.
             w.g.PauseFlag = v;
             w.g.PauseRequest = v + 1;
             w.g.TalkPause = v + 2;
             w.g.SequencerState = v + 3;
         },
         [](CBattleWorld& w) {
             // Two digits are enough for each saved word: block 14 saves 24, 25, 26 and 27, read
             // as 24252627. The disturbed values have three digits and overlap, which does no harm
             // because that reading only has to differ from the saved one.
             return ((int64_t(w.g.PauseFlag) * 100 + w.g.PauseRequest) * 100 + w.g.TalkPause) * 100 + w.g.SequencerState;
         }},
        {15, "hit reactions: pending hit filter", [](CBattleWorld& w, int32_t v) { w.pendingHits[3].filteredHit = uint32_t(v); },
         [](CBattleWorld& w) { return int64_t(w.pendingHits[3].filteredHit); }},
        {15, "hit reactions: pressure vectors",
         [](CBattleWorld& w, int32_t v) { w.pressure[1].stepX = v; w.pressure[1].amount = -v; },
         [](CBattleWorld& w) { return int64_t(w.pressure[1].stepX) * 100000 + w.pressure[1].amount; }},
        {15, "hit reactions: push buffers", [](CBattleWorld& w, int32_t v) { w.positionBuffers.rank[1][4] = v % kFighterSlots; },
         [](CBattleWorld& w) { return int64_t(w.positionBuffers.rank[1][4]); }},
        {15, "hit reactions: slow motion",
         [](CBattleWorld& w, int32_t v) {
             // The list is replaced by exactly one entry, so repeated calls do not make it grow
             // and the getter can read index 0.
             w.slowMotion.entries.assign(1, SLOW_MOTION_ENTRY{});
             w.slowMotion.entries[0].owner = 0;
             w.slowMotion.entries[0].time = v;
             w.slowMotion.entries[0].power = v + 1;
         },
         [](CBattleWorld& w) {
             // An empty list after the load answers -1, which no saved value can equal, so the row
             // fails with a message instead of reading past the end.
             if (w.slowMotion.entries.empty()) return int64_t(-1);
             return int64_t(w.slowMotion.entries[0].time) * 1000 + w.slowMotion.entries[0].power;
         }},
        {16, "stop list: its 16-bit word", [](CBattleWorld& w, int32_t v) { w.stopList.nextId = uint16_t(v); },
         [](CBattleWorld& w) { return int64_t(w.stopList.nextId); }},
        {16, "stop list: an entry's five fields",
         [](CBattleWorld& w, int32_t v) {
             BTL_STOP_ENTRY e;
             e.isNew = 0;
             e.stopId = int16_t(v);
             e.ownerSlot = 1;
             // The time is three times the id, so the two fields can't be exchanged unnoticed.
             e.time = v * 3;
             e.boundErase = 1;
             w.stopList.entries.assign(1, e);
         },
         [](CBattleWorld& w) {
             // Both a lost entry and an extra one count as a failure here, not only wrong
             // contents.
             if (w.stopList.entries.size() != 1) return int64_t(-1);
             const BTL_STOP_ENTRY& e = w.stopList.entries[0];
             // For block 16 the saved value is 26: id 26, new flag 0, owner 1, time 78 and erase
             // flag 1 read as 260100781. The first factor is widened to 64 bits before the
             // multiplications, because the disturbed id 627 leads to more than 32 bits can hold.
             return ((int64_t(e.stopId) * 10 + e.isNew) * 10 + e.ownerSlot) * 100000 + e.time * 10 + e.boundErase;
         }},
        {17, "cockpit", [](CBattleWorld& w, int32_t v) { BattleHud(w).cockpit.fadeLevel = v; },
         [](CBattleWorld& w) { return int64_t(BattleHud(w).cockpit.fadeLevel); }},
        {18, "cockpit extras: the gauge gain switch", [](CBattleWorld& w, int32_t v) { w.spGainDisabled = v & 1; },
         [](CBattleWorld& w) { return int64_t(w.spGainDisabled); }},
        {20, "round-win records", [](CBattleWorld& w, int32_t v) { w.roundWins.roundIndex = v % 5; w.roundWins.history[1] = v; },
         [](CBattleWorld& w) { return int64_t(w.roundWins.roundIndex) * 1000 + w.roundWins.history[1]; }},
        {21, "battle word: the battle counter", [](CBattleWorld&, int32_t v) { GetMatchLayerControl().battleCounter = v; },
         [](CBattleWorld&) { return int64_t(GetMatchLayerControl().battleCounter.load()); }},
        {22, "network match words: the shown win counts",
         [&](CBattleWorld&, int32_t v) { session.seriesWins[0] = v % 3; session.seriesWins[1] = v % 2; },
         [&](CBattleWorld&) { return int64_t(session.seriesWins[0]) * 10 + session.seriesWins[1]; }},
        {22, "network match words: the three seeds",
         [&](CBattleWorld&, int32_t v) {
             // The seeds are consecutive numbers, 32, 33 and 34 when saved, so each must return to
             // its own place.
             session.stream.matchSeed = uint32_t(v);
             session.stream.localSeed = uint32_t(v + 1);
             session.stream.peerSeed = uint32_t(v + 2);
         },
         [&](CBattleWorld&) {
             // Each seed gets three decimal digits, which gives 32033034 for the saved state.
             return (int64_t(session.stream.matchSeed) * 1000 + session.stream.localSeed) * 1000 + session.stream.peerSeed;
         }},
        {25, "player information records", [](CBattleWorld& w, int32_t v) { w.pcInfo[0].winCount = v; w.pcInfo[1].matchWord = v + 1; },
         [](CBattleWorld& w) { return int64_t(w.pcInfo[0].winCount) * 1000 + w.pcInfo[1].matchWord; }},
        {34, "random generator: index, table and second word",
         [](CBattleWorld& w, int32_t v) {
             w.random.Seed(v);
             // A few draws after seeding move the generator away from its starting position, so
             // its place in the sequence is checked along with the table. Block 34 draws 44 % 7 =
             // 2 times before the save and 645 % 7 = 1 time for the disturbance.
             for (int32_t i = 0; i < v % 7; ++i) w.random.Next();
         },
         [](CBattleWorld& w) { return RandomDigest(w.random); }},
        {35, "front-end record: the input distribution",
         [](CBattleWorld& w, int32_t v) { w.input.delay = v % 8; w.input.keyboardButtonHold[2] = v; },
         [](CBattleWorld& w) { return int64_t(w.input.delay) * 100000 + w.input.keyboardButtonHold[2]; }},
        {36, "online profiles", [](CBattleWorld&, int32_t v) { GetSideProfile(1).SetCharaRating(2, uint32_t(v)); },
         [](CBattleWorld&) { return ProfilesDigest(); }},
        {38, "computer controllers: in use, three words and a flag",
         [](CBattleWorld& w, int32_t v) {
             CBtlCom& com = w.com[1];
             com.loaded = 1;
             // The remainder keeps the slot number within the fighter slots, whatever test value
             // comes in.
             com.playerSlot = v % kFighterSlots;
             com.stickOut = v;
             com.buttonsOut = v + 1;
             com.dataFlag = v & 1;
         },
         [](CBattleWorld& w) {
             const CBtlCom& com = w.com[1];
             // Four digits are left for each of the two output words, enough for the disturbed 649
             // and 650, and the last digit is left for the flag, which is 0 or 1.
             return ((int64_t(com.playerSlot) * 10000 + com.stickOut) * 10000 + com.buttonsOut) * 10 + com.dataFlag;
         }},
        {39, "script table words", [](CBattleWorld& w, int32_t v) { w.scriptWords.bgNumber = v; },
         [](CBattleWorld& w) { return int64_t(w.scriptWords.bgNumber); }},
    };

    // The buffer has the full snapshot size and is reused by each row; n says how much of it the
    // latest save filled.
    std::vector<uint8_t> saved(kRollbackSnapshotBytes);
    for (const FieldCase& c : cases) {
        // Both values depend on the block, so neighbouring blocks do not share theirs: block 2
        // uses 12 and 613, block 3 uses 13 and 614.
        const int32_t savedValue = 10 + c.block, disturbed = 611 + c.block;
        c.set(b.world, savedValue);
        // The expected number is read back through the getter instead of being worked out here, so
        // the setters' remainders and masks need no second copy.
        const int64_t expected = c.get(b.world);
        const size_t n = SaveBattleSnapshot(1, saved);
        ASSERT_GT(n, 0u) << "block " << c.block << ", " << c.field;
        c.set(b.world, disturbed);
        // This guards the test itself: if the disturbance left the reading as it was, the final
        // comparison would pass even for a field that the snapshot leaves out. A new row whose two
        // states look alike stops here.
        ASSERT_NE(c.get(b.world), expected) << "block " << c.block << ", " << c.field << ": the disturbance shows";
        // Only the n bytes written by this save are handed over, not the rest of the buffer, which
        // may still hold bytes of an earlier row.
        ASSERT_TRUE(LoadBattleSnapshot(1, std::span(saved).first(n))) << "block " << c.block << ", " << c.field;
        EXPECT_EQ(c.get(b.world), expected) << "block " << c.block << ", " << c.field;
    }

    // The queue, the session, the layer control and the profiles are reached through global
    // accessors and not through this test's battle, so they are emptied by hand to keep the values
    // away from later tests.
    queue.Clear();
    session.seriesWins[0] = session.seriesWins[1] = 0;
    session.stream.matchSeed = session.stream.localSeed = session.stream.peerSeed = 0;
    GetMatchLayerControl().battleCounter = 0;
    ClearSideProfile(1);
    b.world.com[1].loaded = 0;
}

// Saved frames reuse the profiles' image while the profiles stay as they were; a change between
// two saves shows in the second, and each snapshot brings back its own profiles.
TEST(RollbackSnapshotBlocks, ProfilesImageFollowsEveryChangeBetweenSaves)
{
    SyntheticBattle b;
    // The rating is fetched anew at each call, so it shows the live profile after the latest load
    // and not a value kept from before.
    const auto rating = [] { return GetSideProfile(1).stored.versusStats[2].rating; };
    std::vector<uint8_t> first(kRollbackSnapshotBytes), again(kRollbackSnapshotBytes), second(kRollbackSnapshotBytes);
    GetSideProfile(1).SetCharaRating(2, 1500);
    const size_t n1 = SaveBattleSnapshot(1, first);
    // Nothing changes between these two saves, so this one may use the kept image; it must still
    // write the complete bytes into its own buffer.
    const size_t nAgain = SaveBattleSnapshot(1, again);
    ASSERT_GT(n1, 0u);
    ASSERT_EQ(nAgain, n1);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + long(n1), again.begin())) << "an untouched frame saves the same bytes";

    GetSideProfile(1).SetCharaRating(2, 1720);
    const size_t n2 = SaveBattleSnapshot(1, second);
    // Equal sizes are required before the comparison below, which measures both buffers by n1.
    ASSERT_EQ(n2, n1);
    EXPECT_FALSE(std::equal(first.begin(), first.begin() + long(n1), second.begin())) << "the changed rating is in the second save";

    // The live rating is 1720 at this point, so the load has to replace it with the older 1500.
    // Keeping the live profiles just because they match the latest save would fail here.
    ASSERT_TRUE(LoadBattleSnapshot(1, std::span(first).first(n1)));
    EXPECT_EQ(rating(), 1500u);
    // Going forward again checks the opposite direction: the live profiles now come from the first
    // snapshot and must give way to those of the second.
    ASSERT_TRUE(LoadBattleSnapshot(1, std::span(second).first(n2)));
    EXPECT_EQ(rating(), 1720u);
    // The live profiles are those of the second save: loading it again keeps them.
    ASSERT_TRUE(LoadBattleSnapshot(1, std::span(second).first(n2)));
    EXPECT_EQ(rating(), 1720u);
    ClearSideProfile(1);
}

}  // namespace
