#include "code/scene/endmenu/vsrepsavemenu.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "code/btlfunc/info/btlstatus.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/replay/replaycontrol.h"
#include "code/replay/replayname.h"
#include "code/savedata/replaysavedata.h"
#include "code/savedata/replaysavekeep.h"
#include "code/savedata/systemsavedata.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/endmenu/vsendmenu.h"
#include "code/scene/replayviewer/replayrecords.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/padinput/padstate.h"
#include "host/file.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"
#include "network/room/roombattle.h"
#include "platform/storefront/accountcache.h"

using bytes::LoadU32LE;
using bytes::StoreU16LE;

namespace {

constexpr size_t kUploadBufferSize = 31368;
// The record kind of the replay board's upload.
constexpr int32_t kReplayBoardUploadKind = 4;

// The record of the match as the replay board's record holds it.
CReplayMatchInfo MatchInfoOf(const REPLAY_SAVE_INFO& info)
{
    CReplayMatchInfo m;
    m.kind = info.playCode;
    m.sideMarkers = info.memberSlots;
    m.uploaderAccountId = info.sessionId;
    m.uploaderNameFlag = info.counterRatio;
    m.date = info.time;
    m.dataLength = info.dataLength;
    m.valueA = uint32_t(info.replayWords[0]);
    m.highlightedSide = uint32_t(info.replayWords[1]);
    m.valueC = uint32_t(info.replayWords[2]);
    for (size_t side = 0; side < 2; ++side) {
        const REPLAY_SAVE_PLAYER& p = info.players[side];
        CReplayPlayerInfo& out = m.players[side];
        out.accountId = p.accountId;
        out.cardWord0 = uint32_t(p.charaValue);
        out.cardValue4 = uint16_t(p.rankWords[0]);
        out.cardValue5 = uint16_t(p.rankWords[1]);
        out.chara = uint32_t(p.chara);
        for (size_t i = 0; i < 4; ++i) out.cardKey[i] = uint32_t(p.profile[i]);
        out.cardPartFlags = p.cardParts;
        // The card data is nine little-endian words.
        for (size_t i = 0; i < 9; ++i) out.cardPartIds[i] = LoadU32LE(p.cardData.data() + 4 * i);
        out.SetName(p.name);
        out.cardWord1 = uint32_t(int32_t(p.charaValues16[0]));
        out.carried112 = uint32_t(int32_t(p.charaValues16[1]));
        out.avatarKind = uint32_t(p.colour);
        // Only a colour-edit colour carries its definition.
        if (p.colour >= 42) {
            out.avatarValue = uint64_t(p.colourEdit[0]) | (uint64_t(p.colourEdit[1]) << 32);
            for (size_t i = 0; i < 4; ++i) out.avatarValues[i] = p.colourEdit[2 + i];
            out.carried144 = {p.colourEdit[6], p.colourEdit[7]};
        }
        out.cardFlag = uint32_t(p.counterRatio);
    }
    return m;
}

// A side's character name for the file name: the character table's name of the character the
// replay recorded, empty when the table has none.
std::string ReplaySideCharaName(const REPLAY_FILE_HEADER& header, int32_t side)
{
    const int32_t chara = header.sides[size_t(side)].chara;
    const char* name = chara >= 0 ? GetCharaShortName(uint32_t(chara)) : nullptr;
    return name != nullptr ? name : "";
}

// The replay as a file of its own in "./Replay", named by the template (or its override file);
// the header is dated with the time of the saving first, so the file and the collection's copy
// carry that date. A failed write leaves the collection's save to go on.
void SaveReplayFile(CReplayControl& control)
{
    ReplayNameContext context;
    context.side1Name = ReplaySideCharaName(control.replay.header, 0);
    context.side2Name = ReplaySideCharaName(control.replay.header, 1);
    context.opponentName = GetBtlStatus().localSide == 1 ? context.side1Name : context.side2Name;
    std::string name;
    control.MakeFileName(name, kReplayNameOverridePath, context);
    if (!control.SaveToFolder(kReplayFolder, name))
        GetEventLog().Write(__func__, __LINE__, "replay file not written.  -> %s", name.c_str());
}

}  // namespace

ReplaySaveTime ReplaySaveLocalTime()
{
    const host::LocalTime t = host::GetLocalTime();
    const std::chrono::year_month_day ymd{std::chrono::year(t.year), std::chrono::month(unsigned(t.month)),
                                          std::chrono::day(unsigned(t.day))};
    const unsigned weekDay = ymd.ok() ? std::chrono::weekday(std::chrono::sys_days(ymd)).c_encoding() : 0;
    return {uint16_t(t.year), uint16_t(t.month), uint16_t(weekDay),   uint16_t(t.day),
            uint16_t(t.hour), uint16_t(t.minute), uint16_t(t.second), uint16_t(t.millisecond)};
}

std::array<uint8_t, 16> ReplaySaveTimeHeader(const ReplaySaveTime& time)
{
    std::array<uint8_t, 16> out{};
    for (size_t i = 0; i < time.size(); ++i) StoreU16LE(out.data() + 2 * i, time[i]);
    return out;
}

std::array<uint8_t, kReplaySaveInfoSize> WriteReplaySaveInformation(const REPLAY_SAVE_INFO& info)
{
    return WriteReplayMatchImage(MatchInfoOf(info));
}

size_t WriteReplayUploadRecord(const REPLAY_SAVE_INFO& info, std::span<const uint8_t> data, std::span<uint8_t> out)
{
    return EncodeReplayBlob(MatchInfoOf(info), data, info.time, out);
}

namespace {

// The play code of the session: 0 offline; a rank session 100 (first sub-kind) or 103; a room
// session 101, or 102 when this side only watches.
uint8_t ReplayPlayCode(const REPLAY_SAVE_SESSION& session)
{
    if (session.networkKind == 1) return session.rankSubKind == 2 ? CReplayMatchInfo::kRankMatchOther : CReplayMatchInfo::kRankMatch;
    if (session.networkKind == 2) return session.spectator ? CReplayMatchInfo::kRoomMatchNoUploader : CReplayMatchInfo::kRoomMatch;
    return CReplayMatchInfo::kOffline;
}

// A side's counter-ratio mark: a rank session's from the side's profile counters, a room
// session's from the fighting member's record, a played replay's as it was saved, else 0.
int32_t SideCounterRatio(const REPLAY_SAVE_SESSION& session, int32_t side)
{
    if (session.networkKind == 1) return GetSideProfile(side).CheckCounterRatio() ? 1 : 0;
    if (session.networkKind == 2) {
        const int32_t member = RoomFighterMember(side);
        if (member < 0 || member >= kRoomRows) return 0;
        return GetNetworkRoom().Profile(member).disconnectFlag != 0 ? 1 : 0;
    }
    if (session.replayPlayback) {
        const auto& header = GetReplayViewerGlobals().playingHeader;
        const CReplayMatchInfo watched =
            ReadReplayMatchImage(std::span<const uint8_t, replaymatch::kImageSize>(header.data(), header.size()));
        return watched.players[size_t(side)].cardFlag != 0 ? 1 : 0;
    }
    return 0;
}

// A side's player block: who played (account, name, card and its three info lines) from the
// side's player record, the recorded character's play count and streaks, the online rank words,
// and the recorded character and colour.
REPLAY_SAVE_PLAYER SidePlayerBlock(const REPLAY_SIDE_INFO& recorded, const REPLAY_SAVE_SESSION& session, int32_t side)
{
    CPlayerResult& record = GetSidePlayerResult(side);
    REPLAY_SAVE_PLAYER p;
    p.accountId = record.hasAccount != 0 ? record.accountId : 0;
    p.chara = recorded.chara;
    const bool knownChara = p.chara >= 0 && p.chara < CPlayerResult::kCharaCount;
    if (knownChara) {
        p.charaValue = record.block[record_block::kUseCounts + size_t(p.chara)];
        p.charaValues16 = {int16_t(record.GetBestWinStreak(p.chara)), int16_t(record.GetWinStreak(p.chara))};
    }
    if (session.networkKind != 0) {
        const NetworkProfileStored& stored = GetSideProfile(side).stored;
        p.rankWords = {int16_t(stored.subRank), int16_t(stored.rank)};
    }
    for (uint32_t k = 0; k < 4; ++k) p.profile[k] = record.GetProfileSlot(k);
    for (int32_t k = 0; k < 3; ++k) {
        p.cardParts[size_t(k)] = record.GetInfoLineKind(k);
        for (size_t w = 0; w < 3; ++w)
            bytes::StoreU32LE(p.cardData.data() + 4 * (3 * size_t(k) + w), uint32_t(record.infoLineParams[k][w]));
    }
    p.name = record.GetPlayerName();
    p.colour = recorded.ColorNumber();
    p.colourEdit = recorded.customColor;
    p.counterRatio = SideCounterRatio(session, side);
    return p;
}

}  // namespace

REPLAY_SAVE_INFO FillReplaySaveInformation(const REPLAY_FILE_HEADER& header, uint32_t dataLength,
                                           const REPLAY_SAVE_SESSION& session)
{
    REPLAY_SAVE_INFO info;
    info.playCode = ReplayPlayCode(session);
    if (session.networkKind != 0) {
        // The slot of the local member is 1 and the other 2; a spectator has no slot of its own.
        const bool watching = session.networkKind == 2 && session.spectator;
        for (int32_t side = 0; side < 2; ++side)
            info.memberSlots[size_t(side)] = !watching && side == session.localSide ? 1 : 2;
        if (!watching) {
            // The signed-in user's id and mark: the replay board names the uploader by them.
            GetLocalAccountId(&info.sessionId);
            info.counterRatio = GetLocalProfile().CheckCounterRatio() ? 1 : 0;
        }
    }
    info.dataLength = dataLength;
    info.replayWords = {int32_t(header.reserved36), header.winner, header.stage};
    for (int32_t side = 0; side < 2; ++side)
        info.players[size_t(side)] = SidePlayerBlock(header.sides[size_t(side)], session, side);
    return info;
}

int BuildReplaySaveData(const REPLAY_SAVE_SESSION& session, int32_t saveKind, int32_t acceptedPlayers,
                        uint8_t* uploadBuffer, size_t bufferSize, int32_t* writtenLength, int32_t* recordKind)
{
    CReplayControl& control = GetReplayControl();
    SaveReplayFile(control);
    const std::vector<uint8_t> data = control.replay.SerializeToBytes();
    REPLAY_SAVE_INFO info = FillReplaySaveInformation(control.replay.header, uint32_t(data.size()), session);
    info.time = ReplaySaveLocalTime();
    const std::array<uint8_t, kReplaySaveInfoSize> record = WriteReplaySaveInformation(info);
    const std::array<uint8_t, 16> timeHeader = ReplaySaveTimeHeader(ReplaySaveLocalTime());
    const bool online = saveKind == 2;
    ReplaySaveDialogOnline() = online ? 1 : 0;
    const int32_t roomSpectator = session.networkKind == 2 && session.spectator ? 1 : 0;
    const int started = StartEndMenuReplaySave(saveKind, acceptedPlayers, roomSpectator, timeHeader.data(), info.time, record.data(),
                                               data.data(), uint32_t(data.size()));
    if (started && uploadBuffer && bufferSize >= data.size() + 648) {
        const size_t n = WriteReplayUploadRecord(info, data, std::span<uint8_t>(uploadBuffer, bufferSize));
        if (n > 0) {
            if (writtenLength) *writtenLength = int32_t(n);
            if (recordKind) *recordKind = 5;
        }
    }
    return 1;
}

// ---- the menu -----------------------------------------------------------------------------------

CVsRepSaveMenu::CVsRepSaveMenu() = default;
CVsRepSaveMenu::~CVsRepSaveMenu() { ReleaseParts(); }

void CVsRepSaveMenu::ReleaseParts()
{
    dialog.reset();
    uploadQuestion.Reset();
}

void CVsRepSaveMenu::FreeUpload()
{
    upload.clear();
    upload.shrink_to_fit();
    writtenLength = 0;
    recordKind = 0;
}

int CVsRepSaveMenu::CancelQuestion()
{
    if (state != 5) return 0;
    SetState(15);
    return 1;
}

void CVsRepSaveMenu::EndFade(int32_t resultValue)
{
    fadeAlpha = 255 - (frames + 1) * 255 / 8;
    if (frames >= 8) {
        fadeAlpha = highlightAlpha = 0;
        focus = 0;
        result = resultValue;
        ReleaseParts();
        SetState(0);
    }
}

void CVsRepSaveMenu::Update()
{
    ++frames;
    if (GetInputLockLevel() == 0) ++unlockedFrames;
    highlightAlpha = focus ? std::min(highlightAlpha + 31, 255) : std::max(highlightAlpha - 31, 0);
    const int32_t afterSave = showCompletion ? 13 : 14;
    switch (state) {
    case 2: {
        int32_t accepted = padMask;
        if (online) {
            FreeUpload();
            upload.assign(kUploadBufferSize, 0);
            accepted = 1 << localPad;
            padMask = accepted;
            saveKind = 2;
        }
        focus = 1;
        BuildReplaySaveData(session, saveKind, accepted, upload.empty() ? nullptr : upload.data(), upload.size(),
                            &writtenLength, &recordKind);
        SetState(3);
        break;
    }
    case 3:
        if (UpdateEndMenuReplaySave()) break;
        // Only a rank session of the first kind offers a saved replay for upload.
        if (!uploadOffered || GetSaveDataReplay().State() != 0) {
            SetState(afterSave);
        } else if (writtenLength <= 0) {
            FreeUpload();
            SetState(afterSave);
        } else {
            SetState(GetSystemSaveData().GetReplayOption(2) == 0 ? 4 : 5);
        }
        break;
    case 5:
        if (ReadMenuPress(saveKind, padMask)) {
            if (autoSavePending != nullptr) *autoSavePending = 0;
            SetState(4);
        }
        break;
    case 4:
        if (uploadQuestion.state == 0) {
            uploadQuestion.padMask = padMask;
            uploadQuestion.Open();
        } else if (!uploadQuestion.Update()) {
            const bool upload = uploadQuestion.answer == CTimedChoiceDialog::kFirstChoice;
            uploadQuestion.Reset();
            if (upload) {
                ShowNetworkDialog(117, 930, 0);
                SetState(6);
            } else {
                // Declined: the match's data upload is over before it began.
                SkipMatchDataUpload();
                SetState(afterSave);
            }
        }
        break;
    case 6:
        // The replay goes attached to the side pair's three leaderboard entries; a slot that does
        // not start is marked failed and the others go on.
        GetNowLoading().Restart(layer + 2, 0);
        StartSidePairUploads(upload.data(), size_t(writtenLength));
        SetState(7);
        break;
    case 7:
        GetNowLoading().Update();
        if (!PollSidePairUploads()) SetState(8);
        break;
    case 8:
        SetState(9);
        break;
    case 9:
        GetNowLoading().Update();
        if (!PollScreenSidePairUploads()) SetState(10);
        break;
    case 10:
        // The first step copies the record into the request, while this menu's buffer lives.
        StartMatchDataUpload(kReplayBoardUploadKind, upload.data(), size_t(writtenLength), recordKind);
        StepMatchDataUpload();
        SetState(11);
        break;
    case 11:
        GetNowLoading().Update();
        StepMatchDataUpload();
        if (!IsMatchDataUploadDone()) break;
        CloseNetworkDialog();
        SetState(afterSave);
        break;
    case 12:
        SetState(afterSave);
        break;
    case 13:
        if (!dialog) {
            dialog = std::make_unique<CSceneMessageDlg>();
            dialog->Setup(2, 1);
            dialog->layer = layer + 1;
            dialog->SetMessageText(GetSysString(70), 0);
            dialog->Open();
        } else if (dialog->result != 0) {
            SetState(14);
        }
        break;
    case 14:
        EndFade(1);
        break;
    case 15:
        EndFade(2);
        break;
    case 16:
        result = 3;
        ReleaseParts();
        SetState(0);
        break;
    default:
        break;
    }
    if (dialog) dialog->Update();
}

void CVsRepSaveMenu::Draw()
{
    if (dialog) dialog->Draw();
    if (state == 3) DrawReplaySaveDialog(layer);
    uploadQuestion.Draw();
    if (state >= 6 && state <= 11) DrawNetworkDialog();
    if (state == 7 || state == 9 || state == 11) GetNowLoading().Draw();
}
