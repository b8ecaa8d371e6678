/*
 * Holds one line of guide text with its phase, and turns it into a strip, text and caption when
 * drawn. An open call picks the message and starts the movers, Update steps them through opening,
 * shown, closing and closed, and Draw chooses, places and prints the text. The flag shown and the
 * phase are separate: Close drops the flag at once, so drawing stops while the phase still runs
 * through closing. Message text comes from a row reader shared by all bars, so it has to be
 * installed before ids give any text.
 */
#include "code/scene_sub/netwidgets/nethelpbar.h"

#include <cstdio>

#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/syswindow.h"

namespace {

constexpr int32_t kHelpMessageCount = 70;
constexpr int32_t kBarAnchorX = 1280;
constexpr int32_t kBarStripY = 688;
constexpr int32_t kIconTextLayer = 210;
constexpr int32_t kMaxUpdates = 65535;
// The key-guide placements against the anchor: starting after it, ending before it, centred on it.
constexpr int32_t kGuideStartsAtAnchor = 0, kGuideEndsAtAnchor = 1, kGuideCentred = 2;
// The ids whose row is followed by the menu number and the next id's row.
constexpr int32_t kFormattedIds[] = {15, 17, 20, 27, 29, 31, 33, 59, 64};

// Returned by reference so that the setter writes through it. It is null until a reader is
// installed.
NetworkKeyGuideRowReader& KeyGuideRowReader()
{
    static NetworkKeyGuideRowReader reader = nullptr;
    return reader;
}

bool HasFormattedForm(int32_t id)
{
    for (int32_t formatted : kFormattedIds)
        if (formatted == id) return true;
    return false;
}

}  // namespace

void SetNetworkKeyGuideRowReader(NetworkKeyGuideRowReader reader)
{
    KeyGuideRowReader() = reader;
}

int32_t GetHelpMessageRow(int32_t messageId)
{
    // Each range adds the number of table rows skipped so far: id 4 gives row 5, id 41 gives 47
    // and id 56 gives 63. The -1 for other ids becomes the empty text in GetKeyGuideRowText.
    if (messageId < 0 || messageId >= kHelpMessageCount) return -1;
    if (messageId <= 3) return messageId;
    if (messageId <= 40) return messageId + 1;
    if (messageId <= 55) return messageId + 6;
    if (messageId <= 65) return messageId + 7;
    // Ids 66 to 69 follow no offset. The range check above keeps the index within 0 to 3.
    constexpr int32_t kLastRows[4] = {82, 79, 87, 88};
    return kLastRows[messageId - 66];
}

const char* GetHelpMessageText(int32_t messageId)
{
    return GetKeyGuideRowText(GetHelpMessageRow(messageId));
}

const char* GetKeyGuideRowText(int32_t row)
{
    const NetworkKeyGuideRowReader reader = KeyGuideRowReader();
    // Negative rows stop here, so a reader is not called with the -1 of an unknown id.
    if (row < 0 || reader == nullptr) return "";
    const char* text = reader(row);
    return text != nullptr ? text : "";
}

CNetworkMenuHelpBar::CNetworkMenuHelpBar()
{
    appear.Clear();
    iconSlide.Reset();
    Reset();
}

// Leaves the explicit text, the movers, the icon flag and the caption alone. Clear also empties
// the text and the movers; Open sets the icon flag and caption anew.
void CNetworkMenuHelpBar::Reset()
{
    state = NetworkPanelPhase::kInactive;
    alignment = HelpBarAlign::kDefault;
    messageId = 1;
    formattedWidth = 0;
    pendingId = 1;
    pending = false;
    textHidden = false;
    shown = false;
    layer = 0;
    slideStyle = true;
    anchorX = 0;
    anchorY = 692;
    ticker = 0;
    scaleX = scaleY = 100;
    colour = 0xFFFFFFFFu;
}

void CNetworkMenuHelpBar::Clear()
{
    Reset();
    text.clear();
    appear.Clear();
    iconSlide.Reset();
}

void CNetworkMenuHelpBar::FormatMessage(std::string& out) const
{
    // The menu number is read on each call, so a shown message follows a change of the setting. Id
    // 15 with number 3 gives row 16, "3", then row 17. Longer results are cut to 511 characters.
    out.clear();
    if (!HasFormattedForm(messageId)) return;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s%d%s", GetHelpMessageText(messageId), int(GetMenuNumberSetting()),
                  GetHelpMessageText(messageId + 1));
    out = buffer;
}

// SelectText only tests the width against zero, to choose between the formatted form and the plain
// row.
void CNetworkMenuHelpBar::MeasureMessage()
{
    std::string formatted;
    FormatMessage(formatted);
    formattedWidth = formatted.empty() ? 0 : MeasureKeyGuideText(100, formatted.c_str(), 100, GetKeyGuideBarFont());
    // A formatted form is there even when its rows are empty: the number alone has a width.
    if (!formatted.empty() && formattedWidth == 0) formattedWidth = 1;
}

// Sets id and width together; an id stored without measuring would be shown in the form of the
// previous one.
void CNetworkMenuHelpBar::SetMessage(int32_t id)
{
    messageId = id;
    MeasureMessage();
}

void CNetworkMenuHelpBar::StartAppear()
{
    // Still bars are placed from anchorX and sliding bars from the mover's position, so both get
    // the same anchor.
    anchorX = kBarAnchorX;
    // From the anchor to the anchor in one frame: the bar shows at once and the mover's state
    // tells when the appear or return move has ended.
    appear.Start(kBarAnchorX, kBarAnchorX, 1);
}

void CNetworkMenuHelpBar::StartIcon()
{
    iconSlide.Open();
}

// The guard tests shown, not the phase, so a bar that is still closing can be opened again. Text,
// caption and icon are cleared here, which is why the other open calls set theirs after calling
// this one.
void CNetworkMenuHelpBar::Open(int32_t id, int32_t drawLayer, bool slide, HelpBarAlign align)
{
    if (shown) return;
    SetMessage(id);
    text.clear();
    iconCaption.clear();
    layer = drawLayer;
    slideStyle = slide;
    alignment = align;
    pending = false;
    textHidden = false;
    icon = false;
    StartAppear();
    state = NetworkPanelPhase::kOpening;
    shown = true;
    ticker = 0;
}

void CNetworkMenuHelpBar::OpenWithIcon(int32_t id, int32_t drawLayer)
{
    // Open has the same guard, but without this one a refused call would still set the icon flag
    // and restart the slide of the shown bar.
    if (shown) return;
    Open(id, drawLayer, true, HelpBarAlign::kRight);
    icon = true;
    StartIcon();
}

void CNetworkMenuHelpBar::OpenText(const char* explicitText)
{
    if (shown) return;
    // Message 0 yields no table text, so a null or empty argument leaves nothing to print.
    Open(0, 0, true, HelpBarAlign::kRight);
    text = explicitText != nullptr ? explicitText : "";
}

void CNetworkMenuHelpBar::OpenTextWithIcon(const char* explicitText, const char* caption)
{
    if (shown) return;
    Open(0, kIconTextLayer, true, HelpBarAlign::kDefault);
    text = explicitText != nullptr ? explicitText : "";
    iconCaption = caption != nullptr ? caption : "";
    icon = true;
    StartIcon();
}

// Neither the explicit text nor the ticker is touched: an explicit text still wins over the new
// id, and scrolling goes on from where it was.
void CNetworkMenuHelpBar::ChangeMessage(int32_t id, int32_t drawLayer)
{
    if (!shown) return;
    SetMessage(id);
    layer = drawLayer;
    slideStyle = true;
    alignment = HelpBarAlign::kRight;
}

// Update acts on this in the shown phase, or at the end of a close already running. Open and
// Reopen drop a request that is still waiting.
void CNetworkMenuHelpBar::SetPendingMessage(int32_t id)
{
    pendingId = id;
    pending = true;
}

void CNetworkMenuHelpBar::SetTextHidden(bool hidden)
{
    // Only a real change restarts the scroll, so a caller may pass the same value every frame.
    if (hidden != textHidden) ticker = 0;
    textHidden = hidden;
}

void CNetworkMenuHelpBar::Close()
{
    if (!shown) return;
    appear.StartReturn();
    // Only a request: the icon takes it up once it has fully slid in, so closing during the
    // opening lasts until the icon has gone in and out.
    if (icon) iconSlide.RequestClose();
    ticker = 0;
    state = NetworkPanelPhase::kClosing;
    shown = false;
}

bool CNetworkMenuHelpBar::Reopen()
{
    // Runs before the check, so the text becomes visible again even when the call returns false.
    SetTextHidden(false);
    if (shown || (state != NetworkPanelPhase::kClosing && state != NetworkPanelPhase::kClosed)) return false;
    shown = true;
    pending = false;
    textHidden = false;
    StartAppear();
    if (icon) StartIcon();
    state = NetworkPanelPhase::kOpening;
    return true;
}

void CNetworkMenuHelpBar::RestartAppear()
{
    StartAppear();
}

void CNetworkMenuHelpBar::Update()
{
    switch (state) {
    case NetworkPanelPhase::kOpening:
        if (icon) iconSlide.Update();
        appear.Update();
        // The bar's own move takes one frame and the icon's takes seven; the phase changes only
        // when both are done. IconAt is true for a bar without an icon.
        if (appear.state == CDestinationMover::State::kAtEnd && IconAt(NetworkPanelPhase::kShown)) state = NetworkPanelPhase::kShown;
        break;
    case NetworkPanelPhase::kShown:
        if (pending) {
            Close();
            break;
        }
        if (icon) iconSlide.Update();
        ++ticker;
        break;
    case NetworkPanelPhase::kClosing:
        if (icon) iconSlide.Update();
        appear.Update();
        if (appear.state != CDestinationMover::State::kBackAtStart || !IconAt(NetworkPanelPhase::kClosed)) break;
        // Close has cleared shown, so Open passes its guard and the phase goes from closing
        // straight to opening. Open also clears pending and drops any explicit text and icon.
        if (pending)
            Open(pendingId, layer, slideStyle, alignment);
        else
            state = NetworkPanelPhase::kClosed;
        break;
    default: break;
    }
}

NetworkPanelPhase CNetworkMenuHelpBar::FinishOpening()
{
    // The cap ends the loop when the phase cannot be reached, for example while the icon's
    // animation is not loaded, so callers should check the returned phase.
    for (int32_t n = 0; n < kMaxUpdates && state != NetworkPanelPhase::kShown; ++n) Update();
    return state;
}

NetworkPanelPhase CNetworkMenuHelpBar::FinishClosing()
{
    for (int32_t n = 0; n < kMaxUpdates && state != NetworkPanelPhase::kClosed; ++n) Update();
    return state;
}

std::string CNetworkMenuHelpBar::SelectText() const
{
    std::string shownText;
    if (messageId != 0) {
        if (formattedWidth != 0)
            FormatMessage(shownText);
        else
            shownText = GetHelpMessageText(messageId);
    }
    // Comes last so that an explicit text replaces whatever the message id gave.
    if (!text.empty()) shownText = text;
    return shownText;
}

CNetworkMenuHelpBar::Placement CNetworkMenuHelpBar::PlaceText(const std::string& shownText) const
{
    Placement placement;
    // In slide style only kLeft starts at the anchor; kDefault and kCentre end there like kRight.
    const int32_t x = slideStyle ? appear.position : anchorX;
    placement.fits = CalcKeyGuideScroll(x, alignment == HelpBarAlign::kLeft ? kGuideStartsAtAnchor : kGuideEndsAtAnchor, shownText.c_str(), ticker, 100, 100,
                                        GetKeyGuideBarFont(), &placement.x, &placement.width);
    return placement;
}

void CNetworkMenuHelpBar::Draw()
{
    if (!shown) return;
    const std::string shownText = SelectText();
    D3DTEX_ST* sheet = GetKeyGuideButtonSheet();
    if (slideStyle) {
        if (!textHidden && !shownText.empty()) {
            const Placement placement = PlaceText(shownText);
            if (!placement.fits)
                DrawKeyGuideFullStrip(sheet, kBarStripY, 0xFFFFFFFFu, layer);
            else if (placement.width != 0)
                DrawGuideBarPiece(sheet, placement.x, kBarStripY, placement.width, 0xFFFFFFFFu, layer);
            DrawFontText(placement.x, anchorY, shownText.c_str(), sheet, colour, layer + 3, 0, 100, 100, GetKeyGuideBarFont());
        }
        // Outside the text check, so hiding the text leaves the caption on the screen.
        if (icon) {
            iconSlide.word = layer;
            // The slide runs from 200 to 0, which lifts the caption from y 844 to y 644.
            DrawNetworkMenuText(70, 644 + int32_t(iconSlide.slide.position), iconCaption.c_str(), layer + 1);
        }
        return;
    }
    if (textHidden || shownText.empty()) return;
    // Here kDefault falls through to starting at the anchor, unlike in slide style.
    const int32_t align = alignment == HelpBarAlign::kCentre  ? kGuideCentred
                          : alignment == HelpBarAlign::kRight ? kGuideEndsAtAnchor
                                                              : kGuideStartsAtAnchor;
    int32_t x = 0;
    // Still bars have no strip, so the width is not asked for. The scale members take effect only
    // in this branch.
    CalcKeyGuideScroll(anchorX, align, shownText.c_str(), ticker, scaleX, scaleY, 0, &x, nullptr);
    DrawFontText(x, anchorY, shownText.c_str(), sheet, colour, layer + 3, 0, scaleX, scaleY, 0);
}
