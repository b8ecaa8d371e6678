#include "code/scene/charaselect/bgselectlinks.h"

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene_sub/bgselect.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "network/match/matchstream.h"
#include "network/room/networkroom.h"
#include "network/room/roommatchorder.h"
#include "network/transport/netframe.h"

namespace {

class CProgramBgSelectLinks final : public IBgSelectLinks {
public:
    std::vector<int32_t> StageOrder() override
    {
        std::vector<int32_t> order;
        for (int32_t pos = 0; pos < GetStageSelectOrderCount(); ++pos) order.push_back(GetStageSelectOrderAt(pos));
        return order;
    }
    BgSelectStageInfo StageInfo(int32_t id) override
    {
        BgSelectStageInfo info;
        const STAGE_LIST_ENTRY* entry = GetStageListEntry(id);
        info.exists = entry != nullptr;
        info.available = IsStageAvailable(id);
        // A stage kept off the select screen (a branch the battle picks by itself) is hidden.
        info.hidden = entry != nullptr && entry->selectDisable != 0;
        info.thumbnail = GetStageSelectTexture(id);
        char name[128] = {};
        GetStageDisplayName(name, id);
        info.name = name;
        return info;
    }
    int32_t CharaStageBgm(int32_t chara) override { return GetCharaStageBgm(chara); }
    bool OnlinePlay() override { return GetSceneRequestWords().onlinePlay != 0; }
    bool BgmDeferred() override { return GetSceneRequestWords().bgmDeferred != 0; }
    int32_t BattleMode() override { return GetBtlStatus().battleMode; }
    int32_t MatchKind() override { return OnlineModeWord(); }
    int32_t LocalSide() override { return GetMatchStream().localSide; }
    BgSelectPeerChoice PeerChoice() override
    {
        // The room owner hands every member the shared stage value (A) and music cursor (B).
        CRoomSelectState& shared = GetNetworkRoom().SharedSelect();
        return {shared.SharedA(), shared.SharedB(), shared.SharedDecided() != 0};
    }
    int32_t PeerChannelFill() override
    {
        const CNetworkRoom& room = GetNetworkRoom();
        const uint16_t owner = room.OwnerIndex();
        return owner < kRoomRows ? room.Row(owner).ChannelFill() : 0;
    }
    // The panel's message 9 carries the shared values: the stage, the music cursor and the decided
    // flag behind its three header bytes; the room sends them to its owner.
    void SendToPeer(const uint8_t* bytes, size_t size) override
    {
        if (bytes == nullptr || size != kBgSelectMessageSize) return;
        GetNetworkRoom().SendSharedSelectUpdate(bytes[3], bytes[4], bytes[5]);
    }
};

}  // namespace

void InstallBgSelectLinks()
{
    static CProgramBgSelectLinks links;
    SetBgSelectLinks(&links);
}
