// The keyboard pages: one or two players bind keyboard keys to fourteen inputs. COptionKeyboard
// edits the battle keys (settings bytes 67..94, with a key test), COptionKeyboardMenu the menu
// buttons (bytes 95..126, of which each player's first fourteen). Both draw and drive their own
// table: a column of captions, one column of key icons per panel, a capture prompt that takes the
// next key pressed, a defaults row and an exit row. There is no cancel: a page is left with Start
// or its exit row.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/optioncs/optionpage.h"
#include "code/scene_sub/scenedlgbase.h"

constexpr int32_t kKeyBindingSlots = 14;
constexpr int32_t kNoPanel = -1;

class CPadState;

// What the two keyboard pages share; the menu page differs where its Part says so, through the
// settings passed to the constructor.
class COptionKeyPage : public COptionCSComponent {
public:
    struct Layout {
        int32_t rowCount;          // 17 battle keys (with the key test), 16 menu keys
        int32_t protectedSlots;    // player 1's slots that may never be emptied
        int32_t keyTable;          // 1 the battle keys, 2 the menu keys of the settings record
        uint8_t keyTest;           // the page has a key test row
        uint8_t navigationKeys;    // the page also moves with the menu keys read from the keyboard
        int32_t captureCooldown;   // frames of ignored input after a capture
        int32_t rowOffset;         // the drawing's vertical offset
        const char* title;
        // Captions of rows 0..13: a literal text, or null for option text row 26, column row - 4.
        std::array<const char*, kKeyBindingSlots> captions;
    };
    // The key-test record of a panel: display word (numpad direction in bits 16..23, button bits
    // 0..3), the first direction held this frame, the state (0 off, 1 fading in, 10 showing, 255
    // fading out) and the alpha.
    struct KeyTest {
        uint32_t display = 0;
        int32_t firstDirection = 0;
        int32_t state = 0;
        int32_t alpha = 0;
    };
    using Bindings = std::array<std::array<uint8_t, kKeyBindingSlots>, 2>;

    explicit COptionKeyPage(const Layout& layout);

    void ResetToDefaults() override {}
    void StoreToSettings() override;
    void LoadFromSettings() override;
    void Build() override;
    int32_t Update() override;
    void Draw() override;
    uint32_t GetRowColour(int32_t, int32_t, uint32_t colour) override { return colour; }

    // First panel player 0; second panel player 1 while the second keyboard player is on, else
    // none; pads 0 and 1 for the two panels. Returns the second panel's player.
    int32_t SetPanelPlayers();
    void SetPanels(int32_t firstPlayer, int32_t secondPlayer, int32_t firstPad, int32_t secondPad);
    // The first player and slot holding the key (player 1 first); false when none does.
    bool FindBoundKey(int32_t key, int32_t& player, int32_t& slot) const;
    void SetDefaultBindings();

    [[nodiscard]] const Bindings& GetBindings() const { return bindings_; }
    [[nodiscard]] int32_t GetRow() const { return row_; }
    void SetRow(int32_t row) { row_ = row; }
    [[nodiscard]] int32_t GetColumn() const { return column_; }
    [[nodiscard]] int32_t GetCaptureColumn() const { return captureColumn_; }
    [[nodiscard]] int32_t GetPanelPlayer(int32_t panel) const { return panelPlayers_[size_t(panel & 1)]; }
    [[nodiscard]] const KeyTest& GetKeyTest(int32_t panel) const { return tests_[size_t(panel & 1)]; }
    [[nodiscard]] int32_t GetCooldown() const { return cooldown_; }
    [[nodiscard]] bool HasSecondPanel() const { return panelPlayers_[1] != kNoPanel; }

protected:
    // -1 leaves the page, 1 skips the other panel this frame, 0 goes on.
    int32_t StepPanel(int32_t panel);
    int32_t StepCapture();
    void StepKeyTest(int32_t panel, const CPadState& first);
    int32_t StepNavigation(const CPadState& first, const CPadState& second);
    void DrawPanelKeys(int32_t panel, int32_t x, int32_t y0, float s, int32_t alpha, int32_t panelCount);
    [[nodiscard]] uint8_t& Cell(int32_t column, int32_t row);
    [[nodiscard]] bool IsProtected(int32_t player, int32_t slot) const;
    // The navigation key (0 confirm, 1..4 up, right, down, left) of either shown player went down.
    [[nodiscard]] bool NavigationKeyPressed(int32_t key) const;

    const Layout& layout_;
    Bindings bindings_{};
    std::array<int32_t, 2> panelPlayers_{kNoPanel, kNoPanel};
    std::array<int32_t, 2> panelPads_{-1, -1};
    int32_t column_ = 0;
    int32_t row_ = 0;
    int32_t captureColumn_ = kNoPanel;
    std::array<std::array<uint8_t, 5>, 2> navigation_{};
    std::array<KeyTest, 2> tests_{};
    int32_t cooldown_ = 0;
    CSceneDlgCursor cursor_;
};

class COptionKeyboard : public COptionKeyPage {
public:
    COptionKeyboard();
};

class COptionKeyboardMenu : public COptionKeyPage {
public:
    COptionKeyboardMenu();
};

// True for a key the key-name table names (the keys a player may bind).
[[nodiscard]] bool IsBindableKey(int32_t key);
