/*
 * Runs the replay picker one frame at a time: the pads are reduced to one direction and one
 * button, the browser layer turns them into cursor moves, folder changes or a choice, and the
 * chosen path goes through a fade-out to the load and set-up hooks. A worker thread lists folders,
 * tests files and reads headers while the frame thread handles input and draws. The two share the
 * rows, cursor and panel under lock_ and agree on pauses through workerState_. The menu has to be
 * opened before a frame can browse, and finishing frees the layer.
 */
#include "code/sceneproc/replays/replayvsmenu.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "code/playerresult/playerresult.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/replays/replaysetup.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "host/file.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

// One sixteenth, so a full fade takes 16 frames. The value is exact in binary, so the sums meet 0
// and 1 without a rounding remainder.
constexpr float kFadeStep = 0.0625f;
constexpr int32_t kFadeLayer = 300;
constexpr uint32_t kTintColour = 0xff000050u;
// Handed to the browser as its draw priority; the cursor bar is then drawn at 9, one below the
// texts.
constexpr int32_t kLayerKind = 10;

CSceneReplayVSMenu g_replayVsMenuMenu;
ReplayVsMenuHooks g_hooks;

// The default for starting the battle, so that the hook can be called without a null test.
void Nothing() {}

void ReturnToTitleFromMenu()
{
    CSceneControl::ReturnToTitle(1);
    GetSceneState().titleEntryMode = 1;
}

}  // namespace

// ---- browser layer --------------------------------------------------------------------------------

namespace {

constexpr const char* kParentName = "..";
constexpr uint32_t kReplayVsMenuWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFF646464u;
constexpr uint32_t kOtherVersion = 0xFFFF6464u;
constexpr uint32_t kPanelLine = 0xFFE6E6E6u;

bool IsFolder(const std::string& path) { return host::GetPathKind(path) == host::PathKind::Directory; }

// Gives the part from the last dot on, dot included: "a.b.rep" yields ".REP", a name without a dot
// yields an empty string. The cast matters because toupper is undefined for negative values, which
// bytes of non-ASCII names can be.
std::string UpperExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// The values come out of a replay file, so one outside the table must not be used as an index.
const char* NameOr(const char* const* names, int32_t count, int32_t value)
{
    return value >= 0 && value < count ? names[value] : "N/A";
}

}  // namespace

CReplayFilerLayer::CReplayFilerLayer() = default;

// The worker runs on this object's members, and destroying a std::thread that is still joinable
// would terminate the program.
CReplayFilerLayer::~CReplayFilerLayer()
{
    // The owner closes the browser first; a browser destroyed without it still stops its worker.
    Close();
}

// Returns the state from before the step: on the frame a file is chosen the result is still
// kBrowsing, and the caller has to read state to see kChosen. In states other than kStart and
// kBrowsing nothing happens, so a choice stays until the owner takes it.
int32_t CReplayFilerLayer::Update()
{
    const int32_t before = state.load();
    if (before == kStart) {
        state = kBrowsing;
        inputDirection = inputButton = 0;
        topRow = 0;
        depth = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // The stack holds one cursor per folder level, so its size is depth + 1 while
            // browsing.
            cursorStack_.assign(1, 0);
            info_ = REPLAY_FILER_INFO{};
            infoLoaded_ = false;
        }
        // Worker states: 0 asks it to pause, 1 is its answer that it has paused, 2 asks for a new
        // listing, 3 means the listing is done and rows are being tested.
        workerState_ = 2;
        if (!worker_.joinable()) {
            // Has to be set before the thread starts, or the loop condition could end the worker
            // at once.
            running_ = 1;
            worker_ = std::thread([this] { WorkerMain(); });
        }
        redraw = 1;
    } else if (before == kBrowsing) {
        HandleInput();
    }
    return before;
}

void CReplayFilerLayer::WorkerMain()
{
    while (running_.load()) {
        // Keeps the loop from spinning, above all in state 1, where it just waits for the next
        // request.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        switch (workerState_.load()) {
        case 0: workerState_ = 1; break;
        case 2: {
            ListFolder();
            int32_t expected = 2;
            // The frame thread may have asked for a pause (0) during the listing. A plain store of
            // 3 would wipe out that request, and PauseWorkerAndRelist would wait forever for the
            // answer 1.
            workerState_.compare_exchange_strong(expected, 3);
            break;
        }
        case 3:
            // One entry per pass, then the panel, so the cursor row's information can appear while
            // a long folder is still being tested.
            ProcessPending();
            LoadInformation();
            break;
        default: break;
        }
    }
}

// The caller must hold lock_, as the frame thread reads these lists when drawing.
void CReplayFilerLayer::FreeRows()
{
    pendingFolders_.clear();
    pendingFiles_.clear();
    shown_.clear();
}

// Takes the path and depth under the lock, scans the disk without it so that drawing can go on,
// then locks again to queue the entries. If the folder cannot be found, a level below the start
// still gets its parent row, which leaves the player a way back.
void CReplayFilerLayer::ListFolder()
{
    std::string folder;
    int32_t atDepth = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        FreeRows();
        folder = currentPath;
        atDepth = depth;
        pathText_ = folder;
        std::replace(pathText_.begin(), pathText_.end(), '\\', '/');
        infoLoaded_ = false;
    }
    std::vector<std::string> names;
    // The folder is looked up inside the data folder and nowhere else.
    if (const std::optional<std::string> host = host::ResolveExistingPath(folder); host && IsFolder(folder)) {
        std::error_code error;
        // The error_code forms do not throw: a folder that fails part-way ends the loop and keeps
        // the names found so far.
        for (std::filesystem::directory_iterator it(*host, error), end; !error && it != end; it.increment(error)) {
            names.push_back(it->path().filename().string());
        }
    }
    // The file search gives the entries in name order; one level down the parent comes first.
    std::sort(names.begin(), names.end());
    // The directory iterator skips "..", so the parent row is added by hand, after sorting so that
    // it stays first. At depth 0 it is left out, which keeps the player from climbing above the
    // starting folder.
    if (atDepth > 0) names.insert(names.begin(), kParentName);
    std::lock_guard<std::mutex> guard(lock_);
    for (const std::string& name : names) {
        auto item = std::make_unique<REPLAY_FILER_ITEM>();
        item->name = name;
        item->fullPath = folder + "/" + name;
        item->isFolder = name == kParentName || IsFolder(item->fullPath);
        (item->isFolder ? pendingFolders_ : pendingFiles_).push_back(std::move(item));
    }
}

// Reads no more than the header's size, so a long replay costs no more than a short one. On
// failure the item's header is left as it was.
bool CReplayFilerLayer::ReadHeader(REPLAY_FILER_ITEM& item)
{
    CDxFile file;
    if (!file.OpenRead(item.fullPath.c_str())) return false;
    std::vector<uint8_t> head(std::min<uint32_t>(file.GetReadableSize(), uint32_t(kReplaySnapshotHeaderSize)));
    if (head.empty() || file.Read(head.data(), uint32_t(head.size()), uint32_t(head.size())) == 0) return false;
    bytes::ByteReader in(head);
    CReplayFile reader;
    if (!reader.CheckHeader(in)) return false;
    item.header = std::make_unique<REPLAY_FILE_HEADER>(reader.header);
    return true;
}

// Moves one entry from the queues to the visible rows, folders before files. Taking it out and
// showing it happen under one hold of the lock, so Settled never finds the queues empty while a
// file is still being tested.
void CReplayFilerLayer::ProcessPending()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (shown_.empty()) shown_.reserve(pendingFolders_.size() + pendingFiles_.size());
    if (!pendingFolders_.empty()) {
        shown_.push_back(std::move(pendingFolders_.front()));
        pendingFolders_.erase(pendingFolders_.begin());
        redraw = 1;
        return;
    }
    if (pendingFiles_.empty()) return;
    std::unique_ptr<REPLAY_FILER_ITEM> item = std::move(pendingFiles_.front());
    pendingFiles_.erase(pendingFiles_.begin());
    // Other file types vanish without a row. The comparison ignores case, so "a.Rep" passes.
    if (UpperExtension(item->name) != ".REP") return;
    const int32_t check = CReplayFile::CheckFile(item->fullPath);
    // Valid replays and those of another version get a row; a file with any other result is
    // dropped.
    if (check != 1 && check != -3) return;
    item->status = check;
    // The header is kept with the row, so moving the cursor there later needs no second read.
    if (check == 1 && !ReadHeader(*item)) item->status = -1;
    shown_.push_back(std::move(item));
    redraw = 1;
}

void CReplayFilerLayer::LoadInformation()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (infoLoaded_ || shown_.empty() || cursorStack_.empty()) return;
    const int32_t cursor = std::clamp(cursorStack_.back(), 0, int32_t(shown_.size()) - 1);
    REPLAY_FILER_ITEM& item = *shown_[size_t(cursor)];
    REPLAY_FILER_INFO panel;
    if (!item.isFolder && item.status == 1 && !item.header && !ReadHeader(item)) item.status = -1;
    // Row and panel count their states differently: row -3 (other version) becomes panel -1, and
    // row -1 becomes -2 for a file, -3 for a folder and -4 for the parent row.
    if (item.status == -3) {
        panel.status = -1;
    } else if (item.status == -1 || item.isFolder) {
        panel.status = item.isFolder ? (item.name == kParentName ? -4 : -3) : -2;
        if (item.isFolder && item.status != -1) panel.status = 0;
    } else if (item.header) {
        const REPLAY_FILE_HEADER& h = *item.header;
        for (size_t side = 0; side < 2; ++side) {
            panel.computer[side] = h.sides[side].controller != 0 ? 1 : 0;
            panel.chara[side] = h.sides[side].chara;
            panel.colourWord[side] = h.sides[side].colorWord;
        }
        panel.winner = h.winner;
        // Order in the rules array: 1 damage level, 2 rounds to win, 3 timer speed.
        panel.roundsToWin = h.rules[2];
        panel.timerSpeed = h.rules[3];
        panel.damageLevel = h.rules[1];
        std::copy(h.date.begin(), h.date.end(), panel.date.begin());
        panel.status = 0;
    } else {
        panel.status = -2;
    }
    info_ = panel;
    // A folder row that still exists shows no panel texts.
    infoLoaded_ = !(item.isFolder && item.status != -1);
}

// Must be called without lock_: the worker may be waiting for that lock and could then never
// answer the pause. Once it has answered, it leaves the lists alone until state 2 is stored at the
// end.
void CReplayFilerLayer::PauseWorkerAndRelist()
{
    if (worker_.joinable()) {
        workerState_ = 0;
        while (running_.load() && workerState_.load() != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        FreeRows();
        infoLoaded_ = false;
    }
    workerState_ = 2;
}

void CReplayFilerLayer::HandleInput()
{
    state = kBrowsing;
    const int32_t direction = inputDirection;
    const int32_t button = inputButton;
    // The input is used up here, so a press counts for one frame even if the owner does not clear
    // it.
    inputDirection = inputButton = 0;
    std::unique_lock<std::mutex> guard(lock_);
    const int32_t rows = int32_t(shown_.size());
    // The cursor moves only on a direction: while the worker still adds rows, a cursor kept from
    // a parent folder must not be clamped to the rows listed so far.
    const bool moves = direction == 2 || direction == 8 || direction == 4 || direction == 6;
    if (moves && rows > 0 && !cursorStack_.empty()) {
        int32_t& cursor = cursorStack_.back();
        const int32_t before = cursor;
        if (direction == 2) cursor += 1;
        else if (direction == 8) cursor -= 1;
        else if (direction == 4) cursor -= kVisibleRows;
        else if (direction == 6) cursor += kVisibleRows;
        // The cursor stops at the ends instead of wrapping: with 30 rows, a page down from row 10
        // aims at 34 and lands on 29.
        cursor = std::clamp(cursor, 0, rows - 1);
        if (cursor < topRow) topRow = cursor;
        // Scrolls just far enough to make the cursor the last visible row: cursor 29 with topRow 0
        // gives 29 - 23 = 6, so rows 6 to 29 show.
        if (cursor - topRow >= kVisibleRows) topRow = cursor - (kVisibleRows - 1);
        // For a short list the upper limit is negative (5 rows give -18), and the outer max brings
        // topRow back to 0.
        topRow = std::max(0, std::min(topRow, rows - (kVisibleRows - 1)));
        if (cursor != before) {
            redraw = 1;
            // Tells the worker to load the panel for the new row.
            infoLoaded_ = false;
        }
    }
    // Runs after the move, so a direction and a decide in the same frame act on the new row.
    if (button == 1 && rows > 0 && !cursorStack_.empty()) {
        REPLAY_FILER_ITEM& item = *shown_[size_t(std::clamp(cursorStack_.back(), 0, rows - 1))];
        if (item.status != -3) {
            // The folder is looked up again because it may have been removed since the listing; if
            // so, the row turns grey further down.
            if (item.isFolder && (item.name == kParentName || IsFolder(item.fullPath))) {
                if (item.name == kParentName) {
                    if (depth == 0) return;
                    // Drops the last part of the path: "./Replay/sub" becomes "./Replay". Popping
                    // the stack then brings back the cursor the parent level was left with.
                    const size_t cut = currentPath.find_last_of("/\\");
                    if (cut != std::string::npos) currentPath.resize(cut);
                    cursorStack_.pop_back();
                    --depth;
                } else {
                    currentPath += "/" + item.name;
                    cursorStack_.push_back(0);
                    ++depth;
                }
                topRow = 0;
                // PauseWorkerAndRelist takes lock_ itself, and a std::mutex must not be locked
                // twice by one thread.
                guard.unlock();
                PauseWorkerAndRelist();
                redraw = 1;
                return;
            }
            if (item.isFolder) {
                item.status = -1;
                redraw = 1;
                infoLoaded_ = false;
            } else if (CReplayFile::CheckFile(item.fullPath) == 1) {
                state = kChosen;
            } else {
                item.status = -1;
                redraw = 1;
                infoLoaded_ = false;
            }
        }
    }
    if (button == 2) state = kCancelled;
}

// Gives an empty string when no row is listed, which ReplayVsMenu_LoadChosen treats as no choice.
std::string CReplayFilerLayer::SelectedPath() const
{
    std::lock_guard<std::mutex> guard(lock_);
    if (shown_.empty() || cursorStack_.empty()) return {};
    return shown_[size_t(std::clamp(cursorStack_.back(), 0, int32_t(shown_.size()) - 1))]->fullPath;
}

void CReplayFilerLayer::Close()
{
    // The worker is joined before the lock is taken, since it may need the lock to finish its
    // pass; holding it here would block both threads. A second call finds nothing to join, so the
    // destructor may follow an explicit Close.
    running_ = 0;
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> guard(lock_);
    FreeRows();
    cursorStack_.clear();
    infoLoaded_ = false;
    workerState_ = 0;
}

int32_t CReplayFilerLayer::RowCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return int32_t(shown_.size());
}

std::vector<std::string> CReplayFilerLayer::RowNames() const
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> names;
    for (const auto& item : shown_) names.push_back(item->name);
    return names;
}

int32_t CReplayFilerLayer::RowStatus(int32_t row) const
{
    std::lock_guard<std::mutex> guard(lock_);
    // A row number out of range gives 0, the same value a folder or an untested row has.
    return row >= 0 && size_t(row) < shown_.size() ? shown_[size_t(row)]->status : 0;
}

int32_t CReplayFilerLayer::Cursor() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return cursorStack_.empty() ? 0 : cursorStack_.back();
}

bool CReplayFilerLayer::Settled() const
{
    std::lock_guard<std::mutex> guard(lock_);
    if (workerState_.load() != 3 || !pendingFolders_.empty() || !pendingFiles_.empty()) return false;
    // With no rows there is no panel to wait for.
    if (shown_.empty() || infoLoaded_ || cursorStack_.empty()) return true;
    // A folder that is still there has no panel to load.
    const REPLAY_FILER_ITEM& row = *shown_[size_t(std::clamp(cursorStack_.back(), 0, int32_t(shown_.size()) - 1))];
    return row.isFolder && row.status != -1;
}

bool CReplayFilerLayer::InformationLoaded() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return infoLoaded_;
}

REPLAY_FILER_INFO CReplayFilerLayer::Information() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return info_;
}

std::string CReplayFilerLayer::CurrentPath() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return currentPath;
}

void CReplayFilerLayer::Draw()
{
    if (state.load() == kIdle) return;
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    const int32_t prio = drawPriority;
    std::lock_guard<std::mutex> guard(lock_);
    if (font != nullptr) {
        font->DrawText(nullptr, 64, 68, pathText_.c_str(), kReplayVsMenuWhite, prio);
        const int32_t rows = int32_t(shown_.size());
        const int32_t cursor = cursorStack_.empty() ? 0 : cursorStack_.back();
        // Draws up to 24 rows, 22 pixels apart, from y 90 to 90 + 22 * 23 = 596.
        for (int32_t k = 0; k < kVisibleRows && topRow + k < rows; ++k) {
            const REPLAY_FILER_ITEM& item = *shown_[size_t(topRow + k)];
            const int32_t y = 90 + 22 * k;
            if (topRow + k == cursor) {
                static const uint32_t kBar[4] = {0xFF964040u, 0x00964040u, 0xFF964040u, 0x00964040u};
                DrawColorRect(nullptr, 0, y + 2, 720, 18, kBar, prio - 1, false);
            }
            const uint32_t colour = item.status == -1 ? kGrey : item.status == -3 ? kOtherVersion : kReplayVsMenuWhite;
            font->DrawText(nullptr, 84, y, item.name == kParentName ? "一つ上のフォルダへ" : item.name.c_str(), colour, prio);
        }
        if (rows >= kVisibleRows + 1) {
            // Pixels per row on the scroll bar. With 40 rows it is 6.5: the handle is 24 * 6.5 =
            // 156 high, and at topRow 10 it starts at 72 + 65 = 137.
            const float unit = 260.0f / float(rows);
            DrawColorRectSolid(nullptr, 610, 72 + int32_t(float(topRow) * unit), 12, int32_t(24.0f * unit), kPanelLine, prio, false);
            DrawColorRectSolid(nullptr, 608, 70, 16, 264, 0xFF000000u, prio, false);
            DrawColorRectSolid(nullptr, 607, 69, 18, 266, kPanelLine, prio, false);
        }
    }
    DrawColorRectSolid(nullptr, 784, 0, 440, 720, 0xB4000000u, prio, false);
    DrawColorRectSolid(nullptr, 787, 0, 2, 720, kPanelLine, prio, false);
    DrawColorRectSolid(nullptr, 1220, 0, 2, 720, kPanelLine, prio, false);
    if (font == nullptr || !infoLoaded_) return;
    const REPLAY_FILER_INFO& p = info_;
    char text[128];
    switch (p.status) {
    case 0: {
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t x = side == 0 ? 800 : 1020;
            // A winner value that is neither 0 nor 1 gives both sides the hollow mark.
            std::snprintf(text, sizeof text, "%dP%s%s", side + 1, p.winner == side ? "●" : "○",
                          p.computer[size_t(side)] ? "<CPU>" : "");
            font->DrawText(nullptr, x, 116, text, kReplayVsMenuWhite, prio);
            const char* name = GetCharaDisplayName(uint32_t(p.chara[size_t(side)]));
            if (name == nullptr || *name == 0) {
                std::snprintf(text, sizeof text, "[Main:No.%d]", p.chara[size_t(side)]);
                name = text;
            }
            font->DrawText(nullptr, x, 140, name, kReplayVsMenuWhite, prio);
        }
        static const char* const kDamage[] = {"LOWEST", "LOW", "NORMAL", "HIGH", "HIGHEST"};
        static const char* const kTimer[] = {"INFINITY", "SLOW", "NORMAL", "FAST", "FASTEST"};
        std::snprintf(text, sizeof text, p.roundsToWin == 1 ? "%dWIN BATTLE " : "%dWINS BATTLE ", p.roundsToWin);
        font->DrawText(nullptr, 800, 246, text, kReplayVsMenuWhite, prio);
        std::snprintf(text, sizeof text, "DAMAGE [%s]  TIMER [%s]", NameOr(kDamage, 5, p.damageLevel),
                      NameOr(kTimer, 5, p.timerSpeed));
        font->DrawText(nullptr, 800, 270, text, kReplayVsMenuWhite, prio);
        std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d", p.date[0], p.date[1], p.date[2], p.date[3],
                      p.date[4], p.date[5]);
        font->DrawText(nullptr, 800, 294, text, kReplayVsMenuWhite, prio);
        break;
    }
    case -1: font->DrawText(nullptr, 800, 116, "リプレイファイルのバージョンが違います", kReplayVsMenuWhite, prio); break;
    case -2: font->DrawText(nullptr, 800, 116, "ファイルが存在しないか、不明なファイルです", kReplayVsMenuWhite, prio); break;
    case -3: font->DrawText(nullptr, 800, 116, "フォルダが存在しません", kReplayVsMenuWhite, prio); break;
    case -4:
        font->DrawText(nullptr, 800, 116, "親フォルダが存在しません、一度ファイルメニューを終了させてください", kReplayVsMenuWhite, prio);
        break;
    default:
        std::snprintf(text, sizeof text, "不明なエラー[%d]", p.status);
        font->DrawText(nullptr, 800, 116, text, kReplayVsMenuWhite, prio);
        break;
    }
    font->scaleA = 100;
    font->scaleC = 100;
}

// ---- menu -----------------------------------------------------------------------------------------

ReplayVsMenuHooks& GetReplayVsMenuHooks()
{
    // Installs the defaults on the first call and not again, so hooks replaced through the
    // returned reference stay. The reset writes g_hooks directly, because calling this function
    // from its own static initialiser would be undefined.
    static const bool installed = [] {
        ResetReplayVsMenuHooks();
        return true;
    }();
    (void)installed;
    return g_hooks;
}

void ResetReplayVsMenuHooks()
{
    g_hooks = ReplayVsMenuHooks{&LoadReplayForPlayback, &SetupBattleFromReplay, &Nothing};
}

CSceneReplayVSMenu& GetReplayVsMenu()
{
    return g_replayVsMenuMenu;
}

void ReplayVsMenu_Open()
{
    StopBgm();
    SetBattleBgmNumber(1);
    // A layer left from an earlier visit is destroyed by this assignment, and its destructor waits
    // for the old worker.
    g_replayVsMenuMenu.layer = std::make_unique<CReplayFilerLayer>();
    g_replayVsMenuMenu.layer->rootPath = ".";
    g_replayVsMenuMenu.layer->currentPath = "./Replay";
    // The worker does not start here but in the first Update that sees this state, after the path
    // has been set.
    g_replayVsMenuMenu.layer->state = CReplayFilerLayer::kStart;
    g_replayVsMenuMenu.layer->drawPriority = kLayerKind;
    g_replayVsMenuMenu.frames = 0;
    g_replayVsMenuMenu.fadeState = CSceneReplayVSMenu::kFadeStart;
}

// Takes the choice through the hooks in order: load, set-up, the sides' headers, start. If nothing
// was chosen or the load fails, none of the later steps run and the title comes back. It reads the
// layer's state, so the layer must still exist.
int32_t ReplayVsMenu_LoadChosen()
{
    ReplayVsMenuHooks& hooks = GetReplayVsMenuHooks();
    const bool chosen = g_replayVsMenuMenu.layer && g_replayVsMenuMenu.layer->state == CReplayFilerLayer::kChosen && !g_replayVsMenuMenu.chosen.empty();
    if (chosen && hooks.loadReplay(g_replayVsMenuMenu.chosen)) {
        hooks.setupBattleFromReplay();
        for (int32_t side = 0; side < 2; ++side) GetSidePlayerResult(side).InitSideHeader(side);
        hooks.startReplayBattle();
        return 1;
    }
    ReturnToTitleFromMenu();
    return 0;
}

int32_t ReplayVsMenu_Finish()
{
    const int32_t loaded = ReplayVsMenu_LoadChosen();
    if (g_replayVsMenuMenu.layer) g_replayVsMenuMenu.layer->Close();
    g_replayVsMenuMenu.layer.reset();
    return loaded;
}

void ReplayVsMenu_DrawFade(uint32_t alphaColour)
{
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, alphaColour & 0xFF000000u, kFadeLayer, true);
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, kTintColour, kFadeLayer - 1, true);
}

int32_t ReplayVsMenuSceneProc()
{
    SceneRequestWords& words = GetSceneRequestWords();
    // The request is cleared once served; left set, it would reopen the browser every frame and
    // lose the cursor.
    if (words.replayVsStart != 0) {
        ReplayVsMenu_Open();
        words.replayVsStart = 0;
    }
    GetSceneState().entryParameter = 0;
    if (!g_replayVsMenuMenu.layer) {
        // Entered without a request: nothing to browse.
        ReturnToTitleFromMenu();
        return 1;
    }
    // Input: a cancel on any pad wins over a confirm on another one in the same frame.
    int32_t key = 255;
    int32_t button = 0;
    // While input is locked the layer gets no key and no button, but it is still updated and
    // drawn, so the listing goes on.
    if (GetInputLockLevel() <= 0) {
        bool cancel = false, confirm = false;
        for (int pad = 0; pad < 4; ++pad) {
            CPadState state;
            state.ReadPad(pad, 0);
            if (state.IsEmpty()) continue;
            const uint8_t padKey = DirectionByte(state.Direction(), 1);
            // The first pad with a direction wins; 255 means none.
            if (key == 255 && padKey != 255) key = padKey;
            cancel = cancel || state.IsCancelPressed();
            confirm = confirm || state.IsConfirm(1);
        }
        button = cancel ? 2 : confirm ? 1 : 0;
    }
    CReplayFilerLayer& layer = *g_replayVsMenuMenu.layer;
    // Down, up, page up and page down move the list; the rest moves nothing.
    layer.inputDirection = key == 2 || key == 8 || key == 4 || key == 6 ? key : 0;
    layer.inputButton = button;
    layer.Update();
    layer.Draw();
    // The choice is taken once. A choice made during the fade-in turns the fade round at its
    // present level, so from 0.5 it needs 8 frames rather than 16.
    if (g_replayVsMenuMenu.fadeState != CSceneReplayVSMenu::kFadingOut) {
        if (layer.state == CReplayFilerLayer::kChosen) {
            g_replayVsMenuMenu.chosen = layer.SelectedPath();
            g_replayVsMenuMenu.fadeState = CSceneReplayVSMenu::kFadingOut;
        } else if (layer.state == CReplayFilerLayer::kCancelled) {
            g_replayVsMenuMenu.chosen.clear();
            g_replayVsMenuMenu.fadeState = CSceneReplayVSMenu::kFadingOut;
        }
    }
    switch (g_replayVsMenuMenu.fadeState) {
    case CSceneReplayVSMenu::kFadeStart:
        g_replayVsMenuMenu.fade = 1.0f;
        g_replayVsMenuMenu.fadeState = CSceneReplayVSMenu::kFadingIn;
        break;
    case CSceneReplayVSMenu::kFadingIn:
        g_replayVsMenuMenu.fade -= kFadeStep;
        if (g_replayVsMenuMenu.fade <= 0.0f) {
            g_replayVsMenuMenu.fade = 0.0f;
            g_replayVsMenuMenu.fadeState = CSceneReplayVSMenu::kShown;
        }
        break;
    case CSceneReplayVSMenu::kFadingOut:
        g_replayVsMenuMenu.fade += kFadeStep;
        if (g_replayVsMenuMenu.fade >= 1.0f) {
            g_replayVsMenuMenu.fade = 1.0f;
            g_replayVsMenuMenu.fadeState = CSceneReplayVSMenu::kFinished;
        }
        break;
    default:
        break;
    }
    // The fade becomes the alpha byte: 0.5 gives 127, so the colour is 0x7F000000.
    ReplayVsMenu_DrawFade(uint32_t(g_replayVsMenuMenu.fade * 255.0f) << 24);
    // Comes after the update and the drawing because it destroys the layer that the local
    // reference points to; by now the fade has reached 1.
    if (g_replayVsMenuMenu.fadeState == CSceneReplayVSMenu::kFinished) ReplayVsMenu_Finish();
    ++g_replayVsMenuMenu.frames;
    return 1;
}
