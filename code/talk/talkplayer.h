// The talk player as its hosts use it (the talk scenes, the battle intro, the after-battle leave,
// the versus screen's loading): one talk player exists while a talk runs; a host prepares it,
// starts a talk script by its number or path, steps it once a frame and ends it.
//
// This player runs a talk script's pages: it reads the script up to each key wait ("\k", "\l",
// "\p"), waits there for a confirm press, and ends at "\e" or the end of the text; start skips
// to the end. It shows each page's text in the system font and keeps the stage a script asks for
// with "@LOAD_BATTLE_BG@<stage>"; other commands are passed over. It shows no pictures or
// characters and plays no talk sounds.
#pragma once

#include <cstdint>
#include <string>

#include "librariesandsdks/dxtools/system/memallocator.h"

// Talk flags of the talk kinds; talks with any of the backdrop bits are drawn over black, the
// others (kind 2, the intro's talks) over the battle.
constexpr uint32_t kTalkFlagBackdropBits = 0x13d;

class CTalkManager {
public:
    static constexpr int32_t kFailed = 24, kEnded = 25;

    // Every member back to a fresh talk: state 0, no flags, talk mode -1.
    void Clear();
    // Ends the running talk and drops its script.
    void Finalize();
    // Kind 0-8 writes the kind's flags; kind 9 takes them from the script's file name.
    void SetTalkKind(const char* path, int32_t kind);
    // 1 and the path taken when the file exists; 0 and nothing changed otherwise.
    int32_t SetScriptPath(const char* path);
    // Reads the script; a script that cannot be read fails the talk (state 24). The first Update
    // runs it up to its first wait.
    void Start();
    // One frame: a start press skips to the end, a confirm press leaves a key wait.
    void Update();
    void SkipToEnd();
    void StopAllSounds(int32_t) {}

    // 0 prepared, 1 running, 24 failed, 25 ended.
    int32_t state = 0;
    uint32_t talkFlags = 0;
    int32_t talkMode = -1;
    // 6-8: the talk leaves for the title (see ApplyTalkExitRequest).
    int32_t endKind = 0;
    // Set while the talk shows the battle stage behind it.
    uint8_t stageDrawing = 0;
    // The variant a replayed memory episode hands to its script.
    int32_t talkVariant = -1;
    std::string scriptPath;
    // The text of the page on show (commands and escapes left out).
    std::string page;

private:
    // Reads on from the position until a wait or the end.
    void RunToNextWait();

    CFileAllocMemoyData script_;
    uint32_t position_ = 0;
    bool waitingForKey_ = false;
    bool begun_ = false;
    bool clearPage_ = false;
};
// The one talk player; null while no talk exists.
CTalkManager* GetTalkManager();

// What the start functions take from the running play: the script set of the mode (-1 none), the
// current side's character, its route's current battle index and that battle's opponent (-1
// when the index lies outside the route), and the chapter sub-folder (-1 none).
struct TalkRouteContext {
    int32_t scriptSet = -1;
    int32_t chara = -1;
    int32_t battleIndex = 0;
    int32_t opponent = -1;
    int32_t subFolder = -1;
};
// Bits of a talk's input for one frame.
constexpr uint32_t kTalkInputConfirm = 1, kTalkInputStart = 2;
// The front end supplies these; without them a talk has no route (every numbered start fails),
// no input, and its scene changes are not made.
struct TalkHostHooks {
    TalkRouteContext (*route)() = nullptr;
    uint32_t (*input)() = nullptr;
    // The versus screen (scene 15) with its quick-load and keep-loaded words.
    void (*toVersus)(int32_t quickLoad, int32_t keepLoaded) = nullptr;
    // The title (scene 3) with an entry value and title entry mode 1.
    void (*toTitle)(int32_t entryValue) = nullptr;
};
void SetTalkHostHooks(const TalkHostHooks& hooks);

// 1 when a talk has been prepared for the next scene (the versus screen or the battle intro runs
// it), and what the host does after it: 0 nothing but the exit request, 1 stay, 2 nothing, 255
// and 256 the versus screen, 257 the versus screen or the ending, 258 the ending.
uint8_t& TalkPending();
int32_t& TalkFollowUpCode();
// The battle stage a talk asks for; the battle intro sets it to the current stage before the talk
// and reads it after the talk player is gone.
int32_t& TalkStageRequest();

// Talk scripts live under "BattleRes/talk/script", named from the script set's prefix, the
// character's short name and the talk numbers; false and an empty path for a set without scripts.
bool BuildTalkScriptPath(int32_t set, int32_t chara, int32_t number, int32_t chapter, std::string& out);
bool BuildTalkScriptPathPair(int32_t set, int32_t chara, int32_t number, int32_t second, int32_t chapter,
                             std::string& out);

// The talk mode of a scene: 1 for scenes 43, 47, 48 and above 55; -1 for scene 20; else 0.
int32_t TalkModeFromScene(int32_t sceneId);
// Creates the talk player when none exists, or clears the existing one, for the talk mode.
void PrepareTalkManager(int32_t mode);
// Each answers 1 when the talk started; 0 (and no talk player) otherwise.
int32_t StartTalk00(int32_t mode);
int32_t StartTalk40(int32_t mode);
int32_t StartTalk50(int32_t mode);
int32_t StartTalk60(int32_t mode, int32_t offset);
int32_t StartTalkFromPath(int32_t mode, const char* path);
// Whether talk 50 (else 51 with the opponent) exists, without starting anything.
bool TalkFile50Exists(int32_t set, int32_t chara, int32_t number, int32_t opponent, int32_t subFolder);
// Chooses the stage's talk (talk 50 numbered `stageNumber`, else 51 with the opponent) on the
// prepared talk player; false when neither exists.
bool SelectStageTalk(int32_t set, int32_t chara, int32_t stageNumber, int32_t opponent, int32_t subFolder,
                     int32_t mode);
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
// 0 when the talk script made no exit request (end kinds 7 and 8 leave for the title).
int32_t ApplyTalkExitRequest();
// The talk player finalised and gone.
void EndTalk();

// The local side's story progress.
struct StoryProgress {
    int32_t storyState = 0;
    int32_t continueWord = 0;
    int32_t talkFlag = 0;
    // 100: the ending follows.
    int32_t specialStage = 0;
};
StoryProgress& GetStoryProgress();
