// The replay-save menu of the end menu: builds the record of the match just played (a 632-byte
// information record and a 16-byte time header before the replay bytes), hands it to the save
// dialog of the save data and fades out; in a ranked session of the first kind it then offers the
// replay for upload: attached to the side pair's leaderboard entries and to the replay board.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "code/scene/networkmenucs/replaymatchinfo.h"
#include "code/scene/networkmenucs/timedchoicedialog.h"
#include "code/scene_sub/scenedlgbase.h"

struct REPLAY_FILE_HEADER;


// The local time as the records store it.
using ReplaySaveTime = ReplayRecordTime;
ReplaySaveTime ReplaySaveLocalTime();

struct REPLAY_SAVE_PLAYER {
    uint64_t accountId = 0;
    int32_t charaValue = 0;
    std::array<int16_t, 2> rankWords{};
    int32_t chara = 0;
    std::array<int32_t, 4> profile{};
    std::array<uint8_t, 3> cardParts{};
    std::array<uint8_t, 36> cardData{};
    std::string name;
    std::array<int16_t, 2> charaValues16{};
    int32_t colour = 0;
    std::array<uint32_t, 8> colourEdit{};  // used when the colour number is 42 or more
    int32_t counterRatio = 0;
};

struct REPLAY_SAVE_INFO {
    uint8_t playCode = 0;                 // 0 offline; 100/103 rank; 101/102 room
    std::array<uint8_t, 2> memberSlots{}; // 1 local, 2 other; 0 offline
    uint64_t sessionId = 0;
    uint16_t counterRatio = 0;
    ReplaySaveTime time{};
    uint32_t dataLength = 0;
    std::array<int32_t, 3> replayWords{};
    std::array<REPLAY_SAVE_PLAYER, 2> players;
};

// The session the saved match was played in, as the end menu knows it.
struct REPLAY_SAVE_SESSION {
    int32_t networkKind = 0;  // 0 offline, 1 rank session, 2 room session
    int32_t rankSubKind = 0;  // 1 or 2 in a rank session
    bool spectator = false;   // room session: this side only watches
    int32_t localSide = 0;
    bool replayPlayback = false;
};

// The information record of the current replay: its words, length and sides from the replay
// header, the play code, member slots, signed-in id and mark of the session, and each side's
// player block from its player record and online profile. The time is left to the caller.
REPLAY_SAVE_INFO FillReplaySaveInformation(const REPLAY_FILE_HEADER& header, uint32_t dataLength,
                                           const REPLAY_SAVE_SESSION& session);

constexpr size_t kReplaySaveInfoSize = replaymatch::kImageSize;
constexpr size_t kReplayUploadHeaderSize = replaymatch::kBlobOverhead;
// The information record, little-endian.
std::array<uint8_t, kReplaySaveInfoSize> WriteReplaySaveInformation(const REPLAY_SAVE_INFO& info);
// The upload record (big-endian): 638 + data bytes; 0 when `out` cannot hold them (nothing written).
size_t WriteReplayUploadRecord(const REPLAY_SAVE_INFO& info, std::span<const uint8_t> data, std::span<uint8_t> out);
// The 16-byte time header: the eight words, little-endian.
std::array<uint8_t, 16> ReplaySaveTimeHeader(const ReplaySaveTime& time);

// Serialises the current replay, fills the records and starts the save (BeginReplaySave); with an
// upload buffer that holds the data plus 648 bytes the upload record is written into it and its
// length and kind 5 reported. Returns 1.
int BuildReplaySaveData(const REPLAY_SAVE_SESSION& session, int32_t saveKind, int32_t acceptedPlayers,
                        uint8_t* uploadBuffer, size_t bufferSize, int32_t* writtenLength, int32_t* recordKind);

class CVsRepSaveMenu : public CSceneDlgBase {
public:
    CVsRepSaveMenu();
    ~CVsRepSaveMenu() override;

    void Update();
    void Draw();
    void ReleaseParts();
    void FreeUpload();
    // In state 5 (waiting for the upload press): state 15, answers 1.
    int CancelQuestion();
    void SetState(int32_t s)
    {
        state = s;
        frames = 0;
    }

    int32_t saveKind = 1;  // 0 replay playback, 1 offline, 2 online
    int32_t padMask = 3;
    int32_t layer = 752;
    int32_t fadeAlpha = 0;
    int32_t focus = 0;
    int32_t highlightAlpha = 0;
    int32_t extraMenuOpen = 0;
    int32_t result = 0;  // 1 done, 2 cancelled, 3 closed from outside
    int32_t state = 0;
    int32_t frames = 0;
    int32_t unlockedFrames = 0;
    int32_t showCompletion = 1;
    std::unique_ptr<CSceneMessageDlg> dialog;
    std::vector<uint8_t> upload;
    int32_t writtenLength = 0;
    int32_t recordKind = 0;
    // Online: the local pad (the accepted players of an online save are 1 << pad).
    int32_t localPad = 0;
    bool online = false;
    // The session the records name (set by the end menu).
    REPLAY_SAVE_SESSION session;
    // A rank session of the first kind: a successful save is offered for upload.
    bool uploadOffered = false;
    // The end menu's automatic-save pending flag, cleared by the press that opens the question.
    int32_t* autoSavePending = nullptr;
    // The question whether to upload: the first choice uploads; left alone it answers the second.
    CTimedChoiceDialog uploadQuestion;

private:
    void EndFade(int32_t resultValue);
};
