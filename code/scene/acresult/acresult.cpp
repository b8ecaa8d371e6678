/*
 * Runs the result screen after a single-play run: it ranks the result, stores new bests, draws the
 * panel for the kind of play, may offer an online ranking upload, and then asks for game clear or
 * game over. AcResultSceneProc sets the scene up on entry and then calls Update and Render each
 * time. Update steps through states 0, 1, 4, then 3 when an upload is offered, and ends in 2, the
 * fade-out. Render advances its own counter, drawCount, which paces the rows, icons and sounds of
 * the panels.
 */
#include "code/scene/acresult/acresult.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btltables.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/scene_sub/coloredit.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/onlineconnectflow.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/modes/playrecords.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/leaderboardtable.h"
#include "network/transport/netframe.h"
#include "network/profile/networkprofile.h"
#include "network/match/networkversion.h"

namespace {

constexpr const char* kResultScript = "./grpdat/BattleResult/result_demo.txt";
constexpr const char* kScriptTable = "Scene_WinDemoFunc";
constexpr int32_t kResultBgm = 98;
constexpr int32_t kOpeningFrames = 333, kWaitFrames = 1199;
// These are compared with drawCount, which Render advances; the two limits above are used by
// Update.
constexpr int32_t kRowStart = 170, kTotalsFrame = 220, kTotalsSoundFrame = 270;
constexpr int32_t kMaxStageScore = 999'999'999;

CAcResultScene g_scene;
AC_RESULT_RECORD g_record;

int32_t LocalSide() { return Battle().status.localSide != 0 ? 1 : 0; }
BATTLE_PC_INFO& LocalInfo() { return GetPcInfo(LocalSide()); }
bool RoutePlayed() { return LocalInfo().playWord5 != 0; }

// The first term is widened before the addition, so the sum is made in 64 bits. In time attack it
// is a number of frames, and the callers clamp it before narrowing it to 32 bits.
int64_t TimeTotal(const BATTLE_PC_INFO& info) { return int64_t(info.points.totalPoints) + info.points.stagePoints; }

std::string WithThousands(uint64_t value)
{
    char text[32];
    FormatThousands(value, text, sizeof text);
    return text;
}

void LeaveResult(bool cleared)
{
    GetAppCredit().CloseSideAtRunEnd(LocalSide());
    if (cleared) CSceneControl::RequestGameClear(LocalInfo().chara, 0);
    else CSceneControl::RequestGameOver(0);
}

}  // namespace

AC_RESULT_RECORD& GetAcResultRecord() { return g_record; }
CAcResultScene& GetAcResultScene() { return g_scene; }

int32_t AcResultRank(int32_t kind, int64_t value, const std::array<uint32_t, 20>& t)
{
    if (kind == kAcKindOther) return 1;
    // The single-play grade runs 5 (best) to 0; the result screen counts its rank 0 (best) to 4, so
    // the two lowest grades share rank 4.
    int32_t grade = 0;
    // A negative value skips the lookup and keeps grade 0, which ends as rank 4. Otherwise grade 5
    // gives rank 0, grade 3 gives rank 2, and grade 0 would give 5 but is capped.
    if (value >= 0) {
        // Time and survival grades take 32 bits, so a larger value is held at the maximum instead
        // of wrapping to a small one.
        const uint32_t small = uint32_t(std::min<int64_t>(value, UINT32_MAX));
        if (kind == kAcKindScore) grade = GetScoreGrade(t, uint64_t(value));
        else if (kind == kAcKindTime) grade = GetTimeGrade(t, small);
        else grade = GetSurvivalGrade(t, small);
    }
    return std::min(4, 5 - grade);
}

std::string FormatResultTime(int32_t frames)
{
    int32_t minutes = 0, seconds = 0, hundredths = 0;
    SplitFramesToTime(frames, &minutes, &seconds, &hundredths);
    char text[32];
    // The two quote marks are separators that DrawResultNumberText has its own cells for, so the
    // same text works in both the grid font and the large digits.
    std::snprintf(text, sizeof text, "%02d'%02d\"%02d", minutes, seconds, hundredths);
    return text;
}

namespace {

// Slot 27 of each best table of the record holds the best over characters 0-26.
constexpr int32_t kAllCharaSlot = 27;

// Rebuilds the all-character best from the 27 single records. All three bests are gathered in one
// pass, but only the field of the given kind is written back.
void RecomputeBestOfAll(int32_t side, int32_t kind)
{
    uint64_t score = 0;
    int32_t time = 0, wins = 0;
    for (int32_t c = 0; c < kAllCharaSlot; ++c) {
        const PlayerCharaRecord& r = GetSideCharaRecord(side, c);
        score = std::max<uint64_t>(score, r.bestScore);
        const int32_t t = r.bestTime;
        // A time of 0 means none is stored, so it must not win the minimum: from 0, 9000 and 8400
        // the result is 8400.
        if (t > 0 && (time == 0 || t < time)) time = t;
        wins = std::max<int32_t>(wins, r.bestWins);
    }
    PlayerCharaRecord& all = GetSideCharaRecord(side, kAllCharaSlot);
    if (kind == kAcKindScore) all.bestScore = score;
    else if (kind == kAcKindTime) all.bestTime = time;
    else if (kind == kAcKindSurvival) all.bestWins = wins;
}

}  // namespace

// Stores the result if it beats the character's best and returns 1 for a new record, 0 otherwise.
// The comparisons are strict, so an equal result is no record, and a second call for the same run
// returns 0. A time counts only when playWord5 is set.
int32_t CommitAcResultRecords(int32_t side, int32_t kind)
{
    BATTLE_PC_INFO& info = GetPcInfo(side);
    PlayerCharaRecord& record = GetSideCharaRecord(side, info.chara);
    int32_t broken = 0;
    if (kind == kAcKindScore && info.totalScore > record.bestScore) {
        record.bestScore = info.totalScore;
        broken = 1;
    } else if (kind == kAcKindTime && info.playWord5 != 0) {
        const int64_t total = TimeTotal(info);
        // With no stored time (0) the first positive total is taken; after that only a smaller one
        // is.
        if (total > 0 && (record.bestTime == 0 || total < record.bestTime)) {
            record.bestTime = int32_t(std::min<int64_t>(total, INT32_MAX));
            broken = 1;
        }
    } else if (kind == kAcKindSurvival && info.survivalWins > record.bestWins) {
        record.bestWins = info.survivalWins;
        broken = 1;
    }
    // If the character is slot 27 itself, the new best already sits in the combined slot, and
    // recomputing would replace it with the best of characters 0 to 26.
    if (broken != 0 && info.chara != kAllCharaSlot) RecomputeBestOfAll(side, kind);
    // A player's own record (not a guest's) keeps the new best: it is written when the side's
    // entry ends after the run.
    CPlayerResult& player = GetSidePlayerResult(side);
    if (broken != 0 && player.guest == 0) player.savePending = 1;
    return broken;
}

void DrawResultGridText(int32_t x, int32_t y, const char* text, int32_t layer)
{
    // The grid font queues its cells at its layer value + 256.
    GetSysGrpFont().DrawText(0, nullptr, x, y, text, -1, -1, 0xFFFFFFFF, layer - 256);
}

// Draws from the last character leftwards, 30 pixels apart, so x is the left edge of the last cell
// and the text is right-aligned. With "1,234" at x 1140, the 4 lands at 1140, the comma at 1050
// and the 1 at 1020.
void DrawResultNumberText(int32_t x, int32_t y, const char* text, int32_t layer, D3DTEX_ST* sheet)
{
    const int32_t length = int32_t(std::strlen(text));
    for (int32_t k = 0; k < length; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[length - 1 - k]);
        // A space or '!' draws nothing, but its place is still used up because k goes on counting.
        if (c < '"') continue;
        // The cell for characters that none of the branches below matches, such as the '-' in an
        // empty time.
        int32_t sx = 160, sy = 48;
        // The digits 0 to 7 fill the top row of the sheet; 8 and 9 open the second row, and the
        // separators follow them there.
        if (c >= '0' && c <= '7') {
            sx = 32 * (c - '0');
            sy = 0;
        } else if (c == '8' || c == '9') {
            sx = 32 * (c - '8');
        } else if (c >= '"' && c <= '&') {
            sx = 64;
        } else if (c >= '\'' && c <= '+') {
            sx = 96;
        } else if (c == ',') {
            sx = 128;
        }
        if (sheet != nullptr) DrawTextureRect(nullptr, sheet, x - 30 * k, y, 32, 48, sx, sy, 32, 48, 0xFFFFFFFF, 0, layer, true);
    }
}

CAcResultScene::CAcResultScene() = default;
CAcResultScene::~CAcResultScene() = default;

// Resets the scene, fills the result record, commits the bests and loads what the panels draw. The
// scene then stays in state 0 until the first Update calls Begin.
void CAcResultScene::Start(int32_t playKind)
{
    LoadSinglePlayRankText();
    started = 1;
    state = 0;
    kind = playKind;
    frameCount = 0;
    // 10000 is fully black; state 1 clears it.
    fade = 10000;
    inputTimer = 10000;
    finished = false;
    drawCount = 0;
    shownCount = 0;
    BATTLE_PC_INFO& info = LocalInfo();
    resultCount = info.survivalWins;

    const int32_t side = LocalSide();
    PlayerCharaRecord& best = GetSideCharaRecord(side, info.chara);
    g_record = AC_RESULT_RECORD{};
    char name[64] = {};
    const char* shortName = info.chara >= 0 ? CopyCharaShortName(uint32_t(info.chara), name) : nullptr;
    g_record.name = shortName != nullptr ? shortName : "";
    g_record.resultCount = resultCount;
    g_record.kind = kind;
    g_record.routePlayed = RoutePlayed() ? 1 : 0;
    const auto& thresholds = GetSinglePlayRankTable();
    // Commits before anything is drawn, so the best shown on the panel already includes this run.
    // It may run only once per result, since a repeat would compare the run with itself and lose
    // the new-record mark.
    g_record.newRecord = CommitAcResultRecords(side, kind);
    switch (kind) {
    case kAcKindScore:
        // The score is unsigned 64-bit; without the clamp a value above INT64_MAX would turn
        // negative in the cast and be ranked lowest.
        g_record.rank = AcResultRank(kind, int64_t(std::min<uint64_t>(info.totalScore, INT64_MAX)), thresholds);
        break;
    // A time attack for which RoutePlayed is false gets no rank, marked by -1.
    case kAcKindTime: g_record.rank = RoutePlayed() ? AcResultRank(kind, TimeTotal(info), thresholds) : -1; break;
    case kAcKindSurvival:
        g_record.rank = AcResultRank(kind, resultCount, thresholds);
        break;
    default: g_record.rank = 1; break;
    }
    best.singlePlayed = 1;

    char path[128];
    std::snprintf(path, sizeof path, "./grpdat/AcMenu/face/mode_%s00", g_record.name.c_str());
    face = LoadTextureFile(path);
    numberSheet = LoadTextureFile("./grpdat/BattleResult/result_m00");
    iconSheets[0] = LoadTextureFile("./grpdat/BattleResult/result_icon00");
    iconSheets[1] = LoadTextureFile("./grpdat/BattleResult/result_icon01");
    if (script.Load(GetBattleScriptVM(), kResultScript, "Scene_WinDemo")) script.CallTableFunction(kScriptTable, "Initialize");
    // The stream is only opened here; Begin starts it, under the same lock check.
    if (IsBgmLocked() == 0) OpenBgmStream(kResultBgm);

    survivalRows.clear();
    // The clamp bounds the index into survivalOpponents, while resultCount keeps the full number
    // of wins for the text.
    const int32_t opponents = std::clamp(info.survivalWins, 0, kSurvivalOpponentMax);
    for (int32_t row = 0; row < opponents; ++row) {
        AC_SURVIVAL_ROW r;
        r.x = 720 + 50 * (row % 10);
        r.y = 208 + 80 * (row / 10);
        // Later icons start higher above their place. Row 12 starts 60 pixels up and, falling 6
        // pixels a draw, needs ten draws to land.
        r.fall = -5 * row;
        r.icon = info.survivalOpponents[size_t(row)];
        survivalRows.push_back(r);
    }
    // The negative starts stagger the rows by five draws each: row 0 turns positive on the first
    // counted step, row 3 (from -15) on the sixteenth.
    for (auto& table : rowCounters)
        for (size_t i = 0; i < table.size(); ++i) table[i] = -5 * int32_t(i);
}

void CAcResultScene::Begin()
{
    // Start sets this flag and Begin clears it, so the music and the wait timer are started once
    // per Start.
    if (started == 0) return;
    state = 1;
    started = 0;
    GetAppCredit().SetCreditTextKind(1);
    inputTimer = kWaitFrames;
    if (IsBgmLocked() == 0) StartBgm();
}

bool CAcResultScene::Update()
{
    if (dialog != nullptr) dialog->Update();
    script.CallTableFunction(kScriptTable, "Update");
    switch (state) {
    case 0: Begin(); break;
    case 1:
        fade = 0;
        // frameCount runs from Start, so the opening lasts until 333 updates have passed and input
        // is not read before then.
        if (frameCount >= kOpeningFrames) state = 4;
        break;
    case 4: {
        CPadState pad;
        pad.ReadPlayer(LocalSide(), 0);
        if (pad.IsConfirm(1) || pad.IsCancelPressed()) inputTimer = 0;
        else --inputTimer;
        // Confirm or cancel sets the timer to 0 and passes at once; otherwise the screen moves on
        // by itself after 1199 updates.
        if (inputTimer > 0) break;
        // A time attack without RoutePlayed has no time to register, so it goes straight to the
        // fade-out, as does any other kind.
        const bool upload = kind == kAcKindScore || kind == kAcKindSurvival || (kind == kAcKindTime && RoutePlayed());
        if (upload) {
            state = 3;
            uploadState = 0;
            uploadSlots = {0, 0};
        } else {
            state = 2;
        }
        break;
    }
    case 3:
        if (UpdateRankingUpload() == 0) state = 2;
        break;
    case 2:
        // From 0 the fade needs 31 updates: 30 steps reach 9990 and the next is capped at 10000.
        fade = std::min(10000, fade + 333);
        // The finished flag keeps the music from being stopped again if Update is called after the
        // end.
        if (fade >= 10000 && !finished) {
            finished = true;
            StopBgm();
        }
        break;
    default: break;
    }
    ++frameCount;
    return finished;
}

namespace {

// The storefront's error message for the upload steps: 68 a connection or sign-in error, 67 the
// connection lost, 66 the second loss condition (not checked while signing in); 0 none.
int32_t UploadErrorMessage(bool whileConnecting)
{
    if (HasStorefrontConnectionError()) return 68;
    if (IsStorefrontConnectionLost()) return 67;
    if (IsSecondStatusLost() && !(whileConnecting && GetOnlineConnectFlow().state == 1)) return 66;
    return 0;
}

// What the single-play ranking entries carry besides the result: the character's colour record,
// the player's name (word filter applied) and the local profile's rank words and mark.
struct RESULT_ENTRY_PARTS {
    CNetworkCharaRecord colour;
    char name[64] = {};
    uint16_t rank = 0, subRank = 0;
    uint8_t mark = 0;
};

RESULT_ENTRY_PARTS ResultEntryParts()
{
    const BATTLE_PC_INFO& info = LocalInfo();
    RESULT_ENTRY_PARTS parts;
    int32_t values[6] = {};
    ColorRecord record{};
    LoadPlayerColorSlotData(info.chara, info.color, record);
    for (size_t i = 0; i < 6; ++i) values[i] = record[i];
    parts.colour.Set(info.color, values);
    CopyFilteredName(parts.name, GetSidePlayerResult(LocalSide()).GetPlayerName());
    const CNetworkPlayerProfile& profile = GetLocalProfile();
    parts.rank = uint16_t(profile.stored.rank);
    parts.subRank = uint16_t(profile.stored.subRank);
    parts.mark = profile.CheckCounterRatio() ? 1 : 0;
    return parts;
}

// Starts the two uploads of the result: the kind's board and its board for the character (a
// score attack's 64-bit score in two words, a time in frames, survival's wins). False when either
// did not start.
bool StartResultUploads(int32_t kind, std::array<uint8_t, 2>& slots)
{
    const BATTLE_PC_INFO& info = LocalInfo();
    // Indexed by the kind itself, so kind must be 0 to 2; the caller tests for kAcKindOther before
    // it calls this.
    static constexpr int32_t kBoards[3] = {60, 120, 90};  // score attack, time attack, survival
    const int32_t base = kBoards[size_t(kind)];
    // The character boards follow the kind's own board: a time attack with character 5 goes to
    // boards 120 and 126.
    const int32_t boards[2] = {base, base + 1 + info.chara};
    const RESULT_ENTRY_PARTS p = ResultEntryParts();
    for (size_t i = 0; i < 2; ++i) {
        bool started = false;
        if (kind == kAcKindScore) {
            CListPlayerEntryEx entry;
            const uint64_t score = info.totalScore;
            // The low word goes first, then the high one: a score of 5,000,000,000 is sent as
            // 705,032,704 and 1.
            entry.Set(info.chara, p.colour, int32_t(uint32_t(score)), int32_t(uint32_t(score >> 32)), p.name, p.rank,
                      p.subRank, p.mark);
            started = StartListEntryRequest(int32_t(i), boards[i], entry);
        } else {
            CListPlayerEntry entry;
            const int32_t value =
                kind == kAcKindTime ? int32_t(std::min<int64_t>(TimeTotal(info), INT32_MAX)) : info.survivalWins;
            entry.Set(info.chara, p.colour, value, p.name, p.rank, p.subRank, p.mark);
            started = StartListEntryRequest(int32_t(i), boards[i], entry);
        }
        // If the second request does not start, the first may already be running; the caller then
        // goes through failWith, which aborts them all.
        if (!started) return false;
        slots[i] = 1;
    }
    return true;
}

// The result dialog without choices that stays up while the entries upload.
std::unique_ptr<CSceneMessageDlg> OpenUploadingDialog()
{
    auto dialog = std::make_unique<CSceneMessageDlg>();
    dialog->Setup(4, 1);
    dialog->windowStyle = 1;
    for (int32_t pad = 0; pad < 4; ++pad) dialog->SetInputOption(0, pad);
    dialog->layer = dialog->secondLayer = 500;
    dialog->SetMessageText(GetSysString(93), 0);
    dialog->Open();
    return dialog;
}

}  // namespace

// The offer to register the result in the online rankings: sign in and connect, fetch the player's
// cloud counters and profile, upload the entry to the kind's board and to its board for the
// character, then take the session down again. Errors end in a network message and the question
// comes again; declining ends the offer.
int32_t CAcResultScene::UpdateRankingUpload()
{
    // A storefront error during the steps that talk to it: the result dialog closes, the requests
    // end and the message is shown.
    const auto failWith = [&](int32_t message) {
        uploadMessage = message;
        if (dialog != nullptr) dialog->Close(0);
        AbortAllLeaderboardRequests();
        uploadState = 8;
    };
    const auto closeSession = [&](int32_t next) {
        StartOnlineDisconnectNotice();
        uploadState = next;
    };
    // Steps: 0 asks, 1 reads the answer, 2 connects, 3 waits for the cloud variables, 4 for the
    // profile, 5 for the uploads. 6 closes after success, 7 and 8 close after an error, and 9
    // shows its message. 10 and 11 wait for the disconnect, and 12 ends. Each call does one step
    // without blocking; only step 12 returns 0, which lets Update move on to the fade-out.
    switch (uploadState) {
    case 0:
        dialog = std::make_unique<CSceneMessageDlg>();
        // The yes/no dialog kind brings its own two answers.
        dialog->Setup(1, 1);
        for (int32_t pad = 0; pad < 4; ++pad) dialog->SetInputOption(0, pad);
        dialog->layer = dialog->secondLayer = 500;
        dialog->SetMessageText(GetSysString(92), 0);
        dialog->Open();
        uploadState = 1;
        break;
    case 1:
        if (dialog->result == 0) break;
        // Only the answer with id 2 starts the connection; any other one goes to the end without a
        // session to take down.
        uploadState = dialog->chosenId == 2 ? 2 : 12;
        dialog.reset();
        if (uploadState == 2) {
            uploadMessage = -1;
            StartOnlineConnectFlow(500, 0);
            StartOnlineSignIn();
        }
        break;
    case 2: {
        if (const int32_t message = UploadErrorMessage(true); message != 0) {
            failWith(message);
            break;
        }
        // The outcome is read only once the flow reports that it is no longer running.
        if (UpdateOnlineConnectFlow()) break;
        const int32_t outcome = GetOnlineConnectFlowOutcome();
        if (outcome == 0) {
            if (RequestCloudVariables()) {
                ShowNetworkDialog(166, 500, 0);
                uploadState = 3;
            } else {
                ReleaseCloudSlot(0);
                failWith(66);
            }
        } else if (outcome == 1) {
            // Declined: the flow already closed its notices; the offer ends.
            closeSession(10);
        } else {
            // The flow showed its own error: the question comes again.
            closeSession(11);
        }
        break;
    }
    case 3:
        if (const int32_t message = UploadErrorMessage(false); message != 0) {
            failWith(message);
            break;
        }
        UpdateNetworkDialog();
        if (PollCloudStorageRequest(0)) break;
        if (GetCloudSlotResult(0) < 0) {
            ReleaseCloudSlot(0);
            failWith(66);
            break;
        }
        ApplyCloudVariablesToProfile();
        // Slot 0 carries both cloud requests in turn, so it is released before the profile
        // download starts; step 4 polls the same slot.
        ReleaseCloudSlot(0);
        if (RequestProfileDownload()) {
            uploadState = 4;
        } else {
            ReleaseCloudSlot(0);
            failWith(66);
        }
        break;
    case 4:
        if (const int32_t message = UploadErrorMessage(false); message != 0) {
            failWith(message);
            break;
        }
        UpdateNetworkDialog();
        // Because of the short circuit, CloseNetworkNoticeAfter is not called until the download
        // has ended.
        if (PollCloudStorageRequest(0) || CloseNetworkNoticeAfter(30)) break;
        CloseNetworkDialog();
        if (GetCloudSlotResult(0) < 0) {
            ReleaseCloudSlot(0);
            failWith(66);
            break;
        }
        LoadDownloadedProfile();
        ReleaseCloudSlot(0);
        dialog = OpenUploadingDialog();
        // The kind without a board starts no request; step 5 then finds both slots 0 and finishes
        // once the dialog text is fully shown.
        if (kind == kAcKindOther || StartResultUploads(kind, uploadSlots)) {
            uploadState = 5;
        } else {
            dialog.reset();
            failWith(66);
        }
        break;
    case 5: {
        if (const int32_t message = UploadErrorMessage(false); message != 0) {
            uploadMessage = message;
            AbortAllLeaderboardRequests();
            // Unlike failWith, this goes through step 7, because the uploading dialog may still be
            // fading in and is closed only when its text has reached full alpha.
            uploadState = 7;
            break;
        }
        bool running = false;
        for (size_t i = 0; i < 2; ++i) {
            // A slot is 1 while its request is polled and drops to 0 when it ends; the step waits
            // for both.
            if (uploadSlots[i] == 0) continue;
            if (PollLeaderboardRequest(int32_t(i))) running = true;
            else uploadSlots[i] = 0;
        }
        // Even a very quick upload keeps the dialog up until its text is fully visible.
        if (running || dialog == nullptr || dialog->textAlpha < 255) break;
        // Slot 0 is the kind's own board, and its result alone decides between success and message
        // 74. It is read before the requests are aborted below.
        const int32_t result = GetLeaderboardResult(0);
        dialog->Close(0);
        AbortAllLeaderboardRequests();
        if (kind != kAcKindOther && result < 0) {
            uploadMessage = 74;
            uploadState = 8;
        } else {
            uploadState = 6;
        }
        break;
    }
    case 6:
        // Close only begins the closing; the dialog object has to live until its result is no
        // longer 0.
        if (dialog != nullptr && dialog->result == 0) break;
        dialog.reset();
        closeSession(10);
        break;
    case 7:
        if (dialog != nullptr && dialog->textAlpha < 255) break;
        if (dialog != nullptr) dialog->Close(0);
        uploadState = 8;
        break;
    case 8:
        if (dialog != nullptr && dialog->result == 0) {
            dialog->Close(0);
            break;
        }
        dialog.reset();
        CloseNetworkDialog();
        ShowNetworkDialog(uploadMessage, 500, 0);
        uploadState = 9;
        break;
    case 9:
        if (UpdateNetworkDialog()) break;
        CloseNetworkDialog();
        uploadMessage = -1;
        closeSession(11);
        break;
    case 10:
    case 11:
        if (UpdateOnlineConnectFlow()) break;
        // Both steps wait for the same disconnect. 10 leads to the end, while 11 returns to step 0
        // and asks again.
        uploadState = uploadState == 10 ? 12 : 0;
        break;
    case 12:
        ResetOnlineConnectFlow();
        dialog.reset();
        return 0;
    default: uploadState = 12; break;
    }
    // Tested on the step just chosen, and cleared again on each call from the connection to the
    // disconnect; the question and the end leave the flag alone.
    if (uploadState >= 2 && uploadState <= 11) ScreenInterruptibleFlag() = 0;
    return 1;
}

// Advances a row's counter and tells whether the row is visible yet. Each call counts as one draw,
// so a panel must call it once per row and draw; a second call would make the row appear early.
// The sound plays on the single step where the counter reaches 1.
bool CAcResultScene::StepRow(int32_t panel, int32_t row)
{
    if (row < 0 || row >= int32_t(rowCounters[size_t(panel)].size())) return false;
    int32_t& counter = rowCounters[size_t(panel)][size_t(row)];
    if (drawCount >= kRowStart) {
        ++counter;
        if (counter == 1) CSoundEffect_Manager::PlaySystemSe(150);
    }
    return counter > 0;
}

void CAcResultScene::DrawScorePanel()
{
    BATTLE_PC_INFO& info = LocalInfo();
    const int32_t stages = std::min<int32_t>(16, info.GetRouteLength());
    int32_t shown = 0;
    for (int32_t i = 0; i < stages; ++i) {
        // When RoutePlayed is false, only the stages before the current one are listed.
        if (!RoutePlayed() && i >= info.stageIndex) break;
        // Taken by reference, so the cap below is also written back into the stage history.
        uint64_t& stageScore = info.stageScoreHistory[size_t(i)];
        if (stageScore > uint64_t(kMaxStageScore)) stageScore = kMaxStageScore;
        // Stages without a score take no line, yet the label keeps the stage number: if stage 1
        // has 0, stage 2 stands in the first line as 2.
        if (stageScore == 0) continue;
        const int32_t row = shown++;
        if (!StepRow(0, row)) continue;
        char label[64];
        std::snprintf(label, sizeof label, "%s%2u", GetSysString(158), unsigned(i + 1));
        DrawFontText(734, 184 + 30 * row, label, nullptr, 0xFFFFFFFF, 10, 0, 100, 100, -1);
        // Stage scores are shown times 100, so a stored 12,345 reads 1,234,500. The multiplication
        // is in 64 bits, as the capped maximum times 100 would not fit in 32.
        DrawFontTextRight(1195, 184 + 30 * row, WithThousands(stageScore * 100).c_str(), nullptr, 0xFFFFFFFF, 10, 0, 100, 100, -1);
    }
    if (drawCount >= kTotalsFrame) {
        DrawResultNumberText(1140, 507, WithThousands(info.totalScore).c_str(), 10, numberSheet);
        const PlayerCharaRecord& best = GetSideCharaRecord(LocalSide(), info.chara);
        DrawFontTextRight(1172, 584, WithThousands(best.bestScore).c_str(), nullptr, 0xFFFFFFFF, 10, 0, 100, 100, -1);
    }
    // Tested for equality, so the sound plays on one draw only.
    if (drawCount == kTotalsSoundFrame) CSoundEffect_Manager::PlaySystemSe(157);
}

void CAcResultScene::DrawTimePanel()
{
    BATTLE_PC_INFO& info = LocalInfo();
    const int32_t stages = RoutePlayed() || info.GetRouteLength() > 0 ? info.GetRouteLength() : 0;
    for (int32_t i = 0; i < stages; ++i) {
        if (!StepRow(1, i)) continue;
        const int32_t frames = info.points.GetHistory(i);
        // Stages not reached, beyond index 31 or with 0 frames keep their line but show dashes
        // instead of a time.
        const bool known = (RoutePlayed() || i < info.stageIndex) && i < 32 && frames != 0;
        char label[64];
        std::snprintf(label, sizeof label, "%s%2u", GetSysString(158), unsigned(i + 1));
        DrawResultGridText(734, 186 + 30 * i, label, 10);
        DrawResultGridText(1035, 186 + 30 * i, known ? FormatResultTime(frames).c_str() : "--'--\"--", 10);
    }
    if (drawCount < kTotalsFrame) return;
    std::string total = "--'--\"--";
    if (RoutePlayed()) {
        const int64_t frames = TimeTotal(info);
        // A total of 0 shows the largest time instead of 00'00"00; the dashes are kept for a run
        // without RoutePlayed.
        total = frames == 0 ? "99'59\"99" : FormatResultTime(int32_t(std::min<int64_t>(frames, INT32_MAX)));
    }
    DrawResultNumberText(1110, 507, total.c_str(), 10, numberSheet);
    const PlayerCharaRecord& best = GetSideCharaRecord(LocalSide(), info.chara);
    DrawResultGridText(982, 586, best.bestTime != 0 ? FormatResultTime(best.bestTime).c_str() : "--'--\"--", 9);
}

void CAcResultScene::DrawSurvivalPanel()
{
    if (drawCount < kRowStart) return;
    char text[32];
    std::snprintf(text, sizeof text, "%8d", resultCount);
    DrawFontTextRight(1040, 460, text, nullptr, 0xFFFFFFFF, 10, 0, 100, 100, -1);
    // One more icon every five draws: the first at draw 170, the tenth at 215.
    if ((drawCount - kRowStart) % 5 == 0 && shownCount < int32_t(survivalRows.size())) {
        ++shownCount;
        CSoundEffect_Manager::PlaySystemSe(150);
    }
    for (int32_t i = 0; i < shownCount; ++i) {
        AC_SURVIVAL_ROW& row = survivalRows[size_t(i)];
        // Full opacity is reached after five draws; the fall goes on separately until the offset
        // is 0.
        row.alpha = std::min(255, row.alpha + 51);
        row.fall = std::min(0, row.fall + 6);
        // The sheet holds ten 48-pixel icons per line, so icon 23 is cut from x 144, y 96. Without
        // the sheet a grey square takes the icon's place.
        if (iconSheets[0] != nullptr)
            DrawTextureRect(nullptr, iconSheets[0], row.x, row.y + row.fall, 48, 48, 48 * (row.icon % 10), 48 * (row.icon / 10), 48, 48,
                            (uint32_t(row.alpha) << 24) | 0xFFFFFF, 0, 10, true);
        else
            DrawColorRectSolid(nullptr, row.x, row.y + row.fall, 40, 40, (uint32_t(row.alpha) << 24) | 0xC0C0C0, 10, true);
    }
    std::snprintf(text, sizeof text, "%02d", shownCount);
    DrawResultNumberText(1050, 505, text, 10, numberSheet);
    const PlayerCharaRecord& best = GetSideCharaRecord(LocalSide(), LocalInfo().chara);
    std::snprintf(text, sizeof text, "%d", int32_t(best.bestWins));
    // Right-aligned by hand at 16 pixels per character: a three-digit number starts at 1034 and
    // ends at 1082.
    DrawFontText(1082 - 16 * int32_t(std::strlen(text)), 579, text, nullptr, 0xFFFFFFFF, 10, 0, 100, 100, -1);
    // The closing sound waits longer the more wins there are: with 10 wins it plays at draw 270,
    // after the last icon at 215.
    if (drawCount == 5 * resultCount + kTotalsFrame) CSoundEffect_Manager::PlaySystemSe(157);
}

void CAcResultScene::Render()
{
    if (uploadMessage != -1) DrawNetworkDialog();
    script.CallTableFunction(kScriptTable, "Render");
    if (dialog != nullptr) dialog->Draw();
    if (face != nullptr) DrawTextureRect(nullptr, face, 80, 120, 512, 512, 0, 0, 512, 512, 0xFFFFFFFF, 0, 5, true);
    // Counted before the panels run, so they see 1 on the first draw.
    ++drawCount;
    switch (kind) {
    case kAcKindScore: DrawScorePanel(); break;
    case kAcKindTime: DrawTimePanel(); break;
    case kAcKindSurvival: DrawSurvivalPanel(); break;
    default: break;
    }
    // Drawn last but on layer 0, so it lies behind the panels on layers 9 and 10. The fade on
    // layer 900 covers them and the dialogs on layer 500.
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF102030, 0, true);
    // The fade is scaled to an alpha byte: 10000 gives 255 and 5000 gives 127.
    if (fade != 0) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(fade * 255 / 10000) << 24, 900, true);
}

// Runs before each Start as well as at the end, so it must cope with a scene that holds nothing;
// setting the pointers to null keeps a texture from being released twice.
void CAcResultScene::Finalize()
{
    for (D3DTEX_ST** texture : {&face, &numberSheet, &iconSheets[0], &iconSheets[1]}) {
        ReleaseTexture(*texture);
        *texture = nullptr;
    }
    dialog.reset();
    uploadMessage = -1;
    drawCount = 0;
    for (auto& table : rowCounters) table.fill(0);
    // The script's own Finalize has to run while the script is still loaded.
    script.CallTableFunction(kScriptTable, "Finalize");
    script.Unload();
}

int32_t AcResultSceneProc()
{
    SceneState& scene = GetSceneState();
    CAcResultScene& result = g_scene;
    // A nonzero entry parameter marks the first call for this screen. It is cleared at once, so
    // the setup, the records and the achievements are handled once.
    if (scene.entryParameter != 0) {
        const int32_t id = scene.sceneId;
        scene.entryParameter = 0;
        result.Finalize();
        // An id other than the score and time screens is treated as survival.
        result.Start(id == kAcResultScore ? kAcKindScore : id == kAcResultTime ? kAcKindTime : kAcKindSurvival);
        // The run's totals and mode achievements, once per result screen.
        TakeBattleRecordWords();
        CheckModeAchievements();
    }
    const bool over = result.Update();
    result.Render();
    if (!over) return 1;
    const bool survival = result.kind == kAcKindSurvival;
    result.Finalize();
    // A survival run always ends in the game clear; score and time attack only once the course
    // was cleared.
    LeaveResult(survival || GetAfterBattleState().resultCode == kMatchResultCleared);
    return 1;
}
