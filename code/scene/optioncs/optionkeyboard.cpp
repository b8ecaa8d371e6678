/*
 * Edits the keyboard bindings of two players as a grid of key slots with command rows below. The
 * page works on its own copy, bindings_, which Build loads and which is written back after a
 * change and at the end of an ordinary frame. Update steps the panels in turn; a panel goes to key
 * capture, the key test or cursor navigation, in that order of priority. A step result of 1 means
 * the input is used up, and -1 leaves the page. Draw shows the test and the capture prompt over
 * the grid.
 */
#include "code/scene/optioncs/optionkeyboard.h"

#include <algorithm>
#include <cstdio>

#include "code/savedata/systemsavedata.h"
#include "code/scene/optioncs/optionsavewords.h"
#include "code/scene/optioncs/optiontexts.h"
#include "code/scene_sub/inputmonitor.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/keyboardbuttons.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "platform/devices/input.h"

namespace {

constexpr int32_t kOptionKeyboardMoveSe = 150, kOptionKeyboardDecideSe = 156, kRefuseSe = 143;
// Indices into a player's navigation_ entry, in the order in which the constructor fills it.
constexpr int32_t kUp = 1, kRight = 2, kDown = 3, kLeft = 4, kConfirm = 0;

// The slots after the eighth have no initializer and are therefore 0, which marks a slot without a
// key.
constexpr uint8_t kBattleDefaults[2][kKeyBindingSlots] = {
    {'W', 'D', 'S', 'A', 'U', 'I', 'K', 'J'},
    {0x26, 0x27, 0x28, 0x25, 0x64, 0x65, 0x66, 0x61},
};
constexpr uint8_t kMenuDefaults[2][kKeyBindingSlots] = {
    {'W', 'D', 'S', 'A', 'K', 'J', 'U', 'I', 'L', 'O', 0x0D, 0x08, 0xBB, 'P'},
    {0x26, 0x27, 0x28, 0x25, 0x66, 0x61, 0x64, 0x65, 0x62, 0x63, 0x67, 0x69, 0x60, 0x6E},
};
// Key-test bits of the battle slots 4..12 and the directions of slots 0..3.
constexpr uint32_t kOptionKeyboardSlotBits[kKeyBindingSlots] = {0, 0, 0, 0, 1, 2, 4, 8, 3, 9, 6, 7, 15, 0};
constexpr int32_t kSlotDirection[4] = {8, 6, 2, 4};

// The 17 rows are the key slots, then key test, defaults and exit; the menu page has no key test
// and so one row less. Where a caption is null, Draw takes text row 26 at column row - 4, so slot
// 4 shows column 0.
const COptionKeyPage::Layout kBattleLayout{
    17, 8, 1, 1, 1, 0, 0, "<kg_keyboard_battle_settings>",
    {"UP", "RIGHT", "DOWN", "LEFT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr}};
const COptionKeyPage::Layout kMenuLayout{
    16, 6, 2, 0, 0, 5, 22, "<kg_keyboard_menu_settings>",
    {"UP", "RIGHT", "DOWN", "LEFT", "B", "A", "X", "Y", "R1", "L1", "START", "BACK", "R2", "L2"}};

void OptionKeyboardPlaySe(int32_t element)
{
    CSoundEffect_Manager::PlaySystemSe(element);
}

// Directions are numbered like a numeric keypad, so opposite ones add up to 10: 8 + 2 and 4 + 6.
bool IsOpposite(int32_t a, int32_t b)
{
    return a + b == 10;
}

// Up and right, 8 and 6, give 9. Left with right would simply return the first, so the caller
// tests for opposites beforehand.
int32_t Diagonal(int32_t a, int32_t b)
{
    const bool up = a == 8 || b == 8, down = a == 2 || b == 2, left = a == 4 || b == 4, right = a == 6 || b == 6;
    if (up) return right ? 9 : left ? 7 : 8;
    if (down) return right ? 3 : left ? 1 : 2;
    return a;
}

// The pointer leads into the settings themselves, so writing through it changes them at once.
uint8_t* KeyRow(int32_t table, int32_t player)
{
    CSystemSettingData& settings = GetSystemSettingData();
    return table == 1 ? settings.KeyTable1(player) : settings.KeyTable2(player);
}

const char* CommandCaption(int32_t column)
{
    return GetOptionText(26, column);
}

}  // namespace

// Key 0 must stay excluded because a binding of 0 means an empty slot.
bool IsBindableKey(int32_t key)
{
    return key > 0 && key < 256 && IsNamedKey(key);
}

COptionKeyPage::COptionKeyPage(const Layout& layout) : layout_(layout)
{
    SetLayer(20);
    SetRowCount(layout.rowCount);
    // The navigation keys are the menu bindings of the settings when the page is made.
    const CSystemSettingData& settings = GetSystemSettingData();
    const bool second = settings.GetSecondKeyboardPlayer() != 0;
    for (int32_t player = 0; player < 2; ++player) {
        if (player == 1 && !second) continue;
        const uint8_t* menu = settings.KeyTable2(player);
        // Slot 5 of the menu table serves as confirm and slots 0 to 3 as up, right, down and left.
        // Being a copy, these keys keep working while the page changes the bindings.
        navigation_[size_t(player)] = {menu[5], menu[0], menu[1], menu[2], menu[3]};
    }
}

// Writes both players' rows, whichever panels are shown. Bindings must have been loaded before the
// first Update, or the page's initial contents would replace the settings.
void COptionKeyPage::StoreToSettings()
{
    for (int32_t player = 0; player < 2; ++player)
        std::copy(bindings_[size_t(player)].begin(), bindings_[size_t(player)].end(), KeyRow(layout_.keyTable, player));
}

void COptionKeyPage::LoadFromSettings()
{
    for (int32_t player = 0; player < 2; ++player) {
        const uint8_t* row = KeyRow(layout_.keyTable, player);
        std::copy(row, row + kKeyBindingSlots, bindings_[size_t(player)].begin());
    }
}

void COptionKeyPage::Build()
{
    SetWindow(640, 360, 1280, 738);
    cursor_.SetStyle(0);
    tests_ = {};
    LoadFromSettings();
}

// Both pads are assigned even with one panel, so the second pad can still move the cursor. Returns
// the second panel's player, or kNoPanel.
int32_t COptionKeyPage::SetPanelPlayers()
{
    SetPanels(0, GetSystemSettingData().GetSecondKeyboardPlayer() != 0 ? 1 : kNoPanel, 0, 1);
    return panelPlayers_[1];
}

void COptionKeyPage::SetPanels(int32_t firstPlayer, int32_t secondPlayer, int32_t firstPad, int32_t secondPad)
{
    panelPlayers_ = {firstPlayer, secondPlayer};
    panelPads_ = {firstPad, secondPad};
    // A cursor left in the second column would point at a panel that is no longer there.
    if (!HasSecondPanel()) column_ = 0;
}

// Searches both players, since a key may serve only one binding on the whole page. Key 0 is turned
// away because it would match the first empty slot. The outputs are left untouched when nothing is
// found.
bool COptionKeyPage::FindBoundKey(int32_t key, int32_t& player, int32_t& slot) const
{
    if (key <= 0) return false;
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t s = 0; s < kKeyBindingSlots; ++s)
            if (bindings_[size_t(p)][size_t(s)] == key) {
                player = p;
                slot = s;
                return true;
            }
    return false;
}

void COptionKeyPage::SetDefaultBindings()
{
    const auto& defaults = layout_.keyTable == 1 ? kBattleDefaults : kMenuDefaults;
    for (size_t p = 0; p < 2; ++p) std::copy(std::begin(defaults[p]), std::end(defaults[p]), bindings_[p].begin());
}

// A panel without a player falls back to its column number. The row is clamped, so a command row
// would reach the last key slot; callers check the row before they write.
uint8_t& COptionKeyPage::Cell(int32_t column, int32_t row)
{
    const int32_t player = panelPlayers_[size_t(column & 1)] >= 0 ? panelPlayers_[size_t(column & 1)] : (column & 1);
    return bindings_[size_t(player)][size_t(std::clamp(row, 0, kKeyBindingSlots - 1))];
}

// Only the first player has protected slots: they cannot be cleared, nor give up their key to an
// empty cell.
bool COptionKeyPage::IsProtected(int32_t player, int32_t slot) const
{
    return player == 0 && slot >= 0 && slot < layout_.protectedSlots;
}

bool COptionKeyPage::NavigationKeyPressed(int32_t key) const
{
    if (layout_.navigationKeys == 0) return false;
    for (int32_t player = 0; player < (HasSecondPanel() ? 2 : 1); ++player) {
        const uint8_t code = navigation_[size_t(player)][size_t(key)];
        if (code != 0 && plx::IsKeyboardKeyPressed(code)) return true;
    }
    return false;
}

int32_t COptionKeyPage::Update()
{
    // What the test shows is rebuilt from the held keys every frame, while its state and alpha
    // carry over.
    for (KeyTest& test : tests_) {
        test.display = 0;
        test.firstDirection = 0;
    }
    if (!IsClosing()) {
        for (int32_t panel = 0; panel < 2; ++panel) {
            const int32_t result = StepPanel(panel);
            if (result == -1) return -1;
            // Both panels read the same keyboard, so a press that was used must end the loop.
            // Otherwise one press of down in row 3 would move to row 4 and then, for the second
            // panel, to row 5.
            if (result == 1) break;
        }
    }
    StepOpenAnimation();
    StoreToSettings();
    if (cooldown_ > 0) --cooldown_;
    return 0;
}

int32_t COptionKeyPage::StepPanel(int32_t panel)
{
    if (cooldown_ > 0) return 0;
    CPadState first, second;
    if (panelPads_[size_t(panel)] >= 0) first.ReadPad(panelPads_[size_t(panel)], 0);
    // Capture comes first, so that the key pressed for the binding does not also move the cursor
    // or confirm.
    if (captureColumn_ != kNoPanel) return StepCapture();
    if (layout_.keyTest != 0) {
        // With one panel, the second pad only navigates while the first panel's test is off.
        if (panel == 1 && !HasSecondPanel() && tests_[0].state != 0) return 0;
        if (tests_[size_t(panel)].state != 0) {
            StepKeyTest(panel, first);
            return 0;
        }
    }
    return StepNavigation(first, second);
}

int32_t COptionKeyPage::StepCapture()
{
    int32_t key = -1;
    // The lowest pressed code wins. Codes 16 to 18 are passed over, here and in the key test, so
    // they can neither be bound nor end the capture.
    for (int32_t code = 0; code < 256 && key < 0; ++code)
        if ((code < 16 || code > 18) && plx::IsKeyboardKeyPressed(uint32_t(code))) key = code;
    if (key < 0) return 0;
    if (!IsBindableKey(key)) {
        OptionKeyboardPlaySe(kRefuseSe);
        captureColumn_ = kNoPanel;
        cooldown_ = layout_.captureCooldown;
        return 1;
    }
    // Navigation handles the command rows itself before it starts a capture, so row_ is a key slot
    // here.
    uint8_t& cell = Cell(captureColumn_, row_);
    int32_t player = 0, slot = 0;
    if (FindBoundKey(key, player, slot)) {
        // An empty cell may not take a key that player 1 needs to move and decide.
        if (cell == 0 && IsProtected(player, slot)) {
            OptionKeyboardPlaySe(kRefuseSe);
            captureColumn_ = kNoPanel;
            return 1;
        }
        bindings_[size_t(player)][size_t(slot)] = cell;
    }
    cell = uint8_t(key);
    OptionSettingsChangedFlag() = 1;
    StoreToSettings();
    OptionKeyboardPlaySe(kOptionKeyboardDecideSe);
    captureColumn_ = kNoPanel;
    cooldown_ = layout_.captureCooldown;
    return 1;
}

// State 1 fades in, 10 runs the test, 255 fades out and 0 is off. At 32 a frame, each fade takes 8
// frames. Keys and Start are read only in state 10.
void COptionKeyPage::StepKeyTest(int32_t panel, const CPadState& first)
{
    KeyTest& own = tests_[size_t(panel)];
    if (own.state == 1) {
        own.alpha += 32;
        if (own.alpha >= 255) {
            own.alpha = 255;
            own.state = 10;
        }
        return;
    }
    if (own.state == 255) {
        own.alpha -= 32;
        if (own.alpha <= 0) {
            own.alpha = 0;
            own.state = 0;
        }
        return;
    }
    for (int32_t code = 0; code < 256; ++code) {
        if ((code >= 16 && code <= 18) || !plx::IsKeyboardKeyHeld(uint32_t(code)) || !IsBindableKey(code)) continue;
        int32_t player = 0, slot = 0;
        if (!FindBoundKey(code, player, slot)) continue;
        // The key shows on its owner's panel, not on the one being stepped. With two panels the
        // scan runs twice a frame, and the second pass arrives at the same display.
        KeyTest& test = tests_[size_t(player)];
        if (slot >= 4 && slot <= 12) {
            test.display |= kOptionKeyboardSlotBits[slot];
        } else if (slot < 4) {
            const int32_t direction = kSlotDirection[slot];
            if (test.firstDirection == 0) {
                // The direction sits in bits 16 to 23, above the button bits. Up alone gives
                // 0x00080000, and adding right turns it into 0x00090000.
                test.display = (test.display & ~0x00FF0000u) | uint32_t(direction) << 16;
                test.firstDirection = direction;
            } else if (IsOpposite(test.firstDirection, direction)) {
                // Opposite directions blank this player's display, buttons included, and end the
                // scan.
                test.display = 0;
                return;
            } else if (direction != test.firstDirection) {
                test.display = (test.display & ~0x00FF0000u) | uint32_t(Diagonal(test.firstDirection, direction)) << 16;
            }
        }
    }
    if (first.TestStart(1)) {
        tests_[0].state = 255;
        if (HasSecondPanel()) tests_[1].state = 255;
    }
}

int32_t COptionKeyPage::StepNavigation(const CPadState& first, const CPadState& second)
{
    cursor_.Update();
    if (first.TestStart(1) || second.TestStart(1)) {
        OptionKeyboardPlaySe(kOptionKeyboardDecideSe);
        return -1;
    }
    const uint32_t d1 = (first.Direction() >> 8) & 0xFF, d2 = (second.Direction() >> 8) & 0xFF;
    const int32_t rows = layout_.rowCount;
    if (d1 == 8 || d2 == 8 || NavigationKeyPressed(kUp)) {
        // Adding rows - 1 steps back without going negative: with 17 rows, row 0 wraps to 16.
        row_ = (row_ + rows - 1) % rows;
        OptionKeyboardPlaySe(kOptionKeyboardMoveSe);
        return 1;
    }
    if (d1 == 2 || d2 == 2 || NavigationKeyPressed(kDown)) {
        row_ = (row_ + 1) % rows;
        OptionKeyboardPlaySe(kOptionKeyboardMoveSe);
        return 1;
    }
    if (HasSecondPanel()) {
        const bool left = d1 == 4 || NavigationKeyPressed(kLeft);
        const bool right = d1 == 6 || NavigationKeyPressed(kRight);
        if (left || right) {
            // With only two columns, left and right both come down to switching to the other one.
            column_ = (column_ + 1) % 2;
            OptionKeyboardPlaySe(kOptionKeyboardMoveSe);
            return 1;
        }
    }
    // The key test takes row 14 where there is one and pushes the defaults down to 15. Exit is the
    // last row in either case.
    const int32_t defaultsRow = layout_.keyTest != 0 ? 15 : 14, exitRow = rows - 1;
    if (first.IsConfirm(1) || second.IsConfirm(1) || NavigationKeyPressed(kConfirm)) {
        if (layout_.keyTest != 0 && row_ == 14) {
            tests_[0] = KeyTest{0, 0, 1, 0};
            if (HasSecondPanel()) tests_[1] = KeyTest{0, 0, 1, 0};
            OptionKeyboardPlaySe(kOptionKeyboardDecideSe);
            // Returning 0 lets the second panel be stepped as well. Its test is already on, or the
            // check in StepPanel stops it, so it does not navigate.
            return 0;
        }
        if (row_ == defaultsRow) {
            SetDefaultBindings();
            OptionSettingsChangedFlag() = 1;
            StoreToSettings();
            OptionKeyboardPlaySe(kOptionKeyboardDecideSe);
            return 1;
        }
        if (row_ == exitRow) {
            OptionKeyboardPlaySe(kOptionKeyboardDecideSe);
            cursor_.animations.Finalize();
            return -1;
        }
        captureColumn_ = column_;
        OptionKeyboardPlaySe(kOptionKeyboardDecideSe);
        // The 1 keeps the second panel from stepping in this frame, where it would capture the
        // confirm key itself as the new binding.
        return 1;
    }
    // The row check matters because Cell clamps: on a command row, select would otherwise clear
    // the last key slot.
    if ((first.IsSelectPressed() || second.IsSelectPressed()) && row_ < kKeyBindingSlots) {
        const int32_t player = panelPlayers_[size_t(column_)] >= 0 ? panelPlayers_[size_t(column_)] : column_;
        if (IsProtected(player, row_)) {
            OptionKeyboardPlaySe(kRefuseSe);
        } else {
            Cell(column_, row_) = 0;
            OptionSettingsChangedFlag() = 1;
            StoreToSettings();
            OptionKeyboardPlaySe(kOptionKeyboardDecideSe);
        }
        return 1;
    }
    return 0;
}

void COptionKeyPage::DrawPanelKeys(int32_t panel, int32_t x, int32_t y0, float s, int32_t alpha, int32_t panelCount)
{
    const uint32_t white = uint32_t(alpha) << 24 | 0x00FFFFFF;
    const int32_t player = panelPlayers_[size_t(panel)];
    D3DTEX_ST* keyCaps = GetSystemSheet(kSheetKeyCap);
    for (int32_t slot = 0; slot < kKeyBindingSlots; ++slot) {
        const int32_t y = y0 + int32_t(float(32 * slot) * s) + 8;
        const int32_t icon = KeyToIcon(bindings_[size_t(player)][size_t(slot)]);
        // A negative icon, as for a key without a picture, leaves just the line under the slot.
        if (icon >= 0)
            DrawTextureRect(nullptr, keyCaps, x - GetKeyIconWidth(icon) / 2, y - GetKeyIconHeight(icon) / 2,
                            GetKeyIconWidth(icon), GetKeyIconHeight(icon), GetKeyIconX(icon), GetKeyIconY(icon),
                            GetKeyIconWidth(icon), GetKeyIconHeight(icon), white, 0, layer_, true);
        DrawTextureRect(nullptr, windowTexture_, x - 105, y + 14, 210, 8, 384, 440, 272, 8, white, 0, layer_, true);
    }
    // Panels stand 320 apart, so 160 centres the shared commands between two of them. They are
    // drawn once, with the first panel.
    const int32_t commandX = panelCount == 1 ? x : x + 160;
    if (panel == 0) {
        const int32_t firstCommand = kKeyBindingSlots;
        for (int32_t row = firstCommand; row < layout_.rowCount; ++row) {
            // Texts come from columns 15, 11 and 12 for test, defaults and exit; without a key
            // test, row 14 starts at 11.
            const int32_t column = layout_.keyTest != 0 ? (row == 14 ? 15 : row == 15 ? 11 : 12) : (row == 14 ? 11 : 12);
            if (const char* caption = CommandCaption(column))
                DrawFontTextCentred(commandX, y0 + int32_t(float(32 * row) * s) - 4, caption, iconTexture_, white, layer_,
                                    0, 100, 100, -1);
        }
    }
    const KeyTest& test = tests_[size_t(panel)];
    // The first test decides for both panels, since tests are started and ended together.
    if (layout_.keyTest == 0 || tests_[0].state == 0) return;
    const uint32_t testColour = uint32_t(test.alpha) << 24 | 0x00FFFFFF;
    const int32_t monitorX = panelCount == 1 ? x - 50 : panel == 0 ? x : x - 180;
    // 448 is 14 times 32, the height of the key test row, so the monitor appears in its place.
    const int32_t lineY = y0 + int32_t(448 * s) - 4;
    DrawInputMonitorIcons(monitorX, lineY, int32_t(test.display >> 16 & 0xFF), test.display & 0xF, testColour, layer_ + 1);
    if (panel != 0) return;
    DrawNinePatchWindow(commandX, lineY - 56, 80, 20, testColour, layer_);
    if (const char* caption = CommandCaption(15))
        DrawFontTextCentred(commandX, lineY - 68, caption, iconTexture_, testColour, layer_ + 1, 0, 100, 100, -1);
    DrawKeyGuideText(commandX - 60, lineY + 20, "%START%<kg_return>", iconTexture_, testColour, layer_ + 1, nullptr,
                     nullptr, 0, 100, 100, -1);
}

void COptionKeyPage::Draw()
{
    const float s = GetScale();
    const int32_t alpha = PageAlpha();
    const uint32_t white = uint32_t(alpha) << 24 | 0x00FFFFFF;
    const int32_t cx = centreX_, cy = centreY_, L = layer_, off = layout_.rowOffset;
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(alpha / 2) << 24, L - 1, true);
    DrawNinePatchWindow(cx, cy, 720, int32_t(float(layout_.keyTest != 0 ? 530 : 510) * s), white, L - 1);
    const int32_t titleWidth = MeasureKeyGuideText(100, layout_.title, 100, 3);
    DrawKeyGuideText(std::max(cx - titleWidth / 2, 40), int32_t(float(cy - 315) * s), layout_.title, iconTexture_, white, L,
                     nullptr, nullptr, 0, 100, 100, 3);
    for (int32_t row = 0; row < kKeyBindingSlots; ++row) {
        const char* caption = layout_.captions[size_t(row)] != nullptr ? layout_.captions[size_t(row)] : GetOptionText(26, row - 4);
        // Distances from the centre are multiplied by the scale, so the rows spread out as the
        // window opens. At scale 1 they are 32 apart.
        const int32_t y = int32_t(float(32 * row - 170) * s) + cy - 70 + off;
        if (caption != nullptr) DrawFontTextCentred(cx - 320, y - 9, caption, iconTexture_, white, L, 0, 75, 75, -1);
        DrawTextureRect(nullptr, windowTexture_, cx - 425, int32_t(float(32 * row - 148) * s) + cy - 70 + off, 210, 8, 384,
                        440, 272, 8, white, 0, L, true);
    }
    const int32_t panelCount = HasSecondPanel() ? 2 : 1;
    for (int32_t panel = 0; panel < panelCount; ++panel) {
        const int32_t x = cx + 320 * panel;
        const char* before = GetOptionText(58, 0);
        const char* after = GetOptionText(58, 1);
        char header[96];
        std::snprintf(header, sizeof header, "%s%d%s", before != nullptr ? before : "", panelPlayers_[size_t(panel)] + 1,
                      after != nullptr ? after : "");
        const int32_t top = cy - int32_t(170 * s) + off;
        DrawFontTextCentred(x, top - 102, header, iconTexture_, uint32_t(alpha) << 24 | 0xFFE800, L, 0, 100, 100, -1);
        DrawPanelKeys(panel, x, top - 68, s, alpha, panelCount);
    }
    const bool commandRow = row_ >= kKeyBindingSlots;
    // On a command row the cursor stands between two panels, whatever column_ holds; the column is
    // kept for the return to the keys.
    cursor_.x = panelCount == 2 && commandRow ? cx + 160 : cx + 320 * column_;
    cursor_.y = int32_t(float(32 * row_ - 161) * s) + cy - 70 + off;
    cursor_.layer = L;
    cursor_.visible = 1;
    cursor_.alpha = alpha;
    cursor_.Render();
    DrawKeyGuide(panelCount == 1 ? 66 : 73);
    // The prompt lies two layers above the page, over the cursor, and covers just the column that
    // is waiting for a key.
    if (captureColumn_ != kNoPanel) {
        const int32_t x = cx + 320 * captureColumn_;
        DrawColorRectSolid(nullptr, x - 160, cy - 275 + off / 2, 320, 532, 0xC0404040, L + 2, true);
        for (int32_t line = 0; line < 2; ++line)
            if (const char* text = GetOptionText(67, line))
                DrawFontTextCentred(x, cy - 65 + off / 2 + 40 * line, text, iconTexture_, 0xFFFFFFFF, L + 2, 0, 100, 100, -1);
    }
}

COptionKeyboard::COptionKeyboard() : COptionKeyPage(kBattleLayout) {}
COptionKeyboardMenu::COptionKeyboardMenu() : COptionKeyPage(kMenuLayout) {}
