// The training settings record: every choice of the training menu, read by the battle and the
// training parts. Its first 512 bytes travel in the system save image, so the settings survive
// between runs. Beside it: the menu's cursor memory, the dummy replay run-time words and the names
// of the chosen recovery moves. All fields are 32-bit signed words; Word names their indexes
// (byte offset / 4).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct TRAINING_SETTING {
    static constexpr size_t kWordCount = 233;  // 0x3A4 bytes
    static constexpr size_t kStoredSize = 512;
    static constexpr int32_t kTag = 2;

    enum Word : size_t {
        kTagWord = 0, kSizeWord = 1, kRestartPosition = 2, kDummyControl = 3, kDummyControlOption = 4,
        kDummyGuard = 5, kDummyGuardType = 6, kLifeRefresh = 7, kLifeRecovery = 8, kLifeSide0 = 9,
        kLifeSide1 = 10, kSpecialGaugeMode = 11, kBreakGaugeMode = 12, kDisplay17 = 13, kCounterHit = 14,
        kWord19 = 15, kRecoveryPreset = 16, kThrowRecovery = 17, kAirRecovery = 18, kDownRecovery = 19,
        kQuickRecovery = 20, kComLevel = 21, kDamageDisplay = 22, kInputDisplay = 23, kInputDelay = 24,
        kRecordingSlot = 25, kDummyStatusDisplay = 26, kDummyReplayType = 27, kWord60 = 28,
        kDummyRecordType = 29, kThirdGaugeStart = 30, kBreakGaugeStart0 = 31, kBreakGaugeStart1 = 32,
        kSpecialGaugeStart0 = 33, kSpecialGaugeStart1 = 34, kGuardShield = 35, kGuardShieldOnHit = 36,
        kCharaGaugeValues = 37,  // 20 words
        kFrameDisplay = 57,
        kMenuState = 58,  // 128 words
        kCharaChoice0 = 186, kCharaChoice1 = 187, kStageChoice = 188, kMusicChoice = 189,
        kRecoveryMoves = 190, kRecoveryEnables = 195, kRecoveryDelays = 200, kPlaybackEnables = 205,
        kBattleSpeed = 215, kAppliedRestart = 216, kRecordKeySuspension = 217, kReserved218 = 218,
        kReserved219 = 219, kReserved220 = 220, kRoundFlow = 221, kReserved222 = 222, kReserved223 = 223,
        kVersusMessageDisplay = 224, kQuickRestartSet = 225, kWord118 = 226, kRecoveryRequests = 227,
        kSixthRequest = 232,
    };

    std::array<int32_t, kWordCount> words{};

    // The defaults of the table; fields marked "not reset" keep their values.
    void SetDefaults();
    [[nodiscard]] bool IsValid() const { return words[kTagWord] == kTag && words[kSizeWord] == int32_t(kStoredSize); }
    void MakeValid()
    {
        if (!IsValid()) SetDefaults();
    }
    // The stored block: the first 512 bytes, little-endian.
    void SaveStored(std::span<uint8_t, kStoredSize> out) const;
    void LoadStored(std::span<const uint8_t, kStoredSize> in);
    // Made valid, the stored bytes copied over its start, made valid again.
    void ImportStored(std::span<const uint8_t, kStoredSize> in);

    // SetDefaults, the cursor memory after its mode key and the run-time words 0; the recovery-move
    // names stay.
    static void ResetAll();

    int32_t& operator[](Word w) { return words[w]; }
    int32_t operator[](Word w) const { return words[w]; }
};

// The record and its neighbours, one for the program.
struct TrainingSettingStore {
    std::array<int32_t, 4> cursorMemory{};  // mode key, page, cursor row, scroll
    TRAINING_SETTING setting;
    std::array<int32_t, 3> runtime{};       // dummy replay phase, replay trigger seen, reaction trigger
    std::array<std::array<char, 24>, 5> recoveryMoveNames{};  // at most 23 characters each
};
TrainingSettingStore& GetTrainingSettingStore();
TRAINING_SETTING& GetTrainingSetting();
