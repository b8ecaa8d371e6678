// One battle frame's skill command check for both fighters with a full skill list: the entry
// rules, the command match with the entry's window and the condition of every matching entry
// (all refuse, so the whole list is walked: the worst case of a frame).
#include <benchmark/benchmark.h>

#include <memory>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/input/btlskillcheck.h"

namespace {

void BM_SkillCommandCheck_FullList(benchmark::State& state)
{
    const char* const texts[] = {"236A", "236B", "236C", "214A", "214B", "214C", "623A", "623B",
                                 "623C", "421A", "421B", "41236A", "63214B", "236236C", "214214C",
                                 "66", "44", "2+A+B", "A+B", "@R,1@A", "@H,A@", "@B,A,30@",
                                 "@X,A,2@", "@T,6,10@", "6A", "3C", "2B", "4D", "22A", "28B"};
    battletest::SyntheticBattle b;
    auto list = std::make_shared<CBtlSkillCommandList>();
    int number = 0;
    for (int copy = 0; copy < 2; ++copy) {
        for (const char* t : texts) {
            SKILL_COMMAND_ENTRY& e = list->Add(++number, {t});
            e.request.name = "Mv_Skill";
            e.condition = [](CHARA_DATA&) { return false; };
        }
    }
    const int dirs[] = {2, 3, 6, 6, 5, 4, 1, 2, 3, 6};
    for (int slot = 0; slot < 2; ++slot) {
        PLAYER_DATA& p = b.P(slot);
        p.skillState.commands = list;
        for (int f = 0; f < 400; ++f)
            PushInputHistoryWord(p.history,
                                 ((f / 7) % 3 == 0 ? 1u : 0u) | (CommandDirectionBit(dirs[(f / 3) % 10]) << 20), false);
    }
    for (auto _ : state) {
        int found = 0;
        for (int slot = 0; slot < 2; ++slot) found += CheckSkillCommands(b.P(slot), 0);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(list->entries.size()) * 2);
}
BENCHMARK(BM_SkillCommandCheck_FullList);

} // namespace
