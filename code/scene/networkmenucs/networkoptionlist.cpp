/*
 * Runs a pick list from its entries to one decision. Entries are added first, because Open
 * measures them to place and scale the window; Update then turns the pad into cursor moves, option
 * steps and a choice or cancel, and Draw shows the rows from the cursor's scroll position. Once
 * decided, Update does nothing until Restart or a new Open.
 */
#include "code/scene/networkmenucs/networkoptionlist.h"

#include <algorithm>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"
#include "code/scene/networkmenucs/resources/widgets/netsettinglistvisual.h"
#include "code/scene/networkmenucs/resources/widgets/netsettingrowdraw.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

// Where each layout kind puts the window: kinds 0 and 2 at the top centre, kind 1 beside the
// character panel (its y centres the rows shown), any other kind in the middle of the screen.
constexpr int32_t kOptionTopX = 640, kOptionTopY = 76;
constexpr int32_t kOptionSideX = 818, kOptionSideCentreY = 424, kOptionSideFrame = 156;
constexpr int32_t kOptionMiddleX = 640, kOptionMiddleY = 360;
constexpr int32_t kOptionRowPitch = 40;

}  // namespace

// The entry is first put back to its defaults, which also drops its window pointer, so the window
// has to be set after this call.
void CNetworkOptionEntry::Setup(const std::string& text, const std::vector<std::string>& optionTexts,
                                const std::vector<int32_t>& values, int32_t defaultIndex, int32_t callerValue)
{
    *this = CNetworkOptionEntry{};
    SetOptions(text, optionTexts, values, defaultIndex);
    // Must follow SetOptions, since it looks at the options just stored: 1 stays 1 on an entry
    // without options, and 5 stays 5 with them.
    value = callerValue == 1 && !options.empty() ? 0 : callerValue;
}

int32_t CNetworkOptionEntry::OptionValue() const
{
    // There may be fewer values than option texts, or none, so the index is checked against the
    // values themselves.
    if (optionIndex < 0 || optionIndex >= int32_t(optionValues.size())) return 0;
    return optionValues[size_t(optionIndex)];
}

int32_t CNetworkOptionEntry::ColourCode() const
{
    // The order is the precedence: a marked entry shows as marked even when locked, and a locked
    // one hides that it is off its default.
    if (marked != 0) return kSettingColourMarked;
    if (locked != 0 || hasFixedText != 0) return kSettingColourLocked;
    return optionIndex != defaultOption ? kSettingColourChanged : kSettingColourPlain;
}

void CNetworkOptionEntry::Draw(int32_t row)
{
    screenRow = row;
    if (visual == nullptr) return;
    // The row text keeps bare pointers into this string, so it has to live until DrawRow returns.
    const std::string shown = OptionText();
    NetworkConfigRowText text;
    text.label = label.c_str();
    text.value = shown.empty() ? nullptr : shown.c_str();
    text.colourKind = ColourCode();
    text.active = selected != 0;
    text.arrowMode = ArrowCode();
    // An option value stands for the value icon drawn before the option text.
    text.iconKind = OptionValue();
    visual->DrawRow(row, text);
}

// Entries, their selectable bits and the window stay; a list to be filled anew needs Clear as
// well.
void CNetworkOptionList::Reset()
{
    state = kIdle;
    autoConfirm = 0;
    result = decidedResult = kResultNone;
    caption.clear();
    cursor.InitWithMode(1);
    layer = 0;
}

void CNetworkOptionList::Clear()
{
    entries.clear();
    selectableEntries = 0;
}

void CNetworkOptionList::AddEntry(const std::string& label, const std::vector<std::string>& optionTexts,
                                  const std::vector<int32_t>& optionValues, int32_t defaultOption, int32_t value,
                                  bool selectable)
{
    const int32_t index = EntryCount();
    entries.emplace_back();
    entries.back().Setup(label, optionTexts, optionValues, defaultOption, value);
    entries.back().visual = visual;
    // Stops before a shift by 32 or more, which is undefined for a 32-bit set. Entry 31 can still
    // be selectable, entry 32 cannot.
    if (index >= kMaxSelectable) return;
    if (selectable) selectableEntries |= 1u << index;
    else selectableEntries &= ~(1u << index);
}

bool CNetworkOptionList::IsSelectable(int32_t entry) const
{
    return entry >= 0 && entry < EntryCount() && entry < kMaxSelectable && (selectableEntries & (1u << entry)) != 0;
}

CNetworkOptionList::Size CNetworkOptionList::GetSize() const
{
    return {EntryCount(), std::min(EntryCount(), VisibleRows())};
}

void CNetworkOptionList::Open(int32_t kind, CNetworkSettingListVisual* window, int32_t message, const char* captionText,
                              int32_t drawLayer)
{
    // Comes first, as it would wipe the caption and layer set below. It also clears autoConfirm,
    // so an owner sets that after Open.
    Reset();
    layoutKind = kind;
    visual = window;
    helpMessage = message;
    caption = captionText != nullptr ? captionText : "";
    layer = drawLayer;
    for (CNetworkOptionEntry& entry : entries) entry.visual = visual;
    cursor.InitWithMode(1);
    Layout();
    state = kInput;
}

void CNetworkOptionList::Layout()
{
    if (visual == nullptr) return;
    const bool anyOptions = std::any_of(entries.begin(), entries.end(),
                                        [](const CNetworkOptionEntry& entry) { return entry.OptionCount() > 0; });
    // A single entry with options is enough to give the whole window the smaller scale.
    const float factor = anyOptions ? 0.5f : 0.7f;
    int32_t x = kOptionMiddleX, y = kOptionMiddleY;
    if (layoutKind == 0 || layoutKind == 2) {
        x = kOptionTopX;
        y = kOptionTopY;
    } else if (layoutKind == 1) {
        x = kOptionSideX;
        // With 4 rows shown the height is 4 * 40 + 156 = 316, so y is 424 - 158 = 266.
        y = kOptionSideCentreY - (GetSize().shown * kOptionRowPitch + kOptionSideFrame) / 2;
    }
    // A list that scrolls takes the wide window; the window opens its key guide with the list.
    const bool scrolls = EntryCount() > VisibleRows();
    visual->Open(layoutKind, x, y, -1, layer, factor, helpMessage, scrolls);
}

void CNetworkOptionList::Decide(int32_t decision)
{
    result = decidedResult = decision;
    state = kDecided;
}

void CNetworkOptionList::Update()
{
    if (state != kInput) return;
    CPadState pad;
    ReadMenuPad(pad);
    // An auto-confirming list takes the entry under the cursor without reading the player.
    if (autoConfirm != 0) pad.Clear();
    else cursor.Update(VisibleRows(), EntryCount());
    const int32_t current = cursor.Selected();
    const bool confirm = pad.IsConfirm(1);
    if (confirm || autoConfirm != 0) {
        // A confirm on an entry that cannot be taken is silently dropped, and a cancel pressed in
        // that same frame is not looked at.
        if (IsSelectable(current)) {
            if (autoConfirm == 0) PlayDecideSe();
            Decide(kResultChosen);
        }
    } else if (pad.IsCancelPressed()) {
        PlayCancelSe();
        Decide(kResultCancelled);
    }
    for (int32_t i = 0; i < EntryCount(); ++i) {
        CNetworkOptionEntry& entry = entries[size_t(i)];
        // Refreshed before the entry gets the pad, so the mark already follows this frame's cursor
        // move.
        entry.selected = i == current ? 1 : 0;
        entry.Update(pad);
    }
}

// The cursor, decidedResult and autoConfirm are kept, so an auto-confirming list decides again on
// its next Update if its entry can be taken.
void CNetworkOptionList::Restart()
{
    result = kResultNone;
    state = kInput;
}

void CNetworkOptionList::Draw()
{
    if (visual == nullptr) return;
    const Size size = GetSize();
    const int32_t first = std::max(cursor.scroll, 0);
    // With 14 entries, 12 shown and a scroll of 2, entries 2 to 13 go to screen rows 0 to 11.
    for (int32_t i = first; i < size.entries && i < first + size.shown; ++i) entries[size_t(i)].Draw(i - first);
    if (size.entries > VisibleRows()) visual->DrawScrollBar(first, VisibleRows(), size.entries);
    visual->DrawGuide();
    visual->DrawFrame(size.shown, caption.c_str());
}
