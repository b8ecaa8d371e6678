// The end menu after a versus battle: one window per player side with the choices rematch,
// character select and main menu (the online sessions have their own sets), the confirmation
// before the main menu, the start press that opens the replay-save menu, and the driver of the
// after-battle step that turns the windows' choices into the scene's leave choice.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "code/scene/afterbattlescene.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/scene_sub/scenedlgbase.h"

struct D3DTEX_ST;
class CVsEndMenu;
class CVsRepSaveMenu;

// Item ids of the menu.
constexpr int32_t kEndMenuRematch = 0, kEndMenuCharaSelect = 1, kEndMenuLeave = 2;
// The room flag that leaves the leave item out of a room's end menu.
constexpr uint32_t kRoomFlagNoLeaveItem = 0x20;

// The peer's side of an online end menu, read from the match layer: its choice word (-1 while it
// has not chosen), whether it acknowledged this side's choice, and whether it has left.
int32_t PeerEndMenuChoice();
bool PeerAcknowledgedChoice();
bool PeerLeftMatch();

// What the after-battle scene knows about the match when the menu starts.
struct END_MENU_MATCH {
    int32_t networkKind = 0;  // 0 offline, 1 rank session, 2 room session
    int32_t rankSubKind = 0;  // 1 or 2 in a rank session
    int32_t memberIndex = -1; // the local member in a room session (-1: spectator)
    int32_t localSide = 0;
    int32_t winnerSide = -1;  // -1 no winner
    bool cpuVsCpu = false;
    bool replayPlayback = false;
    std::array<bool, 2> computerSide{};  // sides played by the computer (or without a player)
    bool hasReplayData = true;
    bool roomSpectatorFlag = false;      // the room lets its spectators save
    // A room session: whether the room's series still runs, its limit, and the room's flags.
    bool roomSeriesRunning = true;
    int32_t roomSeriesLimit = 0;
    uint32_t roomFlags = 0;
    bool achievementsBlocked = false;
};

// One player side's window: 13 words.
struct EndMenuWindow {
    CVsEndMenu* owner = nullptr;
    int32_t side = 0;
    int32_t kind = 0;
    int32_t unlockedFrames = 0;
    int32_t decided = 0;
    int32_t chosenId = 0;
    int32_t state = 0;  // 0 closed, 2 opening, 3 choosing, 4 decided, 5 closing, 7 wait, 8 out
    int32_t frame = 0;
    int32_t open = 0;
    int32_t highlightAlpha = 0;
    int32_t windowAlpha = 0;
    int32_t cursor = 0;
    int32_t result = 0;  // -1 not participating, 0 undecided, 1..3 chosen id + 1

    void SetState(int32_t s)
    {
        state = s;
        frame = 0;
    }
    void Step();
    void HandleInput();
    // Online only: the local window's choice to the peer on the match channel.
    void SendChoice(int32_t id);
    // A choice of the window (a press, the peer's choice or the forced leave): refused for a
    // disabled rematch and ids above 2; else decided, state 4 and, for the local window online,
    // sent and the menu locked.
    bool Decide(int32_t id);
    // Online: the window of this machine's player (the other one shows the peer's choice).
    [[nodiscard]] bool IsLocal() const;
    [[nodiscard]] bool Participates() const { return result != -1; }
};

class CVsEndMenu : public CSceneDlgBase {
public:
    CVsEndMenu();
    ~CVsEndMenu() override;

    void SetKind(int32_t kind);
    int BuildItems();
    void Update();
    [[nodiscard]] bool IsFinished() const;
    // Kinds 2 to 4: the highest chosen id of the decided participating windows, -1 while one is
    // undecided; other kinds: window 0's chosen id when decided, else -1.
    [[nodiscard]] int32_t GetDecision() const;
    void Close();
    void CloseWhenAllowed();

    int32_t itemsBuilt = 0;
    int32_t frames = 0;
    int32_t layer = 752;
    int32_t inputOn = 0;
    int32_t extraMenuOpen = 0;
    uint8_t rematchDisabled = 0;
    // 1 in a rank session whose series a side has won: the menu offers the next series match.
    uint8_t seriesDecided = 0;
    int32_t countdownExpired = 0;
    int32_t kind = 0;
    int32_t ended = 0;
    std::array<CSceneDlgCursor, 2> cursors;
    std::array<EndMenuWindow, 2> windows;
    int32_t replayOnly = 0;
    CSceneDlgItemList items;
    std::unique_ptr<CSceneMessageDlg> confirm;
    // The match the menu belongs to (set by the driver before the first update).
    END_MENU_MATCH match;
    // The driver's countdown (frames; -1 none), read by the windows' drawing.
    int32_t countdown = -1;
    // Set when the local window decided online: the driver locks the menu.
    int32_t lockRequested = 0;
    // Set once the menu has finished (its close counter is cleared then).
    int32_t finished = 0;
    // The driver's replay-save menu and automatic-save pending flag (set before each update): the
    // windows still choose while an automatic save waits for its upload press, and the local
    // player's choice then cancels that question.
    CVsRepSaveMenu* saveMenu = nullptr;
    int32_t autoSavePending = 0;
    [[nodiscard]] bool UploadPressAwaited() const;
    // The results-only kind's player plates, one per side, loaded when the menu is made.
    std::array<PLAYER_PLATE, 2> plates;
    void LoadResultPlates();

private:
    void ConfirmStep(const std::array<bool, 2>& choseLeave);
};

// The driver of the after-battle end-menu step. The scene calls Enter when the step begins and
// Update once per frame of the step; Update answers the leave choice (1 character select, 2
// rematch, 3 main menu) once decided, else 0. After a choice the menus are gone; the next Update
// without Enter would open a new menu.
class CEndMenuStep {
public:
    CEndMenuStep();
    ~CEndMenuStep();
    // Starts the step again (the next Update creates the menu).
    void Enter(const END_MENU_MATCH& match);
    int32_t Update();
    // Deletes the menus (leaving the scene).
    void Release();

    [[nodiscard]] CVsEndMenu* Menu() const { return menu_.get(); }
    [[nodiscard]] CVsRepSaveMenu* SaveMenu() const { return saveMenu_.get(); }
    [[nodiscard]] int32_t Countdown() const { return countdown_; }
    [[nodiscard]] int32_t MenuInputAllowed() const { return menuInputAllowed_; }
    [[nodiscard]] int32_t LastDecision() const { return decision_; }
    // The results texture of the win demo's resources (player labels, win marks).
    D3DTEX_ST* resultTexture = nullptr;

private:
    void Create();
    int32_t SaveKind() const;
    // Replay playback: every pad; online: the local side's pad only; offline: pads 0 and 1.
    int32_t SavePadMask() const;
    // The pad of the local side (pad 0 when it has none).
    int32_t LocalPad() const;

    END_MENU_MATCH match_;
    std::unique_ptr<CVsEndMenu> menu_;
    std::unique_ptr<CVsRepSaveMenu> saveMenu_;
    int32_t stepEntered_ = 1;
    int32_t countdown_ = -1;
    int32_t menuLock_ = 0;
    int32_t autoSavePending_ = 0;
    int32_t menuInputAllowed_ = 1;
    int32_t decision_ = -1;
    int32_t replayReset_ = 0;
};

// Draws the end menu of the step: windows, items, statistics, key guides, the dimmed battle; the
// player labels and win marks come from the results texture when one is given. Only the cursors'
// positions change.
int DrawEndMenu(CVsEndMenu& menu, D3DTEX_ST* resultTexture = nullptr);
// The win rate in tenths of a percent: wins x 1000 / games, 0 without games.
uint32_t EndMenuWinRate(uint32_t wins, uint32_t games);
// The third statistics line's text, e.g. " 77.7 %".
void FormatEndMenuWinRate(char* out, size_t size, uint32_t wins, uint32_t games);
// The countdown's colour: white above 5 seconds, then red pulsing with (countdown mod 32) x 8.
uint32_t EndMenuCountdownColour(int32_t countdown, uint32_t alpha);
// An online window's name colour: the local player's yellow, a marked side's red (the side's
// profile fails the counter-ratio check, in rank and room sessions alike), else white.
uint32_t EndMenuNameColour(int32_t side, uint32_t alpha);
// The series marks a side's window shows in a rank session: its series wins, at most 2.
int32_t EndMenuSeriesMarks(int32_t side);

// The rank channel's choice messages 160 and 162: the 16-bit code little-endian on every machine,
// the id in network byte order. (The room sends its own through network/room/roombattle.h.)
std::vector<uint8_t> EncodeRankChoiceMessage(uint16_t code, int32_t id);   // 6 bytes: 160, 162

// The start press that asks for the replay save: on any pad of the mask (bit n: pad n); an online
// save's mask holds the local pad only.
bool ReadMenuPress(int32_t saveKind, int32_t padMask);
