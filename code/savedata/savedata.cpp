/*
 * Holds the program's one set of save blocks and three small shared records, with the attach,
 * write and release calls that work on the set by group. GetSaveDataSet builds the set on first
 * call and connects the character table to it before handing it out. After that the blocks are
 * attached, written on demand, and released at exit.
 */
#include "code/savedata/savedata.h"

#include "code/loadcharaset/btlcharatbl.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

SaveDataHeader g_header;
GameSettings g_settings;
SaveLayerCountdown g_countdown;

// What the character table reads of the save blocks: the unlocked-secret mask, the hidden
// characters' unlocked flags and the present flags of the character results.
void InstallCharaTableServices(CSaveDataSet& set)
{
    // The lambdas below capture nothing and reach the set through this static pointer, so the set
    // must outlive their use.
    static CSaveDataSet* installed = nullptr;
    installed = &set;
    BtlCharaTableServices services;
    services.unlockedSecretMask = [] { return installed->gameSetting.record.unlockedSecretMask; };
    services.isUnlockFlagSet = [](int32_t k) { return GetSystemSaveData().IsHiddenUnlocked(k); };
    services.setCharaResultCounted = [](int32_t chara, int32_t counted) {
        if (chara >= 0 && chara < kCharaResultCount)
            installed->charaResult.record.rows[chara].present = counted != 0 ? 1 : 0;
    };
    // Carries over the entry installed before, since the structure is built fresh here and handed
    // over whole.
    services.isCharaIndexAvailable = GetBtlCharaTableServices().isCharaIndexAvailable;
    SetBtlCharaTableServices(services);
}

}  // namespace

SaveDataHeader& GetSaveDataHeader()
{
    return g_header;
}

GameSettings& GetGameSettings()
{
    return g_settings;
}

SaveLayerCountdown& GetSaveLayerCountdown()
{
    return g_countdown;
}

CSaveDataSet& GetSaveDataSet()
{
    // The event log is made first, so that it outlives the set whose exit writes may log.
    static CSaveDataSet& set = [] () -> CSaveDataSet& {
        GetEventLog();
        static CSaveDataSet instance;
        // Gets the instance as an argument because calling GetSaveDataSet from here would re-enter
        // the initialisation of its own static.
        InstallCharaTableServices(instance);
        return instance;
    }();
    return set;
}

int CSaveDataSet::AttachSettingBlocks()
{
    const int game = gameSetting.AttachAndCheck();
    if (gameSettingEx.AttachAndCheck() == 0) return 0;
    return game;
}

int CSaveDataSet::AttachRecordBlocks()
{
    int all = 1;
    for (CSaveDataBlock* block : {static_cast<CSaveDataBlock*>(&playTime), static_cast<CSaveDataBlock*>(&scoreRank),
                                  static_cast<CSaveDataBlock*>(&vsWinRank), static_cast<CSaveDataBlock*>(&charaResult)}) {
        if (block->AttachAndCheck() == 0) all = 0;
    }
    return all;
}

int CSaveDataSet::AttachSoundBlock()
{
    return soundSetting.AttachAndCheck();
}

int CSaveDataSet::AttachAll()
{
    // Three separate calls, because joining them with && would skip the later groups after a first
    // failure.
    const int settings = AttachSettingBlocks();
    const int records = AttachRecordBlocks();
    const int sound = AttachSoundBlock();
    return settings == 1 && records == 1 && sound == 1 ? 1 : 0;
}

void CSaveDataSet::WriteSettingBlocks()
{
    gameSetting.Write();
    gameSettingEx.Write();
}

// Play time is not in this group; ReleaseAll writes it.
void CSaveDataSet::WriteRecordBlocks()
{
    scoreRank.Write();
    vsWinRank.Write();
    charaResult.Write();
}

void CSaveDataSet::WriteSoundBlock()
{
    soundSetting.Write();
}

// Names the members in the reverse of their declaration, so a block added to the class needs its
// line here too.
void CSaveDataSet::ReleaseAll()
{
    soundSetting.Release();
    gameSettingEx.Release();
    charaResult.Release();
    vsWinRank.Release();
    scoreRank.Release();
    gameSetting.Release();
    playTime.Release();
}

bool CSaveDataSet::IsEventMode() const
{
    return gameSetting.record.vsModeType == 1;
}

uint32_t CSaveDataSet::GetVsWinLimit() const
{
    switch (gameSetting.record.vsModeType) {
    case 2: return 3;
    case 3: return 5;
    case 4: return 8;
    case 5: return 10;
    default: return 0;
    }
}
