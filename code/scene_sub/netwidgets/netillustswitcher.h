// The switch of the character illustration behind the online menus: a loader thread fills the
// free illustration slot while the old illustration stays on screen, then the old one leaves and
// the new one comes in. The selection globals say which character is wanted.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/netillustslot.h"
#include "code/sceneproc/loading/sceneloader.h"

struct NetworkIllustSelection {
    int32_t current = -1;
    int32_t pending = -1;
    bool changeRequested = false;
};
NetworkIllustSelection& GetNetworkIllustSelection();
// A change to the character when forced or when it differs from the current selection.
void RequestNetworkIllust(int32_t chara, bool force);
void SetNetworkIllustSelection(int32_t chara);
void ResetNetworkIllustSelection();

// Loads one character's illustration into a target slot on its own thread.
class CNetworkMenuSelectIllustPaniThread : public CSceneResourceThread {
public:
    ~CNetworkMenuSelectIllustPaniThread() override { Join(); }
    CNetworkIllustSlot* target = nullptr;
    int32_t chara = 0;

    // The loader's body: with a target, the slot is emptied and the character loaded into it.
    void LoadIntoTarget();

protected:
    int Run() override;
};
CNetworkMenuSelectIllustPaniThread& GetNetworkIllustLoadThread();
void InitNetworkIllustLoadThread();
void StartNetworkIllustLoad(CNetworkIllustSlot* slot, int32_t chara);
// Resets both slots; with a current selection, loads it into the first free slot, marked in use.
void LoadSelectedIllustIntoFreeSlot();
// Rewinds the second expression of every loaded slot.
void RestartIllustAnims();

class CNetworkMenuIllustSwitcher {
public:
    enum State : int32_t { kOff = 0, kWatching = 1, kLoading = 2, kSwapping = 3, kShowing = 4, kStopped = 5 };
    int32_t state = kOff;
    bool hideRequest = false;
    // With the hide request: hide the shown illustrations and keep watching; without: stop.
    bool hideSubFlag = false;
    bool restartRequest = false;
    bool holdRequest = false;
    bool furtherRequest = false;
    CNetworkIllustSlot* newSlot = nullptr;
    CNetworkIllustSlot* oldSlot = nullptr;

    static CNetworkMenuIllustSwitcher& Get();

    void Reset();
    void ResetAndWatch();
    // One frame; true in states 1-4.
    bool Update();
    // In states 1-4 the loaded illustrations with the name plate.
    void Draw(const CNetworkIllustNameplate& nameplate) const;

    void Watch() { state = 1; }
    void Stop() { state = 5; }
    void RequestHide(bool hideShown)
    {
        hideRequest = true;
        hideSubFlag = hideShown;
    }
    void RequestRestart() { restartRequest = true; }
    void RequestHold() { holdRequest = true; }
    void RequestFurther() { furtherRequest = true; }

    void StartSwitch();
    // Shows the loaded slots that are neither shown nor entering nor held (unless the switcher holds).
    void ShowLoadedIllusts() const;
    // The first shown slot becomes the old slot and loses its in-use mark.

private:
    void UpdateWatching();
    void UpdateLoading();
    void UpdateSwapping();
    void UpdateShowing();
};
