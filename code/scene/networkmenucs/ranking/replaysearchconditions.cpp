/*
 * Runs a window of four option rows from opening through input to closing and turns the chosen
 * options into search conditions. Open translates the given conditions into option indices, Update
 * moves the state on and changes those indices from the pad, and Draw shows them. The result is
 * filled when the closing ends, after a cancel too, so the caller updates until the window has
 * finished and checks confirmed before using the result.
 */
#include "code/scene/networkmenucs/ranking/replaysearchconditions.h"

#include "code/loadcharaset/btlcharatbl.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// Rows of the ranking texts: the title, the four row titles, the any-option text, row 0's three
// options and the two further options of rows 1 and 3.
constexpr int32_t kTitleText = 104;
constexpr int32_t kRowTitleText = 105;
constexpr int32_t kAnyText = 109;
constexpr int32_t kMatchCountText = 110;
constexpr int32_t kDateText = 113;
constexpr int32_t kResultText = 115;
constexpr uint32_t kChangedColour = 0xFF64FFFFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

const char* ConditionText(int32_t row)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::Ranking).Text(row);
}

// The character's place in the whole display order; -1 when it has none.
int32_t DisplayOrderPosition(int32_t character)
{
    // Searches the whole order, including characters that the window does not offer.
    for (int32_t pos = 0; pos < GetCharaOrderCount(); ++pos) {
        if (GetCharaAtOrderPos(pos) == character) return pos;
    }
    return -1;
}

}  // namespace

void CReplaySearchConditionWindow::Clear()
{
    // The state, the fade window and the character list are left alone here; Open and Reset set
    // those themselves.
    options = {};
    opening = {};
    row = 0;
    result = ReplaySearchConditions{};
}

void CReplaySearchConditionWindow::Reset()
{
    Clear();
    state = kClosed;
    confirmed = false;
    inputLocked = false;
    characterCount = 0;
    characters = {};
    window = CNetworkFadeWindow{};
    cursor.animations.Finalize();
}

void CReplaySearchConditionWindow::BuildCharacters()
{
    characterCount = 0;
    // Characters without a living entry or with unselect set are left out, so an index into this
    // list can be smaller than the character's place in the display order. The list stops at 32
    // entries, the size of the array.
    for (int32_t pos = 0; pos < GetCharaOrderCount() && pos < kMaxCharacters; ++pos) {
        const int32_t character = GetCharaAtOrderPos(pos);
        const BTL_CHARA_ENTRY* entry = GetBtlCharaTable().GetLiving(uint32_t(character));
        if (entry == nullptr || entry->unselect != 0) continue;
        characters[size_t(characterCount++)] = character;
    }
}

void CReplaySearchConditionWindow::Open(const ReplaySearchConditions& given)
{
    // The test is on the fade window, not on state, so a finished window can be opened again
    // without a Reset.
    if (window.state != CNetworkFadeWindow::kClosed) return;
    Clear();
    confirmed = false;
    inputLocked = false;
    window = CNetworkFadeWindow{};
    window.targetSize = 178;
    window.placeX = 1280;
    window.y = 271;
    window.Open();
    cursor.x = 640;
    cursor.y = RowY(0);
    cursor.visible = 1;
    cursor.alpha = 255;
    cursor.SetStyle(kCursorStyle);
    // This must come before the range check below, since the character row's option count is
    // characterCount + 1.
    BuildCharacters();
    options[kMatchCountRow] = given.matchCount;
    options[kDatesRow] = given.dates;
    if (given.oneCharacter == 0) options[kCharacterRow] = 0;
    else if (given.oneCharacter == 1) options[kCharacterRow] = given.characterPosition + 1;
    options[kResultsRow] = given.results;
    // Conditions outside a row's options show its first option.
    for (int32_t r = 0; r < kRows; ++r) {
        if (options[size_t(r)] < 0 || options[size_t(r)] >= OptionCount(r)) options[size_t(r)] = 0;
    }
    // Taken after the range check, so a row that fell back to its first option counts as
    // unchanged.
    opening = options;
    state = kOpening;
}

bool CReplaySearchConditionWindow::Update()
{
    // The fade moves first, so the switch below sees its new state within the same call.
    window.Update();
    switch (state) {
    case kOpening:
        if (window.state == CNetworkFadeWindow::kOpen) state = kInput;
        break;
    case kInput:
        ReadInput();
        cursor.y = RowY(row);
        cursor.Update();
        break;
    case kClosing:
        if (window.state == CNetworkFadeWindow::kClosed) {
            CollectResult();
            state = kFinished;
        }
        break;
    default: break;
    }
    // The call that reaches kFinished already returns false, and the result is filled by then.
    return state == kOpening || state == kInput || state == kClosing;
}

void CReplaySearchConditionWindow::ReadInput()
{
    if (inputLocked) return;
    CPadState pad;
    ReadOnlineMenuPad(pad);
    const uint8_t direction = DirectionByte(pad.Direction(), 1);
    if (direction == 8 || direction == 2) {
        // Adding kRows - 1 steps back without a negative remainder: up from row 0 gives (0 + 3) %
        // 4 = 3.
        row = (row + (direction == 2 ? 1 : kRows - 1)) % kRows;
        PlayCursorSe();
    } else if (direction == 4 || direction == 6) {
        const int32_t count = OptionCount(row);
        int32_t& option = options[size_t(row)];
        // Wraps in the same way: left from option 0 of 3 gives (0 + 2) % 3 = 2. The count is at
        // least 1 even with no characters, so the remainder is defined.
        option = (option + (direction == 6 ? 1 : count - 1)) % count;
        PlayCursorSe();
    }
    // Tested apart from the direction, so an option changed in the same frame is part of the
    // result. Confirm wins when cancel is pressed with it.
    if (pad.IsConfirm(1) || pad.TestStart(1)) {
        PlayDecideSe();
        confirmed = true;
    } else if (pad.IsCancelPressed()) {
        PlayCancelSe();
        confirmed = false;
    } else {
        return;
    }
    window.Close();
    state = kClosing;
}

void CReplaySearchConditionWindow::CollectResult()
{
    result.matchCount = options[kMatchCountRow];
    result.dates = options[kDatesRow];
    const int32_t character = options[kCharacterRow];
    if (character == 0) {
        result.oneCharacter = 0;
        result.characterPosition = 0;
    } else {
        result.oneCharacter = 1;
        // Option 0 is "all characters", so the list index is one less than the option. The result
        // holds the place in the whole display order, not that index.
        result.characterPosition = DisplayOrderPosition(characters[size_t(character - 1)]);
    }
    result.results = options[kResultsRow];
}

const char* CReplaySearchConditionWindow::OptionText(int32_t r) const
{
    const int32_t option = options[size_t(r)];
    switch (r) {
    // This row has a text of its own for each option, while the others share the any-option text
    // for option 0. Date option 2 is therefore text 113 + 2 - 1 = 114.
    case kMatchCountRow: return ConditionText(kMatchCountText + option);
    case kDatesRow: return option == 0 ? ConditionText(kAnyText) : ConditionText(kDateText + option - 1);
    case kCharacterRow: {
        if (option == 0) return ConditionText(kAnyText);
        const char* name = GetCharacterDisplayName(characters[size_t(option - 1)]);
        // An empty text stands in for a missing name, as the caller measures and draws what it
        // gets.
        return name != nullptr ? name : "";
    }
    default: return option == 0 ? ConditionText(kAnyText) : ConditionText(kResultText + option - 1);
    }
}

void CReplaySearchConditionWindow::Draw(int32_t layer) const
{
    if (state == kClosed) return;
    // A copy takes the layer, because Draw is const and must leave the real window as it is.
    CNetworkFadeWindow shown = window;
    shown.layer = layer;
    shown.Draw(ConditionText(kTitleText), "", CNetworkFadeWindow::kBand, 0, 0);
    // During the fades only the window itself is drawn; the rows wait until it is fully open.
    if (window.state != CNetworkFadeWindow::kOpen) return;
    DrawNetworkMenuText(610, 221, ConditionText(kTitleText), layer + 1);
    for (int32_t r = 0; r < kRows; ++r) {
        const int32_t y = RowY(r);
        DrawNetworkMenuText(395, y - 10, ConditionText(kRowTitleText + r), layer + 1);
        const char* text = OptionText(r);
        const int32_t w = GetNetworkMenuTextWidth(text);
        SetNetworkMenuTextColor(RowChanged(r) ? kChangedColour : kWhite);
        DrawNetworkMenuTextCentered(885, y - 10, text, layer + 1);
        // The colour stays set between calls, so without this the next row's title would take the
        // highlight colour.
        SetNetworkMenuTextColor(kWhite);
        // The arrows keep 8 pixels from the text centred on 885: a width of 100 puts them at 827
        // and 943.
        DrawLeftArrowIcon(877 - w / 2, y, kWhite, layer + 1);
        DrawRightArrowIcon(893 + w / 2, y, kWhite, layer + 1);
        if (r == row) {
            cursor.layer = layer;
            cursor.Render();
        }
    }
}
