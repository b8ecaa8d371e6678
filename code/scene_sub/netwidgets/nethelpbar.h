// The one-line key guide at the bottom right of the online menu screens: a row of the key-guide
// text table chosen by a help-message id (some rows formatted with the shared menu number), or an
// explicit text, on a guide-bar strip; with the icon, a caption slides up at the bottom left. A bar
// that is shown can be told to change its message: it closes and reopens with the new one.
#pragma once

#include <cstdint>
#include <string>

#include "code/scene_sub/netwidgets/nethelpicon.h"
#include "code/scene_sub/netwidgets/posmover.h"

// Where the bar reads the rows of the key-guide table ("key.csv"): installed by the online menu
// resources; null rows (or no reader) read as the empty text.
using NetworkKeyGuideRowReader = const char* (*)(int32_t row);
void SetNetworkKeyGuideRowReader(NetworkKeyGuideRowReader reader);
// The key-guide table row of a help-message id (0-69); -1 outside them.
[[nodiscard]] int32_t GetHelpMessageRow(int32_t messageId);
// The row's text of a help-message id; "" when it or its row is missing.
[[nodiscard]] const char* GetHelpMessageText(int32_t messageId);
// A row of the key-guide table read directly; "" when it is missing.
[[nodiscard]] const char* GetKeyGuideRowText(int32_t row);

// Where the bar's text lies against its anchor: by default at the right end while sliding and at
// the left otherwise; left, centred (still bars only) or at the right end.
enum class HelpBarAlign : uint32_t { kDefault = 0, kLeft = 1, kCentre = 2, kRight = 3 };

class CNetworkMenuHelpBar {
public:
    NetworkPanelPhase state = NetworkPanelPhase::kInactive;
    HelpBarAlign alignment = HelpBarAlign::kDefault;
    int32_t messageId = 1;
    int32_t formattedWidth = 0;
    std::string text;
    std::string iconCaption;
    int32_t pendingId = 1;
    bool pending = false;
    bool textHidden = false;
    bool icon = false;
    int32_t layer = 0;
    bool slideStyle = true;
    int32_t anchorX = 0;
    int32_t anchorY = 692;
    CDestinationMover appear;
    bool shown = false;
    int32_t ticker = 0;
    int32_t scaleX = 100;
    int32_t scaleY = 100;
    uint32_t colour = 0xFFFFFFFFu;
    CNetworkHelpBarIcon iconSlide;

    CNetworkMenuHelpBar();

    void Reset();
    void Clear();
    // The formatted form of the current message ("" for ids without one).
    void FormatMessage(std::string& out) const;
    void MeasureMessage();

    // Each open is ignored while the bar is shown.
    void Open(int32_t id, int32_t drawLayer, bool slide, HelpBarAlign align);
    void OpenWithIcon(int32_t id, int32_t drawLayer);
    void OpenText(const char* explicitText);
    void OpenTextWithIcon(const char* explicitText, const char* caption);
    // Only while shown, without a transition.
    void ChangeMessage(int32_t id, int32_t drawLayer);
    void SetPendingMessage(int32_t id);
    void SetTextHidden(bool hidden);
    void Close();
    bool Reopen();
    void RestartAppear();

    void Update();
    // Updates until shown (or closed), at most 65535 times; the phase reached.
    NetworkPanelPhase FinishOpening();
    NetworkPanelPhase FinishClosing();
    void Draw();

    // The text Draw shows now ("" for none).
    [[nodiscard]] std::string SelectText() const;
    // Where Draw places the text in slide style and whether it fits on one bar.
    struct Placement {
        int32_t x = 0;
        int32_t width = 0;
        bool fits = true;
    };
    [[nodiscard]] Placement PlaceText(const std::string& shownText) const;

private:
    void SetMessage(int32_t id);
    void StartAppear();
    void StartIcon();
    [[nodiscard]] bool IconAt(NetworkPanelPhase iconState) const { return !icon || iconSlide.state == iconState; }
};
