// The state records that the scripted screens share with their scripts in the battle VM: the
// versus screen's players and stage, the win demo's result, the unlock screen's character and the
// information a win-message lot shows to its script. Each screen owns its one live record; the
// scripts reach it by pointer through the screen's GetStatus, so what a script assigns changes the
// screen's record.
#pragma once

#include <cstdint>
#include <string>

#include "librariesandsdks/squirrel/squirrel.h"

struct CSceneVS_PlayerSt {
    std::string Player1;
    std::string Player2;
    int32_t Stage = 0;
};

struct CSceneOpenSecChar_St {
    int32_t OpenChar = 0;
};

// How the win demo of an online match is shown: 0 normal, 1 the local player lost, 2 a room
// spectator. Scripts see it as a value of a class that is never registered: it reads null.
enum class WinDemoNetworkType : int32_t { Normal = 0, LocalLost = 1, RoomSpectator = 2 };

struct CSceneWinDemo_St {
    std::string Winner;
    // Scripts also reach sub type 0 and switch frame 0 as "WinnerNumTypeSub" and "WinnerSwitchFrame".
    int32_t WinnerNum = -1, Player = 0, Stage = 0, NextStage = 0, WinnerNumType = -1,
            WinnerNumTypeSub0 = -1, WinnerSwitchFrame0 = -1, WinnerNumTypeSub1 = -1,
            WinnerSwitchFrame1 = -1, WinnerNumTypeSub2 = -1, WinnerSwitchFrame2 = -1, WinStreak = 0;
    bool IsStageBG = false;
    int32_t ResultType = 0, Level = 0, Rank = 0;
    bool NewRecord = false;
    int32_t TotalWins = 0;
    bool Clear = false;
    int32_t Rankchange = 0, RankBefore = 0, RankAfter = 0, RankStageBefore = 0, RankStageAfter = 0;
    WinDemoNetworkType NetworkWinDemoType = WinDemoNetworkType::Normal;
    // Not seen by scripts: the local side when the record was filled, the quote the lot starts from
    // (-1 a free lot; single play: the defeated character), the defeated side's character and the
    // single-play mode code.
    int32_t LocalSide = 0, LotSeed = -1, LoserNum = -1, ModeCode = 0;
};

// What a win-message lot shows to its script (one instance while a lot runs).
struct WinMesTableLotCallbackInfo {
    int32_t ModeType = 0, Stage = 0, WinCharaNo = 0, LoseCharaNo = 0, WinType = 0, Perfect = 0,
            StartPlayerLose = 0, SpecialFinish = 0, BaseMessageNo = 0, MessageNum = 0, MessageNo = 0, Average = 0;
    bool ExclusiveMes = false;
};

// The screens' live records.
CSceneVS_PlayerSt& GetSceneVsPlayerStatus();
CSceneWinDemo_St& GetSceneWinDemoStatus();
CSceneOpenSecChar_St& GetSceneOpenSecCharStatus();
WinMesTableLotCallbackInfo& GetWinMesTableLotCallbackInfo();
// The character number the versus screen shows.
int32_t& GetSceneVsCharaNo();

// The registrations of the battle VM: table tSceneVS (class CPlayerSt, GetStatus); table
// tSceneWinDemo (class CStatus, GetStatus), then the lot's table tWinMessageTableCSVCallback, the
// class WinMesTableLotCallbackInfo in the root table and its constants bound as WinMesTableConst;
// table tSceneOpenSecChar (class CStatus, GetStatus).
void BindSceneVsPlayerStatus(HSQUIRRELVM vm);
void BindSceneWinDemoStatus(HSQUIRRELVM vm);
void BindSceneOpenSecCharStatus(HSQUIRRELVM vm);
