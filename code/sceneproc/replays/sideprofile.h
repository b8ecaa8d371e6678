// The two sides' profile records as a played replay shows them: prepared anew, named, given an
// account and filled from a card summary (the viewer's saved player information, or an anonymous
// card of the side's character).
#pragma once

#include <array>
#include <cstdint>
#include <string>

// What a side's card shows: a comment, the four profile values, three decorations of three words
// each, the character's entry (two 16-bit values and its play count) and the character's colour
// (the colour number and the six colour-edit words of a custom colour).
struct SIDE_PROFILE_SUMMARY {
    std::string comment;
    std::array<int32_t, 4> profile{};
    std::array<uint8_t, 3> decorationKinds{};
    std::array<std::array<int32_t, 3>, 3> decorationWords{};
    int32_t chara = 0;
    std::array<uint16_t, 2> entryValues{};
    int32_t playCount = 0;
    int32_t colorNumber = 0;
    std::array<int32_t, 6> colorWords{};
};

// Prepares the side's record for play, counts the change and marks the record in use.
void ResetSideProfile(int32_t side);
// An empty or missing name empties the name and leaves the side without an online identity.
void SetSideName(int32_t side, const char* name);
// A non-zero account id is stored with its decimal text and the extra word; 0 stores a zero id
// and leaves the side without an online identity.
void SetSideAccount(int32_t side, uint64_t accountId, int32_t extra);
// Empties the name and copies the summary into the side's record. A custom colour (number 42 and
// above) becomes the record's only custom colour definition, as another player's colour is kept.
void ApplyProfileSummary(int32_t side, const SIDE_PROFILE_SUMMARY& summary);
