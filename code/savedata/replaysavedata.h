// The replay collection "REP-DATA": up to 100 replays kept in one save file in the user's save
// folder, each in a fixed slot of 31,368 bytes (the player information the replay save menu builds,
// the replay in its file form, the save date). Every access runs as a small state machine of message
// windows stepped once per frame: it tells the player what happens, asks what to do when the file
// is missing or damaged, and reports the result. Callers poll the state: 1 running, 0 done,
// -1 refused.
//
// The file is outside input: a file of another size is a failed read, is logged, and is kept
// beside under a ".damaged" name before a new collection is written in its place.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CSaveMessageWindow;
enum class SaveWindowKind : int32_t;

constexpr size_t kReplaySlotSize = 31368;
constexpr size_t kReplaySlotCount = 100;
constexpr size_t kReplayCollectionSize = kReplaySlotSize * kReplaySlotCount;  // 3,136,800
constexpr size_t kReplayPlayerInfoSize = 632;
constexpr size_t kReplaySlotReplayOffset = 632;
constexpr size_t kReplaySlotReplaySize = 30720;
constexpr size_t kReplaySlotDateOffset = 31352;
// Inside the player information: the save date's year (0: empty slot) and the protected byte.
constexpr size_t kReplayInfoYearOffset = 274;
constexpr size_t kReplayInfoProtectedOffset = 296;
constexpr int32_t kReplaySaveKindNone = 28;

// Save date: year, month, day of week, day, hour, minute, second, milliseconds.
using ReplaySaveDate = std::array<uint16_t, 8>;

class CSaveDataReplay {
public:
    CSaveDataReplay();
    virtual ~CSaveDataReplay();
    CSaveDataReplay(const CSaveDataReplay&) = delete;
    CSaveDataReplay& operator=(const CSaveDataReplay&) = delete;

    // The message texts (first cell of each row of "System/str_jp/SaveLoadReplayText.csv", up to
    // the first empty row); false when the file cannot be read.
    bool LoadTexts();

    // Adds one replay (file form, at most 30,720 bytes) with its 632-byte player information and
    // save date. A longer replay, or one whose recording stopped at the frame limit, is refused
    // (message 11, returns 0, nothing written); else the flow starts and 1 is returned.
    int BeginReplaySave(int32_t inputOption, int32_t inputBits, int32_t autoMode, const ReplaySaveDate& date,
                        std::span<const uint8_t> info, std::span<const uint8_t> replay);
    // Writes a whole collection (the viewer's buffer, copied now).
    void BeginReplayImageSave(int32_t inputBits, std::span<const uint8_t> collection);
    // Reads the collection into the caller's buffer (resized to the collection's size on success;
    // untouched otherwise). The buffer must outlive the flow.
    void BeginReplayImageLoad(int32_t inputBits, std::vector<uint8_t>* destination);
    // Tests that the collection exists and offers to create an empty one; when it exists, the
    // check's notice closes itself and the flow ends without an answer.
    void BeginReplayDataCheck(int32_t inputBits);

    void OpenMessage(int32_t kind);
    void Update();
    void Draw(int32_t priority);
    // The owner asks the flow to stop: it ends as soon as its window is closed.
    void RequestClose() { closeRequested_ = 1; }

    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] int32_t CurrentKind() const { return current_; }
    [[nodiscard]] int32_t TargetSlot() const { return targetSlot_; }
    [[nodiscard]] bool ImageLoaded() const { return imageLoaded_ != 0; }
    // What the data check found: 1 present, 0 absent, -1 not tested.
    [[nodiscard]] int32_t DataPresent() const { return dataPresent_; }
    // The window the flow shows its messages in (made by the scene's maker on first use).
    [[nodiscard]] CSaveMessageWindow& Window();
    [[nodiscard]] const std::vector<std::string>& Texts() const { return texts_; }

    // Chooses the slot for a new replay in a collection image (see FindReplaySlot below).
    int32_t FindReplaySlot();
    // The collection's game path: beside the system save image, in the user's save folder.
    [[nodiscard]] std::string FilePath() const;

private:
    void StepKind();
    void CloseForNext(int32_t kind);
    void End();
    void SetupWindow(SaveWindowKind windowKind, int32_t textRow, bool placeCursor);
    // Sets the window up as the given kind with the current text and opens it.
    void ShowWindow(SaveWindowKind windowKind, bool placeCursor);
    bool WindowFinished(int32_t& code) const;
    bool AutoKind(int32_t kind) const;
    // Whether the kind's window closes itself after the auto-close countdown.
    bool ClosesItself(int32_t kind) const;
    void ChooseTargetOrRefuse(int32_t next);
    bool ReadCollection(std::vector<uint8_t>& into);
    void WriteImage(bool withNewReplay);
    std::string Text(int32_t row) const;

    std::vector<std::string> texts_;
    int32_t state_ = 0;
    int32_t current_ = kReplaySaveKindNone;
    int32_t next_ = kReplaySaveKindNone;
    bool nextPending_ = false;
    int32_t autoMode_ = 0;
    std::unique_ptr<CSaveMessageWindow> window_;
    std::string windowText_;
    int32_t inputOption_ = 0;
    int32_t inputBits_ = 0;
    std::vector<uint8_t> newSlot_;
    int32_t newReplayPending_ = 0;
    std::vector<uint8_t> image_;
    int32_t targetSlot_ = -1;
    int32_t imageLoaded_ = 0;
    std::vector<uint8_t>* callerImage_ = nullptr;
    int32_t autoCounter_ = 0;
    int32_t autoClosed_ = 0;
    int32_t closeRequested_ = 0;
    int32_t dataPresent_ = -1;
    bool lastReadFailed_ = false;
    bool lastWriteOk_ = false;
};

CSaveDataReplay& GetSaveDataReplay();

// Chooses the slot for a new replay: the oldest unprotected slot by save date (year, month, day,
// hour, minute, second, milliseconds; the day of week is ignored; on equal dates the earlier slot
// stays); the first empty one found that way is taken. When none is empty the oldest unprotected
// slot is removed (later slots move down one place, slot 99 is cleared) and 99 is the target.
// -1 when every slot is protected: nothing is changed and no protected replay is lost.
int32_t FindReplaySlot(std::span<uint8_t> collection);

// The plain save call of the end menu's replay save: the one global flow.
int BeginReplaySave(int32_t inputOption, int32_t inputBits, int32_t autoMode, const ReplaySaveDate& date,
                    std::span<const uint8_t> info, std::span<const uint8_t> replay);
void UpdateReplaySaveDialog();
void DrawReplaySaveDialog(int32_t priority);
bool LoadReplaySaveTexts();
// Whether replays can be saved: the save flow's message texts were loaded at start-up.
[[nodiscard]] bool IsReplaySaveAvailable();
