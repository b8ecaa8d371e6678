/*
 * Runs one shared dialog whose texts come from two CSV tables. The loaders fill the tables held in
 * the single dialog object. Opening by number turns a table row into a type, key guide, start
 * choice and message lines, and the wrapper builds the message window from them, so the tables
 * must be loaded first or the row reads as empty. Each new opening sets a serial that callers can
 * compare with later. The owner then steps the dialog once a frame, which is what advances its
 * shown-frame count, and ends it either with a fade or at once.
 */
#include "code/scene_sub/netcommondialog.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "code/scene_sub/scenedlgbase.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

namespace {

constexpr const char* kDialogTablePath = "grpdat/Network/csv/dialog.csv";
constexpr const char* kDialogKeyTablePath = "grpdat/Network/csv/dialog_key.csv";
constexpr int32_t kTimeoutMessage = 122;

// Copies the file into a buffer that ends in a NUL byte, as the row parser wants.
std::vector<char> TerminatedCopy(const char* text, std::size_t size)
{
    std::vector<char> buffer(text, text + size);
    buffer.push_back('\0');
    return buffer;
}

// A cell the parser reports as null becomes an empty string, so the table readers need no special
// case for it.
std::string CellText(const CCsvRowList& rows, std::size_t column, std::size_t row)
{
    const char* cell = rows.GetCell(column, row);
    return cell != nullptr ? std::string(cell) : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Wrapper

namespace {
constexpr int32_t kEveryDialogPad = 0xF;
}

// Constructor and destructor are defined here, where the window class is complete: the header only
// forward-declares it, and the unique_ptr needs the full type to delete it.
CCompatibleDialog::CCompatibleDialog() = default;
CCompatibleDialog::~CCompatibleDialog() = default;

// A window still held is destroyed when the new one takes its place. The layer argument sets the
// input level and counts only when positive, while priority goes into both of the window's layer
// fields.
void CCompatibleDialog::OpenMessage(int32_t dialogType, const std::string* lines, int32_t lineCount,
                                    const char* keyGuide, int32_t startChoice, int32_t pad, int32_t layer,
                                    int32_t priority)
{
    window = std::make_unique<CSceneMessageDlg>();
    CSceneMessageDlg& w = *window;
    w.Setup(MessageKindForDialogType(dialogType), 0);
    for (int32_t i = 0; i < lineCount; ++i) w.SetMessageText(lines[i].c_str(), 0);
    w.SetKeyGuideText(keyGuide);
    w.SelectItemById(startChoice);
    // Without a pad of its own the dialog is answered with every pad, as the menus are then: a
    // dialog that no pad reads would never close.
    if (pad >= 0) w.SetInputOption(0, pad);
    else w.playerMask = kEveryDialogPad;
    if (layer > 0) w.PushInputLevel(layer);
    w.layer = priority;
    w.secondLayer = priority;
    // Overrides the mode stored by MarkOpened, because UpdateNetworkDialog steps a message window
    // only in mode 0.
    modeInUse = 0;
    w.Open();
}

void CCompatibleDialog::Close()
{
    if (window) window->Close(0);
}

void CCompatibleDialog::DeleteWindow() { window.reset(); }

// ---------------------------------------------------------------------------------------------
// Names

int32_t NetworkDialogTypeFromName(const char* name)
{
    // The position in this list is the type code, so the order must match kKinds in
    // MessageKindForDialogType. For example, eDlgType_YesNo is code 2, which gives window kind 1.
    static constexpr const char* kNames[] = {"eDlgType_Ok", "eDlgType_Cancel", "eDlgType_YesNo",
                                             "eDlgType_OkCancel", "eDlgType_NoMenu", "eDlgType_Manual"};
    if (name != nullptr) {
        for (int32_t i = 0; i < 6; ++i) {
            if (std::strcmp(name, kNames[i]) == 0) return i;
        }
    }
    return 3;
}

int32_t NetworkDialogKeyKindFromName(const char* name)
{
    // Each index is a row of the key table and must stay below kNetworkDialogKeyRows, since
    // ShowNetworkDialog checks it only for being negative.
    static constexpr struct {
        const char* name;
        int32_t index;
    } kKinds[] = {{"KEY_TEXT_MOVE_ON", 0},  {"KEY_TEXT_MOVE_V", 1},        {"KEY_TEXT_MOVE_H", 2},
                  {"KEY_TEXT_RANKING", 3},  {"KEY_TEXT_OK", 4},            {"KEY_TEXT_CANCEL", 5},
                  {"KEY_TEXT_ROOM", 6},     {"KEY_TEXT_RANKING2", 7},      {"KEY_TEXT_SEARCH_NO_HIT", 15},
                  {"KEY_TEXT_SEARCH_NO_HIT_NO_OK", 16}};
    if (name != nullptr) {
        for (const auto& kind : kKinds) {
            if (std::strcmp(name, kind.name) == 0) return kind.index;
        }
    }
    return -1;
}

int32_t MessageKindForDialogType(int32_t type)
{
    static constexpr int32_t kKinds[] = {2, 3, 1, 0, 4, 5};
    return type >= 0 && type < 6 ? kKinds[type] : 0;
}

// ---------------------------------------------------------------------------------------------
// The dialog object

CNetworkCommonDialog::CNetworkCommonDialog() = default;

CNetworkCommonDialog::~CNetworkCommonDialog()
{
    wrapper.DeleteWindow();
}

CNetworkCommonDialog& GetNetworkCommonDialog()
{
    static CNetworkCommonDialog dialog;
    return dialog;
}

// Overwrites every cell of every row, so nothing of an earlier table survives a shorter one. The
// five columns are the start choice, the type name, the key-guide kind name and two message lines.
void ParseNetworkDialogTable(const char* text, std::size_t size)
{
    std::vector<char> buffer = TerminatedCopy(text, size);
    // The size leaves out the added NUL byte. Cells are copied into strings because the buffer
    // ends with this function.
    CCsvRowList rows(buffer.data(), size);
    CNetworkCommonDialog& d = GetNetworkCommonDialog();
    for (std::size_t r = 0; r < std::size_t(kNetworkDialogRows); ++r) {
        for (std::size_t c = 0; c < 5; ++c) d.table[r][c] = CellText(rows, c, r);
    }
}

void ParseNetworkDialogKeyTable(const char* text, std::size_t size)
{
    std::vector<char> buffer = TerminatedCopy(text, size);
    CCsvRowList rows(buffer.data(), size);
    CNetworkCommonDialog& d = GetNetworkCommonDialog();
    for (std::size_t r = 0; r < std::size_t(kNetworkDialogKeyRows); ++r) {
        std::string cell = CellText(rows, 0, r);
        // A cell that begins with a line break holds no key-guide text, so it is stored as empty.
        if (cell.rfind("\r\n", 0) == 0) cell.clear();
        d.keyTable[r] = std::move(cell);
    }
}

bool LoadNetworkDialogTable()
{
    const std::optional<WholeFile> file = ReadWholeFile(kDialogTablePath);
    if (!file) return false;
    ParseNetworkDialogTable(file->text(), file->size);
    return true;
}

bool LoadNetworkDialogKeyTable()
{
    const std::optional<WholeFile> file = ReadWholeFile(kDialogKeyTablePath);
    if (!file) return false;
    ParseNetworkDialogKeyTable(file->text(), file->size);
    return true;
}

void ClearNetworkDialogTable()
{
    for (auto& row : GetNetworkCommonDialog().table) {
        for (std::string& cell : row) cell.clear();
    }
}

void ClearNetworkDialogKeyTable()
{
    for (std::string& entry : GetNetworkCommonDialog().keyTable) entry.clear();
}

namespace {

// Serial 0 means no dialog, so the 16-bit counter skips it when it wraps: 65535 is followed by 1.
uint16_t NextSerial(CNetworkCommonDialog& d)
{
    if (++d.serialCounter == 0) d.serialCounter = 1;
    d.currentSerial = d.serialCounter;
    return d.currentSerial;
}

void MarkOpened(CNetworkCommonDialog& d, int32_t type)
{
    d.wrapper.modeInUse = d.presentationMode;
    d.wrapper.type = type;
    d.wrapper.active = 1;
    d.wrapper.shownFrames = 0;
}

}  // namespace

uint16_t ShowNetworkDialog(int32_t number, int32_t priority, int32_t layer)
{
    CNetworkCommonDialog& d = GetNetworkCommonDialog();
    // Asking again for the number already shown returns its serial and leaves the window and its
    // fade alone.
    if (number == d.messageNumber && d.currentSerial != 0) return d.currentSerial;
    CloseNetworkDialog();
    // This also sets the serial counter back to 0, so a newly opened numbered dialog gets serial
    // 1.
    ResetNetworkDialogState();
    d.priority = priority;
    d.messageNumber = number;
    NextSerial(d);
    // A number without a row opens an empty OK dialog, so the player can still dismiss it.
    if (number < 0 || number >= kNetworkDialogRows) {
        MarkOpened(d, 0);
        d.wrapper.OpenMessage(0, nullptr, 0, "", 0, -1, layer, priority);
        return d.currentSerial;
    }
    const std::string* row = d.table[number];
    const int32_t type = NetworkDialogTypeFromName(row[1].c_str());
    // Counting stops at the first empty cell: a row whose cell 3 is empty and whose cell 4 is
    // "five b" shows no lines.
    int32_t lineCount = 0;
    while (lineCount < 2 && !row[3 + lineCount].empty()) ++lineCount;
    d.keyKind = NetworkDialogKeyKindFromName(row[2].c_str());
    // An empty or non-numeric cell gives 0, which selects choice id 0.
    const int32_t startChoice = std::atoi(row[0].c_str());
    MarkOpened(d, type);
    const char* keyGuide = d.keyKind >= 0 ? d.keyTable[d.keyKind].c_str() : "";
    d.wrapper.OpenMessage(type, row + 3, lineCount, keyGuide, startChoice, -1, layer, priority);
    return d.currentSerial;
}

// Shows the caller's own text as a single line, with null shown as empty. Its message number is
// one past the last table row, so it cannot match a row. The serial counter is not reset here, so
// two text dialogs after a numbered one get serials 2 and 3.
uint16_t ShowNetworkDialogText(int32_t type, const char* text, int32_t keyKind, int32_t startChoice, int32_t priority)
{
    CNetworkCommonDialog& d = GetNetworkCommonDialog();
    CloseNetworkDialog();
    d.messageNumber = kNetworkDialogTextNumber;
    NextSerial(d);
    d.keyKind = keyKind;
    d.priority = priority;
    MarkOpened(d, type);
    const std::string message = text != nullptr ? text : "";
    // Pad 0 is passed instead of -1, so this dialog does not get the every-pad mask of the
    // numbered ones.
    d.wrapper.OpenMessage(type, &message, 1, "", startChoice, 0, 0, priority);
    return d.currentSerial;
}

// Destroys the window at once, without a fade. The serial is kept, so IsNetworkDialogSerial still
// matches after the close; ResetNetworkDialogState is what clears it.
void CloseNetworkDialog()
{
    CNetworkCommonDialog& d = GetNetworkCommonDialog();
    d.wrapper.DeleteWindow();
    d.wrapper.ResetSidePanel();
    d.wrapper.closeRequested = 0;
    d.wrapper.modeInUse = -1;
    d.wrapper.type = 0;
    d.wrapper.active = 0;
    d.wrapper.shownFrames = 0;
    d.messageNumber = 0;
}

void ResetNetworkDialogState()
{
    CNetworkCommonDialog& d = GetNetworkCommonDialog();
    CloseNetworkDialog();
    d.keyKind = -1;
    d.serialCounter = 0;
    d.currentSerial = 0;
}

// With a show time of 5, a panel takes ten frames to reach 100, stays five frames and closes in
// ten. The step that reaches 0 still returns true, and the next one returns false.
bool NetworkDialogSidePanel::Step()
{
    switch (state) {
    case 1:
        size += 10;
        if (size >= 100) {
            size = 100;
            shownFrames = 0;
            state = 2;
        }
        return true;
    case 2:
        // A negative show time keeps the panel until it is asked to close.
        if (showTime >= 0 && ++shownFrames >= showTime) {
            size = 100;
            state = 3;
        }
        return true;
    case 3:
        size -= 10;
        if (size <= 0) {
            size = 0;
            closed = 1;
            state = 4;
        }
        return true;
    case 0:
    case 4: return false;
    default: return true;
    }
}

// A closed dialog has mode -1, which matches neither branch, so it reports not open and clears the
// active byte. The window object itself is kept when it ends, so its result can still be read.
bool UpdateNetworkDialog()
{
    CNetworkCommonDialog& d = GetNetworkCommonDialog();
    bool open = false;
    if (d.wrapper.modeInUse == 0) {
        if (CSceneMessageDlg* w = d.wrapper.window.get()) {
            w->Update();
            ++d.wrapper.shownFrames;
            open = w->state != 0;
        }
    } else if (d.wrapper.modeInUse == 1) {
        ++d.wrapper.shownFrames;
        open = d.wrapper.sidePanel.Step();
    }
    if (!open) d.wrapper.active = 0;
    return open;
}

void DrawNetworkDialog()
{
    // The side panel's lines are drawn by the screen-side dialog, which these screens do not show.
    if (CSceneMessageDlg* w = GetNetworkCommonDialog().wrapper.window.get()) w->Draw();
}

bool IsNetworkDialogFullyOpen()
{
    const CNetworkCommonDialog& d = GetNetworkCommonDialog();
    if (d.wrapper.active == 0) return false;
    if (d.wrapper.modeInUse == 1) return d.wrapper.sidePanel.state == 2;
    return d.wrapper.window && d.wrapper.window->textAlpha >= 255;
}

// A window that refuses the close leaves closeRequested unset, so the caller can try again on a
// later frame. A side panel is set to full size first, so its fade-out takes ten steps even if it
// was still opening.
bool CloseNetworkDialogWindow()
{
    CNetworkCommonDialog& d = GetNetworkCommonDialog();
    if (d.wrapper.modeInUse == 1) {
        d.wrapper.sidePanel.size = 100;
        d.wrapper.sidePanel.state = 3;
        d.wrapper.closeRequested = 1;
        return true;
    }
    if (!d.wrapper.window) return false;
    if (d.wrapper.window->Close(0) == 0) return false;
    d.wrapper.closeRequested = 1;
    return true;
}

bool IsNetworkDialogClosing() { return GetNetworkCommonDialog().wrapper.closeRequested != 0; }

// Call it once a frame after UpdateNetworkDialog, which advances the count compared here. It
// returns true while the notice is still up, and false once the window has ended and been deleted,
// or when there was none.
bool CloseNetworkNoticeAfter(int32_t frames)
{
    CNetworkCommonDialog& d = GetNetworkCommonDialog();
    if (!d.wrapper.window) {
        d.wrapper.active = 0;
        CloseNetworkDialog();
        return false;
    }
    if (d.wrapper.shownFrames < frames) return true;
    // A window still opening ignores a close: it is asked again once it is shown.
    if (!d.wrapper.closeRequested && d.wrapper.window->state != 1) {
        d.wrapper.Close();
        d.wrapper.closeRequested = 1;
    }
    if (d.wrapper.window->state != 0) return true;
    CloseNetworkDialog();
    return false;
}

// Moves both layer fields of an open window together, while SetNetworkDialogWindowPriority changes
// only the second and leaves the stored priority as it is.
void SetNetworkDialogPriority(int32_t priority)
{
    CNetworkCommonDialog& d = GetNetworkCommonDialog();
    d.priority = priority;
    if (d.wrapper.window) d.wrapper.window->layer = d.wrapper.window->secondLayer = priority;
}

void SetNetworkDialogWindowPriority(int32_t value)
{
    if (CSceneMessageDlg* w = GetNetworkCommonDialog().wrapper.window.get()) w->secondLayer = value;
}

bool IsNetworkDialogSerial(uint16_t serial)
{
    return serial != 0 && serial == GetNetworkCommonDialog().currentSerial;
}

bool IsNetworkDialogActive() { return GetNetworkCommonDialog().wrapper.active != 0; }

// Needs the ended window, so ask before CloseNetworkDialog deletes it; without a window the answer
// is false.
bool IsNetworkDialogCancelled()
{
    const CSceneMessageDlg* w = GetNetworkCommonDialog().wrapper.window.get();
    return w != nullptr && w->state == 0 && w->result == 2;
}

// Does nothing for other messages. Each call sets the count back to 600, so it should be called
// once per opening, not every frame.
void ArmNetworkDialogTimeout()
{
    CNetworkCommonDialog& d = GetNetworkCommonDialog();
    if (d.messageNumber != kTimeoutMessage || !d.wrapper.window) return;
    CSceneDlgTimeout& timeout = d.wrapper.window->timeout;
    timeout.enabled = 1;
    timeout.framesLeft = 600;
    timeout.holdFrames = 8;
    timeout.drawer = nullptr;
}
