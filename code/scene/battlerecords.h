// The program's keeper of what a decided match books into the saved records: the results of every
// character against every other (the versus ranking, a draw included) and the play-time record of
// a versus match, which also writes the record blocks to their files, and both sides' last-match
// records.
#pragma once

#include <cstdint>

#include "code/btlfunc/world/btlservices.h"

class CProgramBattleRecords : public IBattleCoreServices {
public:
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
