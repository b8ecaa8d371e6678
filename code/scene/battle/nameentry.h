// Three-letter name entry after an arcade run, one record per side for the whole run.
#pragma once

#include <array>
#include <cstdint>

// Letters are indices into the 41-character alphabet A-Z, 0-9, '.', '_', '&', space, at sign.
constexpr int32_t kNameEntryLetters = 41;
constexpr int32_t kNameEntryBack = 39;  // the space: back one slot
constexpr int32_t kNameEntryEnd = 40;   // the at sign: the name is complete
constexpr int32_t kNameEntryStartTimer = 3600;

// Input word bits of one entry frame.
constexpr int32_t kNameEntryInputButton = 1 << 0;   // one of the eight main buttons pressed
constexpr int32_t kNameEntryInputStart = 1 << 28;   // a start button pressed

enum NameEntryState : int32_t {
    kNameEntryIntro = 0,
    kNameEntryEntering = 1,
    kNameEntryClosing = 2,
    kNameEntryReady = 3,
    kNameEntryDone = 4,
};

struct NameEntryRecord {
    uint8_t active = 0;
    std::array<int32_t, 4> letters{0, -1, -1, -1};
    int32_t timer = kNameEntryStartTimer;  // -1 hides it
    int32_t idleFrames = 0;
    int32_t cursor = 0;  // 3 when the name is complete
    int32_t phaseFrames = 0;
    int32_t state = kNameEntryDone;
    int32_t resultFlags = 0;  // bit 0 score ranking, bit 1 versus-win ranking
    int32_t character = 0;
    int32_t valueA = 0;
    int32_t wins = 0;
    int32_t valueB = 0;
    int64_t score = 0;
};

// Both records to their resting form, active; the variant leaves them inactive.
void ResetNameEntries();
void ResetNameEntriesInactive();
void InitNameEntry(NameEntryRecord& record);
// Side 0 or 1; any other side gives side 0's record.
NameEntryRecord& GetNameEntry(int32_t side);
int32_t GetNameEntryState(int32_t side);
bool IsNameEntryDone(int32_t side);
void AcknowledgeNameEntry(int32_t side);
void AcknowledgeNameEntries();

// Starts a side's entry: active, intro state, the results it stores once complete.
void StartNameEntry(int32_t side, int32_t resultFlags, int32_t character, int32_t valueA,
                    int32_t wins, int32_t valueB, int64_t score);

// One frame of a side's entry as the credit overlay runs it: in the ready state the results are
// stored (120 is returned in that frame), else the side's pad is read and the entry stepped; 0.
int32_t UpdateNameEntry(int32_t side);
// Index of a side's latest score-ranking and versus-ranking entry (-1 none), for the ranking
// screens to highlight. A negative side clears both sides'.
struct NewestRankPositions {
    int32_t score = -1;
    int32_t versus = -1;
};
NewestRankPositions& GetNewestRankPositions(int32_t side);
void ClearNewestRankPositions(int32_t side);

// The display beside the side's credits: the label, the four slots and the timer, in white.
// x = -100000 places it at 143 (side 0) or 823 (side 1), y = -100000 at 10. Nothing for an inactive
// record or one in the done state.
class CDrawList;
constexpr int32_t kNameEntryDefaultPos = -100000;
void DrawNameEntrySide(int32_t side, int32_t x, int32_t y);
void DrawNameEntry(int32_t side, int32_t x, int32_t y);
void DrawNameEntryLabel(int32_t x, int32_t y);
void DrawNameEntrySlots(const NameEntryRecord& record, int32_t x, int32_t y);
void DrawNameEntryTimer(const NameEntryRecord& record, int32_t x, int32_t y);
void SetNameEntryDrawList(CDrawList* list);
[[nodiscard]] int32_t GetNameEntryWidth();
// The blinking: the closing display is hidden while (idle frames / 10) is odd; while letters are
// taken, the cursor slot while (idle frames / 15) is odd.
[[nodiscard]] bool IsNameEntryShown(const NameEntryRecord& record);
[[nodiscard]] bool IsNameEntrySlotShown(const NameEntryRecord& record, int32_t slot);

// One frame of the entry with a numpad direction (0 none) and an input word.
void NameEntryStep(int32_t side, int32_t direction, int32_t input);
// The time-out finish of a frame as a call of its own.
void FinishNameEntry(int32_t side);

// The letters of slots 0-2 up to an empty slot or the end symbol, ended by a zero.
void BuildEntryName(int32_t side, char out[4]);

void NameEntryNextSlot(NameEntryRecord& record);
void NameEntryPrevSlot(NameEntryRecord& record);
void NameEntryCycle(NameEntryRecord& record, int32_t step);
bool IsCursorOnBack(const NameEntryRecord& record);
bool IsCursorOnEnd(const NameEntryRecord& record);
bool IsRefusedName(const char* name);
char NameEntryChar(int32_t index);
// -1 for the end symbol, 0 for a character outside the alphabet.
int32_t NameEntryIndex(char c);
