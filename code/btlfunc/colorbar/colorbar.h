// The character colour bars: for every character, the name and up to three representative
// colours of each of its 47 colour slots, read from the character's colour bar script
// ("./grpdat/CharaColorBar/cb_<name>.txt", root array "Color"). Screens that let a player pick
// a colour draw these as a bar. One game-wide store, filled at game-data start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct COLOUR_BAR_RECORD {
    int32_t valid = 0;
    std::array<std::array<uint8_t, 4>, 3> colours{};  // red, green, blue, 255
    char name[32] = {};

    void Clear();
};

class CColourBarStore {
public:
    static constexpr int kSlots = 42;
    static constexpr int kColours = 47;
    static constexpr int kCharacters = 100;
    using Slot = std::array<COLOUR_BAR_RECORD, kColours>;

    CColourBarStore() { Reset(); }
    // 0 when all slots are used or the character is 100 or more; otherwise 1 whether or not the
    // file could be read (a missing file leaves the slot cleared).
    int LoadColourBar(int32_t chara);
    // Only for a character with a slot: cleared and read again; 1 when it could be read.
    int ReloadColourBar(int32_t chara);
    const Slot* GetColourBarSlot(int32_t chara) const;
    void Reset();
    int32_t count = 0;

private:
    bool ReadFile(int32_t chara, Slot& slot);
    std::array<Slot, kSlots> slots_{};
    std::array<int32_t, kCharacters> index_{};
};

CColourBarStore& GetColourBarStore();
// Every valid entry of the battle character table, in table order.
void LoadAllColourBars();
void ResetColourBars();
void ReleaseColourBars();
// Reads a "Color" array from script text into a slot (what LoadColourBar does with the file).
bool ReadColourBarScript(const std::string& text, CColourBarStore::Slot& slot);
