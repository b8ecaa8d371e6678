#include "code/scene_sub/netwidgets/netentrycharacter.h"

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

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
    if (requestChange)
        RequestMenuBackgroundNumber(chara);
    else
        SetMenuBackgroundNumber(chara);
}
