// The one shared network dialog: a scene message window whose type, key-guide text and message
// lines come from a numbered row of the network dialog table ("grpdat/Network/csv/dialog.csv", key
// guides from "dialog_key.csv"). Owners open it by number, step it once a frame, draw it, ask it
// to close or wait until the player has dismissed it, and close it. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct CSceneMessageDlg;

// The side-panel form of the dialog: it fades in by 10 a frame, stays for its show time (a negative
// time: until asked to close) and fades out by 10 a frame.
struct NetworkDialogSidePanel {
    int32_t state = 0;  // 0 none, 1 opening, 2 shown, 3 closing, 4 closed
    int32_t size = 0;   // 0..100
    int32_t shownFrames = 0;
    int32_t showTime = -1;
    uint8_t closed = 0;

    // One frame; true while open (states 1-3 and any state above 4).
    bool Step();
};

// The dialog wrapper: which presentation is in use (0 modal message window, 1 side panel), the
// open dialog's type and its message window.
class CCompatibleDialog {
public:
    CCompatibleDialog();
    ~CCompatibleDialog();
    CCompatibleDialog(const CCompatibleDialog&) = delete;
    CCompatibleDialog& operator=(const CCompatibleDialog&) = delete;

    // Builds and opens a message window: the type code picks its choices.
    void OpenMessage(int32_t type, const std::string* lines, int32_t lineCount, const char* keyGuide,
                     int32_t startChoice, int32_t pad, int32_t layer, int32_t priority);
    // Asks the window to start its closing fade.
    void Close();
    void DeleteWindow();
    void ResetSidePanel() { sidePanel = NetworkDialogSidePanel{}; }

    int32_t modeInUse = -1;
    int32_t type = 0;
    std::unique_ptr<CSceneMessageDlg> window;
    NetworkDialogSidePanel sidePanel;
    uint8_t active = 0;
    uint8_t closeRequested = 0;
    int32_t shownFrames = 0;
};

constexpr int32_t kNetworkDialogRows = 194;
constexpr int32_t kNetworkDialogTextNumber = 194;
constexpr int32_t kNetworkDialogKeyRows = 25;

// Type names of cell 1 and key-guide kind names of cell 2 (exact text; unknown names give
// eDlgType_OkCancel and no key guide).
[[nodiscard]] int32_t NetworkDialogTypeFromName(const char* name);
[[nodiscard]] int32_t NetworkDialogKeyKindFromName(const char* name);
// The message window kind the wrapper sets up for a type code.
[[nodiscard]] int32_t MessageKindForDialogType(int32_t type);

class CNetworkCommonDialog {
public:
    CNetworkCommonDialog();
    virtual ~CNetworkCommonDialog();

    int32_t presentationMode = 0;
    CCompatibleDialog wrapper;
    std::string table[kNetworkDialogRows][5];
    std::string keyTable[kNetworkDialogKeyRows];
    int32_t messageNumber = 0;
    int32_t sidePanelLayout = 520;
    int32_t priority = 0;
    int32_t keyKind = -1;
    uint16_t serialCounter = 0;
    uint16_t currentSerial = 0;
};
CNetworkCommonDialog& GetNetworkCommonDialog();

// Loading the tables: false (the old texts kept) when a file cannot be read.
bool LoadNetworkDialogTable();
bool LoadNetworkDialogKeyTable();
// Fills the tables from file contents (the loaders use them; tests give hand-written text).
void ParseNetworkDialogTable(const char* text, std::size_t size);
void ParseNetworkDialogKeyTable(const char* text, std::size_t size);
void ClearNetworkDialogTable();
void ClearNetworkDialogKeyTable();

uint16_t ShowNetworkDialog(int32_t number, int32_t priority, int32_t layer);
uint16_t ShowNetworkDialogText(int32_t type, const char* text, int32_t keyKind, int32_t startChoice, int32_t priority);
void CloseNetworkDialog();
void ResetNetworkDialogState();
// One frame of the open dialog: true while it is open (the modal window has not ended, the side
// panel is opening, shown or closing); once it is not, its active byte is cleared.
bool UpdateNetworkDialog();
void DrawNetworkDialog();
// The modal window fully faded in, or the side panel shown.
[[nodiscard]] bool IsNetworkDialogFullyOpen();
// Asks the open dialog to close: the modal window starts its closing fade, the side panel closes
// from full size. True when the close was taken.
bool CloseNetworkDialogWindow();
[[nodiscard]] bool IsNetworkDialogClosing();
bool CloseNetworkNoticeAfter(int32_t frames);
void SetNetworkDialogPriority(int32_t priority);
void SetNetworkDialogWindowPriority(int32_t value);
[[nodiscard]] bool IsNetworkDialogSerial(uint16_t serial);
[[nodiscard]] bool IsNetworkDialogActive();
[[nodiscard]] bool IsNetworkDialogCancelled();
// While message 122 is open: the window answers by itself after 600 frames.
void ArmNetworkDialogTimeout();
