/*
 * Keeps the round intro's state, fade and music words and converts them to and from a big-endian
 * image. Nothing here advances the fade; Reset and StartFade set its start and step, and
 * IsFadeDone tests the result. SaveState and LoadState must list the nine words in the same order.
 */
#include "code/btlfunc/rounds/btlroundintro.h"

#include "base/bytestream.h"

void BATTLE_INTRO::Reset(bool fromZero)
{
    *this = BATTLE_INTRO{};
    fadeValue = fromZero ? 0 : 10000;
    EndBattleFastForward();
}

void BATTLE_INTRO::StartFade(bool fromZero, int32_t frames, int32_t kind)
{
    fadeKind = kind;
    heldFrames = 0;
    fadeValue = fromZero ? 0 : 10000;
    // Integer division rounds down: 60 frames give 166, and sixty such steps reach only 9960.
    fadeStep = frames > 0 ? 10000 / frames : 333;
}

bool BATTLE_INTRO::IsFadeDone(int32_t holdFrames) const
{
    return fadeValue >= 10000 && (holdFrames <= 0 || heldFrames >= holdFrames);
}

void BATTLE_INTRO::Enter(int32_t next)
{
    state = next;
    entered = 1;
    counter = 0;
}

size_t BATTLE_INTRO::SaveState(std::span<uint8_t> out) const
{
    if (out.size() < kStateSize) return 0;
    const int32_t words[9] = {state, entered, counter, fadeKind, fadeValue, heldFrames, fadeStep, bgmChanged, startBgm};
    for (size_t i = 0; i < 9; ++i) bytes::StoreU32BE(out.data() + i * 4, uint32_t(words[i]));
    return kStateSize;
}

size_t BATTLE_INTRO::LoadState(std::span<const uint8_t> in)
{
    if (in.size() < kStateSize) return 0;
    int32_t* words[9] = {&state, &entered, &counter, &fadeKind, &fadeValue, &heldFrames, &fadeStep, &bgmChanged, &startBgm};
    for (size_t i = 0; i < 9; ++i) *words[i] = int32_t(bytes::LoadU32BE(in.data() + i * 4));
    return kStateSize;
}
