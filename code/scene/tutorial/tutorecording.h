// Lesson recordings and extended-string texts. A recording file holds up to eight input
// sequences of a model performance (the player's side, "mvp.dat") or of the dummy ("mvc.dat");
// a cursor plays one of them entry by entry, and eight slots hold recordings copied from a set or
// recorded during a lesson. Texts of the lesson data that begin with "/" name a tag of the
// extended-string table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CRandomGenerator;

constexpr int kTutorialRecordings = 8;
constexpr int32_t kTutorialSlotCapacity = 1800;

// One input sequence: the count as stored (it may be negative) and its 16-bit input words
// (direction code in the high byte, button bits in the low six bits).
struct TUTORIAL_RECORDING {
    int32_t count = 0;
    std::vector<uint16_t> entries;
};

struct TUTORIAL_RECORDING_SET {
    int32_t current = 0;
    std::array<TUTORIAL_RECORDING, kTutorialRecordings> recordings{};
};

// The set of a recording file image: null for a short header or a format number other than 1.
// Recordings past the eighth are not read; a file shorter than its counts is cut at its end (the
// cut recording keeps the entries that are there, the ones after it are empty) and `cut` is set.
std::unique_ptr<TUTORIAL_RECORDING_SET> ParseTutorialRecording(std::span<const uint8_t> image, bool* cut = nullptr);
// Reads a recording file of the data folder; false, with no set, when it cannot be read or is not
// a recording file. A cut file is logged.
bool ReadTutorialRecording(const char* path, std::unique_ptr<TUTORIAL_RECORDING_SET>& out);

// Plays the current recording of a set.
class RecordingCursor {
public:
    void SetSet(TUTORIAL_RECORDING_SET* set) { set_ = set; }
    [[nodiscard]] TUTORIAL_RECORDING_SET* Set() const { return set_; }
    // With pickAtRandom: one of the non-empty recordings becomes the set's current one (drawn
    // from `random`); the cursor goes back to its start.
    void Rewind(bool pickAtRandom, CRandomGenerator& random);
    [[nodiscard]] uint16_t CurrentEntry() const;
    void Advance();

    bool finished = false;
    int32_t position = 0;
    int32_t length = 0;

private:
    TUTORIAL_RECORDING_SET* set_ = nullptr;
};

// The eight recording slots of the run and the current slot number.
class RecordingSlots {
public:
    // Stores the entry at `index` of the current slot and counts it; nothing once the slot holds
    // 1800 entries or for an index outside the slot.
    void Append(int32_t index, uint16_t entry);
    void ClearSlot(int32_t number);
    void ClearAll();
    void LoadFromSet(const TUTORIAL_RECORDING_SET& set);

    int32_t current = 0;
    std::array<TUTORIAL_RECORDING, kTutorialRecordings> slots{};
};
RecordingSlots& TutorialRecordingSlots();

// The lesson text rule: a text beginning with "/" is the extended string of the tag after it
// ("*" when that is empty); other texts stay as they are.
std::string ResolveExStringText(const char* text);
