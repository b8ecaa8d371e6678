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
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/talk/talkaudio.h"
#include "code/talk/talkbacklog.h"
#include "code/talk/talkchara.h"
#include "code/talk/talkending.h"
#include "code/talk/talkhosthooks.h"
#include "code/talk/talkinput.h"
#include "code/talk/talkmessagedraw.h"
#include "code/talk/talknotice.h"
#include "code/talk/talkparts.h"
#include "code/talk/talkpausemenu.h"
#include "code/talk/talkpicture.h"
#include "code/talk/talkscriptfile.h"
#include "code/talk/talksound.h"
#include "code/talk/talktexts.h"
#include "code/talk/talkwindow.h"

// Talk flags of the talk kinds; talks with any of the backdrop bits are drawn over black, the
// others (kind 2, the intro's talks) over the battle.
constexpr uint32_t kTalkFlagBackdropBits = 0x13d;

class CTalkManager;
class CTalkCompanionScript;

// Runs one load task of the talk player on its own thread; the game thread polls the status.
class CTalkStartResourceThread {
public:
    static constexpr int32_t kRunning = 0, kDone = 1, kFailed = 2, kCancelled = 3;

    ~CTalkStartResourceThread() { Join(); }
    void Start(CTalkManager* owner);
    // -1 before a start; 0 while the task runs; then 1 done, 2 failed, 3 cancelled.
    [[nodiscard]] int32_t GetStatus() const { return status_.load(); }
    void Join();

private:
    void Run();

    CTalkManager* owner_ = nullptr;
    std::thread thread_;
    std::atomic<int32_t> status_{-1};
};

// The screen fade of a talk: one full-screen rectangle whose alpha runs from a start value by a
// change over a number of frames.
struct TalkScreenFade {
    bool active = false;
    uint32_t colour = 0;
    int32_t alphaStart = 0;
    int32_t alphaChange = 0;
    int32_t frame = 0;
    int32_t frameCount = 0;
    int32_t priority = 0;
    void Start(uint32_t rgb, int32_t from, int32_t to, int32_t frames, int32_t layer);
    void Step();
    [[nodiscard]] bool AtLastFrame() const { return frame >= frameCount; }
    [[nodiscard]] int32_t Alpha() const;
};

class CTalkManager {
public:
    // The states of a talk.
    enum State : int32_t {
        Idle = 0,
        Begin = 1,
        Loading = 2,
        RunText = 3,
        ShowMessage = 4,
        ObjectWait = 5,
        BgmWait = 6,
        VoiceWait = 7,
        SeWait = 8,
        ScriptWait = 9,
        KeyWait = 10,
        AfterKeyWait = 11,
        TimedWait = 12,
        Ending = 13,
        BackLogView = 14,
        Choice = 15,
        StaffRoll = 16,
        LastPictures = 17,
        Jumping = 18,
        Returning = 19,
        PauseMenu = 20,
        HiddenView = 21,
        SoundOptions = 22,
        MessageOptions = 23,
    };
    // What the pause menu's items do.
    enum PauseAction : int32_t {
        PauseResume = 0,
        PauseHideWindow = 1,
        PauseBackLog = 2,
        PauseEndTalk = 4,
        PauseToTitle = 5,
        PauseToTitleMenu = 6,
        PauseSkip = 7,
        PauseSoundOptions = 8,
        PauseMessageOptions = 9,
    };
    static constexpr int32_t kFailed = 24, kEnded = 25;
    // The load tasks: the talk, the ending, a script reload, a talk NPC, a battle stage.
    static constexpr int32_t kTaskTalk = 1, kTaskEnding = 2, kTaskScript = 3, kTaskNpc = 4, kTaskStage = 5;

    CTalkManager();
    ~CTalkManager();
    CTalkManager(const CTalkManager&) = delete;
    CTalkManager& operator=(const CTalkManager&) = delete;

    // Every member back to a fresh talk: state 0, no flags, talk mode -1, input locked.
    void Clear();
    // Cancels and joins the loader, then frees everything the talk loaded.
    void Finalize();
    // Kind 0-8 writes the kind's flags; kind 9 takes them from the script's file name.
    void SetTalkKind(const char* path, int32_t kind);
    // 1 and the path taken when the file exists; 0 and nothing changed otherwise.
    int32_t SetScriptPath(const char* path);
    // Begins the prepared talk: state 1, the message configuration of the play chosen; loading
    // starts with the next Update.
    void Start();
    // One frame: input, then the state steps until one reports no further change.
    void Update();
    // Queues the frame's drawing of the talk.
    void Draw();
    // Reveals the page, stops the sounds and begins the end fade.
    void SkipToEnd();
    // BGM channels 0 and 1 (2, the ending music, only with `all`), the voices and sound effects.
    void StopAllSounds(int32_t all) { sound.StopAll(all != 0); }

    // One step of the state machine: 1 when the state changed and the step must run again in the
    // same frame; `objectsAdvance` tells whether the screen objects move this frame.
    int32_t RunScriptStep(bool& objectsAdvance);
    // Confirm pressed (and consumed) without auto mode, or skip's every third frame.
    bool IsAdvanceRequested();
    void EnterKeyWait(bool clearAfter);
    void EnterEnd();
    void ResetMessage();
    // Auto mode: pages advance by themselves after the given waits; speed is the reveal step.
    void SetAutoMode(bool on, int32_t speed, int32_t waitWithVoice, int32_t waitWithoutVoice);
    void EnterLoading(int32_t task);

    // The branch rule of conditional jumps (see the flow commands): the override value the
    // single-player menu writes, the switch a script sets.
    void SetBranchOverrideValue(int32_t value) { branchOverrideValue_ = value; }
    [[nodiscard]] int32_t GetBranchOverrideValue() const { return branchOverrideValue_; }
    void SetBranchOverrideSwitch(int32_t value) { branchOverrideSwitch_ = value; }
    [[nodiscard]] bool HasBranchOverrideSwitch() const { return branchOverrideSwitch_ != -1; }
    // `index` unless the switch is 0; then the override value for talks started by path (unless
    // it is -1), else by the first ending counter of character 6.
    [[nodiscard]] int32_t ResolveBranchOverride(int32_t index) const;

    // The script buffer: the talk script at offset 0, then every file appended to it, each listed
    // (sorted by name) with the offset it starts at.
    struct ScriptFileEntry {
        std::string name;
        int32_t start = 0;
    };
    // A jump or sub-script call: the file (empty: the whole buffer), the label in its searchable
    // form (colon, quoted name; empty: none), and where the frame that issued it goes on.
    struct JumpTarget {
        std::string file;
        std::string label;
        int32_t returnOffset = 0;
    };
    // 1 when the file is in the buffer (appended now or before); 0 when it could not be read whole
    // (the buffer stays as it was).
    int32_t AppendScriptFile(const char* name);
    [[nodiscard]] const ScriptFileEntry* FindScriptFile(const std::string& name) const;
    int32_t PushJumpTarget(const char* file, const char* label);
    // Carries out the jump on top of the stack; false when its file or label is missing (the jump
    // is dropped and reading goes on after the command).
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

    // What the loader thread runs: 1 loaded, 2 failed, 3 cancelled.
    int32_t LoadTalkResources();
    bool LoadScriptFile();
    // The loader thread's stage task: the requested stage's 3-D scene; 1 done, 3 cancelled.
    int32_t LoadStageScene();
    // The loader thread's ending task: the staff roll, the last pictures and the ending music;
    // 1 loaded, 2 failed, 3 cancelled.
    int32_t LoadEndingResources();

    int32_t state = Idle;
    int32_t savedState = 0;
    uint32_t talkFlags = 0;
    int32_t talkMode = -1;
    // 6-8: the talk leaves for the title (see ApplyTalkExitRequest).
    int32_t endKind = 0;
    // Set while the talk shows the battle stage behind it.
    uint8_t stageDrawing = 0;
    // 1 once the screen objects have advanced for the first time.
    uint8_t objectsStarted = 0;
    uint8_t inputLocked = 1;
    uint8_t loading = 0;
    uint8_t ending = 0;
    uint8_t followUpPlayed = 0;
    CTalkInput input;
    // Characters shown and of the page, times 100, and the step a frame.
    int32_t revealed = 0;
    int32_t revealTotal = 0;
    int32_t revealStep = 100;
    int32_t waitArgument = 0;
    int32_t windowHidden = 0;
    int32_t holdFrames = 0;
    int32_t minFrames = 0;
    bool clearAfterWait = false;
    bool autoMode = false;
    int32_t autoWaitWithVoice = 0;
    int32_t autoWaitWithoutVoice = 0;
    int32_t timer = 0;
    int32_t timerEnd = 0;
    bool skipOn = false;
    int32_t skipFrames = 0;
    bool skipIndicatorShown = false;
    int32_t skipIndicatorOffset = 300;
    bool closeAfterKey = false;
    int32_t textFade = 0;
    int32_t textFadeSpeed = 2;
    // Choices of the choice dialog and the row taken.
    std::vector<std::string> choices;
    int32_t choiceResult = -1;
    int32_t loadTask = 0;
    std::atomic<uint8_t> cancelLoad{0};
    uint8_t startLoader = 0;
    // Offset the script is read from (-1: the start).
    int32_t startOffset = -1;
    int32_t frameCounter = 0;
    TalkScreenFade screenFade;
    std::string scriptPath;
    std::string speakerName;
    // Where the page's first line is drawn.
    int32_t messageX = 0;
    int32_t messageY = 0;
    // The shared talk texts, the notice texts and the talk's text table.
    CTalkTexts texts;
    CTalkScriptFileData script;
    std::vector<ScriptFileEntry> scriptFiles;
    std::vector<JumpTarget> jumpStack;
    // The row of the choice taken at the last choice (-1 none), the choice list offered.
    int32_t chosenIndex = -1;
    // The table text "@TEXT_ID@" shows in place of the block that follows it.
    std::string substitution;
    // The shake offsets the companion's "Render" receives.
    int32_t shakeX = 0, shakeY = 0;
    CD3DXTalkMessageDraw message;
    CTalkPaniData animationSet;

    // The screen objects, stepped and drawn in this order: characters, speaker picture, event
    // pictures, background.
    static constexpr int32_t kCharaSlots = 5, kEventSlots = 3;
    std::array<CTalkChara, kCharaSlots> charas;
    CTalkSpeakerCG speakerCg;
    std::array<CTalkEventCG, kEventSlots> eventCgs;
    CTalkBG background;
    CTalkShake shake;
    CTalkMessageWindow window;
    CTalkCharaName namePlate;
    // The page's text, rendered when the interpreter stops and revealed cell by cell.
    CTalkPageMessage messageTexture;
    CTalkEasyMessage easyMessage;
    CTalkMessageKeyWaitMark keyWaitMark;
    CTalkMessageKeyWaitMarkAuto keyWaitMarkAuto;
    CTalkTitle title;
    CTalkCinemaScape cinemaScope;
    CTalkStageBgBoard stageBoard;
    // The animations of the parts and the window, on the talk's animation set.
    CPaniData_AnimeManager animes;
    bool monochrome = false;
    bool alternateLayout = false;
    // The window style: 1 story windows, 2 ending windows.
    int32_t windowMode = CTalkMessageWindow::kStoryMode;

    // Position 0-3 gives character 2, 3, 0, 1, when it is shown.
    [[nodiscard]] CTalkChara* GetCharaAtPosition(int32_t position);
    // The close-up after character `position` leaves from its side's front or back place:
    // direction 1 eased, 2 linear, the partner of that side (unless already moving) slides to the
    // side's standing place over 3/2 of the leaver's move time; direction 0 leaves it.
    void SlideCharaToEntry(int32_t direction, int32_t position);
    // After character `position` enters or changes face: its place by the focus rule, and the
    // partner of its side eased to the place that rule gives it over 2/3 of the move time.
    void SwapCharaFocus(int32_t position);
    void OpenMessageWindow(int32_t withTitle);
    void CloseMessageWindow() { window.Close(); }
    void SetMessageWindow(int32_t type, int32_t side, bool immediate) { window.SetWindow(type, side, immediate); }
    void FadeOutMessageWindow();
    void FadeInMessageWindow();
    void CloseTalkParts();
    void CloseCinemaScope();
    void ShowCinemaScope() { cinemaScope.Show(); }
    // Pictures and characters drawn with the monochrome technique.
    void SetMonochrome(bool on);
    void SetAlternateLayout(bool on);
    // The page's place: the configuration's message position, or the narration place of the
    // alternate layout.
    void ApplyMessagePosition();
    // The page's speaker, shown in the name plate (not in the alternate layout).
    void SetSpeakerName(const char* name);
    // "@LOAD_BATTLE_BG@": a stage other than the talk's and the battle's releases the loaded one
    // and stops the text to load it (loading task 5).
    void LoadBattleBg(int32_t stage);
    // The wait of an object wait for a battle character's pattern: slot 0-7, pattern.
    struct PatternWait {
        int32_t slot = -1;
        int32_t pattern = -1;
        bool active = false;
    };
    PatternWait patternWait;
    void ClearPatternWait() { patternWait = PatternWait{}; }
    void SetPatternWait(int32_t slot, int32_t pattern);
    // Whether a pattern wait no longer holds the object wait (it is cleared once its pattern is met).
    [[nodiscard]] bool IsPatternWaitOver();
    // The modes the talk's extra characters are drawn with: shadow -1 to 4, effect -1 to 2 (-1:
    // none set).
    int32_t npcShadowMode = -1;
    int32_t npcEffectMode = -1;
    int32_t battleBg = -1;
    uint8_t stageLoadPending = 0;
    // A talk character asked for in a battle slot 4-10 ("@NPC_LOAD_SYNC@"): the character (-1
    // frees the slot), its colour, and where it stands (pixels) facing which way (0 or 1; a
    // negative facing turns it round).
    struct NpcRequest {
        int32_t slot = -1;
        int32_t chara = -1;
        int32_t colour = 999;
        int32_t x = 0, y = 0;
        int32_t facing = 0;
    };
    static constexpr int32_t kNpcDefaultColour = 999;
    NpcRequest npcRequest;
    uint8_t npcLoadPending = 0;
    // Slots outside 4-10 do nothing. A character 0 or above is prepared in the slot and loads when
    // the text stops for it (loading task 4); -1 frees the slot; any other negative id places the
    // character already there at once.
    void SetNpc(int32_t slot, int32_t chara, int32_t x, int32_t y, int32_t facing);
    // The requested character at its place, facing its way.
    void PlaceNpc();
    // The message window shown or hidden by the player: the shared setting and window hidden.
    void SetWindowShown(bool shown);
    // Window hidden taken again from the shared setting.
    void SyncWindowShown();
    // Makes the page's 1280 x 512 texture once; renders the interpreter's page into it.
    void SetupMessageTexture();
    // Renders the page in its font runs: the configured font, and from a "@FONT_SIZE_CHANGE@" on
    // the large one until "@FONT_SIZE_RESTORE@".
    void RenderPage();

    // The picture operations of the commands (slots 0-4, event slots 0-2; others do nothing).
    void BgIn(const std::string& name, int32_t kind, int32_t condition);
    void BgOut(int32_t kind);
    void BgClear() { background.Reset(); }
    void EventCgIn(int32_t slot, const std::string& name, int32_t pattern);
    void EventCgOut(int32_t slot, int32_t pattern);
    void EventCgClear(int32_t slot);
    void CharaIn(int32_t slot, int32_t chara, int32_t face, int32_t position, int32_t kind);
    void CharaOut(int32_t slot, int32_t chara, int32_t face, int32_t position, int32_t type);
    bool CharaFace(int32_t slot, int32_t face, int32_t delayedFace, int32_t delay);
    void CharaClear(int32_t slot);
    void CharaEmotionMove(int32_t slot, int32_t face, int32_t kind);
    void SetCharaFacing(int32_t slot, int32_t flip);
    // Slot -1: all five; mode 0 full colour, 1 dimmed.
    void SetCharaFocusColour(int32_t slot, int32_t mode);
    // Order 1 to the front (550), 2 to the back (546), making room; highlight dims the others.
    void RaiseChara(int32_t slot, int32_t order, int32_t highlight);
    bool SpeakerCgMoveIn(int32_t chara, int32_t face, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alpha0,
                         int32_t alpha1, int32_t frames, int32_t width, int32_t height, int32_t flip);
    bool SpeakerCgMoveOut(int32_t chara, int32_t face, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alpha0,
                          int32_t alpha1, int32_t frames, int32_t width, int32_t height, int32_t flip);
    void SpeakerCgClear() { speakerCg.Reset(); }
    bool LoadSpeakerFace(int32_t chara, int32_t face);
    void RequestShake(int32_t kind, const std::array<int32_t, 10>& values) { shake.RequestQuake(kind, values[0], values[1]); }
    // The colour layers 0-2: a fade from clear to the colour (out) or back (in), 90 frames or,
    // with speed 1, one.
    void FadeOut(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t speed);
    void FadeIn(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t speed);
    void ClearFade(int32_t layer);
    // A fade of the layer from alpha `from` to the other end.
    void StartColourFade(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t from, int32_t speed);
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
    bool backLogFromKey = false;
    // The music, voices and sound effects of the talk.
    CTalkSoundChannels sound;
    // The pause menu start opens at a page waiting for the player: its items are filled for the
    // single-player plays when the talk loads (none elsewhere, where start skips the talk).
    void AddPauseMenuItems();
    // An item labelled with BackLog text `label`, asking BackLog text `question` first (-1: none).
    int32_t AddPauseMenuItem(int32_t action, int32_t label, int32_t question, bool closesWithFade);
    // `saveState` keeps the interrupted state and pauses the voices; `reopen` shows the menu open
    // at once instead of opening it with its fade.
    void OpenPauseMenu(bool saveState, bool reopen);
    // The sound page's volumes to the sound settings and the talk's nine players, at once.
    void ApplyTalkSoundOptions();
    CTalkModePauseMenu pauseMenu;
    uint8_t skippedByPlayer = 0;
    // The ending talks (80, 90 and 95): the ending chosen for the set and character (music, roll
    // length, picture set), the route after the talk (end kinds 1-5) and the two shows.
    [[nodiscard]] bool IsEndingTalk() const;
    void SelectEnding(int32_t set, int32_t variant, int32_t chara);
    void SelectEndRoute();
    // The end kind; unless it is the follow-up talk read to its end, the screen comes up from black.
    void SetEndKind(int32_t kind);
    // After the end fade: the ending's next show, or the talk's end.
    void OnTalkEnd();
    void GotoStaffRoll(bool withLastPictures);
    void StartStaffRoll();
    void StartLastPictures();
    void StartFollowUpTalk();
    // The ending music from its beginning: on the roll's request, or (for the last pictures) unless
    // it already plays.
    void StartEndingMusic(bool onRequest);
    CTalkStaffRoll staffRoll;
    CTalkEndingLastCG lastPictures;
    int32_t endingLengthFactor = 94;
    int32_t endingSet = 0;
    bool lastPicturesAfterRoll = false;
    // Frames 0-119 of the hidden-window view's blinking hint.
    int32_t hiddenBlink = 0;
    CTalkNotice notice;
    static constexpr int32_t kColourLayers = 3;
    std::array<TalkScreenFade, kColourLayers> colourLayers;

private:
    // The commands and names the interpreter meets, passed on to the talk player.
    class TextOwner : public ITalkMessageOwner {
    public:
        explicit TextOwner(CTalkManager& talk) : talk_(talk) {}
        void SetSpeakerName(const char* name, int32_t, int32_t) override { talk_.SetSpeakerName(name); }
        void SetCloseAfterKey() override { talk_.closeAfterKey = true; }
        const char* RunTalkCommand(const char* text, const char* end) override;

    private:
        CTalkManager& talk_;
    };

    void ReadInput();
    // Skip, skip mode and its indicator, from the frame's input.
    void HandleInput();
    int32_t UpdateLoading();
    void FinishLoading();
    // Reads the text up to its next break.
    int32_t RunTextStep();
    // Reveals the page, then acts on the break that ended it.
    void ShowMessageStep();
    void ActOnBreak();
    int32_t StepKeyWait();
    int32_t StepAfterKeyWait();
    // The waits for the screen objects (argument 0) or the shake (1), a music fade, a voice or a
    // sound effect of a channel.
    int32_t StepObjectWait();
    int32_t StepSoundWait();
    // Starts reading the script from the start offset at the configuration's message position.
    void BeginText();
    // Binds the parts and the window to their animations of the loaded animation set.
    void BindScreenParts();
    void UnbindScreenParts();
    void UpdateScreenObjects();
    void DrawScreenObjects();
    // The key-wait mark at the end of the page's text.
    void ShowKeyWaitMark();
    // The player asked for the text while the window was hidden: the window comes back, the
    // hidden mark goes, the key-wait mark may show again.
    void RevealHiddenWindow();
    // The mark that blinks while the window is hidden.
    void ShowHiddenMark();
    // The page texture up to the revealed characters, faded by the "\\l" text fade.
    void DrawPageTexture();

    // Where a step of the companion's "Wait" ends the script wait.
    int32_t StepScriptWait();
    int32_t StepChoice();
    // True when the page waits for the player (a key wait or a choice): the back-log may open.
    [[nodiscard]] bool IsPageWaiting() const;
    // The shared instant-text setting: pages show whole at once.
    [[nodiscard]] bool IsInstantText() const;
    int32_t StepBackLog();
    // Everything but the ending music cleared for the roll.
    void ResetForEnding();
    int32_t StepStaffRoll();
    int32_t StepLastPictures();
    void TakeStartKey();
    [[nodiscard]] bool IsPauseMenuAllowed() const;
    int32_t UpdatePauseMenu();
    // The message window and the overlay parts shown again or hidden.
    void ShowTalkOverlays(bool shown);
    void EnterHiddenView();
    int32_t StepHiddenView();
    void DrawHiddenView() const;
    // The options screen with the sound or message page over the talk (state 22 or 23).
    void OpenOptionPage(int32_t optionState);
    int32_t StepOptionPage();
    // The page's lines not yet in the back-log.
    std::vector<std::string> UnloggedLines();
    std::vector<std::string> loggedPage_;
    // Whether the stage task's scene was read; the battle resources are then loaded with it.
    bool stageSceneLoaded_ = false;

    std::unique_ptr<CTalkCompanionScript> companion_;
    int32_t branchOverrideValue_ = -1;
    int32_t branchOverrideSwitch_ = -1;
    TextOwner textOwner_{*this};
    CTalkStartResourceThread loader_;
};
// The one talk player; null while no talk exists.
CTalkManager* GetTalkManager();


// 1 when a talk has been prepared for the next scene (the versus screen or the battle intro runs
// it), and what the host does after it: 0 nothing but the exit request, 1 stay, 2 nothing, 255
// and 256 the versus screen, 257 the versus screen or the ending, 258 the ending.
// The eleven talk variables the script commands write; cleared when a talk player is prepared.
std::array<int32_t, 11>& TalkVariables();
// Stores one variable; an index outside 0-10 does nothing.
void SetTalkVariable(int32_t index, int32_t value);
uint8_t& TalkPending();
int32_t& TalkFollowUpCode();
// The battle stage a talk asks for; the battle intro sets it to the current stage before the talk
// and reads it after the talk player is gone.
int32_t& TalkStageRequest();

// The talk mode of a scene: 1 for the single-player menu (scenes 47, 48), -1 for the secret
// character's unlock screen (scene 20), else 0.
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
// The current play's route and script set, as the front end gives them.
TalkRouteContext CurrentTalkRoute();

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
