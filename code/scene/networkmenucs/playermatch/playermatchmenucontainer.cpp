/*
 * Runs the screens around a player-match room as one state machine: Start picks a screen, Update
 * steps it and Draw shows it, both switching on the same state. The root path may wait for music
 * first and then goes through StartRootMenus. Root menus and search results end in the finished
 * state, while the room screen stays until another start or a reset.
 */
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"

#include "code/scene/networkmenucs/playermatch/playermatchmusiclink.h"
#include "code/scene/networkmenucs/playermatch/playermatchroommembers.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"

CPlayerMatchMenuContainer& GetPlayerMatchMenuContainer()
{
    static CPlayerMatchMenuContainer container(GamePlayerMatchMusicLink());
    return container;
}

void CPlayerMatchMenuContainer::Reset()
{
    // The rest state is the root menus' own state, so Update and Draw still reach the root menu
    // process after a reset, although it has not been started.
    state_ = kRootMenus;
    roomKind_ = 0;
    finished_ = false;
    musicLoading_ = false;
    rootMenus_.Reset();
    results_.Reset();
    roomScreen_.Reset();
    helpBar_ = nullptr;
    panel_ = nullptr;
}

void CPlayerMatchMenuContainer::Start(int32_t kind, CPlayerMatchRoomScreenLink* roomLink, int32_t joinMode,
                                      CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* panel)
{
    // Must come before the two pointers are stored, because Reset clears them.
    Reset();
    helpBar_ = bar;
    panel_ = panel;
    switch (kind) {
    case kStartRoot:
        // The root menus open once the player match's own music has loaded.
        if (music_.StartMusic()) {
            musicLoading_ = true;
            state_ = kMusic;
        } else {
            StartRootMenus();
        }
        return;
    case kStartSearchResults:
        results_.Start(nullptr);
        state_ = kSearchResults;
        return;
    case kStartRoomScreen:
    case kStartRoomScreenAgain:
        // Without a room link the container stays as Reset left it, with a room kind of 0.
        if (roomLink == nullptr) return;
        roomScreen_.Start(*roomLink, kind == kStartRoomScreenAgain, joinMode);
        roomKind_ = kind;
        state_ = kRoomScreen;
        return;
    default: return;
    }
}

// Uses the help bar and panel kept by the last Start, so both are null after a plain Reset.
void CPlayerMatchMenuContainer::StartRootMenus()
{
    musicLoading_ = false;
    results_.Reset();
    rootMenus_.Start(helpBar_, panel_);
    finished_ = false;
    state_ = kRootMenus;
}

void CPlayerMatchMenuContainer::Update(const PlayerMatchListInput& input)
{
    switch (state_) {
    case kMusic:
        // The menus are started on the frame the loading ends and get their first update on the
        // next one.
        if (!music_.PollMusic()) StartRootMenus();
        return;
    case kRootMenus: {
        rootMenus_.Update();
        const int32_t result = rootMenus_.Result();
        // The range test relies on the exit results being numbered without other meanings between
        // kExitSearch and kExitBack. Any result outside it keeps the menus running.
        if (result >= CPlayerMatchRootMenuProcess::kExitSearch && result <= CPlayerMatchRootMenuProcess::kExitBack) {
            finished_ = true;
            state_ = kFinished;
        }
        return;
    }
    case kSearchResults:
        // The results are stepped only while on screen, but their result is checked every frame,
        // so one that is already set still finishes the container.
        if (ShowsSearchResults()) results_.Update(input);
        if (results_.result == CPlayerMatchSearchResultProcess::kResultJoined ||
            results_.result == CPlayerMatchSearchResultProcess::kResultBack) {
            finished_ = true;
            state_ = kFinished;
        }
        return;
    case kRoomScreen: roomScreen_.Update(GetPlayerMatchSessionRecord()); return;
    default: return;
    }
}

void CPlayerMatchMenuContainer::Draw()
{
    switch (state_) {
    case kMusic:
        if (helpBar_ != nullptr) helpBar_->Draw();
        if (musicLoading_) music_.DrawLoading();
        return;
    case kRootMenus: rootMenus_.Draw(); return;
    case kSearchResults: results_.Draw(); return;
    case kRoomScreen: roomScreen_.Draw(GetPlayerMatchSessionRecord()); return;
    default: return;
    }
}
