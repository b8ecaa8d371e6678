// The panel beside a player-match room list that shows the chosen room: its name, owner and date,
// and the rules that differ from their defaults, six to a page with left and right turning the
// pages. It slides in from the right edge and out again; a leave request hides it for good.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/panimanager/pani_frame.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"
#include "code/scene/networkmenucs/resources/chara/netcharaslots.h"
#include "code/scene_sub/netwidgets/netlistcursor.h"
#include "code/scene_sub/netwidgets/posmover.h"

struct CPlayerMatchRoomInfo;

class CNetworkRoomInfoPanel {
public:
    enum : int32_t { kNotOpened = 0, kIdle = 1, kSlidingIn = 2, kOpen = 3, kSlidingOut = 4, kFinished = 5 };
    // Rows 0-10 show one rule each; row 11, the note, is always shown.
    static constexpr int32_t kRows = 12, kNoteRow = 11, kRowsPerPage = 6;
    static constexpr int32_t kLayer = 110, kWindowLayer = 109;
    static constexpr float kSlideFrom = 1280.0f;
    static constexpr int32_t kSlideFrames = 7;

    CNetworkRoomInfoPanel() = default;
    ~CNetworkRoomInfoPanel() { Close(); }
    CNetworkRoomInfoPanel(const CNetworkRoomInfoPanel&) = delete;
    CNetworkRoomInfoPanel& operator=(const CNetworkRoomInfoPanel&) = delete;

    // Starts the slide in from the right edge on page 0 and loads the window.
    void Open();
    void Close();
    void Clear();
    void RequestOpen();
    void RequestClose() { closeRequest = true; }
    void RequestLeave() { leaveRequest = true; }
    void Finish();
    // Once a frame with the chosen room; false once finished (and in any state outside 1-5).
    bool Update(const CPlayerMatchRoomInfo& info);
    // The chosen room; the owners draw only complete records.
    void Draw(const CPlayerMatchRoomInfo& info);
    [[nodiscard]] int32_t X() const { return int32_t(slide.position); }
    [[nodiscard]] int32_t Page() const { return pageCursor.Selected(); }

    // The rule row tests on a room: shown when the row's rule is off its default.
    [[nodiscard]] static bool IsRoomRuleShown(const CPlayerMatchRoomInfo& info, int32_t row);
    [[nodiscard]] static int32_t CountShownRoomRules(const CPlayerMatchRoomInfo& info);
    [[nodiscard]] static int32_t CountRoomRulePages(const CPlayerMatchRoomInfo& info);
    [[nodiscard]] static bool AreAllRoomRulesChanged(const CPlayerMatchRoomInfo& info);
    // The shown rows of one page in order; returns how many.
    static int32_t PageRows(const CPlayerMatchRoomInfo& info, int32_t page, std::array<int32_t, kRows>& rows);
    // "<prefix><page + 1><separator><pages><suffix>".
    [[nodiscard]] static std::string FormatPageText(int32_t page, int32_t pages);

    int32_t state = kNotOpened;
    bool finished = false;
    bool openRequest = false;
    bool closeRequest = false;
    bool leaveRequest = false;
    bool visible = false;
    CPaniData_AnimeManager window;
    bool windowLoaded = false;
    CNetworkMenuCommonMover slide;
    CNetworkListCursor pageCursor;
    CNetworkCharaSlots charaSlots;
    // The owner's avatar.
    CNetworkAvatar avatar;

private:
    void AdvanceWindow();
    [[nodiscard]] bool SlideMoving() const;
    // A close or leave request starts the slide out.
    bool StartLeavingOnRequest();
    void DrawInfo(const CPlayerMatchRoomInfo& info, int32_t x);
    void DrawRuleRows(const CPlayerMatchRoomInfo& info, int32_t x);
    void DrawPageText(const CPlayerMatchRoomInfo& info, int32_t x);
    void DrawWindow(int32_t x);
};
