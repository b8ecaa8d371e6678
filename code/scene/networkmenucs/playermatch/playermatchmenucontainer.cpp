#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"

#include "code/scene/networkmenucs/playermatch/playermatchroommembers.h"

CPlayerMatchMenuContainer& GetPlayerMatchMenuContainer()
{
    static CPlayerMatchMenuContainer container;
    return container;
}

void CPlayerMatchMenuContainer::Reset()
{
    state_ = kRootMenus;
    roomKind_ = 0;
    finished_ = false;
    results_.Reset();
    roomScreen_.Reset();
}

void CPlayerMatchMenuContainer::Start(int32_t kind, CPlayerMatchRoomScreenLink* roomLink, int32_t joinMode)
{
    Reset();
    switch (kind) {
    case kStartSearchResults:
        results_.Start(nullptr);
        state_ = kSearchResults;
        return;
    case kStartRoomScreen:
    case kStartRoomScreenAgain:
        if (roomLink == nullptr) return;
        roomScreen_.Start(*roomLink, kind == kStartRoomScreenAgain, joinMode);
        roomKind_ = kind;
        state_ = kRoomScreen;
        return;
    default: return;
    }
}

void CPlayerMatchMenuContainer::Update(const PlayerMatchListInput& input)
{
    switch (state_) {
    case kSearchResults:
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
    case kSearchResults: results_.Draw(); return;
    case kRoomScreen: roomScreen_.Draw(GetPlayerMatchSessionRecord()); return;
    default: return;
    }
}
