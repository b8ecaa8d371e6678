/*
 * Saves, loads and checks the replay collection through a chain of numbered message kinds,
 * advanced by one Update call per frame. A Begin call stores its inputs, sets the state to 1 and
 * opens the first kind. OpenMessage does a kind's entry work, such as showing its window or
 * reading and writing the file, and StepKind later picks the next kind from the outcome or the
 * player's answer. When a window is still open, CloseForNext parks the next kind until Update sees
 * it closed. The image, the target slot and the read and write results are shared between these
 * steps.
 */
#include "code/savedata/replaysavedata.h"

#include <algorithm>
#include <cstring>

#include "code/replay/replaycontrol.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/savemessagewindow.h"
#include "code/toolfunc/csvrowlist.h"
#include "host/atomicfile.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "platform/cloud/saveio.h"

namespace {

constexpr const char* kTextPath = "System/str_jp/SaveLoadReplayText.csv";
constexpr const char* kFileName = "REP-DATA";
constexpr int32_t kAutoCloseFrames = 60;
// Message window kinds: a yes/no question, a message with one OK choice, a message without choice
// that only the flow closes.
constexpr SaveWindowKind kQuestionWindow = SaveWindowKind::kQuestion;
constexpr SaveWindowKind kOkWindow = SaveWindowKind::kOk;
constexpr SaveWindowKind kTextWindow = SaveWindowKind::kTextOnly;
constexpr int32_t kYes = 2;

// Slot k's player information and save date.
const uint8_t* SlotAt(std::span<const uint8_t> image, size_t slot) { return image.data() + slot * kReplaySlotSize; }
bool SlotEmpty(std::span<const uint8_t> image, size_t slot)
{
    // The year inside the player information decides this, not the save date at the end of the
    // slot.
    return bytes::LoadU16LE(SlotAt(image, slot) + kReplayInfoYearOffset) == 0;
}
bool SlotProtected(std::span<const uint8_t> image, size_t slot)
{
    return SlotAt(image, slot)[kReplayInfoProtectedOffset] == 1;
}
// Whether slot a was saved before slot b; the day of week (word 2) does not take part.
bool SavedBefore(std::span<const uint8_t> image, size_t a, size_t b)
{
    const uint8_t* da = SlotAt(image, a) + kReplaySlotDateOffset;
    const uint8_t* db = SlotAt(image, b) + kReplaySlotDateOffset;
    // The words run from year down to milliseconds, so the first difference decides. Equal dates
    // give false, which lets the earlier slot stay chosen.
    for (int word : {0, 1, 3, 4, 5, 6, 7}) {
        const uint16_t x = bytes::LoadU16LE(da + 2 * word), y = bytes::LoadU16LE(db + 2 * word);
        if (x != y) return x < y;
    }
    return false;
}

}  // namespace

int32_t FindReplaySlot(std::span<uint8_t> image)
{
    if (image.size() < kReplayCollectionSize) return -1;
    int32_t kept = -1;
    for (size_t slot = 0; slot < kReplaySlotCount; ++slot) {
        if (SlotProtected(image, slot)) continue;
        // An all-zero slot has the lowest possible date, so it becomes the choice as soon as it is
        // reached and the next line returns it without moving anything.
        if (kept < 0 || SavedBefore(image, slot, size_t(kept))) kept = int32_t(slot);
        if (SlotEmpty(image, size_t(kept))) return kept;
    }
    if (kept < 0) return -1;
    uint8_t* base = image.data();
    // With slot 3 the oldest, the 96 slots 4 to 99 move to 3 to 98 and slot 99 is cleared for the
    // new replay. The ranges overlap, hence memmove. Protected slots move too but keep their
    // contents and order.
    std::memmove(base + size_t(kept) * kReplaySlotSize, base + size_t(kept + 1) * kReplaySlotSize,
                 (kReplaySlotCount - 1 - size_t(kept)) * kReplaySlotSize);
    std::memset(base + (kReplaySlotCount - 1) * kReplaySlotSize, 0, kReplaySlotSize);
    return int32_t(kReplaySlotCount - 1);
}

CSaveDataReplay::CSaveDataReplay() : newSlot_(kReplaySlotSize, 0) {}

CSaveDataReplay::~CSaveDataReplay() = default;

bool CSaveDataReplay::LoadTexts()
{
    std::optional<WholeFile> file = ReadWholeFile(kTextPath);
    // Returning before the clear keeps texts loaded earlier when the file cannot be read.
    if (!file) return false;
    texts_.clear();
    CCsvRowList rows(reinterpret_cast<char*>(file->data.get()), file->size);
    for (size_t row = 0; row < rows.GetRowCount(); ++row) {
        const char* cell = rows.GetRow(row);
        // Stopping here, not skipping the row, keeps each text's index equal to its row in the
        // file, which the row numbers in OpenMessage rely on.
        if (cell == nullptr || *cell == 0) break;
        texts_.emplace_back(cell);
    }
    return true;
}

std::string CSaveDataReplay::Text(int32_t row) const
{
    return row >= 0 && size_t(row) < texts_.size() ? texts_[size_t(row)] : std::string();
}

std::string CSaveDataReplay::FilePath() const
{
    // The collection lives beside the system save image, in the user's save folder.
    std::string path = GetSystemSaveFilePath();
    const size_t cut = path.find_last_of("\\/");
    // Only the last path part is replaced: "a\b" gives "a\REP-DATA", and a path without a
    // separator gives "Save\REP-DATA".
    return (cut == std::string::npos ? std::string("Save") : path.substr(0, cut)) + "\\" + kFileName;
}

int CSaveDataReplay::BeginReplaySave(int32_t inputOption, int32_t inputBits, int32_t autoMode,
                                     const ReplaySaveDate& date, std::span<const uint8_t> info,
                                     std::span<const uint8_t> replay)
{
    lastReadFailed_ = false;
    inputOption_ = inputOption;
    inputBits_ = inputBits;
    autoMode_ = autoMode ? 1 : 0;
    targetSlot_ = -1;
    imageLoaded_ = 0;
    callerImage_ = nullptr;
    closeRequested_ = 0;
    state_ = 1;
    // A refused replay still opens message 11 with the state at 1, so the caller must go on
    // calling Update; the state turns to -1 once the player has closed the message.
    if (replay.size() > kReplaySlotReplaySize || GetReplayControl().recordingSwitch == 0) {
        newReplayPending_ = 0;
        OpenMessage(11);
        return 0;
    }
    // The slot buffer is reused between saves, so it is cleared first; otherwise a shorter replay
    // would leave bytes of the previous one behind it.
    std::fill(newSlot_.begin(), newSlot_.end(), uint8_t(0));
    std::memcpy(newSlot_.data(), info.data(), std::min(info.size(), kReplayPlayerInfoSize));
    std::memcpy(newSlot_.data() + kReplaySlotReplayOffset, replay.data(), replay.size());
    // These 16 bytes end exactly at the slot's end, 31,352 + 16 = 31,368. The information must
    // carry the year as well, or FindReplaySlot takes the slot for empty.
    for (size_t i = 0; i < date.size(); ++i) bytes::StoreU16LE(newSlot_.data() + kReplaySlotDateOffset + 2 * i, date[i]);
    image_.assign(kReplayCollectionSize, 0);
    newReplayPending_ = 1;
    OpenMessage(0);
    return 1;
}

void CSaveDataReplay::BeginReplayImageSave(int32_t inputBits, std::span<const uint8_t> collection)
{
    lastReadFailed_ = false;
    inputBits_ = inputBits;
    autoMode_ = 0;
    // A shorter collection is filled up with empty slots and a longer one is cut, so the written
    // image has the full size.
    image_.assign(kReplayCollectionSize, 0);
    std::memcpy(image_.data(), collection.data(), std::min(collection.size(), kReplayCollectionSize));
    targetSlot_ = -1;
    newReplayPending_ = 0;
    callerImage_ = nullptr;
    closeRequested_ = 0;
    state_ = 1;
    OpenMessage(0);
}

void CSaveDataReplay::BeginReplayImageLoad(int32_t inputBits, std::vector<uint8_t>* destination)
{
    lastReadFailed_ = false;
    inputBits_ = inputBits;
    autoMode_ = 0;
    // Only the pointer is kept; kind 13 fills the buffer during a later Update.
    callerImage_ = destination;
    imageLoaded_ = 0;
    newReplayPending_ = 0;
    closeRequested_ = 0;
    state_ = 1;
    OpenMessage(12);
}

void CSaveDataReplay::BeginReplayDataCheck(int32_t inputBits)
{
    lastReadFailed_ = false;
    inputBits_ = inputBits;
    autoMode_ = 0;
    newReplayPending_ = 0;
    callerImage_ = nullptr;
    closeRequested_ = 0;
    state_ = 1;
    OpenMessage(20);
}

bool CSaveDataReplay::AutoKind(int32_t kind) const
{
    // In auto mode these kinds need no answer: kinds 3, 21 and 22 change from a question to a
    // plain text, and StepKind then treats them as answered with yes.
    return autoMode_ != 0 && (kind == 3 || kind == 21 || kind == 22 || kind == 24);
}

bool CSaveDataReplay::ClosesItself(int32_t kind) const
{
    // The notices shown again once the work is done (saved, loaded, the data checked) count down
    // in every mode: they offer no choice, so nothing else could close them.
    return kind == 5 || kind == 14 || kind == 24 || AutoKind(kind);
}

void CSaveDataReplay::SetupWindow(SaveWindowKind windowKind, int32_t textRow, bool placeCursor)
{
    windowText_ = Text(textRow);
    ShowWindow(windowKind, placeCursor);
}


CSaveMessageWindow& CSaveDataReplay::Window()
{
    if (!window_) window_ = MakeSaveMessageWindow();
    return *window_;
}

void CSaveDataReplay::ShowWindow(SaveWindowKind windowKind, bool placeCursor)
{
    // Each set bit lets one more pad answer; with none given, any pad does, so the question can
    // always be answered.
    const int32_t bits = (inputBits_ & 0xF) != 0 ? inputBits_ : 0xF;
    Window().Open(windowKind, windowText_, placeCursor, inputOption_, bits);
}

void CSaveDataReplay::OpenMessage(int32_t kind)
{
    current_ = kind;
    // Update passes the parked kind by value, so it can be cleared here. Resetting the counters
    // gives each newly opened window its full countdown.
    next_ = kReplaySaveKindNone;
    nextPending_ = false;
    autoCounter_ = 0;
    autoClosed_ = 0;
    const bool autoShown = AutoKind(kind);
    switch (kind) {
    case 0:
    case 12:
    case 20:
        SetupWindow(kTextWindow, 0, false);
        CheckSaveFile(FilePath().c_str());
        break;
    case 1:
        // This kind opens no window of its own; the read runs while the window of kind 0 is still
        // up. A failed read leaves an empty collection to save into.
        lastReadFailed_ = !ReadCollection(image_);
        if (lastReadFailed_) std::fill(image_.begin(), image_.end(), uint8_t(0));
        break;
    case 2: SetupWindow(kQuestionWindow, 1, true); break;
    case 3: SetupWindow(autoShown ? kTextWindow : kQuestionWindow, autoShown ? 14 : 2, true); break;
    case 4:
        SetupWindow(kTextWindow, 3, false);
        WriteImage(newReplayPending_ != 0);
        break;
    // The work's message again, without a choice, closing itself after its countdown.
    case 5:
    case 14:
    // The text is not set again, so the window repeats the one shown last.
    case 24: ShowWindow(kTextWindow, false); break;
    case 9: SetupWindow(kQuestionWindow, 4, true); break;
    case 11: SetupWindow(kOkWindow, 11, true); break;
    case 13: {
        SetupWindow(kTextWindow, 7, false);
        std::vector<uint8_t> read;
        // Reading into a local buffer first leaves the caller's data alone on failure. A null
        // destination counts as a failed read and leads to the question of kind 17.
        if (ReadCollection(read) && callerImage_ != nullptr) {
            *callerImage_ = std::move(read);
            imageLoaded_ = 1;
            lastReadFailed_ = false;
        } else {
            lastReadFailed_ = true;
        }
        break;
    }
    case 16: SetupWindow(kOkWindow, 8, true); break;
    case 17: SetupWindow(kQuestionWindow, 9, false); break;
    case 21:
        SetupWindow(autoShown ? kTextWindow : kQuestionWindow, 1, true);
        image_.assign(kReplayCollectionSize, 0);
        break;
    case 22: SetupWindow(autoShown ? kTextWindow : kQuestionWindow, 19, true); break;
    case 23:
        SetupWindow(kTextWindow, 21, false);
        image_.assign(kReplayCollectionSize, 0);
        WriteImage(false);
        dataPresent_ = lastWriteOk_ ? 1 : 0;
        break;
    case kReplaySaveKindNone:
        // A refused flow keeps its -1 so that callers can tell it from a finished one.
        if (state_ != -1) state_ = 0;
        image_.clear();
        // Clearing alone would keep the 3,136,800 bytes allocated between flows.
        image_.shrink_to_fit();
        break;
    default: break;
    }
}

bool CSaveDataReplay::ReadCollection(std::vector<uint8_t>& into)
{
    const std::string path = FilePath();
    std::vector<uint8_t> bytes;
    ReadSaveFile(path.c_str(), bytes, kReplayCollectionSize);
    const int32_t status = SaveIoStatusWord().load();
    // A file that cannot be opened is a failed read like any other: the flow asks what to do.
    if (status != kSaveIoDone || bytes.size() != kReplayCollectionSize) {
        LogDataError("ReadCollection", __LINE__, "replay collection not read: %s (status %d, %zu bytes)", path.c_str(),
                     int(status), bytes.size());
        return false;
    }
    into = std::move(bytes);
    return true;
}

void CSaveDataReplay::WriteImage(bool withNewReplay)
{
    // Kind 4 may run again after a failed write. The slot was chosen earlier, so a retry copies
    // the replay to the same place and does not push out another one.
    if (withNewReplay && targetSlot_ >= 0 && size_t(targetSlot_) < kReplaySlotCount) {
        std::memcpy(image_.data() + size_t(targetSlot_) * kReplaySlotSize, newSlot_.data(), kReplaySlotSize);
    }
    const std::string path = FilePath();
    // A collection that could not be read is kept beside before anything takes its place.
    if (lastReadFailed_ && SaveFileExistenceWord().load() == kSaveFilePresent) {
        if (const auto kept = host::KeepDamagedFile(path)) {
            LogDataError("WriteImage", __LINE__, "unreadable replay collection kept as %s", kept->c_str());
        }
        lastReadFailed_ = false;
    }
    WriteSaveFile(image_.size(), path.c_str(), image_.data());
    lastWriteOk_ = SaveIoStatusWord().load() == kSaveIoDone;
}

void CSaveDataReplay::ChooseTargetOrRefuse(int32_t next)
{
    // This may already shift the image and drop its oldest replay, but only in memory; the file
    // changes when kind 4 writes.
    targetSlot_ = newReplayPending_ ? ::FindReplaySlot(image_) : -1;
    if (newReplayPending_ && targetSlot_ < 0) {
        // Every slot is protected: nothing may be replaced, so the save is refused.
        LogDataError("ChooseTarget", __LINE__, "every replay slot is protected; the replay is not saved");
        next = 11;
    }
    // Kinds 0 and 1 still have a window on screen, which must close first. Kind 2 comes here after
    // its window has closed, so the next kind can open at once.
    if (current_ == 1 || current_ == 0) {
        CloseForNext(next);
    } else {
        OpenMessage(next);
    }
}

int32_t CSaveDataReplay::FindReplaySlot()
{
    // The qualifier is needed because the member's name hides the free function.
    return ::FindReplaySlot(image_);
}

void CSaveDataReplay::CloseForNext(int32_t kind)
{
    next_ = kind;
    nextPending_ = true;
    Window().Close();
}

void CSaveDataReplay::End()
{
    if (state_ != -1) state_ = 0;
    OpenMessage(kReplaySaveKindNone);
}

bool CSaveDataReplay::WindowFinished(int32_t& code) const
{
    // State 0 is a closed window. With a result of 0 the flow stays in its kind and looks again
    // next frame.
    if (window_ == nullptr || window_->State() != 0) return false;
    code = window_->Result();
    return code != 0;
}

void CSaveDataReplay::StepKind()
{
    int32_t code = 0;
    switch (current_) {
    case 0: {
        const bool present = SaveFileExistenceWord().load() == kSaveFilePresent;
        if (present) {
            if (newReplayPending_) {
                OpenMessage(1);
                // Kind 1 has no window to wait for, so it is stepped within the same frame.
                StepKind();
            } else {
                CloseForNext(4);
            }
        } else {
            CloseForNext(2);
        }
        break;
    }
    case 1:
        ChooseTargetOrRefuse(lastReadFailed_ ? 9 : 4);
        break;
    case 2:
        if (!WindowFinished(code)) break;
        if (code == kYes) ChooseTargetOrRefuse(4);
        else OpenMessage(3);
        break;
    case 3:
    case 21:
    case 22:
        if (!WindowFinished(code)) break;
        if (current_ == 3) {
            if (code == kYes || autoMode_) End();
            else OpenMessage(0);
        } else if (current_ == 21) {
            OpenMessage(code == kYes || autoMode_ ? 23 : 22);
        } else if (code == kYes || autoMode_) {
            dataPresent_ = 0;
            OpenMessage(24);
        } else {
            OpenMessage(20);
        }
        break;
    case 4: CloseForNext(lastWriteOk_ ? 5 : 9); break;
    case 5:
    case 14:
    case 16:
    case 24:
        if (WindowFinished(code)) End();
        break;
    case 9:
        if (!WindowFinished(code)) break;
        if (code == kYes) {
            // This must come before OpenMessage, which performs the write itself.
            SetSaveWriteErrorsIgnored(true);
            OpenMessage(4);
        } else {
            OpenMessage(3);
        }
        break;
    case 11:
        if (WindowFinished(code)) {
            // Set before End, which turns any other state into 0.
            state_ = -1;
            End();
        }
        break;
    case 12:
        if (SaveFileExistenceWord().load() == kSaveFilePresent) OpenMessage(13);
        else CloseForNext(16);
        break;
    case 13: CloseForNext(lastReadFailed_ ? 17 : 14); break;
    case 17:
        if (!WindowFinished(code)) break;
        // Yes repeats the whole load, starting with the test for the file.
        if (code == kYes) OpenMessage(12);
        else End();
        break;
    case 20: {
        const bool present = SaveFileExistenceWord().load() == kSaveFilePresent;
        if (present) dataPresent_ = 1;
        CloseForNext(present ? 24 : 21);
        break;
    }
    case 23: CloseForNext(5); break;
    default: break;
    }
}

void CSaveDataReplay::Update()
{
    if (state_ != 1) return;
    CSaveMessageWindow& w = Window();
    w.Update();
    // A close request comes before everything else: no kind is stepped while it waits, and a
    // parked next kind is dropped when the flow ends.
    if (closeRequested_) {
        if (w.State() == 0) {
            closeRequested_ = 0;
            End();
            return;
        }
        const bool busyKind = current_ == 0 || current_ == 1 || current_ == 4 || current_ == 12 || current_ == 13;
        if (!busyKind && w.State() == 2) w.Close();
        return;
    }
    // The order of the tests matters: the counter rises only in frames where the window is in
    // state 2, so the 60 frames do not include its opening.
    if (ClosesItself(current_) && autoClosed_ == 0 && w.State() == 2 && ++autoCounter_ >= kAutoCloseFrames) {
        autoClosed_ = 1;
        w.Close();
    }
    if (nextPending_) {
        // The parked kind waits until the old window reads 0, because both use the same window
        // object.
        if (w.State() != 0) {
            w.Close();
            return;
        }
        OpenMessage(next_);
        return;
    }
    StepKind();
}

void CSaveDataReplay::Draw(int32_t priority)
{
    // A collection that never showed a message has nothing to draw.
    if (window_) window_->Draw(priority);
}

CSaveDataReplay& GetSaveDataReplay()
{
    // Built on first use and kept for the whole run, so the loaded texts serve every later flow.
    static CSaveDataReplay data;
    return data;
}

int BeginReplaySave(int32_t inputOption, int32_t inputBits, int32_t autoMode, const ReplaySaveDate& date,
                    std::span<const uint8_t> info, std::span<const uint8_t> replay)
{
    return GetSaveDataReplay().BeginReplaySave(inputOption, inputBits, autoMode, date, info, replay);
}

void UpdateReplaySaveDialog() { GetSaveDataReplay().Update(); }
void DrawReplaySaveDialog(int32_t priority) { GetSaveDataReplay().Draw(priority); }
bool LoadReplaySaveTexts() { return GetSaveDataReplay().LoadTexts(); }
bool IsReplaySaveAvailable() { return !GetSaveDataReplay().Texts().empty(); }
