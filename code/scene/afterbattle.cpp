/*
 * Picks the win demo from the match's facts alone, keeping no state between calls. The result code
 * and mode choose a kind first, then the spectator, credit and online rules adjust it in that
 * order.
 */
#include "code/scene/afterbattle.h"

namespace {

bool IsRankingMode(const WIN_DEMO_CONTEXT& c) { return c.playType == 0 && c.modeCode >= 2 && c.modeCode <= 4; }
bool IsVersusPlay(const WIN_DEMO_CONTEXT& c) { return c.playType == 1 || c.playType == 2; }

}  // namespace

WIN_DEMO_CHOICE ChooseWinDemoKind(const WIN_DEMO_CONTEXT& c)
{
    WIN_DEMO_CHOICE out;
    if (c.resultCode == kMatchResultIrregular) {
        out.creditEntry = true;
        if (IsRankingMode(c)) {
            out.kind = 1;
        } else if (!(IsVersusPlay(c) && !c.challengerReturn)) {
            out.kind = 2;
            out.step = kAfterBattleStepGameOver;
        }
    } else if (c.playType == 0 && c.modeCode == 0 && c.specialArcade) {
        out.kind = c.lost ? 4 : 3;
    } else if (IsRankingMode(c) || c.cpuVsCpu) {
        out.kind = 1;
    } else if (c.normalArcadeWithoutDemo) {
        out.kind = 3;
    }
    // Must come before the kind 1 test: a spectator of a CPU match then gets neither kind 1 nor
    // its credit entry.
    if (c.roomSpectator) out.kind = 0;
    if (out.kind == 1) {
        out.step = kAfterBattleStepWinDemo;
        out.creditEntry = true;
    }
    // Game over skips the sync; every other step waits in stepAfterSync.
    if (c.online && out.step != kAfterBattleStepGameOver) {
        out.stepAfterSync = out.step;
        out.step = kAfterBattleStepSync;
    }
    return out;
}

int32_t GetWinDemoFadeIn(int32_t kind, int32_t entryFrames)
{
    if (kind == 1 || kind == 2) return 0;
    return entryFrames < 30 ? (30 - entryFrames) * 255 / 30 : 0;
}

bool IsWinDemoBackgroundShown(int32_t kind) { return kind != 1 && kind != 2; }
