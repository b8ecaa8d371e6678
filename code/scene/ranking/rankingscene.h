// The ranking screen (scene 17): eight pages of offline rankings shown as a slide show over an
// animated background: high scores, versus win counts, two card-service rankings, score attack,
// time attack, character usage and the match-up diagram. In view mode (set by the developer mode
// list) left and right page, confirm leaves to the boot screens and cancel restarts the show; in
// attract mode the pages advance every ten seconds and the scene ends once all eight were shown or
// a player presses decide.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/scene/ranking/rankfont.h"
#include "code/scene/ranking/rankinglists.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

struct D3DTEX_ST;
class CRankingScene;

constexpr int32_t kSceneRankingId = 17;
constexpr int32_t kRankingPageCount = 8;

// One page: bound to its scene, drawn on its layer while shown; the frame counter runs from the
// moment the page is shown. The record pages highlight up to two rows (new records).
class CRankingScenePage {
public:
    virtual ~CRankingScenePage() = default;

    void Reset();
    void Restart();
    int32_t Update();

    CRankingScene* owner = nullptr;
    int32_t layer = 0;
    int32_t shown = 0;
    int32_t frameCounter = 0;
    std::array<int32_t, 2> highlighted{-1, -1};
    // Which page of the scene this is (0-7).
    int32_t page = 0;
};

// The alpha (0-1) of row r on a page's frame n: each row starts four frames after the previous
// one and is opaque 25 frames later.
float RankingRowAlpha(int32_t n, int32_t r);

class CRankingScene_Score : public CRankingScenePage {
public:
    int32_t Draw() const;
};
class CRankingScene_VsWin : public CRankingScenePage {
public:
    int32_t Draw() const;
};
class CRankingScene_KardoRIP : public CRankingScenePage {
public:
    int32_t Draw() const;
};
class CRankingScene_KardoVs : public CRankingScenePage {
public:
    int32_t Draw() const;
};
class CRankingScene_ScoreAttack : public CRankingScenePage {
public:
    int32_t Draw() const;
};
class CRankingScene_TimeAttack : public CRankingScenePage {
public:
    int32_t Draw() const;
};
class CRankingScene_CharaUsage : public CRankingScenePage {
public:
    CRankingScene_CharaUsage();
    void Reset();
    void Restart();
    int32_t Draw() const;
    std::unique_ptr<CListCharaUsage> list;
};
class CRankingScene_Diagram : public CRankingScenePage {
public:
    CRankingScene_Diagram();
    void Reset();
    void Restart();
    int32_t Draw() const;
    std::unique_ptr<CListDiagramRank> list;
};

class CRankingSceneBG {
public:
    CRankingSceneBG() = default;
    virtual ~CRankingSceneBG();
    CRankingSceneBG(const CRankingSceneBG&) = delete;
    CRankingSceneBG& operator=(const CRankingSceneBG&) = delete;

    void Load();
    void Release();
    void Update();
    void Draw();

    std::unique_ptr<CPaniData> data;
    CPaniData_AnimeManager manager;
    std::vector<CPaniData_Anime*> animes;
    int32_t noiseCountdown = -1;
    // The noise burst last started (0-4), -1 before the first.
    int32_t lastNoise = -1;
    // Its own generator: the battle's random sequence is never touched.
    CRandomGenerator random;
};

class CRankingScene {
public:
    static constexpr uint32_t kRequestNext = 1u << 0, kRequestRestart = 1u << 2, kRequestPrevious = 1u << 3;

    CRankingScene();
    virtual ~CRankingScene();
    CRankingScene(const CRankingScene&) = delete;
    CRankingScene& operator=(const CRankingScene&) = delete;

    int32_t Load();
    void Release();
    int32_t Update();
    void Draw();

    // The page objects by page number.
    CRankingScenePage& Page(int32_t n);
    int32_t DrawPage(int32_t n);

    CRankFontResource font;
    CRankingSceneBG background;
    std::vector<std::unique_ptr<CRankCharaResource>> charas;
    std::array<D3DTEX_ST*, kRankingPageCount> titles{};
    D3DTEX_ST* rowBoard = nullptr;
    D3DTEX_ST* diagramBoard = nullptr;
    uint32_t visited = 0;
    int32_t currentPage = 0;
    int32_t layerBase = 10;
    uint32_t requests = 0;
    float fadeLevel = 1.0f;
    int32_t fadeDirection = 1;
    // Score row of side 1, versus-win row of side 1, score row of side 2, versus-win row of side 2.
    std::array<int32_t, 4> newRecordRows{-1, -1, -1, -1};

    CRankingScene_Score score;
    CRankingScene_VsWin vsWin;
    CRankingScene_KardoRIP kardoRip;
    CRankingScene_KardoVs kardoVs;
    CRankingScene_ScoreAttack scoreAttack;
    CRankingScene_TimeAttack timeAttack;
    CRankingScene_CharaUsage charaUsage;
    CRankingScene_Diagram diagram;

    // The title texture of a page (see the page table).
    [[nodiscard]] D3DTEX_ST* PageTitle(int32_t page) const;
    // The pictures of a character index (null outside 0-63 or when it has none).
    [[nodiscard]] const CRankCharaResource* Chara(int32_t index) const;
};

// The scene object while scene 17 runs, else null.
CRankingScene* GetRankingScene();

// The scene's counters and flags.
struct RankingSceneWords {
    int32_t frameCounter = 0;
    int32_t pageTimer = 0;
    int32_t pageStep = 0;
    int32_t leaveRequested = 0;
    int32_t leave = 0;
    int32_t decided = 0;
};
RankingSceneWords& GetRankingSceneWords();

int32_t RankingSceneProc();
// The view flag: set, the player pages; clear, the attract slide show.
void SetRankingViewMode(int32_t flag);
[[nodiscard]] int32_t GetRankingViewMode();
void SetRankingNewRecordRow(int32_t side, int32_t kind, int32_t row);
void ClearRankingNewRecordRows(int32_t side);

// The embeddable form for a host that runs the ranking inside its own frame.
int32_t RankingSceneInit();
int32_t RankingSceneUpdate();
int32_t RankingSceneDraw();
int32_t RankingSceneIsFinished();
int32_t RankingSceneRelease();
