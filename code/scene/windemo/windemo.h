// The win demo after a battle: the winner's scripted presentation ("Scene_WinDemoFunc" of
// "./grpdat/Winner/winner_demo.txt", or the "_observe" script for a room spectator), the win quote
// the lot drew, revealed cell by cell as the script's "IsMessageStart" grows, the winner's voice for
// the quote and, in versus play, the two player cards. The after-battle scene loads it on a loader
// thread (CWinDemoResourceThread) and runs it each frame through CWinDemoStep, which reports the
// end of the demo.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "code/sceneproc/battle/winmessagetexture.h"
#include "code/sceneproc/battle/winmessage.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/gamelibrary/asyncsoundloader.h"

struct CSceneWinDemo_St;
struct D3DTEX_ST;

constexpr const char* kWinMesTablePath = "./BattleRes/win_mes/win_mes_table.csv";
constexpr int32_t kWinDemoBgm = 98;
constexpr int32_t kNoResultsCounter = 1111111;

// The voice of a quote: "se/winner_message/<short>/<short>_00_<n>" with n by voice kind (0:
// index + 1000, 1: 1100, 2: 1200, 3: index + 1500, 4: index + 1600, other 1000); "" for an index
// below 0.
std::string WinQuoteVoicePath(int32_t voiceKind, int32_t index, const char* shortName);
// The seen-quote marks of the gallery for a winner 0-27: the bit field (indexes below 64) and the
// byte table of the system save data (indexes up to 127). Other winners mark nothing.
void MarkWinQuoteSeen(int32_t winner, int32_t index);
bool IsWinQuoteSeenBit(int32_t winner, int32_t index);
class CScene_WinDemo {
public:
    CScene_WinDemo();
    virtual ~CScene_WinDemo();
    CScene_WinDemo(const CScene_WinDemo&) = delete;
    CScene_WinDemo& operator=(const CScene_WinDemo&) = delete;

    void Release();
    // Loads the quote and, with withScript 1, the voice, the BGM stream and the script; the result
    // of LoadWinMessage. Runs on the loader thread.
    int LoadWinDemo(int32_t withScript);
    // Non-zero when a quote was read.
    int LoadWinMessage();
    int32_t WinDemoLot(int32_t seed);
    // Lays out and renders the quote texture (game thread).
    void BuildWinQuoteTexture();
    void Update();
    void Render();
    void Finalize(int32_t stopMusic);

    // The end of the demo was asked: the quote shows complete (all its cells with revealAll).
    void RequestMessageEnd(bool revealAll);
    void ClearMessageFlags();
    int32_t IsMessageStart();

    int32_t voiceKind = 0;
    // The after-battle scene's voice kind, taken by each load.
    int32_t requestedVoiceKind = 0;
    CWinMessageScript message;
    int32_t messageIndex = -1;
    WinMessageResult result{};
    CSqScriptHandle script;
    CAsyncSoundLoader voice;
    CWinMessageTexture quote;
    int32_t messageEnd = 0;
    int32_t messageComplete = 0;
    int32_t revealed = 0;
    std::unique_ptr<CWinMessageTableCSV> table;
    int32_t forcedMessage = 0;
    int32_t voiceStarted = 0;
    int32_t galleryPreview = 0;
    int32_t galleryVoiceKind = 0;
    // Where the quote was looked up (for the error line and tests).
    std::string messagePath;
    // The record panels' pictures of the win-demo resources (owned by the resource loader).
    D3DTEX_ST* cardFrame = nullptr;
    D3DTEX_ST* sideStrip = nullptr;
    // Each side's plate icon, the 64 x 64 portrait of the character its panel shows (null for none).
    std::array<D3DTEX_ST*, 2> plateIcons{};
    int32_t onlineKind = 0;        // 0 offline, 1 rank session, 2 room session
    bool replayPlayback = false;
};

CScene_WinDemo& GetSceneWinDemo();

// The plate icon of a character: "./grpdat/sys_card/plate_icon%03d" with the character number.
std::string PlateIconPath(int32_t chara);

// What the after-battle scene tells the loader.
struct WIN_DEMO_LOAD {
    int32_t winDemoKind = 0;  // 3 and 4 load no script
    int32_t resultCounter = 0;
    std::array<int32_t, 2> plateCharas{-1, -1};
};

// Loads the win-demo resources: card frame, side strip, the quote/voice/script, the results texture.
class CWinDemoResourceThread : public CSceneResourceThread {
public:
    explicit CWinDemoResourceThread(const WIN_DEMO_LOAD& load) : load_(load) {}
    ~CWinDemoResourceThread() override;

    D3DTEX_ST* cardFrame = nullptr;
    D3DTEX_ST* sideStrip = nullptr;
    D3DTEX_ST* resultTexture = nullptr;
    std::array<int32_t, 2> plateCharas{-1, -1};
    std::array<D3DTEX_ST*, 2> plateIcons{};

protected:
    int Run() override;

private:
    WIN_DEMO_LOAD load_;
};

// The end test's inputs besides skipAllowed, ended and opening.
struct WIN_DEMO_END_CONTEXT {
    int32_t resultCounter = 0;
    int32_t winDemoKind = 0;
    bool replayPlayback = false;
    bool eventMode = false;          // the versus mode type 1
    bool versusWithoutChallenger = false;
    bool galleryPreview = false;
    bool versusPlay = false;         // play types 1 and 2
    bool challengerReturn = false;   // a challenger's match inside a single-player course
    bool noWinner = false;           // a draw: the scripted demo ends at once
};
// The ended value after the win demo's end checks of this frame.
int32_t WinDemoEndTest(int32_t skipAllowed, int32_t ended, int32_t opening, const WIN_DEMO_END_CONTEXT& context);

// The after-battle scene's win demo and its end rules, for every demo kind: Begin starts the loader
// (kinds 0 and 4), BeginWithoutLoading runs the other kinds on the scene's counters alone; Loading
// answers whether the loader still runs; Frame runs one frame and answers 0 while loading, 1 while
// the demo runs and 2 once it has ended (then Finish).
class CWinDemoStep {
public:
    ~CWinDemoStep();
    void Begin(const WIN_DEMO_LOAD& load, const WIN_DEMO_END_CONTEXT& context);
    void BeginWithoutLoading(const WIN_DEMO_END_CONTEXT& context);
    bool Loading();
    int32_t Frame();
    // Finalises the demo (stopMusic as the leave asks) and releases the loader's textures.
    void Finish(int32_t stopMusic);

    [[nodiscard]] int32_t DemoFrames() const { return demoFrames_; }
    [[nodiscard]] int32_t ResultCounter() const { return context_.resultCounter; }
    [[nodiscard]] D3DTEX_ST* ResultTexture() const { return loader_ ? loader_->resultTexture : nullptr; }

private:
    std::unique_ptr<CWinDemoResourceThread> loader_;
    WIN_DEMO_END_CONTEXT context_;
    int32_t state_ = 0;  // 0 idle, 1 loading, 2 running, 3 ended
    int32_t demoFrames_ = 0;
    int32_t stepFrames_ = 0;
};
