// The end of a single-player run: the game over screen (scene 18) or the game clear screen
// (scene 19), then the unlock screen (scene 20) once for every secret character the run unlocked,
// then the title. Each screen loads on a loader thread behind the now-loading animation, then runs
// its script table in the battle script VM until the script or a decide press ends it. Also the
// easing helpers the talk and menu code share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/sceneproc/loading/sceneloader.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/toolfunc/easing.h"
#include "code/sceneproc/battle/winmessage.h"
#include "code/sceneproc/battle/winmessagetexture.h"

constexpr int32_t kSceneGameOver = 18, kSceneGameClear = 19, kSceneSecretCharUnlock = 20;
// The music both screens play.
constexpr int32_t kEndScreenBgm = 83;

// ---- easing ---------------------------------------------------------------------------------------


struct EaseRecord {
    int32_t kind = 0;
    int32_t done = 1;
    int32_t length = 1;
    float value = 1.0f;

    // Kind 2 or 3 over `frames` (at least 1); done at once when frames < 1. Returns the done flag.
    static int32_t StartKind2(EaseRecord& record, int32_t frames);
    static int32_t StartKind3(EaseRecord& record, int32_t frames);
    static EaseRecord& Init(EaseRecord& record);
};

// True while the credit overlay takes the input, or when start or confirm was pressed on any pad
// this frame.
bool IsDecideOrSkipPressed();

// ---- the screens' records -------------------------------------------------------------------------

// Load state of one end screen: 0 not started, 1 loading, 2 running.
struct EndSceneLoad {
    int32_t state = 0;
    int32_t frames = 0;
};
EndSceneLoad& GetEndSceneLoad(int32_t sceneId);

// The ranking screen's four entry words: the game over and game clear screens set them to -1.
std::array<int32_t, 4>& RankingEntryWords();

// The unlock screen's record: which secret characters are still to be shown and the message of
// the one being shown, read with its layout and fonts from the character's message file and
// rendered once into the message texture.
struct CScene_OpenSecChar {
    // 1: the next message is the cached character's (the game clear screen clears it when it
    // hands over the characters to announce).
    int32_t nonePending = 1;
    // One per hide id 0 to 3: 1 while that character's announcement is due.
    uint8_t pending[4] = {};
    // 1 once the message was rendered into the texture.
    uint8_t built = 0;
    // The reveal: while revealWord is set the message shows keptCount cells, else one; showAll
    // shows it whole.
    int32_t revealWord = 1, keptCount = 0, showAll = 1;
    // The hide id being shown, -1 before Begin.
    int32_t showing = -1;
    // The character number whose unlock message is shown (-1 when no table entry hides behind
    // it); kept for the cached case.
    int32_t character = -1;
    // The message: its layout, fonts, colours and lines (at most six).
    CWinMessageScript text;
    CSecCharMessageTexture message;
    CSqScriptHandle script;
};
CScene_OpenSecChar& GetOpenSecCharRecord();

// Prepares the message of the first pending character (or the cached one): its text and layout
// from the character's message file, the picture font and the line pictures.
void OpenSecCharBegin();

// ---- the screens' scripts and sounds ------------------------------------------------------------

// Loads "./grpdat/Continue/gameover.txt" as "CScene_GameOver" and selects the music; 1 when the
// script loaded.
int32_t GameOverScene_Load();
void GameOverScene_Start();
// Loads "./grpdat/Continue/gameclear.txt" as "CScene_GameClear", the winning character's voice
// and the music.
int32_t GameClearScene_Load();
void GameClearScene_Start();
// "Update", and on the 21st call the character's voice, once.
void GameClearScene_Update();
void GameClearScene_Finalize();
CSqScriptHandle& GameOverScript();
// 1 once the clear voice was played in this visit.
int32_t GameClearVoicePlayed();

// ---- loader threads -------------------------------------------------------------------------------

// Each stores 1 as its result whatever its load gave: a script that fails to load leaves the
// screen running with nothing loaded.
class CGameOverResourceThread : public CSceneResourceThread {
public:
    ~CGameOverResourceThread() override { Join(); }

protected:
    int Run() override;
};
class CGameClearResourceThread : public CSceneResourceThread {
public:
    ~CGameClearResourceThread() override { Join(); }

protected:
    int Run() override;
};
class COpenSecCharResourceThread : public CSceneResourceThread {
public:
    ~COpenSecCharResourceThread() override { Join(); }

protected:
    int Run() override;
};

// ---- the scene procedures -----------------------------------------------------------------------

int32_t GameOverSceneProc();
int32_t GameClearSceneProc();
int32_t SecretCharUnlockSceneProc();

// Registers the frame functions of the end-of-run scenes with the scene switch: the continue
// screen (13), game over, game clear and unlock (18-20), the replay VS menu (23) and the talk
// scenes (26-30).
void RegisterEndOfRunScenes();

// Shut-down: waits for the three loaders and finalizes the two scripts and the continue screen.
void ReleaseEndScenes();
