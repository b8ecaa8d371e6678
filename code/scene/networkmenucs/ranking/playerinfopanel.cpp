#include "code/scene/networkmenucs/ranking/playerinfopanel.h"

#include <algorithm>

#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/ranking/profileboardlines.h"
#include "code/scene/networkmenucs/resources/netmenuresource.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "network/profile/networkprofile.h"

namespace {

constexpr int32_t kErrorText = 66;
constexpr int32_t kLoadingText = 67;
constexpr int32_t kMatchupCaption = 55;
constexpr int32_t kOpponentCaption = 56;
constexpr int32_t kActivityCaption = 73;
constexpr int32_t kActivitySortCaption = 82;
constexpr int32_t kCommentPrefix = 103;
constexpr int32_t kPageWidth = 700;
constexpr int32_t kWindowFrames = 7;
constexpr uint32_t kCaptionColour = 0xFF64FFFFu;

int32_t g_panelLayer = 500;

const char* PanelText(int32_t row)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::Ranking).Text(row);
}

}  // namespace

CNetworkPlayerInfoPanel::CNetworkPlayerInfoPanel()
{
    slide.animate = true;
    fade.animate = true;
}

void CNetworkPlayerInfoPanel::SetPanelLayer(int32_t layer)
{
    g_panelLayer = layer;
}

int32_t CNetworkPlayerInfoPanel::GetPanelLayer()
{
    return g_panelLayer;
}

int32_t CNetworkPlayerInfoPanel::SituationMessage(bool first, int32_t kind, bool second)
{
    const int32_t which = (first ? 2 : 0) + (second ? 1 : 0);
    static constexpr int32_t kKind1[4] = {41, 43, 42, 44};
    static constexpr int32_t kKind2[4] = {46, 48, 47, 49};
    if (kind == 1) return kKind1[which];
    if (kind == 2) return kKind2[which];
    return 44;
}

void CNetworkPlayerInfoPanel::SetLines(int32_t message, int32_t value, int32_t total, const char* prefix)
{
    std::string first = prefix != nullptr ? prefix : "";
    if (!first.empty()) first += " ";
    first += GetHelpMessageText(message);
    const std::string second = std::string(GetKeyGuideRowText(57 + value)) + std::to_string(value + 1) +
                               GetKeyGuideRowText(63) + std::to_string(total) + GetKeyGuideRowText(64);
    firstLine.text = first;
    secondLine.text = second;
    secondLine.anchorX = 160;
    secondLine.anchorY = 626;
}

std::string CNetworkPlayerInfoPanel::CaptionText(const char* text)
{
    if (text == nullptr || text[0] == '\0') return "";
    return std::string(PanelText(kCommentPrefix)) + text;
}

void CNetworkPlayerInfoPanel::Open(int32_t kind, const CNetworkPlayerProfile* shown, int32_t profileState)
{
    *this = CNetworkPlayerInfoPanel();
    openingKind = kind;
    profile = shown;
    downloadState = profileState;
    firstLine.Open(41, GetPanelLayer() + 2, true, 3);
    secondLine.Open(51, GetPanelLayer() + 2, false, 1);
    slide.Start(0.0f, 100.0f, kWindowFrames, 1.0f);
    fade.Start(0.0f, 255.0f, kWindowFrames, 1.0f);
    state = 1;
}

void CNetworkPlayerInfoPanel::Close()
{
    if (state == 0 || state >= 7) return;
    slide.StartReturn();
    fade.StartReturn();
    firstLine.Close();
    secondLine.Close();
    state = 7;
}

bool CNetworkPlayerInfoPanel::WindowArrived() const
{
    return slide.IsDone() && fade.IsDone();
}

void CNetworkPlayerInfoPanel::Update()
{
    slide.Update();
    fade.Update();
    firstLine.Update();
    secondLine.Update();
    switch (state) {
    case 1:
        if (WindowArrived()) state = 2;
        return;
    case 2:
        // The shown profile: downloading waits, a failed download shows the error view.
        if (downloadState == 3) state = 5;
        else if (downloadState == 4) state = 6;
        else if (downloadState == 5) {
            name = profile != nullptr ? profile->stored.storedName : "";
            state = 3;
        }
        return;
    case 3:
        ShowPageLines();
        state = 4;
        return;
    case 4: UpdatePages(); return;
    case 5:
    case 6: {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        const bool closeKey = pad.IsCancelPressed() || (openingKind == 1 && pad.IsConfirm(1)) ||
                              (openingKind == 2 && pad.Test(1u << 0, 1));
        if (!closeKey) return;
        PlayCancelSe();
        result = 1;
        Close();
        return;
    }
    case 7:
        if (!slide.IsDone() || !fade.IsDone()) return;
        finished = true;
        finishedResult = result;
        state = 8;
        return;
    default: return;
    }
}

// The lines name the situation of the opening kind and count the page out of the six.
void CNetworkPlayerInfoPanel::ShowPageLines()
{
    SetLines(SituationMessage(false, openingKind, false), page, kPages, nullptr);
}

void CNetworkPlayerInfoPanel::UpdatePages()
{
    CPadState pad;
    ReadOnlineMenuPad(pad);
    const uint8_t direction = DirectionByte(pad.Direction(), 1);
    if (direction == 4 || direction == 6) {
        page = (page + (direction == 6 ? 1 : kPages - 1)) % kPages;
        ShowPageLines();
        PlayCursorSe();
    }
    if (pad.Test(1u << 1, 1)) {
        profileRequest = true;
        return;
    }
    if (pad.IsCancelPressed() || pad.IsConfirm(1)) {
        PlayCancelSe();
        result = 1;
        Close();
    }
}

void CNetworkPlayerInfoPanel::DrawWindow() const
{
    const int32_t alpha = std::clamp(int32_t(fade.position), 0, 255);
    const int32_t offset = 100 - std::clamp(int32_t(slide.position), 0, 100);
    DrawColorRectSolid(nullptr, 160 + offset, 90, 960, 540, uint32_t(alpha * 3 / 4) << 24, GetPanelLayer(), true);
}

void CNetworkPlayerInfoPanel::Draw(bool withPage)
{
    if (state == 0 || state == 8) return;
    DrawWindow();
    firstLine.Draw();
    secondLine.Draw();
    const int32_t textLayer = GetPanelLayer() + 3;
    switch (state) {
    case 2:
    case 3:
        if (downloadState == 2) DrawNetworkMenuTextCentered(640, 351, PanelText(kLoadingText), textLayer);
        return;
    case 4:
        DrawNetworkMenuText(113, 195, name.c_str(), textLayer);
        if (!comment.empty()) {
            SetNetworkMenuTextColor(kCaptionColour);
            const std::string line = CaptionText(comment.c_str());
            DrawNetworkMenuText(1080 - GetNetworkMenuTextWidth(line.c_str()), 104, line.c_str(), textLayer);
            SetNetworkMenuTextColor(0xFFFFFFFFu);
        }
        if (page == kActivityPage) DrawNetworkMenuTextCentered(640, 160, PanelText(kActivitySortCaption), textLayer);
        if (withPage) DrawPage();
        return;
    case 5:
    case 6: DrawNetworkMenuTextCentered(640, 351, PanelText(kErrorText), textLayer); return;
    default: return;
    }
}

void CNetworkPlayerInfoPanel::DrawPage() const
{
    const int32_t layer = GetPanelLayer() + 5;
    CNetworkLayoutCursor cursor;
    cursor.y = 240;
    CNetworkBoardLines lines(&cursor);
    if (page == 2) {
        lines.DrawDividerCaption(kMatchupCaption, kPageWidth, layer);
        lines.DrawRankingDivider(kPageWidth, layer);
        lines.Gap(60);
        lines.DrawDividerCaption(kOpponentCaption, kPageWidth, layer);
        lines.DrawRankingDivider(kPageWidth, layer);
    } else if (page == kActivityPage) {
        lines.DrawDividerCaption(kActivityCaption, kPageWidth, layer);
        lines.DrawRankingDivider(kPageWidth, layer);
    }
}
