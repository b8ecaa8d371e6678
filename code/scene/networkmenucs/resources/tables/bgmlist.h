// The online rooms' BGM choice: the list read from "grpdat/CSel/bgmselect.txt" with three fixed
// entries (41 the default, -1 random, -2 no BGM), the preview that opens the chosen stream on a
// loader thread, and the choice kept in its saved form (random and none swapped: -2 and -1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/sceneproc/loading/sceneloader.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

constexpr int32_t kBgmDefault = 41;
constexpr int32_t kBgmRandom = -1;
constexpr int32_t kBgmNone = -2;

struct BgmListEntry {
    int32_t number = 0;
    std::string name;
};

struct BgmList {
    std::vector<BgmListEntry> entries;
    uint8_t loaded = 0;
};

// The selection state of slot 0, the only slot.
struct BgmSelectionState {
    int32_t selection = kBgmDefault;
    int32_t owner = 0;
    uint8_t randomFlag = 0;
    uint8_t pending = 0;
    int32_t lastRequestSlot = -1;
    int32_t bgmAtRequest = -1;
};

class CBgmLoadThread : public CSceneResourceThread {
public:
    ~CBgmLoadThread() override { Join(); }
    void SetRequest(int32_t number) { request_ = number; }
    // -256 without a thread, 0 ended, 1 running.
    [[nodiscard]] int32_t Status() const;

protected:
    int Run() override;

private:
    int32_t request_ = -1;
};

BgmList& GetBgmList();
BgmSelectionState& GetBgmSelection();
CRandomGenerator& BgmRandom();
CBgmLoadThread& GetBgmLoadThread();

// The holder's music list group: builds the list once until it is marked unloaded.
void LoadBgmList();
void MarkBgmListUnloaded();
// A BGM number drawn from the list, never random or none; 0 for an empty list.
int32_t PickRandomBgm();
// Starts a preview of entry `index`: the loader's status while it runs; the entry count for an
// index past the list; 0 otherwise.
int32_t RequestBgmPreview(int32_t slot, int32_t index);
// True while the preview's loader runs; completes the preview (starts the music) once it has
// ended. The menu music's saved choice is the online menu's (its BGM select window stores it).
bool PollBgmPreviewLoad();
// Waits for a preview's loader (a release must not close the stream under it).
void JoinBgmPreviewLoad();
[[nodiscard]] int32_t GetBgmLoadThreadStatus();

// Saved form: random and none swap.
[[nodiscard]] constexpr int32_t BgmChoiceToSaved(int32_t choice)
{
    return choice == kBgmRandom ? kBgmNone : choice == kBgmNone ? kBgmRandom : choice;
}

// Accessors of the selection (slot 0 only; other slots read 0).
[[nodiscard]] int32_t GetBgmSelectionIndex(int32_t slot);
[[nodiscard]] int32_t GetBgmSelectionNumber(int32_t slot);
[[nodiscard]] const char* GetBgmEntryName(int32_t index);
// Stops the BGM and closes its stream unless another owner holds it.
void StopAndCloseMenuBgm();
