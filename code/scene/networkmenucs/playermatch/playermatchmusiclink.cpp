#include "code/scene/networkmenucs/playermatch/playermatchmusiclink.h"

#include "code/scene/networkmenucs/networkmenubgm.h"

namespace {

// The player match's menu music: loaded when the online menu's music words give it a slot of
// its own.
class CGameMusicLink final : public CPlayerMatchMusicLink {
public:
    bool StartMusic() override
    {
        if (GetNetworkMenuMusicWords().slot == 0) return false;
        GetNetworkMenuBgmLoader().Start();
        return true;
    }
    bool PollMusic() override { return GetNetworkMenuBgmLoader().Update(); }
    void DrawLoading() override { GetNetworkMenuBgmLoader().Draw(); }
};

}  // namespace

CPlayerMatchMusicLink& GamePlayerMatchMusicLink()
{
    static CGameMusicLink link;
    return link;
}
