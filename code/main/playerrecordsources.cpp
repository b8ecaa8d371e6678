#include "code/main/playerrecordsources.h"

#include "code/btlbg/stagelist.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/unlockavail.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/ending/endingbook.h"
#include "code/scene/networkmenucs/resources/bgmlist.h"
#include "code/sceneproc/playrecords.h"
#include "network/match/netmatchwords.h"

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
    s.charaClearCount = [](int32_t chara) { return GetCharaClearCount(chara); };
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

}  // namespace

void InstallPlayerRecordSources()
{
    InstallPlayerRecordHooks();
    SetUnlockDataSources(MakeUnlockDataSources());
    PlayerRecordOnlineHooks online;
    online.onlineProfileMode = [] { return IsOnlineBattle(); };
    online.onlineMatchKind = [] { return GetNetMatchWords().matchKind; };
    SetPlayerRecordOnlineHooks(online);
}
