#include "code/scene_sub/netwidgets/netentrycharacter.h"

#include <algorithm>
#include <iterator>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "network/profile/localpublish.h"
#include "network/profile/networkprofile.h"

namespace {

// A random listed character; -1 when the list is empty.
int32_t PickRandomListedChara()
{
    static CRandomGenerator random = [] {
        CRandomGenerator g;
        g.Seed(0x5EED);
        return g;
    }();
    const int32_t count = GetCharaOrderCount();
    if (count <= 0) return -1;
    return GetCharaAtOrderPos(random.NextBelow(count));
}

}  // namespace

CNetworkLocalCharaSelection& GetNetworkLocalCharaSelection()
{
    static CNetworkLocalCharaSelection selection;
    return selection;
}

void ChooseEntryCharacter(bool requestChange)
{
    CNetworkLocalCharaSelection& selection = GetNetworkLocalCharaSelection();
    if (selection.busy) return;
    int32_t chara = selection.chara;
    if (chara < 0) chara = PickRandomListedChara();
    if (chara < 0) return;
    selection.entryChara = chara;
    // The local entry record, which the rooms and matches send as this player's choice, holds the
    // settled character; a player without an entry yet (no profile in the cloud) starts from the
    // default entry.
    CNetworkEntryRecord& entry = GetLocalProfile().entry;
    if (!entry.valid) SetLocalEntryDefault();
    if (entry.charaIndex != chara) {
        entry.charaIndex = chara;
        entry.colourSlot = 0;
        std::fill(std::begin(entry.entryColourValues), std::end(entry.entryColourValues), -1);
    }
    if (requestChange)
        RequestMenuBackgroundNumber(chara);
    else
        SetMenuBackgroundNumber(chara);
}
