/*
 * Carries each side's three-letter name from the end of a run into the rankings and draws it
 * beside the credits. StartNameEntry fills a side's record, then UpdateNameEntry is called once a
 * frame: it turns the pad into a direction and an input word, and NameEntryStep moves the record
 * through intro, entering, closing and ready. The next update after ready writes the name and
 * results to the save data and marks the record done. The two records in g_entries are the shared
 * state of input, storage and drawing, and idleFrames serves both the closing delay and the
 * blinking.
 */
#include "code/scene/battle/nameentry.h"

#include <cstdio>
#include <cstring>

#include "code/btlfunc/world/btlframe.h"
#include "code/savedata/savedata.h"
#include "code/padinput/padstate.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// A character's position is the letter value kept in the records, so space and '@' must stay at
// kNameEntryBack and kNameEntryEnd. The assertion checks the length, not the order.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._& @";
static_assert(sizeof(kAlphabet) - 1 == kNameEntryLetters);

// Compared with the whole name, so "AAA" is refused but "AAB" passes. "AAA" is what confirming
// three times without moving gives, so such a player gets the default name.
constexpr const char* kRefusedNames[] = {"",    " ",   "  ",  "   ", "AAA", "XXX", "XX ", "XX.",
                                         "XX_", "X X", "X.X", "X_X", "SEX", "DQN", "DOQ"};

NameEntryRecord g_entries[2];

// Leaves the cursor on the end mark in slot 3, as if three letters had been confirmed. TimeOut and
// ClearCursorSlot depend on that position.
void SetDefaultName(NameEntryRecord& r)
{
    r.letters = {NameEntryIndex('Z'), NameEntryIndex('V'), NameEntryIndex('H'), kNameEntryEnd};
    r.cursor = 3;
}

// Stops at an empty slot (-1) or the end mark (40), while the back symbol (39) comes out as a
// space. {1, 1, -1, -1} gives "BB". At most three letters are written, so four bytes hold the
// result and its zero.
void BuildName(const NameEntryRecord& r, char out[4])
{
    int n = 0;
    for (; n < 3; ++n) {
        int32_t l = r.letters[n];
        if (l < 0 || l >= kNameEntryEnd) break;
        out[n] = kAlphabet[l];
    }
    out[n] = '\0';
}

// A name that is too long or refused becomes the default name.
void CheckName(NameEntryRecord& r)
{
    char name[4];
    BuildName(r, name);
    if (std::strlen(name) > 3 || IsRefusedName(name)) SetDefaultName(r);
}

void ClearCursorSlot(NameEntryRecord& r)
{
    if (r.cursor >= 0 && r.cursor <= 3) r.letters[r.cursor] = -1;
}

// The slot is cleared last because the default name moves the cursor to slot 3. What gets cleared
// is then the end mark and not one of the default's letters.
void Finish(NameEntryRecord& r)
{
    if (r.cursor == 0) SetDefaultName(r);
    CheckName(r);
    ClearCursorSlot(r);
    r.state = kNameEntryClosing;
    // The closing phase counts its 120 frames in this field, so it has to start from zero.
    r.idleFrames = 0;
}

// Time-out with no input: the name so far, the letter under the cursor included, is kept.
void TimeOut(NameEntryRecord& r)
{
    // The default puts the end mark under the cursor, so the next test is false and the default
    // stays untouched.
    if (r.cursor == 0) SetDefaultName(r);
    if (r.letters[r.cursor] != kNameEntryEnd) {
        // From slot 1 this copies the letter into slot 2, and ClearCursorSlot removes the copy
        // again: B, C ends as "BC". From slot 2 it moves to slot 3, so all three letters stay.
        NameEntryNextSlot(r);
        CheckName(r);
    }
    ClearCursorSlot(r);
    r.state = kNameEntryClosing;
}

// A frame acts on one input, in the order button, start, direction. With the cursor on slot 3
// start is added, so a complete name finishes without a further press.
void StepEntering(NameEntryRecord& r, int32_t direction, int32_t input)
{
    if (r.cursor == 3) input |= kNameEntryInputStart;
    bool any = true;
    if (input & kNameEntryInputButton) {
        int32_t l = r.letters[r.cursor];
        if (l == kNameEntryEnd) {
            Finish(r);
        } else if (l == kNameEntryBack) {
            if (r.cursor > 0) {
                r.letters[r.cursor] = -1;
                --r.cursor;
            }
            // The slot stepped back to shows the back symbol in place of its letter, so pressing
            // again goes back further. On slot 0 the cursor stays where it is.
            r.letters[r.cursor] = kNameEntryBack;
        } else {
            NameEntryNextSlot(r);
        }
    } else if (input & kNameEntryInputStart) {
        // The end mark replaces the letter under the cursor, so start keeps the confirmed letters
        // alone: B confirmed and C showing gives "B". TimeOut would keep the C.
        r.letters[r.cursor] = kNameEntryEnd;
        Finish(r);
    } else if (direction == 4) {
        NameEntryCycle(r, -1);
    } else if (direction == 6) {
        NameEntryCycle(r, 1);
    } else {
        any = false;
        ++r.idleFrames;
        // The timer is tested in frames without input, so a press in the frame it reaches zero
        // still counts and the time-out waits for the next idle frame.
        if (r.timer <= 0) TimeOut(r);
    }
    if (any) r.idleFrames = 0;
}

}  // namespace

// A fresh record is active but in the done state, so IsNameEntryDone holds until StartNameEntry
// sets the intro state.
void InitNameEntry(NameEntryRecord& record) { record = NameEntryRecord{}; record.active = 1; }

void ResetNameEntries()
{
    for (auto& r : g_entries) InitNameEntry(r);
}

void ResetNameEntriesInactive()
{
    for (auto& r : g_entries) {
        InitNameEntry(r);
        r.active = 0;
    }
}

NameEntryRecord& GetNameEntry(int32_t side) { return g_entries[side == 1 ? 1 : 0]; }
int32_t GetNameEntryState(int32_t side) { return GetNameEntry(side).state; }

bool IsNameEntryDone(int32_t side)
{
    const auto& r = GetNameEntry(side);
    return !r.active || r.state == kNameEntryDone;
}

// Moves ready to done without storing anything. UpdateNameEntry stores in the ready state alone,
// so a call here before it leaves the rankings unchanged.
void AcknowledgeNameEntry(int32_t side)
{
    auto& r = GetNameEntry(side);
    if (r.state == kNameEntryReady) r.state = kNameEntryDone;
}

void AcknowledgeNameEntries()
{
    AcknowledgeNameEntry(0);
    AcknowledgeNameEntry(1);
}

void StartNameEntry(int32_t side, int32_t resultFlags, int32_t character, int32_t valueA,
                    int32_t wins, int32_t valueB, int64_t score)
{
    auto& r = GetNameEntry(side);
    InitNameEntry(r);
    r.state = kNameEntryIntro;
    r.resultFlags = resultFlags;
    r.character = character;
    r.valueA = valueA;
    r.wins = wins;
    r.valueB = valueB;
    r.score = score;
}

void NameEntryStep(int32_t side, int32_t direction, int32_t input)
{
    auto& r = GetNameEntry(side);
    if (!r.active) return;
    // The timer already runs during the intro, so 3508 of the 3600 frames are left when letters
    // are first taken.
    if (r.timer > 0) --r.timer;
    switch (r.state) {
    case kNameEntryIntro:
        // Tested before the count goes up: the count is 91 after 91 frames, and the 92nd changes
        // the state.
        if (r.phaseFrames > 90) {
            r.state = kNameEntryEntering;
            r.phaseFrames = 0;
        }
        ++r.idleFrames;
        ++r.phaseFrames;
        break;
    case kNameEntryEntering:
        StepEntering(r, direction, input);
        break;
    case kNameEntryClosing:
        r.timer = -1;
        if (++r.idleFrames >= 120) {
            ++r.phaseFrames;
            r.state = kNameEntryReady;
        }
        break;
    // Ready and done count frames without leaving their state. Ready ends through StoreNameEntry
    // or AcknowledgeNameEntry.
    default:
        ++r.phaseFrames;
        break;
    }
}

void FinishNameEntry(int32_t side) { TimeOut(GetNameEntry(side)); }

void BuildEntryName(int32_t side, char out[4]) { BuildName(GetNameEntry(side), out); }

void NameEntryNextSlot(NameEntryRecord& r)
{
    if (r.cursor >= 2) {
        r.letters[3] = kNameEntryEnd;
        r.cursor = 3;
        return;
    }
    // The next slot starts with the letter just confirmed, so B on slot 0 also shows B on slot 1.
    int32_t previous = r.letters[r.cursor];
    ++r.cursor;
    r.letters[r.cursor] = previous;
}

// Keeps the letter of the slot it returns to, whereas the back symbol handled in StepEntering
// overwrites it.
void NameEntryPrevSlot(NameEntryRecord& r)
{
    if (r.cursor <= 0) return;
    if (r.cursor <= 3) r.letters[r.cursor] = -1;
    --r.cursor;
}

void NameEntryCycle(NameEntryRecord& r, int32_t step)
{
    if (r.cursor < 0 || r.cursor > 3) return;
    if (r.cursor == 3) {
        r.letters[3] = kNameEntryEnd;
        return;
    }
    int32_t l = r.letters[r.cursor] < 0 ? 0 : r.letters[r.cursor];
    // C++ keeps the sign of a remainder, so 41 is added before the second one. From 0 a step of -1
    // gives (-1 + 41) % 41 = 40, the end mark.
    r.letters[r.cursor] = ((l + step) % kNameEntryLetters + kNameEntryLetters) % kNameEntryLetters;
}

bool IsCursorOnBack(const NameEntryRecord& r)
{
    return r.cursor >= 0 && r.cursor <= 3 && r.letters[r.cursor] == kNameEntryBack;
}

bool IsCursorOnEnd(const NameEntryRecord& r)
{
    return r.cursor >= 0 && r.cursor <= 3 && r.letters[r.cursor] == kNameEntryEnd;
}

bool IsRefusedName(const char* name)
{
    for (const char* refused : kRefusedNames)
        if (std::strcmp(name, refused) == 0) return true;
    return false;
}

char NameEntryChar(int32_t index)
{
    return index >= 0 && index < kNameEntryLetters ? kAlphabet[index] : '\0';
}

int32_t NameEntryIndex(char c)
{
    if (c == '@') return -1;
    for (int32_t i = 0; i < kNameEntryLetters; ++i)
        if (kAlphabet[i] == c) return i;
    return 0;
}

namespace {

NewestRankPositions g_newest[2];
constexpr int32_t kStoredResult = 120;
constexpr int kMainButtons = 8;

// Another side's position moves down by one when the new entry went in at or above it.
template <class Field>
void PlaceNewEntry(int32_t side, int32_t index, Field field)
{
    if (side != 0 && side != 1) return;
    int32_t& other = g_newest[1 - side].*field;
    // With side 0 at position 0, a new entry of side 1 at 0 moves side 0 to 1. An index of -1
    // means no row went in, and the other side keeps its position.
    if (index >= 0 && other >= index) ++other;
    g_newest[side].*field = index;
}

void StoreNameEntry(int32_t side)
{
    NameEntryRecord& record = GetNameEntry(side);
    char name[4] = {};
    BuildEntryName(side, name);
    // Done before the inserts, so a ranking this run does not enter reads -1 and not the position
    // of an earlier run.
    ClearNewestRankPositions(side);
    CSaveDataSet& save = GetSaveDataSet();
    if (record.resultFlags & 1) {
        ScoreRankEntry entry;
        entry.Set(name, uint32_t(record.character), uint32_t(record.valueA));
        entry.score = record.score;
        PlaceNewEntry(side, save.scoreRank.record.Insert(entry), &NewestRankPositions::score);
    }
    if (record.resultFlags & 2) {
        VsWinRankEntry entry;
        // The versus row takes valueB where the score row takes character.
        entry.Set(name, uint32_t(record.valueB), uint32_t(record.valueA));
        entry.wins = record.wins;
        PlaceNewEntry(side, save.vsWinRank.record.Insert(entry), &NewestRankPositions::versus);
    }
    // One write after both inserts covers both rankings.
    save.WriteRecordBlocks();
    record.state = kNameEntryDone;
    GetAppCredit().Side(side).state = 0;
}

}  // namespace

NewestRankPositions& GetNewestRankPositions(int32_t side)
{
    return g_newest[side == 1 ? 1 : 0];
}

void ClearNewestRankPositions(int32_t side)
{
    if (side < 0) {
        g_newest[0] = g_newest[1] = NewestRankPositions{};
    } else if (side <= 1) {
        g_newest[side] = NewestRankPositions{};
    }
}

int32_t UpdateNameEntry(int32_t side)
{
    if (GetNameEntry(side).state == kNameEntryReady) {
        StoreNameEntry(side);
        return kStoredResult;
    }
    CPadState pad;
    const int padNumber = GetPlayerPad(side);
    // With no pad the state stays empty, but the step below still runs, so the timer goes on and
    // the entry can time out.
    if (padNumber >= 0) pad.ReadPad(padNumber, 0);
    int32_t direction = 0;
    int32_t input = 0;
    if (!pad.IsEmpty()) {
        const uint8_t entered = DirectionByte(pad.Direction(), 1);
        direction = entered == kNoDirectionEdge ? 0 : entered;
        if (pad.TestStart(1)) input |= kNameEntryInputStart;
        for (int b = 0; b < kMainButtons; ++b) {
            if (pad.Button(b) & kPadButtonPressed) input |= kNameEntryInputButton;
        }
    }
    NameEntryStep(side, direction, input);
    return 0;
}

// ---- display ------------------------------------------------------------------------------------

namespace {

CDrawList* g_drawList = nullptr;
int32_t g_drawLayer = 0;
constexpr int32_t kNameEntryWidth = 314;
constexpr uint32_t kNameEntryWhite = 0xFFFFFFFFu;

void DrawText(int32_t x, int32_t y, const char* text)
{
    // The grid font puts its cells at the layer + 256: the text lands on the layer word.
    GetSysGrpFont().DrawText(0, g_drawList, x, y, text, -1, -1, kNameEntryWhite, g_drawLayer - 256);
}

void DrawIcon(int32_t x, int32_t y, int32_t srcX, int32_t layer)
{
    D3DTEX_ST* sheet = BattleDisplayIconSheet();
    if (sheet != nullptr) DrawTextureRect(g_drawList, sheet, x, y, 32, 16, srcX, 96, 32, 16, kNameEntryWhite, 0, layer, true);
}

}  // namespace

void SetNameEntryDrawList(CDrawList* list)
{
    g_drawList = list;
}

int32_t GetNameEntryWidth()
{
    return kNameEntryWidth;
}

bool IsNameEntryShown(const NameEntryRecord& record)
{
    return record.state != kNameEntryClosing || (record.idleFrames / 10) % 2 == 0;
}

bool IsNameEntrySlotShown(const NameEntryRecord& record, int32_t slot)
{
    const bool blinking = record.state == kNameEntryIntro || record.state == kNameEntryEntering;
    // StepEntering zeroes idleFrames on each input, so the slot shows steadily for 15 frames after
    // a press before it blinks.
    return !(blinking && slot == record.cursor && (record.idleFrames / 15) % 2 != 0);
}

void DrawNameEntryLabel(int32_t x, int32_t y)
{
    DrawText(x + 28, y, "NAMEENTRY");
}

void DrawNameEntrySlots(const NameEntryRecord& record, int32_t x, int32_t y)
{
    for (int32_t slot = 0; slot < 4; ++slot) {
        if (!IsNameEntrySlotShown(record, slot)) continue;
        const int32_t letter = record.letters[size_t(slot)];
        // The slots stand at x + 214, 228, 242 and 256, left of the timer at x + 286.
        const int32_t at = x + 214 + 14 * slot;
        if (letter == kNameEntryEnd) {
            DrawIcon(at, y, 96, g_drawLayer);
        } else if (letter == kNameEntryBack) {
            DrawIcon(at, y, 128, 0);
        } else if (letter >= 0 && letter < kNameEntryLetters) {
            const char text[2] = {NameEntryChar(letter), 0};
            DrawText(at, y, text);
        }
    }
}

void DrawNameEntryTimer(const NameEntryRecord& record, int32_t x, int32_t y)
{
    if (record.timer <= 0) return;
    char text[16];
    // Rounds down: 3599 frames show 59, and the last 59 frames show 00.
    std::snprintf(text, sizeof(text), "%02u", unsigned(record.timer / 60));
    DrawText(x + 286, y, text);
}

void DrawNameEntry(int32_t side, int32_t x, int32_t y)
{
    const NameEntryRecord& record = GetNameEntry(side);
    if (record.state == kNameEntryDone || !IsNameEntryShown(record)) return;
    DrawNameEntryLabel(x, y);
    DrawNameEntrySlots(record, x, y);
    DrawNameEntryTimer(record, x, y);
}

void DrawNameEntrySide(int32_t side, int32_t x, int32_t y)
{
    if (GetNameEntry(side).active == 0) return;
    if (x == kNameEntryDefaultPos) x = side == 1 ? 823 : 143;
    if (y == kNameEntryDefaultPos) y = 10;
    DrawNameEntry(side, x, y);
}
