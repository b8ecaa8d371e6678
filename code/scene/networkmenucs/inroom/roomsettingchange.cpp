/*
 * Sends a room's changed settings to its game session, copies the rules into the battle set-up and
 * follows the request to its end. The new settings must already be current when Apply is called;
 * Update then runs each frame until it returns false, with either applied_ or failed_ set.
 */
#include "code/scene/networkmenucs/inroom/roomsettingchange.h"

#include "code/scene/networkmenucs/inroom/inroomdialog.h"
#include "code/scene_sub/netcommondialog.h"
#include "network/match/matchrecords.h"
#include "network/match/netmatchwords.h"
#include "network/match/sessionsearch.h"
#include "network/room/roomutility.h"
#include "network/room/sessionclientcontext.h"

int32_t RoomSettingChangeErrorDialog(const int32_t (&requests)[3])
{
    using Update = CSessionAttributeUpdate;
    // The attributes take precedence: if requests 0 and 1 both failed the answer is 154, if only
    // request 1 failed it is 153.
    if (requests[0] == Update::kSubFailed) return CNetworkRoomSettingChangeDialog::kErrorAttributes;
    if (requests[1] == Update::kSubFailed || requests[2] == Update::kSubFailed) return CNetworkRoomSettingChangeDialog::kErrorData;
    return CNetworkRoomSettingChangeDialog::kErrorOther;
}

void CopyRoomRulesToBattle(const CPlayerMatchRoomSettings& settings)
{
    NetMatchWords& words = GetNetMatchWords();
    words.roomRounds = RoomRule(settings, kRoomRoundsRule);
    words.roomTime = RoomRule(settings, kRoomTimeRule);
}

void CNetworkRoomSettingChangeDialog::Apply()
{
    const CPlayerMatchRoomSettings& settings = GetCurrentRoomSettings();
    UpdateSessionSearchAttributes(firstSend_ != 0, GetRoomSettingDraft(), settings);
    // The room's next battle is fought under the changed rules.
    CopyRoomRulesToBattle(settings);
    // Cleared after the first send has read it, so sends until the next Reset count as retries.
    firstSend_ = 0;
    ShowNetworkDialog(kSendingNotice, 0, 0);
    state_ = kSending;
}

bool CNetworkRoomSettingChangeDialog::Update()
{
    switch (state_) {
    case kSending: {
        (void)UpdateNetworkDialog();
        CSessionAttributeUpdate& request = SessionClient().attributes;
        if (request.Update()) return true;
        // Reached only once the request has ended, so a quick one still leaves the notice up for
        // its 30 frames.
        if (CloseNetworkNoticeAfter(kNoticeFrames)) return true;
        CloseNetworkDialog();
        if (request.state == CSessionAttributeUpdate::kFailed) {
            ShowNetworkDialog(RoomSettingChangeErrorDialog(request.sub), 0, 0);
            state_ = kErrorDialog;
            return true;
        }
        applied_ = 1;
        state_ = kFinished;
        return false;
    }
    case kErrorDialog: {
        const int32_t answer = StepInRoomDialog();
        if (answer < 0) return true;
        CloseNetworkDialog();
        // Apply puts the state back to kSending, so a retry can fail and ask again; other answers
        // give up.
        if (answer == 2) {
            Apply();
            return true;
        }
        failed_ = 1;
        state_ = kFinished;
        return false;
    }
    default: return false;
    }
}
