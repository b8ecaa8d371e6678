// One battle frame's command checks: every entry of a full skill list, for both players.
#include <benchmark/benchmark.h>

#include <vector>

#include "code/btlfunc/input/cmdmatch.h"

namespace {

// Compiles the 30 texts twice over, giving 60 entries. The compile result is kept in valid and the
// entry is added either way, so the length does not depend on what compiles.
std::vector<CMD_PATTERN> SkillList()
{
    const char* const texts[] = {"236A", "236B", "236C", "214A", "214B", "214C", "623A", "623B",
                                 "623C", "421A", "421B", "41236A", "63214B", "236236C", "214214C",
                                 "66", "44", "2+A+B", "A+B", "@R,1@A", "@H,A@", "@B,A,30@",
                                 "@X,A,2@", "@T,6,10@", "6A", "3C", "2B", "4D", "22A", "28B"};
    std::vector<CMD_PATTERN> list;
    for (int copy = 0; copy < 2; ++copy)
        for (const char* t : texts) {
            CMD_PATTERN p;
            p.valid = CompileCommand(p, t);
            list.push_back(p);
        }
    return list;
}

// Fills 400 frames: the direction changes every 3 frames, and bit 0 is held for 7 frames out of
// 21. At f = 21, 21 / 7 % 3 is 0, so the bit is set, and 21 / 3 % 10 picks dirs[7], which is 2.
INPUT_HISTORY BusyHistory()
{
    INPUT_HISTORY h;
    ClearInputHistory(h);
    const int dirs[] = {2, 3, 6, 6, 5, 4, 1, 2, 3, 6};
    for (int f = 0; f < 400; ++f)
        PushInputHistoryWord(h, ((f / 7) % 3 == 0 ? 1u : 0u) | (CommandDirectionBit(dirs[(f / 3) % 10]) << 20),
                             false);
    return h;
}

// The histories do not change while timing, so each iteration repeats the same 60 * 2 = 120
// checks, which are the items reported.
void BM_OneFrameOfSkillChecks(benchmark::State& state)
{
    const std::vector<CMD_PATTERN> skills = SkillList();
    const INPUT_HISTORY players[2] = {BusyHistory(), BusyHistory()};
    for (auto _ : state) {
        int matched = 0;
        for (const INPUT_HISTORY& h : players)
            for (const CMD_PATTERN& p : skills) matched += MatchCommandOnHistory(h, p);
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(skills.size()) * 2);
}
BENCHMARK(BM_OneFrameOfSkillChecks);

} // namespace
