// The owner's change of an open room's settings as its game session learns it: the sending notice
// (151) while the session's description is rewritten (at least 30 frames), then an error dialog
// when that failed (154 the searchable attributes, 153 a data block, 152 anything else) whose
// first answer sends again.
#pragma once

#include <cstdint>

class CNetworkRoomSettingChangeDialog {
public:
    enum : int32_t { kIdle = 0, kEditing = 1, kSending = 2, kErrorDialog = 3, kFinished = 4 };
    static constexpr int32_t kSendingNotice = 151, kErrorOther = 152, kErrorData = 153, kErrorAttributes = 154;
    static constexpr int32_t kNoticeFrames = 30;

    void Reset() { *this = CNetworkRoomSettingChangeDialog{}; }
    // The changed settings (already the room's current ones) go to the game session and to the
// battle set-up.
    void Apply();
    // One frame of the sending and error steps: false once finished (or never started).
    bool Update();

    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] bool Failed() const { return failed_ != 0; }
    [[nodiscard]] bool Applied() const { return applied_ != 0; }

private:
    int32_t state_ = kIdle;
    uint8_t failed_ = 0, applied_ = 0;
    // The first send rewrites the whole description; a retry only what has not gone through.
    uint8_t firstSend_ = 1;
};

class CPlayerMatchRoomSettings;

// The room rule words that the battle's rules take: the rounds to win (1-3) and the time setting.
constexpr int32_t kRoomRoundsRule = 14, kRoomTimeRule = 13;
// The room's rounds and time settings become the battle set-up's room rule words.
void CopyRoomRulesToBattle(const CPlayerMatchRoomSettings& settings);

// The error dialog for a failed update of the session's description, by its three requests.
[[nodiscard]] int32_t RoomSettingChangeErrorDialog(const int32_t (&requests)[3]);
