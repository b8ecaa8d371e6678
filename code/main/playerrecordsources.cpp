#include "code/main/playerrecordsources.h"

#include <array>

#include "code/btlbg/stagelist.h"
#include "code/playerresult/announcechara.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/unlockavail.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"
#include "code/sceneproc/modes/playrecords.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"

namespace {

uint8_t* SaveBytesAt(size_t offset) { return GetSystemSaveData().bytes.data() + offset; }

bool StageSwitchOn(int32_t index, int32_t STAGE_LIST_ENTRY::*field)
{
    const STAGE_LIST_ENTRY* e = GetStageListEntry(index);
    return e != nullptr && e->*field != 0;
}

// The stage and BGM select's track list (its first three entries are the fixed choices).
const BgmList& LoadedBgmList()
{
    LoadBgmList();
    return GetBgmList();
}

UnlockDataSources MakeUnlockDataSources()
{
    UnlockDataSources s;
    // The cleared-run counters of the save's play records: unlike the ending's arcade counters,
    // they count character 0 too, which the secret character's play condition needs.
    s.charaClearCount = [](int32_t chara) { return GetSystemSaveData().ClearedRunCount(chara); };
    s.stagePresent = &StageListEntryExists;
    s.stageAvailable = &IsStageAvailable;
    s.stageSelectDisable = [](int32_t i) { return StageSwitchOn(i, &STAGE_LIST_ENTRY::selectDisable); };
    s.stageRandomDisable = [](int32_t i) { return StageSwitchOn(i, &STAGE_LIST_ENTRY::randomDisable); };
    s.bgmEntryCount = [] { return int32_t(LoadedBgmList().entries.size()); };
    s.bgmNumber = [](int32_t entry) {
        const BgmList& list = LoadedBgmList();
        return entry >= 0 && size_t(entry) < list.entries.size() ? list.entries[size_t(entry)].number : -1;
    };
    s.stageOffFlags = [] { return SaveBytesAt(CSystemSaveData::kStageSelection); };
    s.bgmOffFlags = [] { return SaveBytesAt(CSystemSaveData::kStageEntry); };
    s.titleWordStore = [] { return SaveBytesAt(CSystemSaveData::kSelectionTexts); };
    s.menuCharaOffFlags = [] { return SaveBytesAt(CSystemSaveData::kCharaFlags); };
    s.menuCharaOnFlags = [] { return SaveBytesAt(CSystemSaveData::kC64b); };
    return s;
}

// The online profile of a side (0 or 1), or the local player's own (-1), as a record copies it;
// each is rebuilt on every call from the profile as it stands.
const OnlineProfileView* OnlineProfileOf(int32_t which)
{
    static std::array<OnlineProfileView, 3> views;
    const size_t at = which < 0 ? 2 : which == 1 ? 1 : 0;
    const CNetworkPlayerProfile& profile = which < 0 ? GetLocalProfile() : GetSideProfile(int(at));
    views[at] = MakeOnlineProfileView(profile);
    return &views[at];
}

}  // namespace

OnlineProfileView MakeOnlineProfileView(const CNetworkPlayerProfile& profile)
{
    OnlineProfileView v;
    v.accountId = profile.accountId;
    for (size_t k = 0; k < 4; ++k) v.cardParts[k] = profile.cardValues[k];
    for (size_t k = 0; k < 3; ++k) {
        v.infoLineKinds[k] = profile.shownKinds[k];
        for (size_t n = 0; n < 3; ++n) v.infoLineParams[k][n] = int32_t(profile.shownValues[k][n]);
    }
    // The online profile keeps no title text: the record's title stays empty.
    for (size_t c = 0; c < 28; ++c) {
        const CharaVersusRow& row = profile.stored.versusStats[c];
        v.rating[c] = int32_t(row.rating);
        for (size_t j = 0; j < 29; ++j) {
            v.matches[c][j] = int32_t(row.played[j]);
            v.wins[c][j] = int32_t(row.won[j]);
        }
    }
    return v;
}

void InstallPlayerRecordSources()
{
    InstallPlayerRecordHooks();
    SetUnlockDataSources(MakeUnlockDataSources());
    // The menus' random voice is drawn among the menu characters' rows by their switch slots.
    SetSystemVoiceOwnerQuery([](int entry) {
        const AnnounceCharaTable& table = GetAnnounceCharaTable();
        return entry >= 0 && entry < table.count ? table.rows[size_t(entry)].slot : -1;
    });
    PlayerRecordOnlineHooks online;
    // The online match as the match session set it up: a network battle of a rank match (1) or
    // a room match (2).
    online.onlineProfileMode = [] { return GetMatchStream().networkBattle != 0; };
    online.onlineMatchKind = [] { return GetMatchSession().onlineMode; };
    online.profile = &OnlineProfileOf;
    SetPlayerRecordOnlineHooks(online);
}
