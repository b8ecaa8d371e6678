/*
 * Replaces the shown character illustration without a stall by loading the next one on a thread. A
 * change request is stored in the shared selection; the switcher, updated once per frame, picks it
 * up while watching, then goes through loading, swapping and showing and back to watching. The old
 * slot plays on during the load, is told to leave once the thread has been joined, and is freed
 * before the new slot becomes visible. Apart from the loader thread's body, everything here works
 * on shared slots and flags without locks.
 */
#include "code/scene_sub/netwidgets/netillustswitcher.h"

NetworkIllustSelection& GetNetworkIllustSelection()
{
    static NetworkIllustSelection selection;
    return selection;
}

void RequestNetworkIllust(int32_t chara, bool force)
{
    NetworkIllustSelection& selection = GetNetworkIllustSelection();
    // Asking for the character already selected would only play the leave and entrance again, so
    // that takes force. A later request overwrites the pending character, and only the last one is
    // loaded.
    if (!force && chara == selection.current) return;
    selection.pending = chara;
    selection.changeRequested = true;
}

void SetNetworkIllustSelection(int32_t chara)
{
    NetworkIllustSelection& selection = GetNetworkIllustSelection();
    // Makes the character current without loading it, and drops a change that was still waiting.
    selection.current = selection.pending = chara;
    selection.changeRequested = false;
}

void ResetNetworkIllustSelection()
{
    SetNetworkIllustSelection(-1);
}

// ---- loader thread ------------------------------------------------------------------------------

void CNetworkMenuSelectIllustPaniThread::LoadIntoTarget()
{
    if (target == nullptr) return;
    target->Reset();
    target->Load(chara);
}

int CNetworkMenuSelectIllustPaniThread::Run()
{
    LoadIntoTarget();
    // The result is 1 with or without a target; it says that the thread ran, not that a picture
    // was loaded.
    SetResult(1);
    return 1;
}

CNetworkMenuSelectIllustPaniThread& GetNetworkIllustLoadThread()
{
    static CNetworkMenuSelectIllustPaniThread thread;
    return thread;
}

void InitNetworkIllustLoadThread()
{
    CNetworkMenuSelectIllustPaniThread& thread = GetNetworkIllustLoadThread();
    // The running thread reads the target and character, so it must have ended before they are
    // changed.
    thread.Join();
    thread.target = nullptr;
    thread.chara = 0;
}

void StartNetworkIllustLoad(CNetworkIllustSlot* slot, int32_t chara)
{
    CNetworkMenuSelectIllustPaniThread& thread = GetNetworkIllustLoadThread();
    // Waits for an earlier load to finish, which blocks the caller for that long, so two loads
    // never share these fields.
    thread.Join();
    thread.target = slot;
    thread.chara = chara;
    thread.Start();
}

void LoadSelectedIllustIntoFreeSlot()
{
    ResetNetworkIllustSlots();
    const int32_t chara = GetNetworkIllustSelection().current;
    // With no character selected (-1) both slots are left empty. Otherwise the load runs on the
    // calling thread, and the picture is still in its hidden phase afterwards.
    if (chara < 0) return;
    ResetNetworkIllustSlots();
    if (CNetworkIllustSlot* slot = FindFreeNetworkIllustSlot()) {
        slot->Load(chara);
        slot->visible = true;
    }
}

void RestartIllustAnims()
{
    // Only a picture on show: one that is hidden or on its way out stays so, or a switch waiting
    // for the old picture to go would wait for ever.
    for (CNetworkIllustSlot& slot : GetNetworkIllustSlots())
        if (slot.IsLoaded() && slot.visible && slot.phase != IllustPhase::kHidden && slot.phase != IllustPhase::kLeaving)
            slot.EnterSecond();
}

// ---- switcher -----------------------------------------------------------------------------------

CNetworkMenuIllustSwitcher& CNetworkMenuIllustSwitcher::Get()
{
    static CNetworkMenuIllustSwitcher switcher;
    return switcher;
}

void CNetworkMenuIllustSwitcher::Reset()
{
    *this = CNetworkMenuIllustSwitcher();
}

void CNetworkMenuIllustSwitcher::ResetAndWatch()
{
    // The reset comes first because it also sets the state to off. It clears the switcher's own
    // flags and slot pointers, but neither joins the loader nor empties the slots.
    Reset();
    state = kWatching;
}

void CNetworkMenuIllustSwitcher::ShowLoadedIllusts() const
{
    if (holdRequest) return;
    for (CNetworkIllustSlot& slot : GetNetworkIllustSlots())
        if (slot.IsLoaded()) slot.ShowUnlessBusy();
}

void CNetworkMenuIllustSwitcher::StartSwitch()
{
    NetworkIllustSelection& selection = GetNetworkIllustSelection();
    selection.current = selection.pending;
    selection.changeRequested = false;
    // Both slots are looked up before the thread starts, because the loader changes the state of
    // the new slot. The old slot is null when nothing was loaded yet.
    oldSlot = FindLoadedNetworkIllustSlot();
    newSlot = FindFreeNetworkIllustSlot();
    // With no free slot the thread starts without a target and loads nothing.
    StartNetworkIllustLoad(newSlot, selection.current);
    state = kLoading;
}

void CNetworkMenuIllustSwitcher::UpdateWatching()
{
    // One request is taken per frame, in the order hide, restart, further, hold. A frame that
    // takes one does not advance the illustrations, and a change of character waits for a frame
    // with no request.
    if (hideRequest) {
        hideRequest = false;
        if (!hideSubFlag) {
            state = kStopped;
            return;
        }
        RequestLeaveAllIllusts();
        hideSubFlag = false;
    } else if (restartRequest) {
        for (CNetworkIllustSlot& slot : GetNetworkIllustSlots())
            if (slot.IsLoaded()) slot.StartToSecond();
        restartRequest = false;
    } else if (furtherRequest) {
        RequestSecondAllIllusts();
        furtherRequest = false;
    } else if (holdRequest) {
        RequestBackAllIllusts();
        holdRequest = false;
    } else {
        UpdateNetworkIllusts();
        if (GetNetworkIllustSelection().changeRequested) StartSwitch();
    }
}

void CNetworkMenuIllustSwitcher::UpdateLoading()
{
    UpdateNetworkIllusts();
    // The loader writes only its target slot; the switcher touches it after the thread has ended.
    CNetworkMenuSelectIllustPaniThread& thread = GetNetworkIllustLoadThread();
    if (thread.IsRunning() != 0) return;
    thread.Join();
    // The slots were already updated this frame, so the old picture takes this request in the next
    // state. If it is still coming in, it first reaches the first expression and then leaves.
    if (oldSlot != nullptr) oldSlot->RequestLeave();
    state = kSwapping;
}

void CNetworkMenuIllustSwitcher::UpdateSwapping()
{
    UpdateNetworkIllusts();
    if (oldSlot != nullptr) {
        if (oldSlot->phase != IllustPhase::kHidden) return;
        oldSlot->visible = false;
        // Frees the old picture, which leaves its slot empty for the next switch.
        oldSlot->Reset();
        oldSlot = nullptr;
    }
    if (newSlot != nullptr) {
        newSlot->visible = true;
        // The new slot loaded in its hidden phase; the first update in the showing state turns
        // this request into the entrance.
        newSlot->RequestEnter();
    }
    state = kShowing;
}

void CNetworkMenuIllustSwitcher::UpdateShowing()
{
    UpdateNetworkIllusts();
    // The switch ends once the new picture has come in. A menu may restart it in another
    // expression meanwhile (a rewind to the second expression); that ends the entrance too, so
    // the switcher never waits for a first expression that will not come.
    if (newSlot == nullptr || (newSlot->phase != IllustPhase::kHidden && newSlot->phase != IllustPhase::kEntering)) {
        newSlot = nullptr;
        state = kWatching;
    }
}

bool CNetworkMenuIllustSwitcher::Update()
{
    switch (state) {
    case kWatching: UpdateWatching(); break;
    case kLoading: UpdateLoading(); break;
    case kSwapping: UpdateSwapping(); break;
    case kShowing: UpdateShowing(); break;
    default: break;
    }
    // Read after the step, so the frame that takes a stop already returns false.
    return state >= kWatching && state <= kShowing;
}

void CNetworkMenuIllustSwitcher::Draw(const CNetworkIllustNameplate& nameplate) const
{
    // A newly loaded slot may be among those drawn, but each slot checks its own visible flag, so
    // it stays unseen until the swap.
    if (state < kWatching || state > kShowing) return;
    DrawNetworkCharaIllusts(nameplate);
}
