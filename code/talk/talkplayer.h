// The talk player as its hosts use it (the talk scenes, the battle intro, the after-battle leave,
// the versus screen's loading, the single-player menu's episodes): one talk player exists while a
// talk runs; a host prepares it, starts a talk script by its number or path, steps it once a frame,
// draws it and ends it.
//
// A talk loads its resources on a loader thread (the now-loading animation shows meanwhile), then
// reads its script with the talk interpreter page by page: each page is revealed a character a
// frame in the message window with the speaker's name, and the talk waits where the script says
// (a key, a number of frames, sounds, objects, its companion script); at the end of the text a
// 40-frame black fade closes it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/talk/talkaudio.h"
#include "code/talk/talkbacklog.h"
#include "code/talk/talkbattlecast.h"
#include "code/talk/talkchara.h"
#include "code/talk/talkending.h"
#include "code/talk/talkflow.h"
#include "code/talk/talkendingshows.h"
#include "code/talk/talkhosthooks.h"
#include "code/talk/talkinput.h"
#include "code/talk/talkloader.h"
#include "code/talk/talkmessagedraw.h"
#include "code/talk/talknotice.h"
#include "code/talk/talkpage.h"
#include "code/talk/talkparts.h"
#include "code/talk/talkpause.h"
#include "code/talk/talkpausemenu.h"
#include "code/talk/talkpicture.h"
#include "code/talk/talkscreenobjects.h"
#include "code/talk/talkscriptbuffer.h"
#include "code/talk/talkscriptfile.h"
#include "code/talk/talksound.h"
#include "code/talk/talktexts.h"
#include "code/talk/talkwindow.h"

// The kinds of talk the start functions give (by the numbers the hosts and records use).
enum class TalkKind : int32_t {
    Talk00 = 0,
    // Talks 40/41, after a battle.
    AfterBattle = 1,
    // Talks 50/51, in the battle intro, drawn over the battle.
    BattleIntro = 2,
    // Talks 60/61, before a battle.
    BeforeBattle = 3,
    // Talk 80, and talks 90 and 95; the special arcade sets' own.
    Ending80 = 4,
    Ending90 = 5,
    SpecialEnding80 = 6,
    SpecialEnding90 = 7,
    // A kind with flags of its own that no start function gives.
    Unstarted = 8,
    // The flags taken from the script's file name.
    ByPath = 9,
};
// The talk flags of the kinds, tested as a whole and bit by bit.
constexpr uint32_t kTalkFlagTalk00 = 0x1, kTalkFlagBattleIntro = 0x2, kTalkFlagEnding = 0x4,
                   kTalkFlagSpecialEnding = 0x8, kTalkFlagAfterBattle = 0x10, kTalkFlagBeforeBattle = 0x20,
                   kTalkFlagUnstarted = 0x100, kTalkFlagTalk80 = 0x10000;
// Talks with any of the backdrop bits are drawn over black, the others (the intro's talks) over
// the battle.
constexpr uint32_t kTalkFlagBackdropBits = 0x13d;
// Set on a talk started by its script's path (its kind taken from the file name).
constexpr uint32_t kTalkFlagByPath = 0x200;
// The flags a kind 0-8 gives; any other kind gives those of talk 00.
uint32_t TalkKindFlags(TalkKind kind);

// How a talk goes on after its end fade: the ending talks' shows (1-5), or leaving the talk for
// the host (6) or the title (7, 8).
enum class TalkEndKind : int32_t {
    None = 0,
    StaffRoll = 1,
    LastPictures = 2,
    LastPicturesShown = 3,
    FollowUpTalk = 4,
    StaffRollThenFollowUp = 5,
    LeaveTalk = 6,
    ToTitle = 7,
    ToTitleMenu = 8,
};
class CTalkCompanionScript;

class CTalkManager {
public:
    // The states by their names: CTalkManager::KeyWait and the like.
    using enum TalkFlowState;
    static constexpr TalkFlowState kFailed = TalkFlowState::Failed, kEnded = TalkFlowState::Ended;

    CTalkManager();
    ~CTalkManager();
    CTalkManager(const CTalkManager&) = delete;
    CTalkManager& operator=(const CTalkManager&) = delete;

    // Every member back to a fresh talk: state 0, no flags, talk mode -1, input locked.
    void Clear();
    // Cancels and joins the loader, then frees everything the talk loaded.
    void Finalize();
    // Kind 0-8 writes the kind's flags; kind 9 takes them from the script's file name.
    void SetTalkKind(const char* path, TalkKind kind);
    // 1 and the path taken when the file exists; 0 and nothing changed otherwise.
    int32_t SetScriptPath(const char* path);
    // Begins the prepared talk: state 1, the message configuration of the play chosen; loading
    // starts with the next Update.
    void Start();
    // One frame: input, then the flow's steps; the screen objects, the music fades and the
    // companion script move on when the flow says so.
    void Update();
    // Queues the frame's drawing of the talk.
    void Draw();
    // Reveals the page, stops the sounds and begins the end fade.
    void SkipToEnd();
    // BGM channels 0 and 1 (2, the ending music, only with `all`), the voices and sound effects.
    void StopAllSounds(int32_t all) { sound.StopAll(all != 0); }

    void EnterLoading(TalkLoadTask task);

    // The branch rule of conditional jumps (see the flow commands): the override value the
    // single-player menu writes, the switch a script sets.
    void SetBranchOverrideValue(int32_t value) { branchOverrideValue_ = value; }
    [[nodiscard]] int32_t GetBranchOverrideValue() const { return branchOverrideValue_; }
    void SetBranchOverrideSwitch(int32_t value) { branchOverrideSwitch_ = value; }
    [[nodiscard]] bool HasBranchOverrideSwitch() const { return branchOverrideSwitch_ != -1; }
    // `index` unless the switch is 0; then the override value for talks started by path (unless
    // it is -1), else by the first ending counter of character 6.
    [[nodiscard]] int32_t ResolveBranchOverride(int32_t index) const;

    // Carries out the jump on top of the script's stack; false when its file or label is missing
    // (the jump is dropped and reading goes on after the command).
    bool JumpToTarget();
    // Back to the frame below the top; with only the talk's own frame left the talk ends.
    int32_t Return();
    // The flow and companion commands of the script; null when `text` holds none of them.
    const char* RunFlowCommand(const char* text, const char* end);
    // The companion script's "Talk" table ("_sq.txt" next to the script): loaded after the talk
    // script, called each frame and by the script's waits and calls, finalized before a
    // replacement and at the end.
    void LoadCompanionScript();
    void UnloadCompanionScript();
    [[nodiscard]] bool HasCompanionScript() const;
    // True while the companion's "Wait" holds a script wait of the argument; without a companion,
    // or without its "Wait", the wait ends at once.
    [[nodiscard]] bool IsCompanionWaiting(int32_t argument);

    // The state the talk is in and the page it reads, stepped once a frame.
    CTalkFlow flow{*this};
    uint32_t talkFlags = 0;
    int32_t talkMode = -1;
    // 6-8: the talk leaves for the host or the title (see ApplyTalkExitRequest).
    TalkEndKind endKind = TalkEndKind::None;
    // Set while the talk shows the battle stage behind it.
    uint8_t stageDrawing = 0;
    // 1 once the screen objects have advanced for the first time.
    uint8_t objectsStarted = 0;
    uint8_t inputLocked = 1;
    uint8_t followUpPlayed = 0;
    CTalkInput input;
    int32_t windowHidden = 0;
    // Choices of the choice dialog.
    std::vector<std::string> choices;
    // The loads of the talk, one task at a time on the loader thread.
    CTalkLoader loader;
    // Offset the script is read from (-1: the start).
    int32_t startOffset = -1;
    int32_t frameCounter = 0;
    TalkScreenFade screenFade;
    std::string scriptPath;
    // The shared talk texts, the notice texts and the talk's text table.
    CTalkTexts texts;
    // The talk script, the files appended to it and the stack of jumps.
    CTalkScriptBuffer script;
    // The row of the choice taken at the last choice (-1 none), the choice list offered.
    int32_t chosenIndex = -1;
    // The table text "@TEXT_ID@" shows in place of the block that follows it.
    std::string substitution;
    CD3DXTalkMessageDraw message;
    CTalkPaniData animationSet;

    // The pictures, characters, colour layers, shake, overlay parts and message window.
    CTalkScreenObjects screen;
    // The page's place, speaker and text as the player reads them.
    CTalkPage page;
    CTalkEasyMessage easyMessage;

    // The page's speaker (its name and the two numbers of its row in the character name table),
    // shown in the name plate and kept for the back-log's next entry; nothing in the alternate
    // (narration) layout.
    void SetSpeakerName(const char* name, int32_t value1 = 0, int32_t value2 = 0);
    // The talk characters, the pattern wait and the stage of the battle behind the talk.
    CTalkBattleCast battle;
    // The modes the talk's extra characters are drawn with: shadow -1 to 4, effect -1 to 2 (-1:
    // none set).
    int32_t npcShadowMode = -1;
    int32_t npcEffectMode = -1;
    // The message window shown or hidden by the player: the shared setting and window hidden.
    void SetWindowShown(bool shown);
    // Window hidden taken again from the shared setting.
    void SyncWindowShown();

    void RunSystemCode(const char* text);
    void SetupEasyMessage(int32_t size, int32_t rubySize, int32_t emphasisSize, int32_t style, int32_t lineHeight,
                          int32_t columns, int32_t rows);
    void PrintEasyMessage(const std::string& text, int32_t alignment, int32_t x, int32_t y);
    // The picture, screen, window and easy-message commands; null when `text` holds none.
    const char* RunObjectCommand(const char* text, const char* end);
    const char* RunEmgPrintText(const char* text, const char* end);
    // The back-log view over the talk; opened by its key, the talk goes on where it was when the
    // view closes, with the paused voices resumed.
    void OpenBackLog(bool fromKey);
    CTalkBackLog backLog;
    // The music, voices and sound effects of the talk.
    CTalkSoundChannels sound;
    // The pause menu start opens at a page waiting for the player: its items are filled for the
    // single-player plays when the talk loads (none elsewhere, where start skips the talk).
    // `saveState` keeps the interrupted state and pauses the voices; `reopen` shows the menu open
    // at once instead of opening it with its fade.
    void OpenPauseMenu(bool saveState, bool reopen);
    CTalkPauseFlow pause;
    uint8_t skippedByPlayer = 0;
    // The ending talks (80, 90 and 95): the ending chosen for the set and character (music, roll
    // length, picture set), the route after the talk (end kinds 1-5) and the two shows.
    [[nodiscard]] bool IsEndingTalk() const;
    void SelectEndRoute();
    // The end kind; unless it is the follow-up talk read to its end, the screen comes up from black.
    void SetEndKind(TalkEndKind kind);
    // After the end fade: the ending's next show, or the talk's end.
    void OnTalkEnd();
    void GotoStaffRoll(bool withLastPictures);
    void StartStaffRoll();
    void StartLastPictures();
    void StartFollowUpTalk();
    // The staff roll and the last pictures, and the ending they show.
    CTalkEndingShows endingShows;
    CTalkNotice notice;

    // What the flow runs in the states of the loader, the views over the talk and the ending's
    // shows: each step answers 1 when the state changed and the flow must step again this frame.
    int32_t UpdateLoading();
    int32_t StepBackLog();
    int32_t UpdatePauseMenu();
    int32_t StepHiddenView();
    int32_t StepOptionPage();
    int32_t StepStaffRoll();
    int32_t StepLastPictures();
    // Start opens the pause menu at a page that waits for the player, or skips the talk where
    // the play has no pause menu.
    void TakeStartKey();
    // The key-wait mark at the end of the page's text.
    void ShowKeyWaitMark();
    // The player asked for the text while the window was hidden: the window comes back, the
    // hidden mark goes, the key-wait mark may show again.
    void RevealHiddenWindow();
    // The mark that blinks while the window is hidden.
    void ShowHiddenMark();
    // The shared instant-text setting: pages show whole at once.
    [[nodiscard]] bool IsInstantText() const;

private:
    // The commands and names the interpreter meets, passed on to the talk player.
    class TextOwner : public ITalkMessageOwner {
    public:
        explicit TextOwner(CTalkManager& talk) : talk_(talk) {}
        void SetSpeakerName(const char* name, int32_t value1, int32_t value2) override
        {
            talk_.SetSpeakerName(name, value1, value2);
        }
        void SetCloseAfterKey() override { talk_.flow.closeAfterKey = true; }
        const char* RunTalkCommand(const char* text, const char* end) override;

    private:
        CTalkManager& talk_;
    };

    void ReadInput();
    // What the loader thread runs for a task.
    TalkLoadStatus RunLoadTask(TalkLoadTask task);
    void FinishLoading();
    // Starts reading the script at `offset` at the configuration's message position.
    void RestartText(uint32_t offset);
    // Starts reading the script from the start offset.
    void BeginText();
    // Everything but the ending music cleared for the roll.
    void ResetForEnding();
    [[nodiscard]] bool IsPauseMenuAllowed() const;
    // What the chosen item of the closed pause menu does.
    void RunPauseAction(TalkPauseAction action);
    // The options screen with the sound or message page over the talk.
    void OpenOptionPage(TalkFlowState optionState);

    std::unique_ptr<CTalkCompanionScript> companion_;
    int32_t branchOverrideValue_ = -1;
    int32_t branchOverrideSwitch_ = -1;
    TextOwner textOwner_{*this};
};
// The one talk player; null while no talk exists.
CTalkManager* GetTalkManager();


// The eleven talk variables the script commands write; cleared when a talk player is prepared.
std::array<int32_t, 11>& TalkVariables();
// Stores one variable; an index outside 0-10 does nothing.
void SetTalkVariable(int32_t index, int32_t value);
// 1 when a talk has been prepared for the next scene (the versus screen or the battle intro runs
// it), and what the host does after it: 0 nothing but the exit request, 1 stay, 2 nothing, 255
// and 256 the versus screen, 257 the versus screen or the ending, 258 the ending.
uint8_t& TalkPending();
int32_t& TalkFollowUpCode();
// The battle stage a talk asks for; the battle intro sets it to the current stage before the talk
// and reads it after the talk player is gone.
int32_t& TalkStageRequest();

// The talk modes: a talk of the single-player menu, of the secret character's unlock screen, or of
// any other scene.
constexpr int32_t kTalkModeSingleMenu = 1, kTalkModeUnlock = -1, kTalkModeNormal = 0;
// The talk mode of a scene: the single-player menu's for scenes 47 and 48, the unlock screen's for
// scene 20, else the normal one.
int32_t TalkModeFromScene(int32_t sceneId);
// Creates the talk player when none exists, or clears the existing one, for the talk mode.
void PrepareTalkManager(int32_t mode);
// Each answers 1 when the talk started; 0 (and no talk player) otherwise.
int32_t StartTalk00(int32_t mode);
int32_t StartTalk40(int32_t mode);
int32_t StartTalk50(int32_t mode);
int32_t StartTalk60(int32_t mode, int32_t offset);
int32_t StartTalkFromPath(int32_t mode, const char* path);
// The ending talks of the route's character: 80 (the special arcade variants) and 90, each with its
// ending chosen first.
int32_t StartTalk80(int32_t mode);
int32_t StartTalk90(int32_t mode);
// Whether talk 50 (else 51 with the opponent) exists, without starting anything.
bool TalkFile50Exists(int32_t set, int32_t chara, int32_t number, int32_t opponent, int32_t subFolder);

// The versus screen entered from a talk: pending, follow-up 255/256 (257 + second); 256 and up
// enter it in quick-load mode. Each answers 1.
int32_t EnterVersusFromTalk255();
int32_t EnterVersusFromTalk256();
int32_t EnterVersusFromTalk257(int32_t second);

[[nodiscard]] bool IsTalkFailed();
[[nodiscard]] bool IsTalkFinished();
// The talk ended by its script asking to leave (end kinds 6-8).
[[nodiscard]] bool IsTalkLeaveRequested();
// One talk step; true when the talk has ended.
bool UpdateTalkAndCheckEnd();
void DrawTalkScene();
// The exit a talk's end kind asks for: 3 for end kind 6, 1 for 7, 2 for 8; 0 otherwise or
// without a talk.
int32_t GetTalkExitRequest();
// 0 when the talk script made no exit request (end kinds 7 and 8 leave for the title).
int32_t ApplyTalkExitRequest();
// The talk player finalised and gone.
void EndTalk();
// Ends the talk of the resource recorder (a collection run) and deletes the recorder; nothing
// without one.
void FreeTalkResourceRecorder();
// Empties the talk characters of player slots 4-10.
void FreeTalkNpcCharas();
// "@CHARA_VIEW@": the battle's character draw-order flag becomes 0 when shown, 1 when not.
void SetBattleCharaView(bool shown);
