/*
 * Runs the online profile screen and the replay flow as a state machine that Update advances and
 * Draw follows. A confirmed question starts a cloud or leaderboard download; ParseReplayData
 * decodes the bytes in downloadBuffer into record plus the position of the input data, and the
 * information dialog then offers saving or playback. Playback reads a copy in playBuffer while the
 * board waits for ReturnFromPlayback. RequestClose leaves a flag that is read as dialogs and
 * downloads end, and two running flags tell Reset which requests it still has to release.
 */
#include "code/scene/networkmenucs/resources/cards/replayboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/savedata/replaysavedata.h"
#include "code/scene/endmenu/vsrepsavemenu.h"
#include "code/scene/networkmenucs/inroom/roomsettingchange.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/ranking/rankingboards.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netnowloading.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/leaderboardtable.h"
#include "network/match/matchrecords.h"
#include "network/profile/networkprofile.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/storefront/accountcache.h"
#include "platform/storefront/steam.h"
#include "platform/storefront/steamsession.h"

namespace {

// The signed-in player's storefront account: the own profile's target and the side the decoded
// replay marks as the viewer's. (The network layer learns its own account only when a match
// session starts, so it cannot stand in for it in the menus.)
uint64_t LocalAccount()
{
    uint64_t id = 0;
    GetLocalAccountId(&id);
    return id;
}

constexpr int32_t kQuestionMessage = 109;
constexpr int32_t kDownloadingMessage = 110;
constexpr int32_t kFailureMessage = 112;
constexpr int32_t kOtherVersionMessage = 113;
constexpr int32_t kMessageLayer = 900;
constexpr int32_t kBoardNowLoadingPriority = 1170;
// The board's parts over the layer it is drawn on: the dim behind it, the panel, the dialogs.
constexpr int32_t kPanelLayerOffset = 1, kDialogLayerOffset = 30;
// The cloud data slot read from the target's account. It is unrelated to the local save number
// below, which happens to have the same value.
constexpr int32_t kCloudReplaySlot = 2;
// The replay save of a downloaded replay.
constexpr int32_t kDownloadedReplaySave = 2;

ReplayInfoDialogInput ReadDialogInput()
{
    CPadState pad;
    ReadOnlineMenuPad(pad);
    return ReplayInfoDialogInputOf(pad);
}

}  // namespace

CReplayBoard::CReplayBoard()
{
    // Reset reads the two running flags before it clears anything, so this call depends on their
    // in-class false initialisers.
    Reset();
}

CReplayBoard::~CReplayBoard()
{
    ReleaseLargeData();
    if (cloudRunning_) ReleaseCloudSlot(0);
}

void CReplayBoard::Reset()
{
    // Running requests end before the fields they work with are cleared: the destination entry and
    // the download buffer below belong to a large-data download.
    ReleaseLargeData();
    if (cloudRunning_) ReleaseCloudSlot(0);
    cloudRunning_ = false;
    state = kIdle;
    active = watchRequested = jumpByte = inactiveByte = pageByte = infoPanelClosed = 0;
    jumpState = kList;
    targetAccount = 0;
    std::memset(targetText, 0, sizeof targetText);
    profileKind = -1;
    source = kReplayFromCloud;
    destination = nullptr;
    replayAvailable = replayDisabled = saveAllowed = ownProfile = false;
    closeRequested = closeAfterAction = reopenAfterPlayback = recordKept = false;
    noticeConfirmed_ = false;
    downloadBuffer.clear();
    record = CReplayMatchInfo{};
    inputAt = inputLength = 0;
    infoDialog.Reset();
    panel.ResetState();
    playBuffer.assign(kPlayBufferBytes, 0);
    filter = ReplaySearchConditions{};
    filterApplied = false;
    statistics.Clear();
    filterWindow.Reset();
    displayRecord = CNetworkProfileBoardRecord{};
}

bool CReplayBoard::Open()
{
    Reset();
    active = 1;
    targetAccount = LocalAccount();
    std::snprintf(targetText, sizeof targetText, "%llu", static_cast<unsigned long long>(targetAccount));
    profileKind = 4;
    saveAllowed = true;
    source = kReplayFromCloud;
    ownProfile = true;
    // The profile's registered replay: the one the replay board took from a match.
    replayAvailable = GetLocalProfile().stored.matchFlag != 0;
    replayDisabled = !replayAvailable;
    // The panel shows the own profile, ready at once, with its whole match log.
    CNetworkProfileSummary own;
    // The summary is a local built from the profile and marked ready, so the own profile needs no
    // request before the panel opens.
    own.BuildFrom(GetLocalProfile(), kProfileReady);
    GetRankingPageData().CopyProfileIn(own);
    panel.Open(2, &GetLocalProfile().matchLog);
    state = kList;
    return replayAvailable;
}

void CReplayBoard::OpenAt(int32_t boardState)
{
    state = boardState;
    active = boardState == kClosed ? 0 : 1;
    watchRequested = 0;
    pageByte = 0;
}

void CReplayBoard::OpenForUser(uint64_t account, int32_t kind, int32_t replaySource, CNetworkLeaderboardQuery* entry,
                               bool prepareBuffer, bool openOverlay, bool askAtOnce)
{
    // Reset comes first because it also clears the target, the source and the destination that are
    // set below.
    Reset();
    active = 1;
    targetAccount = account;
    std::snprintf(targetText, sizeof targetText, "%llu", static_cast<unsigned long long>(account));
    profileKind = kind;
    source = replaySource;
    destination = entry;
    saveAllowed = true;
    if (source == kReplayFromLargeData && prepareBuffer && destination != nullptr) {
        // The entry is given this vector's storage. UpdateLargeDownload later trims the same
        // vector to the received length and decodes it, so it must not be reallocated while the
        // entry still uses it.
        downloadBuffer.assign(CNetworkLeaderboardQuery::kDataCapacity, 0);
        destination->AttachData(downloadBuffer.data());
        replayAvailable = true;
    }
    ownProfile = account == LocalAccount();
    // The downloads' now-loading animation shows above the board's dialogs.
    SetNowLoadingPriority(kBoardNowLoadingPriority);
    if (openOverlay) {
        OpenUserProfile();
    } else if (askAtOnce) {
        closeAfterAction = true;
        // Reset cleared replayAvailable, so the question is reached when the branch above attached
        // a buffer. Otherwise the board stays idle although active is 1.
        if (!replayDisabled && replayAvailable) AskForReplay();
    }
}

void CReplayBoard::OpenUserProfile()
{
    // A value left from an earlier visit would make Update close the board in the frames before
    // the overlay is first reported as shown.
    overlaySeen_ = false;
    state = kOverlay;
    // Without a storefront there is no page to wait for.
    if (!plx::Steam::GetInstance().OpenUserOverlay(targetAccount)) Close();
}

void CReplayBoard::AskForReplay()
{
    PlayDecideSe();
    ShowNetworkDialog(kQuestionMessage, 0, kMessageLayer);
    state = kQuestion;
}

void CReplayBoard::Close()
{
    // Aborts a large-data request that still runs, then parks the board in a state that Update and
    // Draw ignore. The other fields keep their values until the next Reset.
    ReleaseLargeData();
    state = kClosed;
    active = 0;
}

void CReplayBoard::RequestClose()
{
    // Nothing is cut off here: a running download, save or dialog finishes its own state first,
    // and that state then finds the flag and closes the board.
    closeRequested = true;
    infoPanelClosed = 1;
    panel.Close();
}

void CReplayBoard::BackToProfile()
{
    // closeAfterAction marks a board opened just to ask about one replay. It has no profile to
    // return to, so the end of its dialog ends the board.
    if (closeAfterAction || closeRequested) {
        Close();
        return;
    }
    state = kList;
}

void CReplayBoard::Fail()
{
    // The failure state is entered with or without the notice, so UpdateNotice makes the final
    // move to the profile or to the closed state in both cases.
    if (!closeRequested) ShowNetworkDialog(kFailureMessage, 0, kMessageLayer);
    state = kFailure;
}

void CReplayBoard::Update()
{
    // The idle, closed and handed-over states have no step here. The last one is left through
    // ReturnFromPlayback, which the owner has to call.
    switch (state) {
    case kList: UpdateProfile(); return;
    case kFilter: UpdateFilter(); return;
    case kQuestion: UpdateQuestion(); return;
    case kCloudDownload: UpdateCloudDownload(); return;
    case kLargeDownload: UpdateLargeDownload(); return;
    case kFailure:
    case kOtherVersion: UpdateNotice(); return;
    case kInfoDialog: UpdateInfoDialog(); return;
    case kSaving:
    case kAfterSave: UpdateSaving(); return;
    case kOverlay:
        // The overlay is reported shown a frame after the request; the board waits until it has
        // been shown and closed again.
        if (GetSteamSessionManager().IsOverlayActive()) overlaySeen_ = true;
        else if (overlaySeen_) Close();
        return;
    default: return;
    }
}

void CReplayBoard::UpdateQuestion()
{
    if (UpdateNetworkDialog()) return;
    // This flow reads the dialog's cancelled flag as the confirming answer, and it must be read
    // before the dialog is closed. UpdateNotice does the same.
    const bool confirmed = IsNetworkDialogCancelled();
    CloseNetworkDialog();
    if (!confirmed || closeRequested) {
        BackToProfile();
        return;
    }
    if (source == kReplayFromLargeData) {
        if (!RequestReplayData()) {
            Fail();
            return;
        }
        ShowNetworkDialog(kDownloadingMessage, 0, kMessageLayer);
        state = kLargeDownload;
        return;
    }
    CNpAccountId target;
    target.valid = 1;
    target.id = targetAccount;
    // The copy takes the full size of the destination array, so that array must not be larger than
    // the 64 bytes of targetText.
    std::memcpy(target.text, targetText, sizeof target.text);
    if (!RequestDataDownload(target, kCloudReplaySlot)) {
        Fail();
        return;
    }
    // Set once the request has started; from here until the download is evaluated, Reset and the
    // destructor release the cloud slot.
    cloudRunning_ = true;
    ShowNetworkDialog(kDownloadingMessage, 0, kMessageLayer);
    state = kCloudDownload;
}

bool CReplayBoard::RequestReplayData()
{
    // These checks run before the request is allocated, so a refusal leaves nothing to free. The
    // entry needs an attached buffer, and the table slot must not be in use by another request.
    if (largeDataRunning_ || destination == nullptr || destination->data == nullptr ||
        IsLeaderboardSlotIssued(kLargeDataSlot)) {
        return false;
    }
    auto* request = new CNpCppWebApiLeaderboardsGetLargeDataByObjectId();
    // The object id is the entry's content handle: a text that is no number refuses the request.
    request->SetObjectId(destination->name);
    request->SetBuffer(destination->capacity);
    // The old length goes before the request starts, so a download that fails cannot leave the
    // entry describing earlier data.
    destination->length = 0;
    if (!StartLeaderboardSlotRequest(kLargeDataSlot, kBoardSlotLargeData, request)) {
        ReleaseLeaderboardSlot(kLargeDataSlot);
        return false;
    }
    largeDataRunning_ = true;
    return true;
}

CNpCppWebApiLeaderboardsGetLargeDataByObjectId* CReplayBoard::LargeDataRequest() const
{
    // The leaderboard table owns the request; leaving the online service may have released it.
    if (!largeDataRunning_ || GetLeaderboardSlotKind(kLargeDataSlot) != kBoardSlotLargeData) return nullptr;
    // The kind check above and this cast both guard against a slot that has since been given to
    // something else; callers treat null as a request that is gone.
    return dynamic_cast<CNpCppWebApiLeaderboardsGetLargeDataByObjectId*>(GetLeaderboardSlotRequest(kLargeDataSlot));
}

void CReplayBoard::ReleaseLargeData()
{
    if (!largeDataRunning_) return;
    if (CNpCppWebApiLeaderboardsGetLargeDataByObjectId* request = LargeDataRequest()) {
        // The abort needs the request object, so it comes before the slot is released. When the
        // table has already dropped the request, clearing the flag is all that remains.
        request->Abort();
        ReleaseLeaderboardSlot(kLargeDataSlot);
    }
    largeDataRunning_ = false;
}

void CReplayBoard::UpdateCloudDownload()
{
    UpdateSharedNowLoading();
    UpdateNetworkDialog();
    // The result is looked at when the request has ended and the downloading notice has been taken
    // down. Until then each frame returns here or at the next line, and the slot keeps its data.
    if (PollCloudStorageRequest(0)) return;
    if (CloseNetworkNoticeAfter(1)) return;
    CloseNetworkDialog();
    cloudRunning_ = false;
    const bool ok = GetCloudSlotResult(0) >= 0 && IsDownloadPresent() == 1;
    // Anything above the limit is cut: a reported size of 40,000 gives 31,744. A failed request
    // and an empty download both end up as size 0 and take the failure path.
    const size_t size = ok ? std::min(GetDownloadedSize(), kCloudDownloadLimit) : 0;
    if (size == 0) {
        ReleaseCloudSlot(0);
        Fail();
        return;
    }
    downloadBuffer.assign(size, 0);
    const bool copied = CopyDownloadedData(downloadBuffer.data(), size);
    // The slot is released after the copy, because the copy reads the downloaded data, and before
    // the result is checked, so both outcomes free it.
    ReleaseCloudSlot(0);
    if (!copied) {
        Fail();
        return;
    }
    ParseReplayData(false, true);
}

void CReplayBoard::UpdateLargeDownload()
{
    UpdateSharedNowLoading();
    UpdateNetworkDialog();
    // Fetched again every frame instead of being kept, since the table may drop the request in
    // between. A null request skips the polling and counts as a failed download.
    CNpCppWebApiLeaderboardsGetLargeDataByObjectId* request = LargeDataRequest();
    if (request != nullptr && PollLeaderboardRequest(kLargeDataSlot)) return;
    if (CloseNetworkNoticeAfter(1)) return;
    CloseNetworkDialog();
    const bool ok = request != nullptr && GetLeaderboardResult(kLargeDataSlot) >= 0 && request->IsDone();
    // The total is signed, so a negative value becomes 0 before the conversion to size_t, where it
    // would turn into a huge length.
    const size_t received = ok ? size_t(std::max<int64_t>(request->Total(), 0)) : 0;
    // A download larger than the destination is not copied, and then nothing is decoded: the
    // buffer's previous content is no replay of this entry.
    const bool stored = received > 0 && received <= request->Data().size() && destination != nullptr &&
                        destination->StoreData(request->Data().data(), received);
    // Released after StoreData has read the request's bytes; the request pointer must not be used
    // past this line.
    if (request != nullptr) ReleaseLeaderboardSlot(kLargeDataSlot);
    largeDataRunning_ = false;
    if (!stored) {
        Fail();
        return;
    }
    downloadBuffer.resize(destination->length);
    ParseReplayData(false, true);
}

void CReplayBoard::ParseReplayData(bool reopen, bool checkVersion)
{
    // Coming back from playback needs no decoding: record and the input position are still those
    // of the last accepted replay.
    if (reopen) {
        if (recordKept) infoDialog.Reopen();
        state = kInfoDialog;
        return;
    }
    DecodedReplayBlob decoded;
    const ReplayBlobStatus status =
        DecodeReplayBlob(downloadBuffer, LocalAccount(), ownProfile, checkVersion, decoded);
    if (status == ReplayBlobStatus::WrongVersion) {
        ShowNetworkDialog(kOtherVersionMessage, 0, kMessageLayer);
        state = kOtherVersion;
        return;
    }
    if (status != ReplayBlobStatus::Ok) {
        LogDataError("CReplayBoard", __LINE__, "downloaded replay of %zu bytes refused (%d)", downloadBuffer.size(),
                      int(status));
        recordKept = false;
        Fail();
        return;
    }
    record = decoded.info;
    // The decoded input is a view into downloadBuffer and is kept as an offset and a length.
    // Saving and playback read through them later, so the buffer has to stay unchanged until then.
    inputAt = size_t(decoded.inputData.data() - downloadBuffer.data());
    inputLength = decoded.inputData.size();
    recordKept = true;
    SetUpDialog();
}

void CReplayBoard::SetUpDialog()
{
    // Mode 0 makes the dialog's first choice a save. Mode 1, used when saving is not available,
    // makes the same choice start playback.
    const int32_t mode = IsReplaySaveAvailable() ? 0 : 1;
    infoDialog.Setup(&record, mode, saveAllowed, nullptr);
    infoDialog.Open();
    state = kInfoDialog;
}

void CReplayBoard::UpdateNotice()
{
    if (UpdateNetworkDialog()) return;
    noticeConfirmed_ = IsNetworkDialogCancelled();
    CloseNetworkDialog();
    // Decoding again without the version check uses the bytes already in downloadBuffer, so
    // accepting the other version costs no second download.
    if (state == kOtherVersion && noticeConfirmed_ && !closeRequested) {
        // The player opens the replay of another version anyway.
        ParseReplayData(false, false);
        return;
    }
    BackToProfile();
}

void CReplayBoard::UpdateInfoDialog()
{
    if (infoDialog.Update(ReadDialogInput())) return;
    if (closeRequested) {
        Close();
        return;
    }
    // This choice plays the replay and returns to the dialog afterwards, while playback by the
    // first choice in mode 1 goes back to the profile or closes.
    if (infoDialog.secondChoice) {
        infoDialog.Close();
        HandOverForPlayback(true);
        return;
    }
    if (infoDialog.firstChoice && infoDialog.mode == 0) {
        const ReplaySaveTime now = ReplaySaveLocalTime();
        const auto image = WriteReplayMatchImage(record);
        const std::span<const uint8_t> input(downloadBuffer.data() + inputAt, inputLength);
        // The pad number becomes a one-bit mask: pad 2 gives 4. A negative number is raised to 0
        // and gives 1, as shifting by a negative count is undefined.
        BeginReplaySave(kDownloadedReplaySave, 1u << std::max(GetControllingPad(), 0), 0, now, image, input);
        state = kSaving;
        return;
    }
    if (infoDialog.firstChoice) {
        HandOverForPlayback(false);
        return;
    }
    BackToProfile();
}

void CReplayBoard::UpdateSaving()
{
    if (state == kSaving) {
        UpdateSharedNowLoading();
        UpdateReplaySaveDialog();
        // State 1 is the running save. Any other value moves on, so a failed save also leads back
        // to the dialog, one Update later.
        if (GetSaveDataReplay().State() == 1) return;
        state = kAfterSave;
        return;
    }
    // After the save the dialog shows the replay again.
    ParseReplayData(false, false);
}

void CReplayBoard::UpdateProfile()
{
    displayRecord.Build(GetLocalProfile(), profileKind, ownProfile, !replayDisabled && replayAvailable);
    // A player who qualifies for the counter mark shows it on the card.
    panel.boardData.specialMark = displayRecord.qualified;
    panel.Update();
    // Close is repeated each frame until the panel reports that it has finished or was reset; the
    // board closes after that.
    if (closeRequested) {
        panel.Close();
        if (panel.state == PlayerInfoPanelState::kFinished || panel.state == PlayerInfoPanelState::kReset) Close();
        return;
    }
    const bool replayChosen = panel.profileRequest;
    // The request is consumed even when no replay can be offered, otherwise it would still be set
    // on the next frame.
    panel.profileRequest = false;
    if (replayChosen && !replayDisabled && replayAvailable) {
        AskForReplay();
        return;
    }
    if (panel.finished || panel.state == PlayerInfoPanelState::kReset) {
        Close();
        return;
    }
    CPadState pad;
    ReadOnlineMenuPad(pad);
    if (panel.state == PlayerInfoPanelState::kShowingPages && panel.page == CNetworkPlayerInfoPanel::kActivityPage && pad.TestStart(1)) {
        PlayDecideSe();
        filterWindow.Open(filter);
        state = kFilter;
    }
}

void CReplayBoard::UpdateFilter()
{
    // The window cannot be answered any more but still runs to its end, and its result is dropped
    // below.
    if (closeRequested) filterWindow.inputLocked = true;
    if (filterWindow.Update()) return;
    if (closeRequested) {
        Close();
        return;
    }
    if (filterWindow.confirmed) {
        // Kept so that the next opening of the window starts from these conditions.
        filter = filterWindow.result;
        filterApplied = true;
        // The profile's matches that pass the conditions; a character outside the display order
        // keeps none.
        const int32_t character =
            filter.oneCharacter != 0 && filter.characterPosition >= 0 ? GetCharaAtOrderPos(filter.characterPosition) : -1;
        CMatchLogFilter kept;
        kept.Set(filter.matchCount, filter.dates, filter.oneCharacter, character, filter.results);
        statistics.BuildFiltered(kept, GetLocalProfile().matchLog);
        panel.RefreshActivity(&statistics);
    }
    filterWindow.Reset();
    BackToProfile();
}

void CReplayBoard::HandOverForPlayback(bool reopen)
{
    watchRequested = 1;
    // Clears the whole buffer, since an input shorter than the previous replay's would leave old
    // bytes behind it.
    std::fill(playBuffer.begin(), playBuffer.end(), uint8_t(0));
    const auto image = WriteReplayMatchImage(record);
    std::copy(image.begin(), image.end(), playBuffer.begin());
    // The input may fill the gap up to the time header, 31,352 - 632 = 30,720 bytes. Longer input
    // is cut there and cannot run into the header.
    const size_t length = std::min(inputLength, kPlayTimeAt - kPlayInputAt);
    std::copy_n(downloadBuffer.begin() + std::ptrdiff_t(inputAt), length, playBuffer.begin() + kPlayInputAt);
    const ReplaySaveTime now = ReplaySaveLocalTime();
    const auto header = ReplaySaveTimeHeader(now);
    std::copy(header.begin(), header.end(), playBuffer.begin() + kPlayTimeAt);
    reopenAfterPlayback = reopen;
    state = kHandedOver;
}

void CReplayBoard::ReturnFromPlayback()
{
    watchRequested = 0;
    // The replay's playback ran under its own rounds and time: the room's own come back, so a
    // room battle after the replay keeps the room's rules.
    CopyRoomRulesToBattle(GetCurrentRoomSettings());
    // The dialog can return only with a decoded record; without one the board goes to the profile
    // or closes.
    if (reopenAfterPlayback && recordKept) {
        ParseReplayData(true, false);
        return;
    }
    BackToProfile();
}

void CReplayBoard::Draw(int32_t layer, bool skip)
{
    if (state == kIdle || state == kClosed) return;
    const int32_t dialogLayer = layer + kDialogLayerOffset;
    // Drawn before the skip test, so a running save keeps its dialog on screen while the rest of
    // the board is hidden.
    if (GetSaveDataReplay().State() == 1) GetSaveDataReplay().Draw(dialogLayer);
    if (skip) return;
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0x64000000u, layer, true);
    // The panel has the focus while it is the board's screen: the profile shown, or behind the
    // storefront's overlay; the board's dialogs have it otherwise.
    panel.focus = state == kList || state == kOverlay;
    // Behind the storefront's overlay the board shows the dim alone, without panel or dialogs.
    if (state == kOverlay) return;
    // A board opened for a single question never opened the panel, so there is none to draw.
    if (!closeAfterAction) {
        CNetworkPlayerInfoPanel::SetPanelLayer(layer + kPanelLayerOffset);
        panel.Draw(true);
    }
    SetNetworkDialogPriority(dialogLayer);
    infoDialog.Draw(dialogLayer);
    // While a download or the save runs the now-loading animation shows, under the notice. The
    // notice is drawn once, after it.
    if (state == kCloudDownload || state == kLargeDownload || state == kSaving) DrawSharedNowLoading();
    DrawNetworkDialog();
    if (state == kFilter) filterWindow.Draw(dialogLayer);
}
