// The side window of the room messages and room dialogs: a title (a replace-word tag) and an
// optional text line that slide in at the right, stay, and slide out by themselves after three
// seconds, when asked, or not at all, as its close mode says.
#pragma once

#include <cstdint>
#include <string>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/netpanelphase.h"
#include "code/scene_sub/netwidgets/posmover.h"

// The windows' two frames: a "Window" animation showing frame 0 (tall, with room for a text line)
// or frame 1 (the title alone) of "network_matchwin%03d".
CPaniData_Anime* AddMatchWindowFrame(CPaniData_AnimeManager& manager, CPaniData* data, int32_t frame);
// Shows one frame with its left edge at x (y 496) on the layer and hides the other.
void PlaceMatchWindowFrame(CPaniData_Anime* shown, CPaniData_Anime* hiddenFrame, int32_t x, int32_t layer);

// When a shown match window slides out by itself.
enum class MatchWindowClose : int32_t { kAfterDelay = 0, kWhenAsked = 1, kNever = 2 };

class CNetworkMatchWindow {
public:
    // The shown frames of a window that closes after a delay.
    static constexpr int32_t kAutoCloseFrames = 180;

    NetworkPanelPhase state = NetworkPanelPhase::kInactive;
    MatchWindowClose closeMode = MatchWindowClose::kAfterDelay;
    CDestinationMover mover;
    int32_t shownFrames = 0;
    std::string title;
    std::string text;
    int32_t layer = 0;
    bool fullyShown = false;
    bool closeRequest = false;
    bool active = false;
    // Frames drawn since the open (0-8): the drawing slides the window in over them.
    int32_t drawCounter = 0;

    CNetworkMatchWindow() = default;
    ~CNetworkMatchWindow() { ReleaseResources(); }
    CNetworkMatchWindow(const CNetworkMatchWindow&) = delete;
    CNetworkMatchWindow& operator=(const CNetworkMatchWindow&) = delete;

    void Open(MatchWindowClose mode, const char* titleTag, const char* line, int32_t drawLayer);
    // True while sliding in, shown or sliding out.
    bool Update();
    void Draw();
    void RequestClose() { closeRequest = true; }
    void StartClose();
    void Finish();
    void Reset();
    void ReleaseResources();

    // How far left a long title moves the window (6 pixels per character of its replacement past
    // 40); -1 when the title is not a known replace-word tag (nothing is drawn then).
    [[nodiscard]] static int32_t TitleShift(const std::string& titleTag);

private:
    CPaniData data_;
    CPaniData_AnimeManager manager_;
    CPaniData_Anime* tallFrame_ = nullptr;
    CPaniData_Anime* titleFrame_ = nullptr;
    bool loaded_ = false;
};
