/*
 * Publishes a room's search attributes, properties and custom data through three request slots of
 * the joined-room manager. Start fills the slots, then starts the requests whose sub-state calls
 * for it; Update polls the running ones and turns the sub-states into one result. The sub-states
 * outlive a run, so a later partial Start can repeat just what failed or was left unfinished.
 */
#include "network/room/sessionattributeupdate.h"

#include "network/match/matchrecords.h"
#include "network/match/sessionsearch.h"
#include "platform/sessions/sessionmanager.h"
#include "platform/storefront/networkhub.h"

namespace {

// The joined-room manager's slot of each sub-request: attributes, custom data 1, custom data 2.
constexpr int kSlotOf[CSessionAttributeUpdate::kRequests] = {CGameSessionJoinedRoomManager::kSlotPut,
                                                             CGameSessionJoinedRoomManager::kSlotPropertiesA,
                                                             CGameSessionJoinedRoomManager::kSlotPropertiesB};

// A running request counts too: Start prepares every slot again, so one still under way has to be
// started anew.
bool NeedsStart(int32_t sub)
{
    return sub == CSessionAttributeUpdate::kSubIdle || sub == CSessionAttributeUpdate::kSubRunning ||
           sub == CSessionAttributeUpdate::kSubFailed;
}

}  // namespace

void CSessionAttributeUpdate::Start(bool full, const CRoomSettingDraft& draft, const CPlayerMatchRoomSettings& settings)
{
    // Reset also clears the sub-states, so they are saved first; a partial start puts them back
    // and skips requests already done.
    int32_t kept[kRequests];
    std::copy(sub, sub + kRequests, kept);
    Reset();
    if (!full) std::copy(kept, kept + kRequests, sub);

    CSessionManager& sessions = GetNetwork().Session();
    CGameSessionJoinedRoomManager& room = sessions.GetJoinedRoomManager();
    // Only the member that created the session publishes its description.
    if (!sessions.HasJoinedSession() || !room.IsOwner()) return SetFailed(-1000);

    // Slot 0: the search attributes and the properties from the draft, and the option block of a
    // room in use that its owner has not closed.
    room.PrepareSlot(kSlotOf[0]);
    auto* put = static_cast<CNpCppWebApiSessionManagerPutGameSessionSearchAttributes*>(room.GetSlotRequest(kSlotOf[0]));
    SearchAttributeBlock block = {};
    draft.WriteSearchAttributes(block);
    put->Attributes().AllocateInts();
    for (int i = 0; i < kSearchAttributeCount; ++i) {
        if (block[i].set) put->Attributes().SetInt(i, block[i].value);
    }
    draft.WriteProperties(put->Properties());
    put->SetOptions(true, false);
    // Slots 1 and 2: the two custom data blocks of the room settings.
    uint8_t data[2][1024] = {};
    size_t lengths[2] = {};
    settings.WriteSessionData(data[0], &lengths[0], data[1], &lengths[1]);
    for (int k = 0; k < 2; ++k) {
        room.PrepareSlot(kSlotOf[k + 1]);
        auto* set = static_cast<CNpCppWebApiSessionManagerSetGameSessionProperties*>(room.GetSlotRequest(kSlotOf[k + 1]));
        set->SetPropertyKind(k + 1);
        set->SetBlock(data[k], uint32_t(lengths[k]));
    }
    prepared = 1;

    for (int i = 0; i < kRequests; ++i) {
        if (!NeedsStart(sub[i])) continue;
        // Request i sends block i - 1: with lengths 40 and 0, request 1 starts and request 2
        // becomes kSubNothing, which counts as settled.
        if (i > 0 && lengths[i - 1] == 0) {
            sub[i] = kSubNothing;
            continue;
        }
        // The manager writes its slot result (-994 without a user, -976 refused) on failure.
        sub[i] = room.StartSlot(kSlotOf[i]) ? kSubRunning : kSubFailed;
    }
    // Set even when no request could start: the next Update then finds none running and settles
    // the outcome.
    state = kRunning;
}

bool CSessionAttributeUpdate::Update()
{
    if (state == kRunning) {
        CGameSessionJoinedRoomManager& room = GetNetwork().Session().GetJoinedRoomManager();
        bool running = false;
        for (int i = 0; i < kRequests; ++i) {
            if (sub[i] != kSubRunning) continue;
            if (room.PollRequestSlot(kSlotOf[i])) {
                running = true;
                continue;
            }
            sub[i] = room.SlotResult(kSlotOf[i]) == 1 ? kSubDone : kSubFailed;
        }
        // The outcome waits for the last running request, so one failure does not cut the others
        // short; sub-states 2, 3, 4 end as -999.
        if (!running) {
            if (AllSettled()) SetDone();
            else SetFailed(-999);
        }
    }
    return state != kDone && state != kFailed;
}

uint32_t CSessionAttributeUpdate::DoneMask() const
{
    // Sub-states 2, 3, 2 give 1 | 4 = 5: a request with nothing to send leaves its bit clear.
    uint32_t mask = 0;
    for (int i = 0; i < kRequests; ++i) {
        if (sub[i] == kSubDone) mask |= 1u << i;
    }
    return mask;
}

bool CSessionAttributeUpdate::AllSettled() const
{
    for (int32_t s : sub) {
        if (s != kSubDone && s != kSubNothing) return false;
    }
    return true;
}

void UpdateSessionSearchAttributes(bool full, const CRoomSettingDraft& draft, const CPlayerMatchRoomSettings& settings)
{
    SessionAttributeUpdate().Start(full, draft, settings);
}
