/*
 * Carries out the battle's bookings and clean-up by handing each to the module that owns the data,
 * so the class keeps no state. What is decided here is small: ranking entries are checked and
 * limited first, and play-time kinds are filtered.
 */
#include "code/scene/battle/battlerecords.h"

#include "code/playerresult/playerresult.h"

#include <algorithm>

#include "code/btlfunc/rounds/btlmatchend.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/savedata/lastmatch.h"
#include "code/savedata/recordblocks.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/sceneproc/modes/playrecords.h"
#include "code/sceneproc/modes/playtime.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "network/rollback/deferredachievement.h"

void CProgramBattleRecords::EndOfFrameWork()
{
    // Emptied first, since queued primitives may refer to the temporary memory freed next.
    ResetDrawList(GetDefaultDrawList());
    FreeFrameTempAllocs();
    AgeSpriteTextureCache();
    EndFrameEffectTags();
}

void CProgramBattleRecords::StepDeferredAchievements(bool logic, bool draw) { DeferredAchievements().Step(logic, draw); }

void CProgramBattleRecords::FlushDeferredAchievements()
{
    // The order matters: clearing first would lose the requests still waiting.
    DeferredAchievements().Flush();
    DeferredAchievements().Clear();
}

void CProgramBattleRecords::BookVersusRanking(int32_t winnerChara, int32_t loserChara, int32_t margin)
{
    // Checked before the casts, which would turn -1 into 4294967295.
    if (winnerChara < 0 || loserChara < 0) return;
    // A win is kept within 1 to 10, so 14 becomes 10 and 0 becomes 1; a margin of 0 is what
    // BookVersusDraw books as a draw.
    GetSaveDataCharaResult().record.RecordMatch(uint32_t(winnerChara), uint32_t(loserChara), std::clamp(margin, 1, 10));
}

void CProgramBattleRecords::BookVersusDraw(int32_t chara0, int32_t chara1)
{
    if (chara0 < 0 || chara1 < 0) return;
    GetSaveDataCharaResult().record.RecordMatch(uint32_t(chara0), uint32_t(chara1), 0);
}

void CProgramBattleRecords::WriteLastMatchRecord(int32_t side, const LAST_MATCH_RECORD& record)
{
    LastMatchRecord r;
    r.result = record.result;
    r.ownPoints = record.ownPoints;
    r.opponentPoints = record.opponentPoints;
    r.timeStamp = record.timeStamp;
    StoreLastMatchRecord(side, r);
}

// Any other kind is ignored.
void CProgramBattleRecords::AddPlayTimeRecord(int32_t kind)
{
    // A versus match stops the versus stopwatch and counts one versus play; the update writes the
    // play-time and record blocks.
    if (kind == kPlayTimeRecordVersusMatch) StopPlayCategory2();
}

void CProgramBattleRecords::AddVersusWinPlayBonus(int32_t side)
{
    GetSidePlayerResult(side).AddPlayBonus(1);
}

void CProgramBattleRecords::SavePlayerRecord(int32_t side)
{
    SaveSidePlayerRecord(side);
}

void CProgramBattleRecords::BookRoundResult(const ROUND_BOOKING& booking)
{
    RecordRoundResult(booking);
}
