/*
 * Runs the screen that lists recorded matches: it loads texts and graphics, reads the records,
 * takes input and leaves for the title or a playback. Update moves a numbered state through
 * loading (0 to 2), browsing (3), dialogs and connection waits, and leaving (6, 17, 19), while
 * Draw chooses what to show from that state. One list object serves two hosts, a scene procedure
 * and a set of calls for embedding in the online menu. Filter, selection, top row and record
 * buffer live in the shared globals, so the place in the list outlasts the list object. Edits are
 * written back once, on leaving.
 */
#include "code/scene/replayviewer/replayviewer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/padinput/padstate.h"
#include "code/savedata/replaysavedata.h"
#include "code/scene/networkmenucs/networkconnectdialog.h"
#include "code/scene/networkmenucs/ranking/rankingcaptions.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "platform/storefront/accountcache.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace rr = replayrecord;

namespace {

constexpr int32_t kReplayViewerMoveSe = 150, kReplayViewerDecideSe = 156, kReplayViewerCancelSe = 143;
constexpr int32_t kViewerBgm = 41;
constexpr int32_t kReplayViewerFadeFrames = 12;
constexpr int32_t kDialogLayer = 220;
constexpr int32_t kInfoDialogLayer = 170;
// The top row is kept from selection - 7 to selection, so that the cursor stays inside these rows.
constexpr int32_t kRowsShown = 8;
constexpr uint32_t kReplayViewerWhite = 0xFFFFFFFFu;
constexpr uint32_t kReplayViewerGrey = 0xFF7F7F7Fu;
// The rows show the players' small figures.
constexpr int32_t kRowAvatarPatternSet = 1;

// Text roles.
constexpr int32_t kTextHelp0 = 0, kTextHelp1 = 1, kTextEmpty = 2, kTextFilterAll = 3, kTextFilterProtected = 4,
                  kTextDeleteQuestion = 5, kTextProtectRefused = 6, kTextDeleteRefused = 7, kTextVersus = 8,
                  kTextNewerNotice = 10, kTextLeaveQuestion = 11, kTextConnectQuestion = 12, kTextOlderQuestion = 18,
                  kTextLocalSide1 = 19, kTextKind101 = 20, kTextKind103 = 21, kTextKind102 = 22, kTextHeadingFirst = 23,
                  kTextDefaultSide1 = 28, kTextDefaultSide2 = 29, kTextKind100Prefix = 30;

// The loader job takes no argument, so the list it fills is handed over here. It is set before the
// thread starts, and that list must stay alive until the thread has been joined.
CReplayViewerList* g_replayViewerLoading = nullptr;

void ReplayViewerPlaySe(int32_t element)
{
    CSoundEffect_Manager::PlaySystemSe(element);
}

// Gives the cursor's height for a row counted from the top of the shown rows, not from the start
// of the list: row 0 is at 147 and row 7 at 567. DrawBody places the row itself 30 pixels higher.
int32_t ReplayViewerRowY(int32_t row)
{
    return 147 + 60 * row;
}

// Reads the viewer's text file on the loader thread; a missing file leaves every text null.
int32_t ReplayViewerLoadThread()
{
    CReplayViewerList& list = *g_replayViewerLoading;
    const std::optional<WholeFile> file = ReadWholeFile("System/str_jp/SceneReplayText.csv");
    if (file) {
        // The file's bytes carry no terminator, so a copy gets one, and the parser is given the
        // length without it.
        std::vector<char> text(file->bytes().begin(), file->bytes().end());
        text.push_back('\0');
        CCsvRowList rows;
        rows.Parse(text.data(), text.size() - 1);
        for (int32_t n = 0; n < kReplayViewerTextCount; ++n) {
            const char* cell = rows.GetCell(0, size_t(n));
            // Presence is kept apart from the text, so that Text can tell a missing cell (null)
            // from an empty one (a pointer to an empty string).
            list.textPresent[size_t(n)] = cell != nullptr;
            list.texts[size_t(n)] = cell != nullptr ? cell : "";
        }
    } else {
        LogDataError("ReplayViewerLoadThread", __LINE__, "cannot read System/str_jp/SceneReplayText.csv; the list draws nothing");
    }
    // The online menus' icons, tables, texts and animation sets the list draws with; embedded in
    // the online menu they are the menu's own, already loaded and kept by it.
    if (!list.embedded) {
        GetNetworkMenuResourceData().thread.LoadAll();
        OpenBgmStream(kViewerBgm);
    }
    return 1;
}

// The online menu resource groups the viewer draws with, in load order.
using ViewerGroup = NetworkResourceGroup;
constexpr ViewerGroup kViewerResourceGroups[] = {
    ViewerGroup::NewIconSheet0,       ViewerGroup::NewIconSheet1, ViewerGroup::NewIconSheet3, ViewerGroup::StageSamples,
    ViewerGroup::Texts,               ViewerGroup::WidgetAnimeManagers, ViewerGroup::MenuAnimation,
    ViewerGroup::ListCursors,         ViewerGroup::Avatars,       ViewerGroup::DotFaces,
    ViewerGroup::RandomMenuBackground, ViewerGroup::PlayerBoards};

// The online menus' icon sheet the protection and winner marks are cut from.
D3DTEX_ST* ViewerMarkSheet()
{
    return GetNetworkMenuResourceData().GetTexture(CNetworkMenuResourceData::kNewIcons0);
}

// The information dialog reads every pad, as the list does.
ReplayInfoDialogInput ReadInfoDialogInput()
{
    CPadState pad;
    pad.ReadAll();
    return ReplayInfoDialogInputOf(pad);
}

}  // namespace

// Keeps alpha and red and scales green by 232/255 and blue by 96/255. White 0xFFFFFFFF becomes
// 0xFFFFE860, and black stays black.
uint32_t ReplayGoldTint(uint32_t colour)
{
    const uint32_t green = ((colour >> 8) & 0xFF) * 232 / 255, blue = (colour & 0xFF) * 96 / 255;
    return (colour & 0xFFFF0000u) | (green << 8) | blue;
}

// Writes date fields 0, 1, 3, 4 and 5 and passes over field 2. The padding gives the usual 16
// characters even for a zeroed record, "0000/00/00 00:00", which DrawBody uses to measure the
// column.
std::string ReplayDateText(const uint8_t* record)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", rr::DateField(record, 0), rr::DateField(record, 1),
                  rr::DateField(record, 3), rr::DateField(record, 4), rr::DateField(record, 5));
    return text;
}

// A negative layer only measures: nothing is drawn, but the width is still returned.
int32_t DrawReplayDate(const uint8_t* record, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    const std::string text = ReplayDateText(record);
    if (layer >= 0) DrawFontText(x, y, text.c_str(), nullptr, colour, layer, 0, 100, 100, -1);
    return MeasureKeyGuideText(100, text.c_str(), 100, -1);
}

// ---- the list object -----------------------------------------------------------------------------

CReplayViewerList::CReplayViewerList(bool embeddedForm) : embedded(embeddedForm)
{
    dialog.Setup(4, 0);
    dialog.layer = dialog.secondLayer = kDialogLayer;
    // The standalone viewer sets up the card cache its loader fills (the player boards group);
    // embedded in the online menus it uses theirs.
    if (!embedded) {
        ResetNetworkPlayerBoardCache();
        InitNetworkPlayerBoardSlots();
    }
}

// The loader thread writes into this object, so it has to end before the members go. Release has
// normally joined it already.
CReplayViewerList::~CReplayViewerList()
{
    loader_.Join();
}

// Everything the job reads, the list pointer and the resource groups with their owner, has to be
// in place before the thread starts, because the job uses it without further checks.
void CReplayViewerList::StartLoadThread()
{
    g_replayViewerLoading = this;
    if (!embedded) {
        CNetworkMenuResourceData& resources = GetNetworkMenuResourceData();
        // The loader fills the groups without looking at what is loaded: whatever an online menu
        // kept (a battle or a replay keeps the shared part) is released first.
        resources.Release(CNetworkMenuResourceData::ReleaseScope::kEverything, 0);
        resources.groupList.assign(std::begin(kViewerResourceGroups), std::end(kViewerResourceGroups));
        resources.thread.owner = &resources;
    }
    loader_.SetJob(&ReplayViewerLoadThread);
    // When the thread does not start, the same job runs here on the calling thread. State 0 then
    // finds no running loader and goes on as usual, at the cost of one blocking call.
    if (loader_.Start() == 0) ReplayViewerLoadThread();
}

// Returns null for a number out of range or a cell the file did not have, so callers test before
// drawing. The pointer leads into the list's own strings and must not outlive them.
const char* CReplayViewerList::Text(int32_t n) const
{
    if (n < 0 || n >= kReplayViewerTextCount || !textPresent[size_t(n)]) return nullptr;
    return texts[size_t(n)].c_str();
}

// The join comes first because the loader may still be filling the resources released below.
void CReplayViewerList::Release()
{
    loader_.Join();
    infoDialog.Close();
    infoDialog.Reset();
    // The avatars borrow the online menu's avatar graphics: they let go before those are released.
    for (auto& row : rowAvatars)
        for (CNetworkAvatar& avatar : row) avatar.Release();
    // Only the viewer's groups go: the list is the one its loader walked (none when embedded).
    if (!embedded) GetNetworkMenuResourceData().Release(CNetworkMenuResourceData::ReleaseScope::kListedGroups, 0);
    // From here on Text returns null for every number, which also makes Draw show nothing.
    textPresent.fill(false);
    dialog.Reset();
    // A chosen replay is still read from the record buffer after this list has gone, so the buffer
    // is freed only when nothing is to be played.
    if (playChosen == 0) FreeReplayRecordBuffer();
}

// Update counts stateFrames up before it runs a state, so a state set from within the switch sees
// 1 on its first pass. State 6 uses this to start its fade once.
void CReplayViewerList::SetState(int32_t next)
{
    state = next;
    stateFrames = 0;
}

// Opens a message and enters the state that waits for its answer, given as next. A missing text
// shows an empty message instead of stopping the flow. Kind 1 is used for the questions, where
// item 1 is selected beforehand and result 2 means yes; kind 2 is used for the notices.
void CReplayViewerList::OpenDialog(int32_t kind, int32_t text, int32_t next)
{
    dialog.Setup(kind, 0);
    dialog.layer = dialog.secondLayer = kDialogLayer;
    const char* line = Text(text);
    dialog.SetMessageText(line != nullptr ? line : "", 0);
    if (kind == 1) dialog.SelectItemById(1);
    for (int player = 0; player < 4; ++player) dialog.SetInputOption(0, player);
    dialog.Open();
    SetState(next);
}

// The information of the selected replay (its date, its players and the viewer's own line) with
// the choice to watch it: online matches show the players' cards (mode 2), a room match without an
// uploader mode 4, the others mode 3. The dialog shows the selected row's avatars.
void CReplayViewerList::OpenInfoDialog()
{
    const uint8_t* record = GetSelectedReplayRecord();
    if (record == nullptr) return;
    // The dialog is given the address of this copy, so it is a member and not a local. It also
    // keeps the match data independent of the record buffer.
    infoRecord = ReadReplayMatchImage(std::span<const uint8_t, replaymatch::kImageSize>(record, replaymatch::kImageSize));
    const int32_t kind = infoRecord.kind;
    const int32_t mode = kind == 100 || kind == 101 || kind == 103 ? 2 : kind == 102 ? 4 : 3;
    const ReplayViewerGlobals& g = GetReplayViewerGlobals();
    // The avatars are kept per shown row, so the list position is made relative: selection 10 with
    // top row 5 uses row 5. The clamp keeps the index inside the array.
    const int32_t shownRow = std::clamp(g.selection - g.topRow, 0, kReplayViewerRowsDrawn - 1);
    SetUpRowAvatars(shownRow, infoRecord);
    auto& avatars = rowAvatars[size_t(shownRow)];
    infoDialog.Setup(&infoRecord, mode, false, Text(kTextLocalSide1), {&avatars[0], &avatars[1]});
    helpBarOpen = 0;
    SetState(4);
}

// Both parts are needed: state 0 says the window is no longer up, and a non-zero result says that
// it was answered.
bool CReplayViewerList::DialogClosed(CSceneMessageDlg& d) const
{
    return d.state == 0 && d.result != 0;
}

// Sends the cursor to the selection's place among the shown rows: selection 10 with top row 5 is
// row 5, at height 447. It must follow each change of selection or top row.
void CReplayViewerList::MoveCursor()
{
    const ReplayViewerGlobals& g = GetReplayViewerGlobals();
    cursor.MoveTo(ReplayViewerRowY(g.selection - g.topRow));
}

void CReplayViewerList::Leave()
{
    helpBarOpen = 0;
    SetState(6);
}

// Embedded this is false whatever the watch does, so the list never lets go of a connection that
// belongs to the online menu.
bool CReplayViewerList::OnlineReplay() const
{
    return !embedded && GetOnlineDisconnectWatch().state != ConnectWatchState::kIdle;
}

void CReplayViewerList::LeaveOrOnlineLeave()
{
    if (!OnlineReplay()) {
        Leave();
        return;
    }
    // The online services are let go first: the watch runs its disconnect notice and finishes.
    helpBarOpen = 0;
    // State 13 waits for the watch to finish and only then calls Leave.
    GetOnlineDisconnectWatch().leaveRequest = 1;
    SetState(13);
}

// Handles the input of one frame in a fixed order: lost connection, cancel, filter, movement,
// protection, deletion, the two display toggles, confirm. Most actions return at once, so that a
// later one does not act on a list that has just changed. The toggles fall through, since they
// change only what is drawn, and confirm can still act in the same frame.
void CReplayViewerList::Browse()
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    // A lost connection goes before any input. State 14 holds the list until the watch has
    // finished, then clears the flag.
    if (g.onlineContextLost != 0) {
        helpBarOpen = 0;
        SetState(14);
        return;
    }
    CPadState pad;
    pad.ReadAll();
    if (pad.IsCancelPressed()) {
        ReplayViewerPlaySe(kReplayViewerCancelSe);
        if (embedded) {
            Leave();
            return;
        }
        OpenDialog(1, kTextLeaveQuestion, 5);
        helpBarOpen = 0;
        return;
    }
    // When both buttons arrive in the same frame, next wins.
    const bool next = pad.Test(1u << 4, 1), previous = pad.Test(1u << 5, 1);
    if (next || previous) {
        // Stepping the filter puts selection and top row back to 0, so whether the cursor has to
        // move must be noted before the call.
        const bool moved = g.selection != 0 || g.topRow != 0;
        StepReplayFilter(next ? 1 : -1);
        count = int32_t(g.filtered.size());
        if (moved) MoveCursor();
        ReplayViewerPlaySe(kReplayViewerMoveSe);
        return;
    }
    if (count > 0) {
        // The direction sits in the second byte, numbered as on a keypad: 8 is up and 2 is down. A
        // move that is refused falls through to the buttons below.
        const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
        if ((direction == 8 || direction == 2) && MoveReplaySelection(int32_t(direction))) {
            ReplayViewerPlaySe(kReplayViewerMoveSe);
            MoveCursor();
            return;
        }
    }
    uint8_t* selected = GetSelectedReplayRecord();
    if (pad.Test(1u << 1, 1) && selected != nullptr) {
        ReplayViewerPlaySe(kReplayViewerMoveSe);
        // Protecting is refused once 99 records are protected; taking protection away always
        // succeeds.
        if (!ToggleReplayProtection(selected)) {
            OpenDialog(2, kTextProtectRefused, 7);
            return;
        }
        // Only marks the collection as changed. State 6 writes it back, so several edits cost one
        // save.
        modified = 1;
        return;
    }
    if (pad.Test(1u << 9, 1) && selected != nullptr) {
        ReplayViewerPlaySe(kReplayViewerDecideSe);
        if (rr::IsProtected(selected)) {
            OpenDialog(2, kTextDeleteRefused, 8);
        } else {
            // The pointer into the buffer stays valid while the question is open, because no other
            // state moves the records before state 9 has the answer.
            recordToDelete = selected;
            OpenDialog(1, kTextDeleteQuestion, 9);
        }
        return;
    }
    if (pad.Test(1u << 6, 1)) {
        kindCaption ^= 1;
        ReplayViewerPlaySe(kReplayViewerMoveSe);
    }
    if (pad.Test(1u << 0, 1)) {
        showWinner ^= 1;
        ReplayViewerPlaySe(kReplayViewerMoveSe);
    }
    if (pad.IsConfirm(1) && selected != nullptr) {
        ReplayViewerPlaySe(kReplayViewerDecideSe);
        // Local and other replays open directly, and online kinds need a connection first. A kind
        // in neither group does nothing beyond the sound.
        const uint8_t kind = rr::Kind(selected);
        if (kind == rr::kKindLocal || kind == rr::kKindOther) {
            OpenInfoDialog();
        } else if (rr::IsOnlineKind(kind)) {
            // An online replay needs the online services: the player is asked before connecting.
            if (GetOnlineDisconnectWatch().connected != 0) {
                OpenInfoDialog();
            } else {
                OpenDialog(1, kTextConnectQuestion, 11);
                helpBarOpen = 0;
            }
        }
    }
}

// Runs one frame: the shared services first, then a waiting stop request, then a single state. It
// returns kRunning until state 19 and a negative result from then on, on which the host deletes
// the list.
int32_t CReplayViewerList::Update()
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    CSaveDataReplay& collection = GetSaveDataReplay();
    // The collection's load or write-back flow runs its message windows while the viewer waits.
    if (collection.State() == 1) collection.Update();
    ++frameCounter;
    ++stateFrames;
    // A connection that ends while a replay is handled online loses the online context.
    CNetworkConnectDialog& watch = GetOnlineDisconnectWatch();
    if (g.onlineContext != 0 && !embedded && watch.state == ConnectWatchState::kFinished) {
        g.onlineContext = 0;
        g.onlineContextLost = 1;
    }
    GetNowLoading().Update();
    if (!embedded) StepScreenFade();
    StepNetworkPlayerBoardCache();
    cursor.Update();
    // The key guide shows while the list takes input.
    if (helpBarOpen != 0 && !helpBar.shown) {
        std::string help;
        // Joins the two help texts with three spaces. If one is missing, the other stands alone
        // without a separator.
        for (int32_t n : {kTextHelp0, kTextHelp1})
            if (const char* t = Text(n)) help += std::string(help.empty() ? "" : "   ") + t;
        helpBar.OpenText(help.c_str());
        helpBar.layer = (embedded ? 120 : 20) + 5;
    } else if (helpBarOpen == 0 && helpBar.shown) {
        helpBar.Close();
    }
    helpBar.Update();
    // The states left out are loading, reading, waiting for the connection watch, and leaving. A
    // stop request made in one of them stays set and is met as soon as a listed state comes up.
    const bool honoursStop = state == 3 || state == 4 || state == 5 || (state >= 7 && state <= 11) || state == 15 ||
                             state == 16 || state == 18;
    if (honoursStop && stopRequest != 0) {
        LeaveOrOnlineLeave();
    }
    if (!embedded) {
        UpdateOnlineDisconnectWatch();
        CReplayViewerBackground::Get().Update();
        UpdateRandomMenuBackground();
    }
    switch (state) {
    case 0:
        // The texts and graphics belong to the loader until it has ended, so nothing reads them
        // before the join.
        if (loader_.IsRunning() != 0) break;
        loader_.Join();
        if (!embedded) {
            StartScreenFadeIn(kReplayViewerFadeFrames);
            // The loader opened this stream, so it can start only after the join above.
            StartBgm();
        }
        cursor.Open(ReplayViewerRowY(g.selection - g.topRow));
        SetState(1);
        break;
    case 1:
        if (!embedded && IsScreenFading()) break;
        // The buffer starts empty: a missing or unreadable collection lists nothing.
        AllocReplayRecordBuffer();
        // The load is given the address of the buffer pointer, so the buffer has to be allocated
        // first. State 2 waits for the outcome.
        collection.BeginReplayImageLoad(0xF, &g.buffer);
        SetState(2);
        break;
    case 2: {
        // State 1 of the collection means it is still busy, and a negative state means it failed.
        // On failure the viewer leaves without showing a list.
        if (collection.State() == 1) break;
        if (collection.State() < 0) {
            LeaveOrOnlineLeave();
            break;
        }
        recordsRead = 1;
        count = BuildReplayFilterList(g.filter);
        // The filter remembered from the last visit may match nothing any more. Filter 0 then
        // shows all records instead of an empty list.
        if (count == 0 && g.filter != 0) {
            g.filter = 0;
            count = BuildReplayFilterList(0);
        }
        // The place of the last visit, kept inside the list as read now.
        g.selection = std::clamp(g.selection, 0, std::max(count - 1, 0));
        // With 10 records, a remembered selection of 12 becomes 9, and the top row is held between
        // 2 and 9. An empty list gives 0 for both.
        g.topRow = std::clamp(g.topRow, std::max(g.selection - (kRowsShown - 1), 0), g.selection);
        // Start and end are the same, so the cursor is set in place and does not glide from the
        // row it was opened at in state 0.
        cursor.yMover.StartInt(ReplayViewerRowY(g.selection - g.topRow), ReplayViewerRowY(g.selection - g.topRow), 1, 1.0f);
        listShown = 1;
        helpBarOpen = 1;
        bool newer = false;
        // Looks through the whole buffer and not the filtered list, so that a filter cannot hide a
        // record with a higher version. One such record is enough to show the notice, after which
        // state 10 leaves.
        for (size_t n = 0; n < rr::kCount; ++n) {
            const uint8_t* record = ReplayRecordAt(n);
            if (record != nullptr && !rr::IsEmpty(record) && rr::Version(record) > rr::kCurrentVersion) newer = true;
        }
        if (newer) {
            listShown = 0;
            OpenDialog(2, kTextNewerNotice, 10);
        } else {
            SetState(3);
        }
        break;
    }
    case 3: Browse(); break;
    case 4:
        // Goes on only once the information dialog has closed. Its first choice means watch; any
        // other ending returns to the list.
        if (infoDialog.Update(ReadInfoDialogInput())) break;
        helpBarOpen = 1;
        if (!infoDialog.firstChoice) {
            SetState(3);
        } else if (const uint8_t* record = GetSelectedReplayRecord(); record == nullptr) {
            SetState(3);
        } else if (const std::string why = CheckReplayRecordPlayable(record); !why.empty()) {
            // A record whose replay cannot be played is refused here, before the screen is left.
            std::fprintf(stderr, "replay record not played: %s\n", why.c_str());
            ReplayViewerPlaySe(kReplayViewerCancelSe);
            SetState(3);
        } else if (rr::Version(record) >= rr::kCurrentVersion) {
            // A record of the current version plays without a further question, while an older one
            // is asked about in state 18. The flag is set before leaving because state 17 and
            // Release both decide by it.
            playChosen = 1;
            Leave();
        } else {
            OpenDialog(1, kTextOlderQuestion, 18);
        }
        break;
    case 5:
    case 18:
        dialog.Update();
        if (!DialogClosed(dialog)) break;
        // Result 2 is yes. States 5 and 18 share the waiting and the way back, and differ only in
        // what yes does: leave, or play the older record.
        if (dialog.result == 2) {
            if (state == 18) {
                playChosen = 1;
                Leave();
            } else {
                LeaveOrOnlineLeave();
            }
        } else {
            helpBarOpen = 1;
            SetState(3);
        }
        break;
    case 7:
    case 8:
    case 15:
    case 16:
        dialog.Update();
        if (DialogClosed(dialog)) SetState(3);
        break;
    case 9:
        dialog.Update();
        if (!DialogClosed(dialog)) break;
        if (dialog.result == 2) {
            // Deletion compacts the buffer and rebuilds the filtered list, adjusting selection and
            // top row. The count and the cursor therefore have to be refreshed after it.
            DeleteReplayRecord(recordToDelete);
            count = int32_t(g.filtered.size());
            modified = 1;
            MoveCursor();
        }
        // Dropped on either answer. After a deletion the same address holds another record or a
        // cleared slot.
        recordToDelete = nullptr;
        SetState(3);
        break;
    case 10:
        dialog.Update();
        if (DialogClosed(dialog)) LeaveOrOnlineLeave();
        break;
    case 11:
        dialog.Update();
        if (!DialogClosed(dialog)) break;
        if (dialog.result == 2) {
            // Yes: the disconnect watch signs in and connects, and watches from then on.
            StartOnlineDisconnectWatch(0);
            helpBarOpen = 0;
            SetState(12);
        } else {
            helpBarOpen = 1;
            SetState(3);
        }
        break;
    case 12:
        // Connected is tested before finished, so the dialog opens as soon as the connection
        // stands. If the watch ends without one, the list takes input again and the replay stays
        // unopened.
        if (watch.connected != 0) {
            // From now on the rows show account names, and a later end of the connection is
            // noticed as a lost context.
            g.onlineContext = 1;
            OpenInfoDialog();
        } else if (watch.finished != 0) {
            helpBarOpen = 1;
            SetState(3);
        }
        break;
    case 13:
        if (watch.finished == 0) break;
        g.onlineContext = 0;
        Leave();
        break;
    case 14:
        // Only after the watch has ended is the loss forgotten; clearing it earlier would let
        // Browse take input too soon. The context is already 0, so the rows show the viewer's own
        // words for the players.
        if (watch.finished == 0) break;
        g.onlineContextLost = 0;
        helpBarOpen = 1;
        SetState(3);
        break;
    case 6:
        if (stateFrames == 1 && !embedded) StartScreenFade(kReplayViewerFadeFrames);
        if (modified != 0) {
            // Cleared right after the save begins, because this state runs again every frame until
            // the save has ended and would otherwise start it anew.
            collection.BeginReplayImageSave(0xF, g.buffer);
            modified = 0;
        }
        // Holds the viewer until the write is done and, on its own, the screen has faded out.
        if (collection.State() == 1 || (!embedded && IsScreenFading())) break;
        {
            CNowLoading& loading = GetNowLoading();
            loading.Restart(20, loading.blackScreen);
        }
        // The card loader is stopped before state 17, which waits until the cache is no longer
        // active.
        StopNetworkPlayerBoardLoader();
        SetState(17);
        break;
    case 17:
        // The cards' textures go before the viewer leaves; a cache never set up has none.
        if (GetNetworkPlayerBoardCache().cacheState == CNetworkPlayerBoardCache::Cache::kActive) break;
        if (!embedded) StopBgm();
        result = kLeave;
        if (playChosen != 0) {
            // Embedded, the list hands the chosen replay to the online menu, which plays it as it
            // leaves; the viewer scene plays it itself.
            if (embedded || StartReplayPlayback(g.onlineContext != 0 ? 1 : 0, GetSelectedReplayRecord()) == 1) {
                result = kPlay;
            } else {
                // A start that fails becomes a plain leave. With the flag cleared, the buffer is
                // freed below, just as if nothing had been chosen.
                playChosen = 0;
            }
        }
        // Freed only on a plain leave, since a replay being played or handed over is still in this
        // buffer.
        if (result == kLeave) {
            FreeReplayRecordBuffer();
            recordsRead = 0;
        }
        SetState(19);
        break;
    case 19: return result;
    default: break;
    }
    // Interruptible except while reading, leaving with a write pending and while loading.
    ScreenInterruptibleFlag() =
        (state == 2 || state == 12 || state == 13 || state == 14 || state == 17 || loader_.IsRunning() != 0) ? 0 : 1;
    // The call that enters state 19 already returns the result, so the host does not wait another
    // frame.
    return state == 19 ? result : kRunning;
}

// ---- drawing -------------------------------------------------------------------------------------

const char* CReplayViewerList::PlayerNameText(const uint8_t* record, int side) const
{
    // Null means that this side draws no name. With the caption toggle on, kinds 101 to 103 put
    // one text on side 0 and nothing on side 1, while kind 100 gives each side its own rank value.
    const uint8_t kind = rr::Kind(record);
    const int32_t defaultName = side == 0 ? kTextDefaultSide1 : kTextDefaultSide2;
    switch (kind) {
    case rr::kKindLocal: return side == 0 ? Text(kTextLocalSide1) : nullptr;
    case rr::kKindOnline:
        if (kindCaption != 0) {
            // The returned pointer leads into this one string per thread, so it holds only until
            // the next call that builds a caption. Each side has to be drawn before the other is
            // asked for.
            static thread_local std::string caption;
            char rank[16];
            // A value of 1234567 becomes "1,234,567" and follows the prefix text after a space. A
            // missing prefix leaves the space and the number.
            FormatThousands(rr::SideRankValue(record, side), rank, sizeof rank);
            caption = std::string(Text(kTextKind100Prefix) != nullptr ? Text(kTextKind100Prefix) : "") + " " + rank;
            return caption.c_str();
        }
        return Text(defaultName);
    case rr::kKindOnlineA: return kindCaption != 0 ? (side == 0 ? Text(kTextKind101) : nullptr) : Text(defaultName);
    case rr::kKindOther: return kindCaption != 0 ? (side == 0 ? Text(kTextKind102) : nullptr) : Text(defaultName);
    case rr::kKindOnlineB: return kindCaption != 0 ? (side == 0 ? Text(kTextKind103) : nullptr) : Text(defaultName);
    default: return nullptr;
    }
}

// Fills the two avatars of a shown row, which must be below kReplayViewerRowsDrawn. The rows are
// reused for other records as the list scrolls, so DrawRow sets them again each time before
// drawing.
void CReplayViewerList::SetUpRowAvatars(int32_t shownRow, const CReplayMatchInfo& players) const
{
    for (size_t side = 0; side < 2; ++side) {
        const CReplayPlayerInfo& player = players.players[side];
        rowAvatars[size_t(shownRow)][side].Setup(int32_t(player.chara), player.AvatarLook());
    }
}

void CReplayViewerList::DrawOnlineName(const uint8_t* record, int side, int32_t x, int32_t y, int32_t layer) const
{
    const CReplayMatchInfo players =
        ReadReplayMatchImage(std::span<const uint8_t, replaymatch::kImageSize>(record, replaymatch::kImageSize));
    CNetworkPlayerNameInfo name;
    name.valid = true;
    name.userId = players.players[size_t(side)].accountId;
    uint64_t local = 0;
    GetLocalAccountId(&local);
    // Id 0 means that no local account is known. Without this test a record with id 0 would be
    // highlighted as the local player.
    name.highlight = local != 0 && local == name.userId;
    CopyUserPersonaName(name.storedName, &name.userId);
    // A long name is squeezed into the column, as wide as sixteen of the widest letter.
    CBMFont* font = GetKeyGuideFont(-1);
    const int32_t width = GetRawTextWidth(name.storedName), column = GetRawTextWidth("WWWWWWWWWWWWWWWW");
    const int32_t xScale = font != nullptr ? font->scaleA : 100;
    // With a scale of 100, a column of 320 and a name 400 wide, the scale becomes 80. Names that
    // fit keep their scale.
    if (font != nullptr && width > column && width > 0) font->scaleA = xScale * column / width;
    DrawPlayerNameText(x, y, name, kReplayViewerWhite, layer);
    // The font is shared with other text, so its scale has to be put back once the name is drawn.
    if (font != nullptr) font->scaleA = xScale;
}

// Draws one side of a row: rank icon, name, figure and winner mark. The mark goes one layer above
// the rest so that it lies over the figure.
void CReplayViewerList::DrawPlayer(const uint8_t* record, CNetworkAvatar& avatar, int side, int32_t y, uint32_t colour,
                                   int32_t layer) const
{
    const ReplayViewerGlobals& g = GetReplayViewerGlobals();
    const int32_t x0 = side == 0 ? 241 : 595;
    const uint8_t kind = rr::Kind(record);
    const bool online = rr::IsOnlineKind(kind);
    // The side's rank; the kind caption takes the place of the room kinds' ranks.
    if (online && !(kindCaption != 0 && kind != rr::kKindOnline)) {
        const CReplayMatchInfo players =
            ReadReplayMatchImage(std::span<const uint8_t, replaymatch::kImageSize>(record, replaymatch::kImageSize));
        const CReplayPlayerInfo& player = players.players[size_t(side)];
        // 0xFFFF in this field stands for no rank, and no icon is drawn.
        if (player.cardValue4 != 0xFFFF)
            DrawRankIcon(nullptr, x0 + 20, y + 3, int32_t(player.cardValue5), int32_t(player.cardValue4), colour, layer + 2);
    }
    // Online players by their storefront names while the viewer is connected; otherwise the
    // viewer's own words for the side.
    const bool accountNames = kind >= rr::kKindOnline && kind <= rr::kKindOnlineB && kindCaption == 0;
    // Account names need a context that is present and not lost. Otherwise the side falls back to
    // the viewer's own words.
    if (accountNames && g.onlineContext != 0 && g.onlineContextLost == 0) {
        DrawOnlineName(record, side, x0 + 52, y + 6, layer + 2);
    } else if (const char* name = PlayerNameText(record, side); name != nullptr) {
        DrawFontText(x0 + 52, y + 8, name, nullptr, colour, layer + 2, 0, 100, 100, -1);
    }
    // The side's small figure between the names, the winner mark over it.
    const int32_t avatarX = side == 0 ? 481 : 561;
    avatar.Draw(avatarX, y - 6, kRowAvatarPatternSet, colour, layer + 2);
    // A winner value that is neither 0 nor 1 matches no side, so no mark appears.
    if (showWinner != 0 && rr::Winner(record) == side)
        DrawTextureRect(nullptr, ViewerMarkSheet(), avatarX, y - 12, 48, 24, 80, 128, 48, 24, colour, 0, layer + 3, true);
}

// The number is the place in the filtered list counted from 1, not the slot in the buffer, so the
// same record can carry different numbers under different filters.
void CReplayViewerList::DrawRow(const uint8_t* record, int32_t shownRow, int32_t y, uint32_t colour, int32_t layer,
                                int32_t number) const
{
    // Derived from the row's colour, so a greyed row gets a dimmed gold: 0xFF7F7F7F gives
    // 0xFF7F732F.
    const uint32_t gold = ReplayGoldTint(colour);
    if (const char* versus = Text(kTextVersus); versus != nullptr)
        DrawFontTextCentred(545, y + 28, versus, nullptr, gold, layer + 2, 0, 100, 100, -1);
    SetUpRowAvatars(shownRow,
                    ReadReplayMatchImage(std::span<const uint8_t, replaymatch::kImageSize>(record, replaymatch::kImageSize)));
    auto& avatars = rowAvatars[size_t(shownRow)];
    DrawPlayer(record, avatars[0], 0, y + 12, colour, layer);
    DrawPlayer(record, avatars[1], 1, y + 12, colour, layer);
    const bool isProtected = rr::IsProtected(record);
    if (isProtected)
        DrawTextureRect(nullptr, ViewerMarkSheet(), 165, y + 5, 32, 32, 128, 96, 32, 32, colour, 0, layer + 2, true);
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    DrawFontText(185, y + 21, text, nullptr, isProtected ? gold : colour, layer + 2, 0, 100, 100, -1);
    DrawReplayDate(record, GetReplayDateColumnX(), y + 21, gold, layer + 2);
}

void CReplayViewerList::DrawBody(int32_t layer) const
{
    const ReplayViewerGlobals& g = GetReplayViewerGlobals();
    const auto heading = [&](int32_t n) { return Text(kTextHeadingFirst + n); };
    if (const char* t = heading(2)) DrawFontTextCentred(545, 91, t, nullptr, kReplayViewerWhite, layer, 0, 100, 100, -1);
    if (const char* t = heading(0)) DrawFontTextRight(475, 91, t, nullptr, kReplayViewerWhite, layer, 0, 100, 100, -1);
    if (const char* t = heading(1)) DrawFontText(615, 91, t, nullptr, kReplayViewerWhite, layer, 0, 100, 100, -1);
    if (const char* t = heading(4)) DrawFontText(185, 91, t, nullptr, kReplayViewerWhite, layer, 0, 100, 100, -1);
    if (const char* t = heading(3)) {
        // A zeroed record gives a date text of the usual length, and layer -1 measures it without
        // drawing. Half that width centres the heading over the column: 160 wide puts it 80 to the
        // right of the column's start.
        const std::vector<uint8_t> zeros(rr::kSize, 0);
        DrawFontTextCentred(GetReplayDateColumnX() + DrawReplayDate(zeros.data(), 0, 0, kReplayViewerWhite, -1) / 2, 91, t, nullptr,
                            kReplayViewerWhite, layer, 0, 100, 100, -1);
    }
    DrawNetworkBar(160, 109, 960, kReplayViewerWhite, layer);
    // The filter label between the shoulder-button marks.
    const char* label = nullptr;
    std::string name;
    if (g.filter == 0) label = Text(kTextFilterAll);
    else if (g.filter == 1) label = Text(kTextFilterProtected);
    else {
        const std::vector<int32_t> order = GetBtlCharaTable().BuildDisplayOrder();
        // Filters 0 and 1 are all and protected, so characters start at 2: filter 5 is the fourth
        // in display order. A filter past the order gets no label.
        const size_t position = size_t(g.filter - 2);
        const BTL_CHARA_ENTRY* entry =
            position < order.size() ? GetBtlCharaTable().GetValid(uint32_t(order[position])) : nullptr;
        // The name is copied into a string declared outside this branch, so that the label still
        // points at living text when it is drawn below.
        if (entry != nullptr) label = (name = entry->name_str).c_str();
    }
    if (label != nullptr) DrawFontTextCentred(1052, 41, label, nullptr, kReplayViewerWhite, layer, 0, 100, 100, -1);
    DrawL1ButtonGlyph(922, 37, int32_t(kReplayViewerWhite), layer);
    DrawR1ButtonGlyph(1135, 37, int32_t(kReplayViewerWhite), layer);
    const int32_t total = int32_t(g.filtered.size());
    // The text for an empty list appears only while browsing. In other states an empty list just
    // draws no rows.
    if (state == 3 && total == 0) {
        if (const char* t = Text(kTextEmpty)) DrawFontTextCentred(640, 360, t, nullptr, kReplayViewerWhite, layer, 0, 100, 100, -1);
        return;
    }
    for (int32_t k = 0; k < kReplayViewerRowsDrawn && g.topRow + k < total; ++k) {
        const int32_t position = g.topRow + k;
        const uint8_t* record = g.filtered[size_t(position)];
        // Row 0 starts at 117, and the cursor for it is at 147.
        const int32_t y = 117 + 60 * k;
        if (position == g.selection && ReplayCursorAnime().IsReady()) {
            // The cursor over the row, the row marks of the entries shown below it.
            PlaceReplayMarks();
            // Asks for no more marks than there are entries from the top row on: 5 records with
            // top row 0 give at most 5.
            cursor.SetMarkCount(std::min(total - g.topRow, CNetworkReplayCursor::kMarks));
            cursor.Draw(layer + 1);
        }
        // An online replay is grey while it cannot be opened without connecting first.
        const bool offline = rr::IsOnlineKind(rr::Kind(record)) && GetOnlineDisconnectWatch().connected == 0;
        DrawRow(record, k, y, offline ? kReplayViewerGrey : kReplayViewerWhite, layer, position + 1);
    }
    // The bar appears from the ninth entry on, when the list no longer fits the shown rows.
    if (total > kRowsShown) DrawScrollBar(1216, 147, g.topRow, kRowsShown, total, 420, 255, frameCounter, layer);
}

int32_t CReplayViewerList::Draw()
{
    // In these states the graphics are still being loaded or already being let go, so only the
    // loading display is drawn.
    if (state == 0 || state == 17) {
        GetNowLoading().Draw();
        return 0;
    }
    // Text 30 stands for the whole text file: without it nothing is drawn, dialogs included. In
    // state 19 the viewer has finished.
    if (state == 19 || Text(kTextKind100Prefix) == nullptr) return 0;
    const int32_t layer = embedded ? 120 : 20;
    if (recordsRead != 0 && listShown != 0) DrawBody(layer);
    // On its own the viewer shows the online slide show over a random main-menu picture, and the
    // online lists' header and filter strip under its rows.
    if (!embedded) {
        DrawRandomMenuBackground();
        CReplayViewerBackground::Get().Draw();
        DrawNetworkCaptionWindow(NetworkCaptionWindow::kReplayHeader, 255);
        DrawNetworkCaptionWindow(NetworkCaptionWindow::kReplayFilter, 255);
    }
    // Layer 170 lies between the list, at 20 or 120, and the message dialogs at 220.
    if (state == 4) infoDialog.Draw(kInfoDialogLayer);
    // The delete question leaves helpBarOpen set, so the key guide is held back here while state 9
    // waits for the answer.
    if (state != 9) helpBar.Draw();
    if (dialog.visible != 0 || dialog.state != 0) dialog.Draw();
    if (GetSaveDataReplay().State() == 1) DrawReplaySaveDialog(kDialogLayer);
    if (!embedded) GetOnlineDisconnectWatch().Draw();
    if (!embedded) DrawScreenFade();
    return 0;
}

// ---- the scene -----------------------------------------------------------------------------------

namespace {

// The only owner of the list. The pointer in the globals merely refers to it and is set and
// cleared along with it.
std::unique_ptr<CReplayViewerList> g_list;

// Does nothing without a list, so it may be called again at any time. Release runs first, while
// the list still knows whether a replay was chosen and the buffer has to stay.
void DeleteList()
{
    if (g_list == nullptr) return;
    g_list->Release();
    g_list.reset();
    GetReplayViewerGlobals().list = nullptr;
}

// An older list goes first, because both would use the same loader pointer and the same globals.
// The new one is entered in the globals before its thread starts.
void CreateList(bool embedded)
{
    DeleteList();
    g_list = std::make_unique<CReplayViewerList>(embedded);
    GetReplayViewerGlobals().list = g_list.get();
    g_list->StartLoadThread();
}

}  // namespace

// Runs the standalone viewer once per frame. A non-zero entry parameter marks the first frame and
// is cleared at once, so the list is created only once per visit. An interrupt is checked before
// the result, so it wins over a leave or a playback that ends in the same frame.
int32_t ReplayViewerProc()
{
    SceneState& scene = GetSceneState();
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    if (scene.entryParameter != 0) {
        scene.entryParameter = 0;
        // Outside an online view the disconnect watch of an earlier online play is idle again.
        if (g.onlineContext == 0) ResetOnlineDisconnectWatch();
        GetNowLoading().Restart(20, GetNowLoading().blackScreen);
        CreateList(false);
    }
    if (g_list == nullptr) return 1;
    const int32_t result = g_list->Update();
    if (CheckSceneInterrupt()) {
        DeleteList();
        LeaveSceneForInterrupt();
        return 1;
    }
    if (result < 0) {
        // The list is deleted before the scene changes and is not drawn again, since its graphics
        // have gone.
        DeleteList();
        if (result == CReplayViewerList::kLeave) {
            // Only a plain leave clears the online marks. After a playback they stay, so the next
            // entry does not reset the disconnect watch.
            g.onlineContext = g.onlineContextLost = 0;
            GetSceneRequestWords().demoBattle[0] = GetSceneRequestWords().demoBattle[1] = 0;
            scene.titleEntryMode = 1;
            ChangeScene(kSceneTitle);
        }
        // Playing: the battle set-up has already entered the versus screen.
        return 1;
    }
    g_list->Draw();
    return 1;
}

// Opens the list inside the online menu. The context is set to 1 at once, without asking to
// connect, so account names are shown from the start. Fades, music and background stay with the
// menu.
void OpenReplayViewerEmbedded()
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    g.embedded = 1;
    g.onlineContext = 1;
    GetNowLoading().Restart(20, GetNowLoading().blackScreen);
    CreateList(true);
}

// Returns 0 while the list runs, -1 when it was left or does not exist, and -2 when a replay was
// chosen. After -2 the record buffer and the embedded and online marks remain, so that the caller
// can play the selected record.
int32_t UpdateReplayViewerEmbedded()
{
    if (g_list == nullptr) return -1;
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    int32_t result = g_list->Update();
    if (CheckSceneInterrupt()) result = CReplayViewerList::kLeave;
    if (result >= 0) return 0;
    DeleteList();
    if (result == CReplayViewerList::kLeave) {
        g.embedded = 0;
        g.onlineContext = 0;
        return -1;
    }
    return -2;
}

void DrawReplayViewer()
{
    if (g_list != nullptr) g_list->Draw();
}

// Keeps the record buffer if a replay has been chosen; ReleaseReplayViewerList frees it in either
// case.
void ReleaseReplayViewer()
{
    DeleteList();
}

// Only sets a flag. The list leaves in the next Update that is in a state able to stop, by way of
// the usual save and, on its own, the fade.
void RequestReplayViewerStop()
{
    if (g_list != nullptr) g_list->stopRequest = 1;
}

// Also frees the buffer that a chosen replay keeps alive, so no record pointer may be used after
// this call.
void ReleaseReplayViewerList()
{
    DeleteList();
    FreeReplayRecordBuffer();
}
