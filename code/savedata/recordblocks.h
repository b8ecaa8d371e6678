// The record blocks the play-time accounting writes (play time, score ranks, versus win ranks,
// character results), the save layer's record pointer that game-data initialisation points at its
// default record, and the save layer's text tables.
#pragma once

#include <cstdint>

// Each block's Write() writes it to its file; the writer records how often it ran.
class CSaveData_PlayTime {
public:
    uint32_t playsA = 0;
    uint32_t totalSeconds = 0;
    uint32_t playsB = 0;
    uint32_t category2Seconds = 0;
    int32_t writeCount = 0;
    void Write() { ++writeCount; }
};
class CSaveData_ScoreRank {
public:
    int32_t writeCount = 0;
    void Write() { ++writeCount; }
};
class CSaveData_VsWinRank {
public:
    int32_t writeCount = 0;
    void Write() { ++writeCount; }
};
class CSaveData_CharaResult {
public:
    int32_t writeCount = 0;
    void Write() { ++writeCount; }
};
CSaveData_PlayTime& GetSaveDataPlayTime();
CSaveData_ScoreRank& GetSaveDataScoreRank();
CSaveData_VsWinRank& GetSaveDataVsWinRank();
CSaveData_CharaResult& GetSaveDataCharaResult();

// The record the save layer works on and its ready flag.
struct SaveRecordPointer {
    const void* record = nullptr;
    int32_t ready = 0;
};
SaveRecordPointer& GetSaveRecordPointer();
// Points the record pointer at the default record and sets the ready flag to 1.
void AttachDefaultSaveRecord();
// The save-data value game-data initialisation sets after the name-entry table.
void ResetSaveDataInitValue();

bool LoadSaveLoadTexts();
bool LoadReplaySaveTexts();
