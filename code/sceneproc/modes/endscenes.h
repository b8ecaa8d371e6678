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
#include "librariesandsdks/gamelibrary/messagetexture.h"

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
// the one being shown.
class CUnlockMessage : public CSimpleMessageTexture {
public:
    void RenderLines(CD3DXFontManageEx& renderer, int userValue) override;
    // The message's lines (at most six).
    std::array<std::string, 6> runs;
};

struct CScene_OpenSecChar {
    int32_t nonePending = 1;
    uint8_t pending[4] = {};
    uint8_t built = 0;
    uint32_t drawColour = 0xFFFFFFFF, textColour = 0xFFFFFFFF;
    int32_t screenX = 0, screenY = 104, areaX = 0, areaY = 0, lineHeight = 64;
    MESSAGE_TEXT_DESC font;
    int32_t revealWord = 1, keptCount = 0, showAll = 1;
    int32_t frameWord = 0;
    // The secret character being shown (its unlock index), -1 before Begin.
    int32_t showing = -1;
    // The character number whose unlock message is shown (-1 when no table entry hides behind it).
    int32_t character = -1;
    CUnlockMessage message;
    CSqScriptHandle script;
    std::vector<int32_t> lists[2];
};
CScene_OpenSecChar& GetOpenSecCharRecord();

// Prepares the message of the first pending character: its texts and the font.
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
