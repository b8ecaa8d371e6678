#include "code/btlfunc/training/btlbonustally.h"

namespace {

constexpr int32_t kDelayStep = 14;
constexpr int32_t kSoundProgress = 8;
constexpr int32_t kTallySound = 152;
constexpr int32_t kDoneAfterFrames = 300;

BTL_BONUS_TALLY g_tally;

} // namespace

BTL_BONUS_TALLY& GetBonusTally() { return g_tally; }

void BTL_BONUS_TALLY::Clear()
{
    done = 1;
    active = 0;
    frames = 0;
    count = 0;
}

int BTL_BONUS_TALLY::Start(const RoundEnd& round, const std::array<int64_t, 6>& bonus)
{
    Clear();
    if (!round.endWord || round.secondEndWord || round.winnerSide < 0 || !round.scoreAttack) return 0;
    done = 0;
    active = 1;
    auto add = [this](int32_t kind, int64_t value, int32_t delay) { entries[size_t(count++)] = {kind, value, delay, 0}; };
    add(1, bonus[0], 0);
    add(2, bonus[0], 14);
    add(3, bonus[1], 28);
    add(4, bonus[2], 42);
    int32_t n = 4;
    // Kinds 6, 7, 5 in that order, each only with a non-zero word.
    for (const auto [kind, word] : {std::pair{6, 4}, std::pair{7, 5}, std::pair{5, 3}}) {
        if (bonus[size_t(word)] == 0) continue;
        add(kind, bonus[size_t(word)], kDelayStep * n);
        ++n;
    }
    int64_t sum = 0;
    for (int64_t b : bonus) sum += b;
    add(8, sum, kDelayStep * n);
    add(9, sum, kDelayStep * n + 28);
    return 1;
}

int32_t BTL_BONUS_TALLY::Update(void (*playSound)(int32_t element))
{
    ++frames;
    if (active) {
        for (int i = 0; i < count; ++i) {
            Entry& e = entries[size_t(i)];
            if (e.delay > 0) {
                --e.delay;
                continue;
            }
            ++e.progress;
            if (e.progress == kSoundProgress && e.kind != 1 && e.kind != 8 && playSound) playSound(kTallySound);
        }
    }
    if (done == 0 && frames > kDoneAfterFrames) done = 1;
    return frames;
}

std::array<TALLY_DIGIT, 9> TallyNumberPlaces(int64_t value)
{
    std::array<TALLY_DIGIT, 9> places{};
    int first = 0;
    if (value > 0) {
        places[0] = {0, true};
        places[1] = {0, true};
        first = 2;
    }
    int64_t rest = value < 0 ? 0 : value;
    bool runOut = false;
    for (int p = first; p < 9; ++p) {
        if (runOut) {
            places[size_t(p)] = {int32_t(rest % 10), false};
        } else {
            places[size_t(p)] = {int32_t(rest % 10), true};
            if (rest < 10) runOut = true;
        }
        rest /= 10;
    }
    return places;
}
