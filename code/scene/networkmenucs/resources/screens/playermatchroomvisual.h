// The screen of a player-match room: the member list window at the left, the room information
// window, the room floor with its members and the two fighter places, the versus and ready
// effects, and the fades into and out of the room. The room controller opens it on entering the
// room, tells it every frame who sits where, and asks it to leave; the visual only shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/panimanager/pani_frame.h"
#include "code/scene/networkmenucs/resources/screens/roomfloor.h"
#include "code/scene_sub/netwidgets/neteffects.h"
#include "code/scene_sub/netwidgets/nethelpsequence.h"
#include "code/scene_sub/netwidgets/netmemberpanel.h"
#include "code/scene_sub/netwidgets/netresulteffect.h"
#include "code/scene_sub/netwidgets/netroommemberwindow.h"

class CPlayerMatchRoomVisual {
public:
    // 0 idle, 1 fading out of the menu, 2 fade restarted, 3 fading into the room, 4 shown, 5 fading
    // out, 6 fade restarted, 7 fading into the menu, 8 left, 9 black.
    enum : int32_t { kIdle = 0, kFadeOutMenu = 1, kRestart = 2, kFadeIn = 3, kShown = 4, kFadeOut = 5,
                     kRestartMenu = 6, kFadeInMenu = 7, kLeft = 8, kBlack = 9 };
    static constexpr int32_t kFadeFrames = 12;
    static constexpr int32_t kFadeLayer = 600;
    static constexpr int32_t kExitFadeLayer = 1000;

    CPlayerMatchRoomVisual() = default;
    ~CPlayerMatchRoomVisual() { ResetParts(); }
    CPlayerMatchRoomVisual(const CPlayerMatchRoomVisual&) = delete;
    CPlayerMatchRoomVisual& operator=(const CPlayerMatchRoomVisual&) = delete;

    void Reset();
    // Opens the room screen; with `resume` (back after a battle) it starts on the room picture
    // fading in from black.
    void Open(uint8_t memberListKind, const std::string& ownerName, uint8_t mode, int32_t roomKind, bool resume);
    void Update(const std::array<bool, kRoomFloorMembers>& readyFlags);
    void Draw();

    void RequestLeave() { leaveRequest_ = true; }
    void RequestExit() { exitRequest_ = true; }
    void RequestExitToBlack() { exitToBlackRequest_ = true; }
    // The state is not 3, 4, 5 or 9.
    [[nodiscard]] bool IsBusy() const;
    [[nodiscard]] bool IsPastOpening() const { return state_ != kFadeOutMenu && state_ != kRestart && state_ != kFadeIn; }
    [[nodiscard]] bool IsFadingIn() const { return state_ >= kFadeOutMenu && state_ <= kFadeIn; }
    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] bool Active() const { return active_; }
    // The room's help line and key guide at the bottom of the screen (the room's help message,
    // which the menu's own help bar leaves to the room while it is shown); the room screen steps
    // it and asks for its opening and its end.
    CNetworkHelpSequence& HelpSequence() { return helpSequence_; }

    // The versus mark at the screen centre that loops while both fighter places are taken; shown
    // it moves on one frame.
    void ShowVersusEffect(bool visible);
    [[nodiscard]] bool VersusEffectVisible() const { return versusEffect_.active; }
    // The versus flash at the screen centre, started when a new pair of fighters is seated.
    void StartBigEffect();
    [[nodiscard]] bool BigEffectVisible() const { return bigEffect_.active; }
    // The two fighter places' win or lose marks over their seats, at x 912 (place 0) or 1012 (place 1).
    void StartResultMark(int32_t place, bool win);
    [[nodiscard]] const CNetworkResultEffect& ResultMark(int32_t place) const { return resultMarks_[size_t(place)]; }
    // A started mark is still playing (a mark started before its animation set loaded never plays).
    [[nodiscard]] bool ResultMarksPlaying() const;
    static constexpr std::array<int32_t, 2> kResultMarkX = {912, 1012};
    // What the room reports of its two fighter places (the kind is the place's status), shown by
    // the side labels of the members and fighters.
    void SetSideEntries(const CRoomSideEntries& entries) { sideEntries_ = entries; }
    // The fighter card beside a fighter place, told once a frame who sits there (an invalid name for
    // an empty seat) and that fighter's rank grade.
    void SetFighterCard(int32_t place, const CNetworkPlayerNameInfo& fighter, int32_t grade);
    [[nodiscard]] const CNetworkMemberPanel& FighterCard(int32_t place) const { return fighterCards_[size_t(place)]; }
    // A fighter place's line to the opponent beside its seat (place 0 right-aligned before x 894,
    // place 1 from x 996), at y 388: the status icons of the line's grade, then the round trip,
    // jitter and loss; only while the room is on screen (states 3, 4, 5 and 9).
    void DrawPing(int32_t place, int32_t grade, int32_t roundTrip, uint32_t jitter, uint32_t loss, uint32_t colour) const;

    // The member window over the room (shown on request, closed by the player).
    CNetworkRoomVisual& MemberWindow() { return memberWindow_; }
    CPlayerMatchRoomFloor& Floor() { return floor_; }
    [[nodiscard]] const CPlayerMatchRoomFloor& Floor() const { return floor_; }

private:
    void ResetParts();
    void LoadFloor();
    void CommonSteps(const std::array<bool, kRoomFloorMembers>& readyFlags);
    void StepFloorAnimations();

    int32_t state_ = kIdle;
    uint8_t mode_ = 0;
    bool active_ = false;
    bool leaveRequest_ = false;
    bool exitRequest_ = false;
    bool exitToBlackRequest_ = false;
    bool resume_ = false;
    uint8_t memberListKind_ = 0;
    int32_t roomKind_ = 0;
    std::string ownerName_;
    CPlayerMatchRoomFloor floor_;
    CNetworkHelpSequence helpSequence_;
    CNetworkRoomVisual memberWindow_;
    CPaniData_AnimeManager floorAnimations_;
    bool floorLoaded_ = false;
    CNetworkLoopEffect versusEffect_;
    CNetworkMenuEffect bigEffect_;
    std::array<CNetworkResultEffect, 2> resultMarks_;
    std::array<CNetworkMemberPanel, 2> fighterCards_;
    CRoomSideEntries sideEntries_;
    std::array<int32_t, 2> fighterGrades_{};
};
