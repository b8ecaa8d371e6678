/*
 * Fills the training settings record with defaults, moves its first 128 words to and from a
 * little-endian block, and owns the one store that holds it. The store is built on first use with
 * the defaults applied, so its tag and size words are right from the start. An import is judged by
 * those same two words after the copy.
 */
#include "code/savedata/trainingsetting.h"

#include "base/bytestream.h"

namespace {

// Words that SetDefaults leaves as they are.
bool IsKeptByDefaults(size_t w)
{
    using T = TRAINING_SETTING;
    if (w == T::kDummyRecordType || w == T::kAppliedRestart || w == T::kRecordKeySuspension || w == T::kReserved220)
        return true;
    if (w >= T::kCharaGaugeValues && w < T::kCharaGaugeValues + 20) return true;
    if (w >= T::kCharaChoice0 && w <= T::kMusicChoice) return true;
    // Covers words 195 to 214: five enables, five delays and ten playback enables, which lie back
    // to back.
    if (w >= T::kRecoveryEnables && w < T::kPlaybackEnables + 10) return true;
    return w >= T::kRecoveryRequests && w <= T::kSixthRequest;
}

}  // namespace

void TRAINING_SETTING::SetDefaults()
{
    for (size_t w = 0; w < kWordCount; ++w) {
        if (!IsKeptByDefaults(w)) words[w] = 0;
    }
    // The loop has just zeroed these two words; IsValid compares both, so MakeValid would reset
    // the record on its next call without them.
    words[kTagWord] = kTag;
    words[kSizeWord] = int32_t(kStoredSize);
    words[kSpecialGaugeMode] = 1;
    words[kBreakGaugeMode] = 3;
    words[kRecoveryPreset] = -1;
    words[kAirRecovery] = 1;
    words[kDownRecovery] = 1;
    words[kQuickRecovery] = 1;
    words[kComLevel] = 2;
    words[kDamageDisplay] = 1;
    words[kInputDisplay] = 1;
    words[kDummyStatusDisplay] = 1;
    words[kFrameDisplay] = 1;
    words[kQuickRestartSet] = 1;
}

void TRAINING_SETTING::SaveStored(std::span<uint8_t, kStoredSize> out) const
{
    for (size_t w = 0; w < kStoredSize / 4; ++w) bytes::StoreU32LE(out.data() + w * 4, uint32_t(words[w]));
}

void TRAINING_SETTING::LoadStored(std::span<const uint8_t, kStoredSize> in)
{
    for (size_t w = 0; w < kStoredSize / 4; ++w) words[w] = int32_t(bytes::LoadU32LE(in.data() + w * 4));
}

void TRAINING_SETTING::ImportStored(std::span<const uint8_t, kStoredSize> in)
{
    MakeValid();
    LoadStored(in);
    // Words from 128 up are not in the block, so they keep their values when it is accepted.
    MakeValid();
}

void TRAINING_SETTING::ResetAll()
{
    TrainingSettingStore& store = GetTrainingSettingStore();
    store.setting.SetDefaults();
    for (size_t i = 1; i < store.cursorMemory.size(); ++i) store.cursorMemory[i] = 0;
    store.runtime.fill(0);
}

TrainingSettingStore& GetTrainingSettingStore()
{
    static TrainingSettingStore store = [] {
        TrainingSettingStore made;
        made.setting.SetDefaults();
        return made;
    }();
    return store;
}

TRAINING_SETTING& GetTrainingSetting()
{
    return GetTrainingSettingStore().setting;
}
