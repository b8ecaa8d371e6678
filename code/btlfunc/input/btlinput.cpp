/*
 * Turns a fighter's stick and buttons into words with press and release edges, and packs the
 * current word into the history notation. That history word then goes into a ring of runs, where
 * unchanged frames lengthen the newest run. Direction lookups go through the current battle's
 * tables, which can also be written to and read from a byte buffer. Two buffers without duplicates
 * record the names and patterns of a combo.
 */
#include "code/btlfunc/input/btlinput.h"

#include <algorithm>

#include "base/bytestream.h"

int32_t MirrorDirectionCode(int32_t code)
{
    return (code >= 0 && code < 10) ? BattleDirectionTables().mirror[size_t(code)] : code;
}

uint32_t CommandDirectionBit(int code)
{
    return (code >= 0 && code < 10) ? BattleDirectionTables().commandBits[size_t(code)] : 0;
}

namespace {

uint32_t WithDirection(uint32_t word, uint32_t dir) { return CHARA_INPUT::Buttons(word) | (dir << 24); }

uint32_t MirrorEdgeDirection(uint32_t word)
{
    const uint32_t dir = CHARA_INPUT::Direction(word);
    // The marker 255 lies outside 0-9, so the lookup returns it unchanged and "no direction
    // change" survives the mirroring.
    return WithDirection(word, uint32_t(MirrorDirectionCode(int32_t(dir))) & 0xFFu);
}

} // namespace

void CHARA_INPUT::Clear() { *this = CHARA_INPUT{}; }

// Moves only the direction byte of the four words. Going from 5 to 6 gives pressed 6, released 5
// and previous 5; repeating 6 sets both edges to 255.
void CHARA_INPUT::SetDirection(int dir)
{
    const uint32_t now = Direction(current);
    const uint32_t next = uint32_t(dir) & 0xFFu;
    if (next == now) {
        pressed = WithDirection(pressed, kNoDirectionChange);
        released = WithDirection(released, kNoDirectionChange);
    } else {
        released = WithDirection(released, now);
        pressed = WithDirection(pressed, next);
    }
    previous = WithDirection(previous, now);
    current = WithDirection(current, next);
}

void CHARA_INPUT::SetButtons(uint32_t bits)
{
    // Bits 24-31 hold the direction, so they are cut off before the value is merged into the
    // words.
    bits &= 0x00FFFFFFu;
    const uint32_t held = Buttons(current);
    // With bits 0 and 1 held and bits 1 and 2 arriving, bit 2 is newly pressed and bit 0 is
    // released.
    const uint32_t newly = bits & ~held;
    const uint32_t gone = held & ~bits;
    previous = (previous & 0xFF000000u) | held;
    current = (current & 0xFF000000u) | bits;
    pressed = (pressed & 0xFF000000u) | newly;
    released = (released & 0xFF000000u) | gone;
}

// The previous word keeps its old direction; the next SetDirection overwrites it from the mirrored
// current word.
void CHARA_INPUT::MirrorDirections()
{
    current = MirrorEdgeDirection(current);
    pressed = MirrorEdgeDirection(pressed);
    released = MirrorEdgeDirection(released);
}

size_t SaveDirectionTables(uint8_t* out, size_t capacity)
{
    if (capacity < kDirectionTablesBytes) return 0;
    const DIRECTION_TABLES& tables = BattleDirectionTables();
    for (size_t k = 0; k < 10; ++k) {
        bytes::StoreU32BE(out + k * 8, uint32_t(tables.mirror[k]));
        bytes::StoreU32BE(out + k * 8 + 4, uint32_t(tables.reflect[k]));
    }
    return kDirectionTablesBytes;
}

size_t LoadDirectionTables(const uint8_t* in, size_t size)
{
    // Checked before the first write, so a short buffer leaves the tables as they were.
    if (size < kDirectionTablesBytes) return 0;
    DIRECTION_TABLES& tables = BattleDirectionTables();
    for (size_t k = 0; k < 10; ++k) {
        tables.mirror[k] = int32_t(bytes::LoadU32BE(in + k * 8));
        tables.reflect[k] = int32_t(bytes::LoadU32BE(in + k * 8 + 4));
    }
    return kDirectionTablesBytes;
}

// Touches only the newest index and slot 0; the other slots and the extra word keep their
// contents.
void ResetInputHistory(INPUT_HISTORY& history)
{
    history.newest = 0;
    history.entries[0] = INPUT_HISTORY_ENTRY{};
    history.entries[0].duration = 123456;
}

void ClearInputHistory(INPUT_HISTORY& history)
{
    history.newest = 0;
    history.extra = 0;
    history.entries.fill(INPUT_HISTORY_ENTRY{});
}

uint32_t MakeHistoryWord(uint32_t currentWord)
{
    const uint32_t dir = CHARA_INPUT::Direction(currentWord);
    // Direction 6 with button bit 0 gives 1 | (64 << 20) = 0x04000001. Buttons above the twelfth
    // are dropped.
    return (currentWord & kHistoryButtonMask) | (CommandDirectionBit(int(dir)) << kHistoryDirectionShift);
}

namespace {

void StepHoldCounters(INPUT_HISTORY_ENTRY& entry)
{
    for (size_t b = 0; b < entry.hold.size(); ++b) {
        // Only the low eight state bits have a counter. The sum is taken in 32 bits and capped, so
        // a long hold stays at 65520 instead of wrapping.
        if (entry.state & (1u << b))
            entry.hold[b] = uint16_t(std::min<uint32_t>(entry.hold[b] + 1u, kHoldCounterMax));
        else
            entry.hold[b] = 0;
    }
}

int32_t PreviousSlot(int32_t index) { return index == 0 ? kInputHistorySize - 1 : index - 1; }

} // namespace

void PushInputHistoryWord(INPUT_HISTORY& history, uint32_t word, bool replaceShort)
{
    if (replaceShort && history.Newest().duration < 2) {
        // Steps back to the run before, so the new word is compared with that one. The dropped
        // slot is the next to be filled when a run starts.
        const int32_t dropped = history.newest;
        history.newest = PreviousSlot(dropped);
        history.entries[size_t(dropped)] = history.entries[size_t(history.newest)];
    }
    INPUT_HISTORY_ENTRY& top = history.entries[size_t(history.newest)];
    const uint32_t pressed = word & ~top.state;
    const uint32_t released = top.state & ~word;
    // The edges must match too. The frame of a press has nonzero edges, so an identical second
    // frame starts a run with zero edges, and only the third frame lengthens it.
    if (word == top.state && pressed == top.pressed && released == top.released) {
        ++top.duration;
        StepHoldCounters(top);
        return;
    }
    // Hold counts carry over into the new run, so a button kept down through a direction change
    // goes on counting.
    const std::array<uint16_t, 8> hold = top.hold;
    // Wraps from slot 119 to 0 and overwrites the oldest run once the ring is full.
    history.newest = (history.newest + 1) % kInputHistorySize;
    INPUT_HISTORY_ENTRY& entry = history.entries[size_t(history.newest)];
    entry.duration = 1;
    entry.state = word;
    entry.pressed = pressed;
    entry.released = released;
    entry.hold = hold;
    StepHoldCounters(entry);
}

bool CBtlPcSkillBuffer_Str::Contains(std::string_view name) const
{
    if (name.empty()) return false;
    return std::find(items_.begin(), items_.end(), name) != items_.end();
}

bool CBtlPcSkillBuffer_Str::Add(std::string_view name)
{
    // False means either an empty name or one already stored, and the buffer is unchanged in both
    // cases.
    if (name.empty() || Contains(name)) return false;
    items_.emplace_back(name);
    return true;
}

// True when the same pattern is stored under a different serial: with only {5, 1} stored, {5, 2}
// gives true and {5, 1} gives false.
bool CBtlPcSkillBuffer_PatSet::ContainsOtherSecond(const CBtlSkillBuf_PatSet& entry) const
{
    return std::any_of(items_.begin(), items_.end(), [&](const CBtlSkillBuf_PatSet& e) {
        return e.pattern == entry.pattern && e.serial != entry.serial;
    });
}

bool CBtlPcSkillBuffer_PatSet::ContainsFirst(int32_t pattern) const
{
    return std::any_of(items_.begin(), items_.end(),
                       [&](const CBtlSkillBuf_PatSet& e) { return e.pattern == pattern; });
}

bool CBtlPcSkillBuffer_PatSet::ContainsPair(const CBtlSkillBuf_PatSet& entry) const
{
    return std::find(items_.begin(), items_.end(), entry) != items_.end();
}

bool CBtlPcSkillBuffer_PatSet::Add(const CBtlSkillBuf_PatSet& entry)
{
    // Only an exact pair counts as a duplicate, so one pattern can be stored several times with
    // different serials.
    if (ContainsPair(entry)) return false;
    items_.push_back(entry);
    return true;
}
