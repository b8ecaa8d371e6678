// The pad button page: two panels, one per player. A player takes a panel by pressing Start on a
// pad no panel uses; the panel lists the twelve button slots with the icon of the button on each,
// then a button test, a defaults row and a back row. Pressing a pad button on a selected slot puts
// it there (swapping with the slot that had it), holding left or right for 16 frames empties the
// slot. The mapping lives per pad in the settings record and is stored every frame, so the pads
// follow the page at once. The page closes when both panels are empty.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/optioncs/optionpage.h"
#include "code/scene_sub/scenedlgbase.h"

constexpr int32_t kControllerSlots = 12;
constexpr int32_t kControllerRows = 15;
constexpr int32_t kControllerTestRow = 12, kControllerDefaultsRow = 13, kControllerBackRow = 14;
// ReadNewButton's answer for a slot cleared by holding left or right.
constexpr int32_t kControllerClearSlot = -2;

// Raw pad button 0..11 to its button code (the icon table's index), -1 for none; any other raw
// value (a damaged settings byte) reads as none.
[[nodiscard]] int32_t CodeOfRawButton(int32_t raw);
// The inverse: -1 for codes without a raw button.
[[nodiscard]] int32_t RawButtonOfCode(int32_t code);

class COptionController : public COptionCSComponent {
public:
    // The test record of a player: held-buttons word, sub-state (0 normal, 1 opening, 10 testing,
    // 255 closing), changed flag, counter and the test window's alpha.
    struct TestRecord {
        uint32_t held = 0;
        int32_t state = 0;
        uint8_t changed = 0;
        int32_t counter = 0;
        int32_t alpha = 0;
    };
    using Codes = std::array<int32_t, 15>;

    COptionController();

    void ResetToDefaults() override {}
    void StoreToSettings() override;
    void LoadFromSettings() override;
    void Build() override;
    // -1 on the frame both panels are empty.
    int32_t Update() override;
    void Draw() override;
    uint32_t GetRowColour(int32_t, int32_t, uint32_t colour) override { return colour; }

    void SetPlayerPad(int32_t player, int32_t pad);
    [[nodiscard]] int32_t GetPlayerPad(int32_t player) const;
    [[nodiscard]] bool IsPadTaken(int32_t pad) const;
    void SaveMappingBackup();
    void RestoreMappingBackup();
    // The code of the first raw button pressed this frame on the pad, kControllerClearSlot once
    // left or right was held for 16 frames, else -1.
    int32_t ReadNewButton(int32_t pad);
    // 1 when the cursor moved, -1 when the player leaves, else 0.
    int32_t UpdatePlayer(int32_t player);

    [[nodiscard]] static int32_t FindSlotOfCode(int32_t code, const Codes& codes);
    [[nodiscard]] const Codes& PlayerCodes(int32_t player) const { return codes_[player & 1]; }
    [[nodiscard]] int32_t PlayerRow(int32_t player) const { return rowOf_[player & 1]; }
    void SetPlayerRow(int32_t player, int32_t row) { rowOf_[player & 1] = row; }
    [[nodiscard]] const TestRecord& PlayerTest(int32_t player) const { return tests_[player & 1]; }
    [[nodiscard]] int32_t ClearHold(int32_t player) const { return clearHold_[player & 1]; }

private:
    void DrawPanel(int32_t player, int32_t panelX, float s, int32_t alpha);

    std::array<int32_t, 2> pads_{-1, -1};
    std::array<int32_t, 2> rowOf_{kControllerBackRow, kControllerBackRow};
    std::array<Codes, 2> codes_{};
    std::array<CSceneDlgCursor, 2> cursors_{};
    std::array<int32_t, 2> clearHold_{};
    std::array<TestRecord, 2> tests_{};
    std::array<Codes, 2> backup_{};
    uint8_t backupTaken_ = 0;
};
