#include "code/savedata/recordblocks.h"

namespace {

CSaveData_PlayTime g_playTime;
CSaveData_ScoreRank g_scoreRank;
CSaveData_VsWinRank g_vsWinRank;
CSaveData_CharaResult g_charaResult;

struct DefaultSaveRecord {
    int32_t words[4] = {};
};
const DefaultSaveRecord g_defaultRecord;
SaveRecordPointer g_recordPointer;
int32_t g_initValue = -1;

}  // namespace

CSaveData_PlayTime& GetSaveDataPlayTime() { return g_playTime; }
CSaveData_ScoreRank& GetSaveDataScoreRank() { return g_scoreRank; }
CSaveData_VsWinRank& GetSaveDataVsWinRank() { return g_vsWinRank; }
CSaveData_CharaResult& GetSaveDataCharaResult() { return g_charaResult; }

SaveRecordPointer& GetSaveRecordPointer()
{
    return g_recordPointer;
}

void AttachDefaultSaveRecord()
{
    g_recordPointer.record = &g_defaultRecord;
    g_recordPointer.ready = 1;
}

void ResetSaveDataInitValue()
{
    g_initValue = 0;
}

// The save layer's text tables are not built yet.
bool LoadSaveLoadTexts() { return false; }
bool LoadReplaySaveTexts() { return false; }
