// A fighter's input as the battle keeps it: the per-frame input record with its edges, the ring of
// recent input runs that the command matcher walks, and the two skill buffers of a running combo.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Numpad direction codes relative to the facing; 255 in an edge word means "no direction change".
constexpr uint32_t kNoDirectionChange = 255;

// One frame of stick and buttons: bits 0-23 buttons, bits 24-31 a direction code, in each word.
struct CHARA_INPUT {
    uint32_t current = 0;
    uint32_t previous = 0;
    uint32_t pressed = kNoDirectionChange << 24;
    uint32_t released = kNoDirectionChange << 24;

    void Clear();
    // Direction first, buttons second, every frame.
    void SetDirection(int dir);
    void SetButtons(uint32_t bits);
    // Left-right exchange of the current, pressed and released directions (facing changed).
    void MirrorDirections();

    static uint32_t Direction(uint32_t word) { return word >> 24; }
    static uint32_t Buttons(uint32_t word) { return word & 0x00FFFFFFu; }
};

// The battle's direction tables: left-right mirror and point reflection of numpad codes, and the
// bit of each numpad direction in the history and command notation (0 and 5 are both neutral, 1).
// They never change during a battle but travel with the whole-battle snapshot; each battle holds
// its own.
struct DIRECTION_TABLES {
    std::array<int32_t, 10> mirror = {0, 3, 2, 1, 6, 0, 4, 9, 8, 7};
    std::array<int32_t, 10> reflect = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    std::array<uint32_t, 10> commandBits = {1, 2, 4, 8, 16, 1, 64, 128, 256, 512};
};
// The current battle's tables (the battle defines it, in btlrecordaccess.cpp).
DIRECTION_TABLES& BattleDirectionTables();
// The current battle's mirror of a numpad code; a code outside 0-9 stays as it is.
int32_t MirrorDirectionCode(int32_t code);

constexpr size_t kDirectionTablesBytes = 80;
// The current battle's tables as ten pairs (mirror k, reflection k) of big-endian 32-bit values;
// both return 80, or 0 when the buffer is shorter than that.
size_t SaveDirectionTables(uint8_t* out, size_t capacity);
size_t LoadDirectionTables(const uint8_t* in, size_t size);

// The current battle's bit of a numpad direction in the history and command notation; 0 outside
// 0-9.
uint32_t CommandDirectionBit(int code);

constexpr int kInputHistorySize = 120;
constexpr uint16_t kHoldCounterMax = 65520;
// History word layout: buttons 1-12 in bits 0-11, the direction bit shifted left by 20.
constexpr int kHistoryDirectionShift = 20;
constexpr uint32_t kHistoryButtonMask = 0xFFFu;

// One run of identical frames. A duration of 0 marks a slot that was never written.
struct INPUT_HISTORY_ENTRY {
    uint32_t duration = 0;
    uint32_t state = 0;
    uint32_t pressed = 0;
    uint32_t released = 0;
    std::array<uint16_t, 8> hold{};
};

struct INPUT_HISTORY {
    int32_t newest = 0;
    int32_t extra = 0;
    std::array<INPUT_HISTORY_ENTRY, kInputHistorySize> entries{};

    const INPUT_HISTORY_ENTRY& Newest() const { return entries[size_t(newest)]; }
};

// Newest index 0 and entry 0 lasting 123456 frames: an input already consumed cannot match again.
void ResetInputHistory(INPUT_HISTORY& history);
// Newest index 0 and every entry zero.
void ClearInputHistory(INPUT_HISTORY& history);
// Adds one frame with the given history word: the newest run grows when nothing changed, else a
// new run starts. With replaceShort a newest run shorter than 2 frames is dropped first.
void PushInputHistoryWord(INPUT_HISTORY& history, uint32_t word, bool replaceShort);
// The history word of a record's current word: 12 buttons and the direction bit.
uint32_t MakeHistoryWord(uint32_t currentWord);

// Growable buffer of a combo's used moves or patterns.
template <class T>
class CBtlPcSkillBuffer_base {
public:
    virtual ~CBtlPcSkillBuffer_base() = default;
    virtual void Reserve(size_t n) { items_.reserve(n); }
    virtual void Clear() { items_.clear(); }
    virtual void Release() { Clear(); items_.shrink_to_fit(); }
    const std::vector<T>& Items() const { return items_; }

protected:
    std::vector<T> items_;
};

// Names of the moves that landed hits in the running combo.
class CBtlPcSkillBuffer_Str : public CBtlPcSkillBuffer_base<std::string> {
public:
    virtual bool Contains(std::string_view name) const;
    virtual bool Add(std::string_view name);
};

struct CBtlSkillBuf_PatSet {
    int32_t pattern = 0;
    int32_t serial = 0;
    bool operator==(const CBtlSkillBuf_PatSet&) const = default;
};

// {pattern number, pattern serial} of the attacks of the running combo.
class CBtlPcSkillBuffer_PatSet : public CBtlPcSkillBuffer_base<CBtlSkillBuf_PatSet> {
public:
    virtual bool ContainsOtherSecond(const CBtlSkillBuf_PatSet& entry) const;
    virtual bool ContainsFirst(int32_t pattern) const;
    virtual bool ContainsPair(const CBtlSkillBuf_PatSet& entry) const;
    virtual bool Add(const CBtlSkillBuf_PatSet& entry);
};
