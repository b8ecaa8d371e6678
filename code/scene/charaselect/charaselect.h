// Scene 24, the character select of every mode that fights. The screen loads on a loader thread
// behind the now-loading animation; each side walks the character grid and picks a character (or
// the random cell), a colour and a control type; the stage and BGM select follows where the mode
// asks for it; the screen fades out, writes both sides' choices into the selection table and
// changes to the versus screen (or, for a few modes, to another scene).
#pragma once
#include <vector>
#include <string>

#include <array>
#include <cstdint>
#include <memory>

#include "code/scene/charaselect/charapreview.h"
#include "code/scene/charaselect/charaselectchoices.h"
#include "code/scene/charaselect/colorlistpanel.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "network/room/roomselectstate.h"

class CSel_PAni;
class CPadSetCS;
class CKeyboardSetCS;
class CButtonSetScreen;
struct CSceneMessageDlg;
struct D3DTEX_ST;


// The input of one controller slot, rebuilt every frame.
struct CSelPadInput {
    int32_t lockFrames = 0;
    uint8_t direction = 255;
    uint32_t buttons = 0;  // bits 0-3 decide, 29 settings, 30 cancel, 31 a flagged pad button
    uint32_t held = 0;
    int32_t forceDecide = 0;
};
constexpr uint32_t kCSelDecideMask = (1u << 29) - 1;
constexpr uint32_t kCSelCancelBit = 1u << 30;

// The control types a side may play with: 0 the standard controls, 1 to 3 the three kinds of
// rapid-press combos (the battle's move scripts read the kind).
constexpr int32_t kControlTypeCount = 4;
// The next control type in a direction (+1 or -1), wrapping.
int32_t StepControlType(int32_t value, int32_t step);
// The control type each side played with last (set when the choice is committed).
int32_t& SideControlType(int32_t side);

// The side's control-type choice: left and right pick one of the control types, decide takes it.
struct CSelControlType {
    int32_t state = 6;  // 6 created, 0 reset, 5 chosen/ready
    int32_t frames = 0;  // frames in the ready state
    int32_t ready = 0;
    int32_t result = 0;
    int32_t controller = -1;
    int32_t value = 0;

    // State 0 with its counters and result cleared; the side keeps taking part (`ready`) and its
    // driving controller.
    void Reset()
    {
        state = 0;
        frames = 0;
        result = 0;
        value = 0;
    }
    // Into the ready state with a count of 1 (the side takes part from then on); in it the count grows.
    void SetReady()
    {
        if (state != 5) {
            state = 5;
            frames = 1;
            ready = 1;
        } else {
            ++frames;
        }
    }
    [[nodiscard]] bool IsReady() const { return state == 5; }
};

// The preview record of a side (the preview's words the selection steps use).
struct CSelPreviewRecord {
    int32_t decidedFlash = 0;
    int32_t windowOpen = 0;
    int32_t colorCurrent = 0;
    int32_t requestChara = -1;
    int32_t poseRequest = 0;
    int32_t decided = 0;
    int32_t decidedChara = 0;
    int32_t brightnessCount = 0;
    int32_t brightnessTotal = 0;
    int32_t steppedWhileActive = 0;
    // The select voices: state 0, 1, 2, 10 or 255, the frame counter and the line waiting to play.
    int32_t voiceState = 0;
    int32_t voiceFrames = 0;
    int32_t pendingLine = -1;
    int32_t pendingChara = -1;
    int32_t listChara = -1;
};

struct CharaSelectFade {
    int32_t state = 0;
    int32_t counter = 0;
    int32_t level = 0;  // 0..10000
    int32_t done = 0;
};

struct CSelSceneWork {
    std::array<int32_t, 2> presetColor{};
    int32_t presetSide = 0;
    int32_t colorListWord = 0;
    int32_t stateFrames = 0;
    int32_t bgSelectController = 0;
    int32_t previewReady = 0;
    int32_t keyGuideFrames = 0;
    int32_t stateEntered = 0;
    int32_t timeUp = 0;
    D3DTEX_ST* colorTemplateTexture = nullptr;
    D3DTEX_ST* windowTexture = nullptr;
    int32_t setupFrames = 0;
    float timeLeft = -100.0f;
    int32_t timerRunning = 0;
    std::array<const char*, 3> helpLine{};
    int32_t ready = 0;
    int32_t bannerRequest = 0;
    int32_t bannerStep = 0;
    std::unique_ptr<COLOR_LIST_PANEL> colorList;
    int32_t timerShown = 0;
    std::unique_ptr<CSel_PAni> anim;
    int32_t state = 0;
    std::array<CSelPreviewRecord, 2> previewPair{};
    // The previews themselves and their loader thread (while the screen is set up).
    std::unique_ptr<CSelPreviewPair> previews;

    uint8_t autoDecided = 0;
    uint8_t keepVoicePick = 0;
    uint8_t useKeyboardSetScreen = 0;
    std::unique_ptr<CSceneMessageDlg> messageWindow;
    // The pad-setting screen a player opened from the selection (null when closed).
    std::unique_ptr<CPadSetCS> padSetScreen;
    // The key-setting screen a keyboard player opened (null when closed).
    std::unique_ptr<CKeyboardSetCS> keyboardSetScreen;
    int32_t firstSePlayed = 0;
    uint8_t entryKind = 0;  // 0 fresh, 1 back from the versus screen, 2 a new challenger; 255 becomes 1
    // Per side: reset flag, idle flag, preparation kind.
    std::array<std::array<int32_t, 3>, 2> preparation{};
    CharaSelectFade fade;
    std::array<CSelControlType, 2> controlType{};
    std::array<PLAYER_PLATE, 2> plates{};
    // The layout words of "./grpdat/CSel/charaselect.txt".
    std::array<int32_t, 5> layout{};
};

CSelSceneWork& GetCharaSelectWork();
CSelPadInput& GetCharaSelectPad(int32_t slot);

// The computer-versus-computer switch record.
struct CvcSwitchRecord {
    int32_t on = 0;
    int32_t word = 0;
    std::array<uint8_t, 12> pickedRandom{};
    std::array<int32_t, 12> colors{};
    int32_t stage = 0;
    uint8_t stageRandom = 0;
};
CvcSwitchRecord& GetCvcSwitchRecord();

// ---- the scene -----------------------------------------------------------------------------
int32_t CharaSelectSceneProc();
// The screen's set-up: the system voice pick recorded, the side records reset, the timer, fade and
// credit lines started; with `withPreview` the previews and their loader as well (the light
// select sets the records up without them).
void SetupCharaSelectScreen(bool withPreview);
void ReleaseCharaSelectScreen();
void LeaveCharaSelectToTitle();
// The exit question's line: a system string id naming where leaving the screen goes.
enum CharaSelectExitLineId : int32_t {
    kExitToSinglePlayMenu = 13, kExitToMainMenu = 14, kExitToNetMenu = 16, kExitToCasualMatchMenu = 17,
    kExitToRankMatchMenu = 18, kExitToNetRoom = 19,
};
[[nodiscard]] int32_t CharaSelectExitLine();
void OpenCharaSelectExitDialog();
// The network battle flag as the online match set-up left it (offline: 0).
int32_t CharaSelectNetworkBattle();
// An online rank match (no colour clash rule in it; offline 0).
int32_t CharaSelectRankMatch();
// An online versus: the network battle flag with battle mode 1 or 2. The side the match layer gives
// this machine plays with its pads; the other side follows the peer's cursor record.
[[nodiscard]] bool IsCharaSelectOnlineVersus();
[[nodiscard]] int32_t CharaSelectLocalOnlineSide();
// Whether the pads may cancel on this screen: not once the character arrives decided (a return
// from the versus screen), and not in an online versus, where the peer waits on this selection.
[[nodiscard]] bool CharaSelectCancelAllowed();
// Forgets the cursors sent to the player-match peer (the screen opens again).
void ResetSentSelectCursors();
// True while the side's cursor stands on the random cell.
bool CellAtCursorIsRandom(int32_t side);
int32_t GetSidePlayerResultInUse(int32_t side);
void ReturnToCharaSelect();
void CommitCharaSelection();
// Whether a computer side of the watch mode was picked at random (it is drawn again each battle).
[[nodiscard]] bool CvcCharaPickPending();
// Before the next watch-mode battle: the random sides, their colours and a random stage are drawn
// again and the selection is committed; nothing happens when nothing was random.
void RepickCvcRandomSelections();
void SetCharaSelectState(int32_t state);
[[nodiscard]] bool IsCharaSelectLoading();
[[nodiscard]] bool IsCharaSelectSelecting();
[[nodiscard]] bool IsCharaSelectSettingsOpen();
[[nodiscard]] bool SideHasController(int32_t side);
// The scene's time display layer and the versus limit text ("" for none).
const char* VersusLimitText();

// ---- the loader and texts ------------------------------------------------------------------
class CCSelResourceThread : public CSceneResourceThread {
public:
    ~CCSelResourceThread() override;
protected:
    int Run() override;
};
CCSelResourceThread& GetCharaSelectLoader();
void LoadCharaSelectHelpText();
void ReleaseCharaSelectHelpText();
void LoadCharaSelectLayout();
bool UsesStandardKeyGuide();
// The key-guide text of the current state (null for none).
const char* CharaSelectKeyGuideText();
void DrawCharaSelectKeyGuide();
void DrawVersusLimitText();
// The completion rates of the lesson modes: the total over every character (y 382) and the local
// side's character (y 356), "%3d.%01d%%" right-aligned at x 326 for local side 1, else 1230; green
// 0xFF40FF40 when completed, else white.
struct MissionRateText {
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
    uint32_t colour = 0xFFFFFFFFu;
};
std::vector<MissionRateText> MissionRateTexts(int32_t localSide, int32_t chara);
// Draws them in the lesson modes (battle modes 4 and 5) once the screen is ready.
void DrawMissionRateTexts();

// ---- sides, input and time limit ------------------------------------------------------------
void ResetCharaSelectSides(int32_t returning);
void UpdateCharaSelectInput();
int32_t UpdateCharaSelectSides();
// The online part of the frame: in a player match the two sides' choices are kept from wearing the
// same character in the same colour, and a colour that gave way is sent to the peer.
void StepCharaSelectOnline();
void InitCharaSelectTimer();
void TickCharaSelectTimer();
void ExtendCharaSelectTimer(int32_t side);
void RearmCharaSelectTimer(int32_t side);
float GetCharaSelectTimeLimit(int32_t k);
int32_t DefaultCharaOfSide(int32_t side);

// ---- colours --------------------------------------------------------------------------------
int32_t ListSelectableColors(int32_t side, int32_t chara, std::array<int32_t, kColorCount>& out);
int32_t GetSelectableColorList(int32_t side, std::array<int32_t, kColorCount>& out);
void ValidateSideColor(int32_t side);
void RestoreSideColor(int32_t side);
int32_t PickRandomColor(int32_t side);
bool AreCharasRelated(int32_t a, int32_t b);
int32_t UpdateCharaColorSelect(int32_t side, const CSelPadInput& pad);
int32_t StepSideColor(int32_t side, int32_t step);
void RefreshColorListSides();
void UpdateCharaSelectSideDisplay();
bool SideHasOwnRecord(int32_t side);
// The side colour records: one colour number per colour part; a custom colour gives the part
// colours of its slot from the side's player record.
using SideColorRecord = std::array<int32_t, 8>;
SideColorRecord& GetSideColorRecord(int32_t side);
void FillSideColorRecord(int32_t side, int32_t chara, int32_t color);
// Related characters whose records both start with colour c: side 1's record and selection colour
// become all (c == 0 ? 1 : 0). True when it changed.
bool FixMirrorColorRecords(int32_t charaA, int32_t charaB);

// ---- previews and voices -------------------------------------------------------------------
void UpdatePreviewCharacters();
void PickDecidedPoses();
// One side's preview: its request to the loader, the hand-over, the step in the colour window.
void StepSidePreview(int32_t side, const CSelSideState& s);
// "./se/charaselect_se/%s/%s_00_400%d"; false for a line outside 0-2 or a character without a name.
bool BuildSelectVoicePath(int32_t line, int32_t chara, char* out, std::size_t size);
void ReleaseSelectVoices();
