#include "code/scene/ranking/rankingscene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "code/btlfunc/world/btlframe.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/recordblocks.h"
#include "code/scene/frontend/bootscene.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/sceneproc/modes/endscenes.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr int32_t kAttractPageFrames = 600;
constexpr int32_t kEarliestLeaveFrame = 61;

// Title textures in load order; the page table names which page uses which.
constexpr const char* kTitlePaths[kRankingPageCount] = {
    "./grpdat/Ranking/rank_t006", "./grpdat/Ranking/rank_t007", "./grpdat/Ranking/rank_t002",
    "./grpdat/Ranking/rank_t003", "./grpdat/Ranking/rank_t004", "./grpdat/Ranking/rank_t005",
    "./grpdat/Ranking/rank_t000", "./grpdat/Ranking/rank_t001"};
// The load-order slot of each page's title texture (pages 0-7: rank_t000, t001, t004, t005, t006,
// t007, t002, t003).
constexpr int32_t kPageTitleSlot[kRankingPageCount] = {6, 7, 4, 5, 0, 1, 2, 3};

std::unique_ptr<CRankingScene> g_rankingScene;
RankingSceneWords g_words;

uint32_t White(int32_t alpha)
{
    return uint32_t(std::clamp(alpha, 0, 255)) << 24 | 0x00FFFFFFu;
}

void RankingFreeTexture(D3DTEX_ST*& texture)
{
    if (texture != nullptr) ReleaseTexture(texture);
    texture = nullptr;
}

// ---- the six list pages ---------------------------------------------------------------------------

// Title, rule and the staggered row alpha shared by the list pages.
struct PageFrame {
    float a;
    int32_t layer;
};

PageFrame DrawPageHead(const CRankingScenePage& page, bool secondPiece)
{
    const float a = float(std::min(8 * page.frameCounter, 100)) / 100.0f;
    D3DTEX_ST* title = page.owner->PageTitle(page.page);
    const uint32_t colour = White(int32_t(a * 255.0f));
    DrawTextureRect(nullptr, title, int32_t(96 - (1 - a) * 64), 24, 1024, 64, 0, 0, 1024, 64, colour, 0, page.layer, true);
    if (secondPiece)
        DrawTextureRect(nullptr, title, int32_t(848 + (1 - a) * 64), 24, 384, 64, 640, 64, 384, 64, colour, 0, page.layer,
                        true);
    DrawColorRectSolid(nullptr, 0, 80, 1280, 4, 0xFFFFFFFFu, page.layer, true);
    return {a, page.layer};
}


void DrawPicture(D3DTEX_ST* texture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, int32_t layer)
{
    if (texture != nullptr) DrawTextureRect(nullptr, texture, x, y, width, height, 0, 0, width, height, colour, 0, layer, true);
}

void DrawBoard(const CRankingScenePage& page, int32_t x, int32_t y, uint32_t colour)
{
    DrawTextureRect(nullptr, page.owner->rowBoard, x, y, 896, 48, 0, 0, 896, 48, colour, 0, page.layer, true);
}

void DrawBand(const CRankingScenePage& page, int32_t x, int32_t y, int32_t width, uint32_t colour)
{
    DrawTextureRect(nullptr, page.owner->PageTitle(page.page), x, y, width, 32, 0, 96, width, 32, colour, 0, page.layer,
                    true);
}

// The rank name of a record: its 8-byte field up to the first zero byte.
std::string RankName(const char (&field)[kRankNameSize])
{
    size_t n = 0;
    while (n < kRankNameSize && field[n] != '\0') ++n;
    return std::string(field, n);
}

void DrawHighlight(const CRankingScenePage& page, int32_t r, int32_t x, int32_t y, float rowAlpha, bool score)
{
    if (r != page.highlighted[0] && r != page.highlighted[1]) return;
    int32_t alpha;
    if (score) {
        const int32_t p = page.frameCounter % 30;
        alpha = (p < 15 ? p : 30 - p) * int32_t(rowAlpha * 128) / 15;
    } else {
        const int32_t p = page.frameCounter % 16;
        alpha = (p <= 7 ? p : 16 - p) * int32_t(rowAlpha * 100) / 8;
    }
    DrawColorRectSolid(nullptr, x, y, 896, 48, White(alpha), page.layer + 2, true);
}

// Where face row r of the record and usage pages starts; the rows step right as they go down.
int32_t FaceRowX(int32_t r) { return 84 + 20 * r; }
int32_t FaceRowY(int32_t r) { return 100 + 58 * r; }

// A face row of the record and usage pages: the band, the face picture and the rank label, then
// the row's own figures, then the board. Returns the row's alpha.
template <class Figures>
float DrawFaceRow(const CRankingScenePage& page, int32_t r, int32_t chara, Figures&& figures)
{
    const float rowAlpha = RankingRowAlpha(page.frameCounter, r);
    const uint32_t colour = White(int32_t(rowAlpha * 255));
    const int32_t x = FaceRowX(r), y = FaceRowY(r);
    DrawBand(page, x + 336, y, 640, colour);
    if (const CRankCharaResource* pictures = page.owner->Chara(chara))
        DrawPicture(pictures->scoreFace, x + 2, y, 512, 48, colour, page.layer);
    CRankFontResource& font = page.owner->font;
    font.layer = page.layer + 1;
    font.colour = colour;
    font.DrawRankLabel(x, y + 4, r);
    figures(font, x, y);
    DrawBoard(page, x, y, colour);
    return rowAlpha;
}

// Score and versus-win pages: saved records.
int32_t DrawRecordPage(const CRankingScenePage& page, bool score)
{
    if (page.shown == 0 || page.owner == nullptr) return 0;
    DrawPageHead(page, true);
    for (int32_t r = 0; r < 10; ++r) {
        int32_t chara;
        std::string name;
        if (score) {
            const ScoreRankEntry& e = GetSaveDataScoreRank().record.rows[r];
            chara = int32_t(e.chara);
            name = RankName(e.name);
        } else {
            const VsWinRankEntry& e = GetSaveDataVsWinRank().record.rows[r];
            chara = int32_t(e.chara);
            name = RankName(e.name);
        }
        const float rowAlpha = DrawFaceRow(page, r, chara, [&](CRankFontResource& font, int32_t x, int32_t y) {
            if (score) font.DrawScore14(x + 400, y + 14, uint64_t(GetSaveDataScoreRank().record.rows[r].score));
            else font.DrawCount(x + 480, y + 14, uint32_t(GetSaveDataVsWinRank().record.rows[r].wins));
            font.DrawText(x + 750, y + 4, name.c_str());
        });
        DrawHighlight(page, r, FaceRowX(r), FaceRowY(r), rowAlpha, score);
    }
    return 1;
}

enum class CardPage { ScoreAttack, TimeAttack, KardoRip, KardoVs };

// The card-service rankings: no list is filled on this system, so each row shows its fallback
// character, a fixed sample figure and sample texts.
int32_t CardPageChara(CardPage kind, int32_t r)
{
    if (kind == CardPage::ScoreAttack || kind == CardPage::TimeAttack) return r;
    if (kind == CardPage::KardoRip) {
        const std::vector<int32_t> order = GetBtlCharaTable().BuildDisplayOrder();
        int32_t counted = 0;
        for (size_t i = order.size(); i-- > 1;) {
            const int32_t c = order[i];
            if (GetBtlCharaTable().GetValid(uint32_t(c)) != nullptr && IsCharaSelectable(uint32_t(c))) ++counted;
            if (counted > r) return c;
        }
        return r;
    }
    return -1;
}

int32_t DrawCardPage(const CRankingScenePage& page, CardPage kind)
{
    if (page.shown == 0 || page.owner == nullptr) return 0;
    DrawPageHead(page, false);
    CRankFontResource& font = page.owner->font;
    for (int32_t r = 0; r < 10; ++r) {
        const float rowAlpha = RankingRowAlpha(page.frameCounter, r);
        const uint32_t colour = White(int32_t(rowAlpha * 255));
        const uint32_t red = (colour & 0xFF000000u) | 0x00FF0000u;
        const int32_t chara = CardPageChara(kind, r);
        const CRankCharaResource* pictures = page.owner->Chara(chara);
        int32_t x = 0, y = 0, boardX = 0, boardY = 0, textX = 0, textY = 0;
        font.layer = page.layer + 1;
        font.colour = colour;
        switch (kind) {
        case CardPage::ScoreAttack:
            x = 86 + 20 * r, y = 114 + 58 * r;
            DrawBand(page, x + 518, y - 14, 640, colour);
            if (pictures != nullptr) DrawPicture(pictures->cardFace, x, y - 14, 512, 48, colour, page.layer);
            font.DrawRankLabel(x - 2, y - 10, r);
            font.DrawNumberRightAligned(x + 868, y, uint64_t(20 - r) * 5000000000ull);
            textX = x + 198, textY = y - 8, boardX = x - 2, boardY = y - 14;
            break;
        case CardPage::TimeAttack:
            x = 86 + 20 * r, y = 107 + 58 * r;
            DrawBand(page, x + 518, y - 7, 640, colour);
            if (pictures != nullptr) DrawPicture(pictures->cardFace, x, y - 7, 512, 48, colour, page.layer);
            font.DrawRankLabel(x - 2, y - 3, r);
            font.DrawTime(x + 618, y, PackFramesToTime(120013 + 18001 * r));
            textX = x + 198, textY = y - 1, boardX = x - 2, boardY = y - 7;
            break;
        case CardPage::KardoRip:
            x = 434 + 20 * r, y = 114 + 58 * r;
            if (pictures != nullptr) DrawPicture(pictures->cardFace, x - 348, y - 14, 512, 48, colour, page.layer);
            font.DrawRankLabel(x - 350, y - 10, r);
            font.DrawNumberRightAligned(x + 520, y, uint64_t(99999999 - 4999999 * r));
            textX = x, textY = y - 8, boardX = x - 350, boardY = y - 14;
            break;
        case CardPage::KardoVs:
            x = 284 + 20 * r, y = 114 + 58 * r;
            DrawBand(page, x + 288, y - 14, 480, colour);
            font.DrawRankLabel(x - 200, y - 10, r);
            font.DrawCount(x + 370, y, uint32_t(99999 - 4999 * r));
            textX = x, textY = y - 8, boardX = x - 200, boardY = y - 14;
            break;
        }
        char user[96], store[96];
        if (kind == CardPage::KardoRip)
            std::snprintf(user, sizeof user, "ランキング%d位ユーザー名[DEB:%d]", r + 1, chara);
        else
            std::snprintf(user, sizeof user, "ランキング%d位ユーザー名", r + 1);
        std::snprintf(store, sizeof store, "ランキング%d位店舗", r + 1);
        DrawFontText(textX, textY + 14, user, nullptr, colour, page.layer + 1, 0, 100, 100, -1);
        DrawFontText(textX, textY, store, nullptr, red, page.layer + 2, 0, 100, 100, -1);
        DrawBoard(page, boardX, boardY, colour);
    }
    return 1;
}

}  // namespace

// ---- pages ------------------------------------------------------------------------------------------

float RankingRowAlpha(int32_t n, int32_t r)
{
    if (n <= 4 * r) return 0.0f;
    return float(std::min(4 * (n - 4 * r), 100)) / 100.0f;
}

void CRankingScenePage::Reset()
{
    shown = 0;
    frameCounter = 0;
    highlighted = {-1, -1};
}

void CRankingScenePage::Restart()
{
    frameCounter = 0;
}

int32_t CRankingScenePage::Update()
{
    if (owner == nullptr) return 0;
    ++frameCounter;
    return 1;
}

int32_t CRankingScene_Score::Draw() const { return DrawRecordPage(*this, true); }
int32_t CRankingScene_VsWin::Draw() const { return DrawRecordPage(*this, false); }
int32_t CRankingScene_ScoreAttack::Draw() const { return DrawCardPage(*this, CardPage::ScoreAttack); }
int32_t CRankingScene_TimeAttack::Draw() const { return DrawCardPage(*this, CardPage::TimeAttack); }
int32_t CRankingScene_KardoRIP::Draw() const { return DrawCardPage(*this, CardPage::KardoRip); }
int32_t CRankingScene_KardoVs::Draw() const { return DrawCardPage(*this, CardPage::KardoVs); }

CRankingScene_CharaUsage::CRankingScene_CharaUsage() : list(std::make_unique<CListCharaUsage>())
{
    list->Build();
}
void CRankingScene_CharaUsage::Reset()
{
    CRankingScenePage::Reset();
    list->Build();
}
void CRankingScene_CharaUsage::Restart()
{
    CRankingScenePage::Restart();
    list->Build();
}

int32_t CRankingScene_CharaUsage::Draw() const
{
    if (shown == 0 || owner == nullptr) return 0;
    DrawPageHead(*this, true);
    const int32_t rows = std::min<int32_t>(int32_t(list->entries.size()), 10);
    for (int32_t r = 0; r < rows; ++r) {
        const CListCharaUsage::Entry& e = list->entries[size_t(r)];
        DrawFaceRow(*this, r, e.chara, [&](CRankFontResource& font, int32_t x, int32_t y) {
            font.DrawPercent(x + 650, y + 14, e.share);
        });
    }
    return 1;
}

CRankingScene_Diagram::CRankingScene_Diagram() : list(std::make_unique<CListDiagramRank>())
{
    list->Build();
}
void CRankingScene_Diagram::Reset()
{
    CRankingScenePage::Reset();
    list->Build();
}
void CRankingScene_Diagram::Restart()
{
    CRankingScenePage::Restart();
    list->Build();
}

int32_t CRankingScene_Diagram::Draw() const
{
    if (shown == 0 || owner == nullptr) return 0;
    DrawPageHead(*this, true);
    const int32_t m = int32_t(list->entries.size());
    if (m == 0) return 1;
    CRankFontResource& font = owner->font;
    const int32_t w = 1030 / (m + 3), h = 550 / m;
    const auto columnX = [&](int32_t c) { return 210 + c * w; };
    const auto columnWidth = [&](int32_t c) { return c == m ? 1030 - m * w : w; };
    DrawTextureRect(nullptr, owner->diagramBoard, 40, 94, 1200, 32, 0, 0, 1120, 32, 0xFFFFFFFFu, 0, layer - 1, true);
    for (int32_t c = 0; c <= m; c += 2)
        DrawColorRectSolid(nullptr, columnX(c), 94, columnWidth(c), 32, 0x80000000u, layer + 1, true);
    for (int32_t i = 0; i < m; ++i) {
        const CListDiagramRank::Entry& row = list->entries[size_t(i)];
        const float rowAlpha = RankingRowAlpha(frameCounter, i);
        const int32_t alpha = int32_t(rowAlpha * 255);
        const int32_t y = 94 + h * (i + 1);
        DrawTextureRect(nullptr, owner->diagramBoard, 40, y, 1200, 32, 0, 0, 1120, 32,
                        uint32_t(alpha) << 24 | 0x00DCDCDCu, 0, layer - 1, true);
        for (int32_t c = 0; c <= m; c += 2)
            DrawColorRectSolid(nullptr, columnX(c), y, columnWidth(c), 32, uint32_t(int32_t(rowAlpha * 128)) << 24, layer + 1,
                               true);
        font.layer = layer + 2;
        for (int32_t j = 0; j <= m; ++j) {
            const int32_t x = columnX(j);
            if (j == m) {
                const int32_t sum = row.sum, deviation = sum - 50 * (m - 1);
                font.colour = White(alpha);
                font.DrawTenths(x + w - 8, y, sum);
                font.colour = uint32_t(alpha) << 24 | (deviation < 0 ? 0x00A0A0FFu : 0x00FFA0A0u);
                font.DrawSignedTenths(x + w + 28, y + 6, deviation);
            } else if (j == i) {
                font.colour = White(alpha);
                font.DrawMatchupValue(x + w / 2, y, -1);
            } else {
                const int32_t opponent = list->entries[size_t(j)].chara;
                const int32_t v = row.cells[size_t(opponent)].rating;
                font.colour = uint32_t(alpha) << 24 | (v > 50 ? 0x00FFA0A0u : v < 50 ? 0x00A0A0FFu : 0x00FFFFFFu);
                font.DrawMatchupValue(x + w / 2, y, v);
            }
        }
        if (const CRankCharaResource* pictures = owner->Chara(row.chara)) {
            DrawPicture(pictures->diagramPlate, 40, y, 392, 32, White(alpha), layer);
            if (pictures->diagramIcon != nullptr) {
                const int32_t c = std::min(w, 64);
                DrawTextureRect(nullptr, pictures->diagramIcon, 210 + i * w + (w - c) / 2, 94, c, 32, 0, 0, c, 32,
                                0xFFFFFFFFu, 0, layer + 2, true);
            }
        }
    }
    return 1;
}

// ---- background -------------------------------------------------------------------------------------

CRankingSceneBG::~CRankingSceneBG()
{
    Release();
}

void CRankingSceneBG::Load()
{
    Release();
    auto loaded = std::make_unique<CPaniData>();
    if (!loaded->Load("./grpdat/Ranking/rank_BG00.pat")) return;
    data = std::move(loaded);
    const auto add = [&](const char* name) {
        CPaniData_Anime* anime = manager.Add(data.get(), name);
        if (anime != nullptr) animes.push_back(anime);
        return anime;
    };
    if (CPaniData_Anime* bg = add("bg")) {
        bg->AddTag("Loop");
        for (const char* part : {"a", "b", "c", "d"})
            for (int i = 0; i < 6; ++i) bg->AddFrame(("bg_" + std::string(part) + (i < 10 ? "00" : "0") + std::to_string(i)).c_str(), 1.6666667f);
        bg->AddTagJump("Loop");
        bg->SetPosition(640, 360);
        bg->SetPrio(10);
        bg->SetView(1);
    }
    if (CPaniData_Anime* bar = add("bar")) {
        bar->AddTag("Loop");
        for (int i = 0; i < 4; ++i) bar->AddFrame(("cinesco_0" + std::to_string(i)).c_str(), 13.333333f);
        bar->AddTagJump("Loop");
        bar->SetPosition(640, 360);
        bar->SetPrio(11);
        bar->SetView(1);
    }
    const char* noiseParts[5] = {"a", "b", "c", "d", "e"};
    for (int n = 0; n < 5; ++n) {
        CPaniData_Anime* noise = add(("noise_" + std::to_string(n)).c_str());
        if (noise == nullptr) continue;
        const int frames = n == 4 ? 4 : 2;
        for (int i = 0; i < frames; ++i)
            noise->AddFrame(("noise_" + std::string(noiseParts[n]) + "0" + std::to_string(i)).c_str(), 0.05f);
        noise->AddEnd(false);
        noise->SetView(0);
    }
}

void CRankingSceneBG::Release()
{
    manager.Finalize();
    animes.clear();
    data.reset();
    noiseCountdown = -1;
    lastNoise = -1;
}

void CRankingSceneBG::Update()
{
    if (data != nullptr) manager.Update();
    if (--noiseCountdown >= 0) return;
    random.Seed(int32_t(std::time(nullptr)));
    lastNoise = random.NextBelow(5);
    if (data != nullptr) {
        if (CPaniData_Anime* noise = manager.GetCAnime(("noise_" + std::to_string(lastNoise)).c_str())) {
            noise->Reset();
            noise->SetPrio(11);
            noise->SetPosition(640, 360);
            noise->SetView(1);
        }
    }
    noiseCountdown = random.NextBelow(60) + 30;
}

void CRankingSceneBG::Draw()
{
    if (data != nullptr) manager.Render();
}

// ---- the scene object -------------------------------------------------------------------------------

CRankingScene::CRankingScene()
{
    charas.reserve(64);
    for (int32_t n = 0; n < kRankingPageCount; ++n) {
        Page(n).owner = this;
        Page(n).page = n;
    }
}

CRankingScene::~CRankingScene()
{
    Release();
    for (int32_t n = 0; n < kRankingPageCount; ++n) Page(n).owner = nullptr;
}

CRankingScenePage& CRankingScene::Page(int32_t n)
{
    switch (n) {
    case 0: return score;
    case 1: return vsWin;
    case 2: return kardoRip;
    case 3: return kardoVs;
    case 4: return scoreAttack;
    case 5: return timeAttack;
    case 6: return charaUsage;
    default: return diagram;
    }
}

int32_t CRankingScene::DrawPage(int32_t n)
{
    switch (n) {
    case 0: return score.Draw();
    case 1: return vsWin.Draw();
    case 2: return kardoRip.Draw();
    case 3: return kardoVs.Draw();
    case 4: return scoreAttack.Draw();
    case 5: return timeAttack.Draw();
    case 6: return charaUsage.Draw();
    default: return diagram.Draw();
    }
}

D3DTEX_ST* CRankingScene::PageTitle(int32_t page) const
{
    return page >= 0 && page < kRankingPageCount ? titles[size_t(kPageTitleSlot[page])] : nullptr;
}

const CRankCharaResource* CRankingScene::Chara(int32_t index) const
{
    if (index < 0 || index >= 64 || size_t(index) >= charas.size()) return nullptr;
    const CRankCharaResource* pictures = charas[size_t(index)].get();
    return pictures != nullptr && pictures->index >= 0 ? pictures : nullptr;
}

int32_t CRankingScene::Load()
{
    Release();
    for (int32_t n = 0; n < 64; ++n) {
        auto pictures = std::make_unique<CRankCharaResource>();
        pictures->Load(n);
        charas.push_back(std::move(pictures));
    }
    font.LoadTexture();
    background.Load();
    for (size_t n = 0; n < titles.size(); ++n) titles[n] = LoadTextureFile(kTitlePaths[n]);
    rowBoard = LoadTextureFile("./grpdat/Ranking/score_Board00");
    diagramBoard = LoadTextureFile("./grpdat/Ranking/diagram_Board00");
    requests |= kRequestRestart;
    return 1;
}

void CRankingScene::Release()
{
    charas.clear();
    background.Release();
    font.Release();
    for (D3DTEX_ST*& t : titles) RankingFreeTexture(t);
    RankingFreeTexture(rowBoard);
    RankingFreeTexture(diagramBoard);
    fadeLevel = 1.0f;
    fadeDirection = 1;
    requests = 0;
}

int32_t CRankingScene::Update()
{
    background.Update();
    for (int32_t n = 0; n < kRankingPageCount; ++n) Page(n).shown = 0;
    bool restart = (requests & kRequestRestart) != 0;
    if ((requests & kRequestNext) != 0) {
        currentPage = (currentPage + 1) % kRankingPageCount;
        restart = true;
    } else if ((requests & kRequestPrevious) != 0) {
        currentPage = (currentPage + kRankingPageCount - 1) % kRankingPageCount;
        restart = true;
    }
    CRankingScenePage& page = Page(currentPage);
    page.shown = 1;
    if (restart) {
        if (currentPage == 6) charaUsage.Restart();
        else if (currentPage == 7) diagram.Restart();
        else page.Restart();
        visited |= 1u << currentPage;
    }
    score.highlighted = {newRecordRows[0], newRecordRows[2]};
    vsWin.highlighted = {newRecordRows[1], newRecordRows[3]};
    for (int32_t n = 0; n < kRankingPageCount; ++n) Page(n).Update();
    if (fadeDirection == 1) {
        fadeLevel -= 0.05f;
        if (fadeLevel <= 0.0f) {
            fadeLevel = 0.0f;
            fadeDirection = 0;
        }
    } else if (fadeDirection == -1) {
        fadeLevel += 0.05f;
        if (fadeLevel >= 1.0f) {
            fadeLevel = 1.0f;
            fadeDirection = 0;
        }
    }
    requests = 0;
    return 1;
}

void CRankingScene::Draw()
{
    background.Draw();
    for (int32_t n = 0; n < kRankingPageCount; ++n) Page(n).layer = layerBase + 10;
    for (int32_t n : {0, 1, 2, 3, 6, 7, 5, 4}) DrawPage(n);
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(fadeLevel * 255.0f) << 24, layerBase + 100, true);
}

// ---- the scene -------------------------------------------------------------------------------------

CRankingScene* GetRankingScene()
{
    return g_rankingScene.get();
}

RankingSceneWords& GetRankingSceneWords()
{
    return g_words;
}

// The view flag is the scene request word the developer mode list writes with its request.
void SetRankingViewMode(int32_t flag)
{
    GetSceneRequestWords().rankingEntry = flag;
}

int32_t GetRankingViewMode()
{
    return GetSceneRequestWords().rankingEntry != 0 ? 1 : 0;
}

void SetRankingNewRecordRow(int32_t side, int32_t kind, int32_t row)
{
    if (side != 0 && side != 1) return;
    std::array<int32_t, 4>& rows = RankingEntryWords();
    const size_t mine = size_t(2 * side + kind), other = size_t(2 * (1 - side) + kind);
    if (kind != 0 && kind != 1) return;
    if (rows[other] >= row && rows[other] != -1) ++rows[other];
    rows[mine] = row;
}

void ClearRankingNewRecordRows(int32_t side)
{
    std::array<int32_t, 4>& rows = RankingEntryWords();
    if (side < 0) rows.fill(-1);
    else if (side <= 1) rows[size_t(2 * side)] = rows[size_t(2 * side + 1)] = -1;
}

namespace {

void CreateScene()
{
    g_rankingScene.reset();
    StopBgm();
    g_rankingScene = std::make_unique<CRankingScene>();
    g_rankingScene->Load();
    StopBgm();
}

void ResetWords()
{
    g_words = RankingSceneWords{};
}

// Applies a pending page step, updates the scene, turns a leave request into the leave flag from
// frame 61 on, counts the frame.
void StepScene()
{
    if (g_words.pageStep != 0) {
        g_rankingScene->requests |= g_words.pageStep > 0 ? CRankingScene::kRequestNext : CRankingScene::kRequestPrevious;
        g_words.pageTimer = 0;
    }
    g_rankingScene->Update();
    if (g_words.leaveRequested != 0 && g_words.frameCounter >= kEarliestLeaveFrame) g_words.leave = 1;
    ++g_words.pageTimer;
    ++g_words.frameCounter;
    g_words.pageStep = 0;
}

}  // namespace

int32_t RankingSceneProc()
{
    SceneState& scene = GetSceneState();
    const bool view = GetRankingViewMode() != 0;
    if (scene.entryParameter != 0) {
        if (!view) {
            GetAppCredit().SetCreditTextKind(0);
            scene.attractFlag = 1;
        }
        CreateScene();
        ResetWords();
        if (!view) g_rankingScene->newRecordRows = RankingEntryWords();
        scene.entryParameter = 0;
    }
    // Both pads with raw directions; pad 2's direction wins.
    int32_t step = 0;
    bool confirm = false, cancel = false;
    for (int pad = 0; pad < 2; ++pad) {
        CPadState state;
        state.ReadPadRaw(pad);
        const uint32_t pressed = (state.Direction() >> 8) & 0xFF;
        if (pressed == 6) step = 1;
        else if (pressed == 4) step = -1;
        confirm = confirm || state.IsConfirm(1);
        cancel = cancel || state.IsCancelPressed();
    }
    if (step != 0) g_words.pageStep = step;
    if (view) {
        if (confirm) g_words.leaveRequested = 1;
        else if (cancel) scene.entryParameter = 1;
    } else {
        if (IsDecideOrSkipPressed()) {
            g_words.leaveRequested = 1;
            g_words.decided = 1;
            g_words.pageStep = 0;
        }
        if (g_words.pageStep == 0) {
            if (g_rankingScene == nullptr) g_words.leaveRequested = 1;
            else if (g_words.pageTimer > kAttractPageFrames) {
                if ((g_rankingScene->visited & 0xFFu) == 0xFFu) g_words.leaveRequested = 1;
                else g_words.pageStep = 1;
            }
        }
    }
    if (g_rankingScene != nullptr) {
        StepScene();
        g_rankingScene->Draw();
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF006400u, 0, true);
    }
    ScreenInterruptibleFlag() = 1;
    bool interrupted = false;
    if (CheckSceneInterrupt()) {
        LeaveSceneForInterrupt();
        interrupted = true;
    }
    if (g_words.leave == 0 && scene.entryParameter == 0 && !interrupted) return 1;
    RankingEntryWords().fill(-1);
    if (!interrupted && scene.entryParameter == 0) {
        if (g_words.decided != 0) {
            GetSceneRequestWords().demoBattle[0] = GetSceneRequestWords().demoBattle[1] = 0;
            scene.titleEntryMode = 0;
            ChangeScene(kSceneTitle);
        } else {
            GetBootScene().movieRequest = 1;
            ChangeScene(kBootSceneId);
        }
    }
    g_rankingScene.reset();
    StopBgm();
    return 1;
}

int32_t RankingSceneInit()
{
    CreateScene();
    ResetWords();
    return 1;
}

int32_t RankingSceneUpdate()
{
    if (g_rankingScene != nullptr) StepScene();
    return 1;
}

int32_t RankingSceneDraw()
{
    if (g_rankingScene != nullptr) g_rankingScene->Draw();
    return 1;
}

int32_t RankingSceneIsFinished()
{
    return g_words.leave;
}

int32_t RankingSceneRelease()
{
    g_rankingScene.reset();
    StopBgm();
    return 1;
}
