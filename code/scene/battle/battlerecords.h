// The battle's core neighbour in the program: the keeper of what a decided match books into the
// saved records (the results of every character against every other, the versus ranking with a
// draw included, the play-time record of a versus match, which also writes the record blocks to
// their files, and both sides' last-match records), the deferred achievement queue's frame and the
// end-of-frame work between the frames of a fast-forward.
#pragma once

#include <cstdint>

#include "code/btlfunc/world/btlservices.h"

class CProgramBattleRecords : public IBattleCoreServices {
public:
    // The game frame's end-of-frame work for a logic frame that is not drawn: the default draw
    // list emptied, the frame's temporary allocations freed, the sprite texture cache aged and the
    // frame's effect tags released.
    void EndOfFrameWork() override;
    // The deferred achievement queue's frame: logic counts its requests down, drawing frees the
    // fired ones.
    void StepDeferredAchievements(bool logic, bool draw) override;
    // At the battle's release every request still waiting is carried out and the queue emptied.
    void FlushDeferredAchievements() override;
    void BookVersusRanking(int32_t winnerChara, int32_t loserChara, int32_t margin) override;
    void BookVersusDraw(int32_t chara0, int32_t chara1) override;
    void WriteLastMatchRecord(int32_t side, const LAST_MATCH_RECORD& record) override;
    void AddPlayTimeRecord(int32_t kind) override;
    // The match's winner gets the versus-win play bonus on its player record.
    void AddVersusWinPlayBonus(int32_t side) override;
    // A side record that is not a guest's is written to its profile files.
    void SavePlayerRecord(int32_t side) override;
    // A decided round's play records: who beat whom, the finish count, the best progress, and a
    // ranked online match's result, its statistics pushed once the match is decided.
    void BookRoundResult(const ROUND_BOOKING& booking) override;
};
