/*
 * Lets up to two players remap pad buttons by editing a copy of each pad's mapping: codes_ holds
 * icon codes, while the settings record holds raw button numbers. Update seats pads on free
 * panels, passes seated players to UpdatePlayer for cursor moves, the button test and slot edits,
 * and then StoreToSettings turns the codes back into raw numbers. A pad's codes must be loaded
 * before the next store, which would otherwise write stale ones over its table; Build and the
 * joining branch of Update do that. Drawing reads the same state and places the cursors from it.
 */
#include "code/scene/optioncs/optioncontroller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "code/savedata/systemsavedata.h"
#include "code/scene/optioncs/optionsavewords.h"
#include "code/scene/optioncs/optiontexts.h"
#include "code/scene_sub/inputmonitor.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kOptionControllerMoveSe = 150, kOptionControllerDecideSe = 156;
// Indexed by raw button. The codes are distinct, so the table can be searched backwards: raw 6
// gives 12, and 12 leads back to 6. Raw 8 has no code.
constexpr int32_t kCodeOfRaw[kControllerSlots] = {7, 6, 4, 5, 11, 8, 12, 9, -1, 15, 13, 10};
// Differs from the raw order in two slots: slot 4 holds code 12, which is raw 6, and slot 6 holds
// code 11, which is raw 4. The last three entries pad the array to 15 and are not slots.
constexpr COptionController::Codes kDefaultCodes = {7, 6, 4, 5, 12, 8, 11, 9, -1, 15, 13, 10, -1, -1, -1};
// Game-button bits the button test shows for slots 0..8.
constexpr uint32_t kSlotBits[9] = {1, 2, 4, 8, 3, 9, 6, 7, 15};
// Raw buttons the test looks at, and the order in which a new button is looked for.
constexpr int32_t kTestOrder[] = {2, 3, 0, 1, 5, 4, 7, 6, 11, 10, 9};
// Raw 8 is left out because it has no code. If two buttons go down in the same frame the earlier
// entry wins, so 11 beats 10.
constexpr int32_t kNewButtonOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 10};
// Option text row 26: the slot captions (columns 0..9, then 13 and 14) and the command rows.
constexpr int32_t kSlotCaptionColumn[kControllerRows] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 11, 12};

void OptionControllerPlaySe(int32_t element)
{
    CSoundEffect_Manager::PlaySystemSe(element);
}

}  // namespace

int32_t CodeOfRawButton(int32_t raw)
{
    return raw >= 0 && raw < kControllerSlots ? kCodeOfRaw[raw] : -1;
}

int32_t RawButtonOfCode(int32_t code)
{
    // Must come before the search: raw 8 holds -1 in the table, so an empty slot would otherwise
    // come back as raw 8.
    if (code < 0) return -1;
    for (int32_t raw = 0; raw < kControllerSlots; ++raw)
        if (kCodeOfRaw[raw] == code) return raw;
    return -1;
}

COptionController::COptionController()
{
    // -1 marks an empty slot. The zeros left by the member initialisers would pass the later tests
    // for code >= 0 and count as buttons.
    for (Codes& codes : codes_) codes.fill(-1);
    for (Codes& codes : backup_) codes.fill(-1);
    SetLayer(20);
    SetRowCount(kControllerRows);
}

// Gives the lowest matching slot. Searching for -1 would find the first empty slot, so the callers
// here pass real codes.
int32_t COptionController::FindSlotOfCode(int32_t code, const Codes& codes)
{
    for (int32_t slot = 0; slot < kControllerSlots; ++slot)
        if (codes[size_t(slot)] == code) return slot;
    return -1;
}

void COptionController::SetPlayerPad(int32_t player, int32_t pad)
{
    // A pad outside 0..3 empties the panel. The codes are not reloaded here, so a pad set before
    // Build gets its mapping from there.
    if (player == 0 || player == 1) pads_[size_t(player)] = pad >= 0 && pad < 4 ? pad : -1;
}

int32_t COptionController::GetPlayerPad(int32_t player) const
{
    return player == 0 || player == 1 ? pads_[size_t(player)] : -1;
}

bool COptionController::IsPadTaken(int32_t pad) const
{
    // The sign test keeps a pad of -1 from matching an empty panel.
    return pad >= 0 && (pads_[0] == pad || pads_[1] == pad);
}

void COptionController::LoadFromSettings()
{
    CSystemSettingData& settings = GetSystemSettingData();
    for (size_t p = 0; p < 2; ++p) {
        const uint8_t* table = settings.PadButtons(pads_[p]);
        // A panel without a table keeps the codes it had.
        if (table == nullptr) continue;
        for (int32_t s = 0; s < kControllerSlots; ++s) codes_[p][size_t(s)] = CodeOfRawButton(int8_t(table[s]));
    }
}

void COptionController::StoreToSettings()
{
    CSystemSettingData& settings = GetSystemSettingData();
    for (size_t p = 0; p < 2; ++p) {
        uint8_t* table = settings.PadButtons(pads_[p]);
        if (table == nullptr) continue;
        // An empty slot's -1 is stored as byte 0xFF, which the signed cast in LoadFromSettings
        // reads back as -1. Code 11 is stored as raw 4.
        for (int32_t s = 0; s < kControllerSlots; ++s) table[s] = uint8_t(int8_t(RawButtonOfCode(codes_[p][size_t(s)])));
    }
}

void COptionController::Build()
{
    SetWindow(640, 360, 1280, 720);
    LoadFromSettings();
    for (CSceneDlgCursor& cursor : cursors_) cursor.SetStyle(0);
    tests_ = {};
}

// Copies the stored tables, not codes_, and files them by player, so a restore writes to whichever
// pad that player holds by then.
void COptionController::SaveMappingBackup()
{
    CSystemSettingData& settings = GetSystemSettingData();
    for (size_t p = 0; p < 2; ++p) {
        const uint8_t* table = settings.PadButtons(pads_[p]);
        if (table == nullptr) continue;
        for (int32_t s = 0; s < kControllerSlots; ++s) backup_[p][size_t(s)] = CodeOfRawButton(int8_t(table[s]));
    }
    backupTaken_ = 1;
    for (CSceneDlgCursor& cursor : cursors_) cursor.SetStyle(0);
}

void COptionController::RestoreMappingBackup()
{
    // backup_ starts out filled with -1, so restoring without an earlier save would empty the
    // slots.
    if (backupTaken_ == 0) return;
    CSystemSettingData& settings = GetSystemSettingData();
    for (size_t p = 0; p < 2; ++p) {
        uint8_t* table = settings.PadButtons(pads_[p]);
        if (table == nullptr) continue;
        // This writes the record alone. codes_ needs a LoadFromSettings before the next
        // StoreToSettings, which would write the page's codes over the restored ones.
        for (int32_t s = 0; s < kControllerSlots; ++s) table[s] = uint8_t(int8_t(RawButtonOfCode(backup_[p][size_t(s)])));
    }
}

int32_t COptionController::ReadNewButton(int32_t pad)
{
    CPadState state;
    state.ReadPad(pad, 0);
    for (int32_t raw : kNewButtonOrder)
        if ((state.Button(raw) & kPadButtonPressed) != 0) return CodeOfRawButton(raw);
    const int32_t player = pads_[0] == pad ? 0 : 1;
    // One signed counter serves both directions, positive for right and negative for left.
    // Clamping at zero before the step makes a change of direction start over: -9 followed by
    // right gives 1.
    int32_t& counter = clearHold_[size_t(player)];
    // The low byte is the direction held now; UpdatePlayer takes its cursor steps from the byte
    // above it.
    const uint32_t held = state.Direction() & 0xFF;
    if (held == 6) counter = std::max(counter, 0) + 1;
    else if (held == 4) counter = std::min(counter, 0) - 1;
    else counter = 0;
    if (counter > 15 || counter < -15) {
        // Starting again from zero means a direction that stays held needs another 16 frames
        // before the next clear.
        counter = 0;
        return kControllerClearSlot;
    }
    return -1;
}

// Moves the cursor, steps the menu or the button test, then edits the selected slot, in that
// order, so a press in the same frame as a move acts on the new row.
int32_t COptionController::UpdatePlayer(int32_t player)
{
    const size_t p = size_t(player & 1);
    const int32_t pad = pads_[p];
    CPadState state;
    state.ReadPad(pad, 0);
    TestRecord& test = tests_[p];
    int32_t& row = rowOf_[p];
    int32_t result = 0;
    if (test.state == 0) {
        const uint32_t direction = (state.Direction() >> 8) & 0xFF;
        if (direction == 8 || direction == 2) {
            // Adding 14 steps back one row without going negative: up from row 0 gives 14 % 15 =
            // 14, and down from row 14 gives 15 % 15 = 0.
            row = (row + (direction == 8 ? kControllerRows - 1 : 1)) % kControllerRows;
            OptionControllerPlaySe(kOptionControllerMoveSe);
            result = 1;
        }
    }
    switch (test.state) {
    case 0:
        if (state.IsConfirm(1)) {
            // Confirm on a slot row matches none of these branches; such a press is left to the
            // slot edit further down.
            if (row == kControllerTestRow) {
                test = TestRecord{0, 1, 1, 0, 0};
                OptionControllerPlaySe(kOptionControllerDecideSe);
            } else if (row == kControllerDefaultsRow) {
                codes_[p] = kDefaultCodes;
                OptionSettingsChangedFlag() = 1;
                OptionControllerPlaySe(kOptionControllerDecideSe);
            } else if (row == kControllerBackRow) {
                OptionControllerPlaySe(kOptionControllerDecideSe);
                result = -1;
            }
        } else if (state.TestStart(1)) {
            OptionControllerPlaySe(kOptionControllerDecideSe);
            // Returning at once skips the slot edit, so the press that leaves cannot also change
            // the selected slot.
            return -1;
        }
        break;
    case 1:
        test.alpha += 32;
        // Eight steps of 32 reach 256, so the window takes eight frames to open. Alpha is then set
        // to 255 because it is shifted into the top byte of a colour.
        if (test.alpha >= 255) test = TestRecord{test.held, 10, 1, 0, 255};
        break;
    case 10:
        for (int32_t raw : kTestOrder) {
            if ((state.Button(raw) & kPadButtonHeld) == 0) continue;
            // The lookup goes through the edited mapping, so the test shows the new layout at
            // work. With the defaults, raw 6 is code 12, which sits in slot 4 and adds bits 1 and
            // 2.
            const int32_t slot = FindSlotOfCode(CodeOfRawButton(raw), codes_[p]);
            if (slot >= 0 && slot <= 8) test.held |= kSlotBits[slot];
        }
        // The direction is packed into bits 16 to 23, clear of the button bits; DrawPanel unpacks
        // both.
        test.held |= (state.Direction() & 0xFF) << 16;
        if (state.TestStart(1)) {
            test.state = 255;
            test.changed = 1;
            test.counter = 0;
        }
        break;
    case 255:
        test.alpha -= 32;
        // Starting at 255, the eighth step gives -1. The state then returns to 0 and the cursor
        // can move again.
        if (test.alpha <= 0) test = TestRecord{test.held, 0, 1, 0, 0};
        break;
    default: break;
    }
    // The cursor cannot move during a test and stands on row 12 then, so the buttons being tested
    // are not assigned to a slot.
    if (result != -1 && row >= 0 && row < kControllerSlots) {
        const int32_t code = ReadNewButton(pad);
        if (code != -1) {
            Codes& codes = codes_[p];
            const int32_t old = codes[size_t(row)];
            const int32_t other = code >= 0 ? FindSlotOfCode(code, codes) : -1;
            // The other slot takes this slot's old code, so the button does not end up in two
            // slots. With the defaults, pressing raw 1 (code 6) on slot 0 leaves code 7 in slot 1
            // and code 6 in slot 0.
            if (other >= 0) codes[size_t(other)] = old;
            // Clearing a slot that is already empty changes nothing, so it neither raises the flag
            // nor plays the sound while the direction stays held.
            if (!(code == kControllerClearSlot && old == -1)) {
                codes[size_t(row)] = code == kControllerClearSlot ? -1 : code;
                OptionSettingsChangedFlag() = 1;
                OptionControllerPlaySe(kOptionControllerDecideSe);
            }
        }
    }
    return result;
}

int32_t COptionController::Update()
{
    // UpdatePlayer ORs buttons into this word, so those of the last frame have to be dropped
    // first.
    for (TestRecord& test : tests_) test.held = 0;
    if (!IsClosing()) {
        // Start both leaves and joins. Remembering the pad that left the first panel keeps the
        // same press from seating it on the second.
        int32_t leftPad = -1;
        for (size_t p = 0; p < 2; ++p) {
            if (pads_[p] < 0) {
                if (GetInputLockLevel() > 0) continue;
                for (int32_t pad = 0; pad < 4; ++pad) {
                    if (pad == leftPad || IsPadTaken(pad)) continue;
                    CPadState state;
                    state.ReadPad(pad, 0);
                    if (!state.TestStart(1)) continue;
                    pads_[p] = pad;
                    rowOf_[p] = kControllerBackRow;
                    LoadFromSettings();
                    OptionControllerPlaySe(kOptionControllerDecideSe);
                    break;
                }
                // A newly seated player is not updated until the next frame; otherwise the Start
                // press that joined would be read as leaving.
                continue;
            }
            if (UpdatePlayer(int32_t(p)) == -1) {
                leftPad = pads_[p];
                pads_[p] = -1;
            }
            cursors_[p].Update();
        }
        // Returning before StoreToSettings loses no edit: earlier frames stored theirs, and a
        // player who leaves changes no slot in that frame.
        if (pads_[0] < 0 && pads_[1] < 0) {
            for (CSceneDlgCursor& cursor : cursors_) cursor.animations.Finalize();
            return -1;
        }
    }
    StepOpenAnimation();
    StoreToSettings();
    return 0;
}

void COptionController::DrawPanel(int32_t player, int32_t panelX, float s, int32_t alpha)
{
    const int32_t cy = centreY_, L = layer_;
    const uint32_t white = uint32_t(alpha) << 24 | 0x00FFFFFF;
    char title[64];
    std::snprintf(title, sizeof title, "<kg_button_settings>(%dP)", player + 1);
    const int32_t titleWidth = MeasureKeyGuideText(100, title, 100, 3);
    DrawKeyGuideText(std::max(panelX - titleWidth / 2, 40), int32_t(float(cy - 298) * s), title, iconTexture_, white, L,
                     nullptr, nullptr, 0, 100, 100, 3);
    const size_t p = size_t(player);
    if (pads_[p] < 0) {
        const bool wide = GetOptionText(27, 4) != nullptr;
        const int32_t columns[3] = {wide ? 4 : 0, wide ? 5 : 1, wide ? 7 : 3};
        for (int32_t line = 0; line < 3; ++line) {
            const int32_t y = cy - int32_t(70 * s) + int32_t(float((line - 1) * 40) * s);
            const char* text = GetOptionText(27, columns[line]);
            if (text != nullptr) DrawFontTextCentred(panelX, y, text, iconTexture_, white, L, 0, 100, 100, -1);
            if (line == 1)
                DrawTextureRect(nullptr, iconTexture_, panelX + 120, y - 16, 36, 32, 4, 96, 36, 32, white, 0, L, true);
        }
    } else {
        for (int32_t slot = 0; slot < kControllerRows; ++slot) {
            // At scale 1 slot 0 lies at cy - 209 and row 14 at cy + 239. The cursor's y below uses
            // the same formula, so the two must be changed together.
            const int32_t y = int32_t(float(slot * 32 - 161) * s) + cy - 48;
            if (const char* caption = GetOptionText(26, kSlotCaptionColumn[slot]))
                DrawFontText(panelX - 160, y - 12, caption, iconTexture_, white, L, 0, 100, 100, -1);
            if (slot >= kControllerSlots) continue;
            DrawTextureRect(nullptr, windowTexture_, panelX - 210, y + 14, 420, 8, 384, 440, 272, 8, white, 0, L, true);
            const int32_t code = codes_[p][size_t(slot)];
            const bool selected = rowOf_[p] == slot;
            const int32_t shift = selected ? clearHold_[p] : 0;
            // While a clear is being held, the selected icon slides by the counter in pixels and
            // fades with it: at 5 frames it has moved 5 pixels and keeps 10/15 of its alpha.
            const int32_t iconAlpha = alpha * (15 - std::min(std::abs(shift), 15)) / 15;
            if (code >= 0) {
                DrawButtonIconCentred(code, panelX + 110 + shift, y, iconTexture_, uint32_t(iconAlpha) << 24 | 0x00FFFFFF, L);
            } else if (const char* none = GetOptionText(26, 10)) {
                DrawFontTextCentred(panelX + 110, y - 12, none, iconTexture_, white, L, 0, 100, 100, -1);
            }
        }
        char label[96];
        const char* before = GetOptionText(28, 0);
        const char* after = GetOptionText(28, 1);
        std::snprintf(label, sizeof label, "%s%d%s", before != nullptr ? before : "", pads_[p] + 1,
                      after != nullptr ? after : "");
        DrawFontTextCentred(panelX, int32_t(float(cy - 230) * s), label, iconTexture_, uint32_t(alpha) << 24 | 0xFFE800, L, 0,
                            100, 100, -1);
        CSceneDlgCursor& cursor = cursors_[p];
        cursor.x = panelX;
        cursor.y = int32_t(float(rowOf_[p] * 32 - 161) * s) + cy - 48;
        cursor.layer = L;
        cursor.visible = 1;
        cursor.alpha = alpha;
        cursor.Render();
    }
    const TestRecord& test = tests_[p];
    if (pads_[p] >= 0 && test.state != 0) {
        const int32_t y = cy + 160;
        DrawNinePatchWindow(panelX, y, 240, 72, uint32_t(test.alpha) << 24 | 0x00FFFFFF, L + 1);
        if (const char* caption = GetOptionText(26, 15))
            DrawFontTextCentred(panelX, y - 56, caption, iconTexture_, uint32_t(test.alpha) << 24 | 0x00FFFFFF, L + 2, 0,
                                100, 100, -1);
        DrawInputMonitorIcons(panelX - 160 + 80, y - 12, int32_t((test.held >> 16) & 0xFF), test.held & 0xF,
                              uint32_t(test.alpha) << 24 | 0x00FFFFFF, L + 2);
        DrawKeyGuideText(panelX - 60, y + 20, "%START%<kg_return>", iconTexture_, uint32_t(test.alpha) << 24 | 0x00FFFFFF,
                         L + 2, nullptr, nullptr, 0, 100, 100, -1);
    }
    // The frame is submitted last although it belongs behind the panel's contents; the lower layer
    // puts it there.
    DrawNinePatchWindow(panelX, cy, 520, int32_t(560 * s), white, L - 1);
}

void COptionController::Draw()
{
    const float s = GetScale();
    const int32_t alpha = PageAlpha();
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(float(alpha) / 2.0f) << 24, layer_ - 1, true);
    DrawPanel(0, 340, s, alpha);
    DrawPanel(1, 940, s, alpha);
    DrawKeyGuide(47);
}
