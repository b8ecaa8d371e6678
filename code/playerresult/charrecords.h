// What the screens read of a side's player record per character: the battle record, points and
// rank, the favourite colour, the single-play bests, and the record's guild text. The numbers of
// the characters the record block keeps (0-27) are read from and written to the side's block, so
// a booking is saved with the record; the rank and the characters beyond the block live beside it.
#pragma once

#include <cstdint>
#include <cstring>

class CPlayerResult;

constexpr int32_t kCharaRecordCount = 64;

// One number of a character record, kept as `Stored` at a fixed place (little-endian, like the
// record block's words) and read and written as `Shown`. Assigning one field to another copies the
// number, never the place.
template <typename Shown, typename Stored = Shown>
class CharaRecordField {
public:
    explicit CharaRecordField(uint8_t* at) : at_(at) {}
    CharaRecordField(const CharaRecordField&) = delete;

    operator Shown() const  // NOLINT(google-explicit-constructor): reads as the number it holds
    {
        Stored value{};
        std::memcpy(&value, at_, sizeof value);
        return Shown(value);
    }
    CharaRecordField& operator=(Shown value)
    {
        const auto stored = Stored(value);
        std::memcpy(at_, &stored, sizeof stored);
        return *this;
    }
    CharaRecordField& operator=(const CharaRecordField& other) { return *this = Shown(other); }
    CharaRecordField& operator++() { return *this = Shown(Shown(*this) + 1); }
    CharaRecordField& operator+=(Shown step) { return *this = Shown(Shown(*this) + step); }

private:
    uint8_t* at_;
};

// The record of one character of one side: a view of the places its numbers are kept in.
struct PlayerCharaRecord {
    PlayerCharaRecord(const PlayerCharaRecord&) = delete;
    PlayerCharaRecord& operator=(const PlayerCharaRecord&) = delete;

    CharaRecordField<uint16_t> matches;  // 0xFFFF: no record
    CharaRecordField<uint16_t> wins;
    CharaRecordField<int32_t> points;
    CharaRecordField<int32_t> rank;            // -1 none
    CharaRecordField<int32_t, uint8_t> favouriteColor;  // the character's default colour
    CharaRecordField<int32_t, uint8_t> useCount;
    // The character's single-play bests: score attack score, time attack time in frames (0 none),
    // survival wins; and whether the character was played in single play.
    CharaRecordField<uint64_t> bestScore;
    CharaRecordField<int32_t, uint32_t> bestTime;
    CharaRecordField<int32_t, uint32_t> bestWins;
    CharaRecordField<uint8_t> singlePlayed;

    // Every number back to an empty record: no matches, no points, no rank, no bests.
    void Clear();

    // The places of the numbers, in the field order above.
    struct Places {
        uint8_t* at[10];
    };
    explicit PlayerCharaRecord(const Places& p);
};

// The record of character 0..63 of side 0 or 1; any other character gives a scratch record that
// reads as empty (writes to it are dropped at the next call).
PlayerCharaRecord& GetSideCharaRecord(int32_t side, int32_t chara);
// Every side's character records back to empty.
void ResetSideCharaRecords();

// The guild text when the base part is 2, else ""; never null.
const char* GetSideGuildText(int32_t side);
// The name shown for a side's record.
const char* GetSideDisplayName(int32_t side);
