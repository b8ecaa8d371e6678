#include "code/scene/charaselect/playerplate.h"

#include <algorithm>
#include <cstdio>

#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/sysstring.h"
#include "librariesandsdks/dxtools/drawlist.h"
#include "librariesandsdks/dxtools/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

constexpr int32_t kMaxFrames = 360000;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

int32_t g_panelChara[2] = {-1, -1};
D3DTEX_ST* g_systemPlate = nullptr;

const char* Str(int32_t id)
{
    const char* s = GetSysString(id);
    return s != nullptr ? s : "";
}

void ResetScale(CBMFont* font)
{
    if (font == nullptr) return;
    font->scaleA = font->sizeB = font->scaleC = font->sizeD = 100;
}

}  // namespace

void SplitFramesToTime(int32_t frames, int32_t* minutes, int32_t* seconds, int32_t* hundredths)
{
    int32_t m = 99, s = 59, h = 99;
    if (frames < kMaxFrames) {
        const int32_t f = frames < 0 ? 0 : frames;
        m = f / 3600;
        s = (f % 3600) / 60;
        h = (f % 60) * 100 / 60;
    }
    if (minutes != nullptr) *minutes = m;
    if (seconds != nullptr) *seconds = s;
    if (hundredths != nullptr) *hundredths = h;
}

uint32_t PackFramesToTime(int32_t frames)
{
    int32_t m = 99, s = 59, h = 99;
    if (frames != 0) SplitFramesToTime(frames, &m, &s, &h);
    return uint32_t(m) << 16 | uint32_t(s) << 8 | uint32_t(h);
}

void UnpackTime(uint32_t packed, int32_t* minutes, int32_t* seconds, int32_t* hundredths)
{
    const int32_t m = packed > 0x63FFFFu ? 99 : int32_t(packed >> 16);
    const int32_t s = std::min<int32_t>(59, int32_t((packed >> 8) & 0xFF));
    const int32_t h = std::min<int32_t>(99, int32_t(packed & 0xFF));
    if (minutes != nullptr) *minutes = m;
    if (seconds != nullptr) *seconds = s;
    if (hundredths != nullptr) *hundredths = h;
}

std::string FormatWinRecordText(uint32_t count)
{
    char text[128];
    if (count == 0) return "-----";
    std::snprintf(text, sizeof text, "%u %s", count, Str(count == 1 ? 129 : 130));
    return text;
}

std::string FormatBattleCountText(uint32_t count)
{
    char text[128];
    std::snprintf(text, sizeof text, "%u %s", count, Str(94));
    return text;
}

int32_t RecordWinRate(int32_t matches, int32_t wins)
{
    if (matches > 0 && wins == matches) return 1000;
    if (matches > 0 && wins > 0) return int32_t(int64_t(wins) * 1000 / matches);
    return 0;
}

std::string FormatRecordText(int32_t matches, int32_t wins)
{
    if (matches < 0) return {};
    char text[256];
    if (wins >= 0x7FFF) {
        std::snprintf(text, sizeof text, "%u %s", uint32_t(matches), Str(94));
        return text;
    }
    if (GetCurrentLanguage() > 8) return {};
    const int32_t rate = RecordWinRate(matches, wins);
    std::snprintf(text, sizeof text, "%u %s %u %s%s%s %u.%u%s", uint32_t(matches), Str(94), uint32_t(wins), Str(95),
                  Str(97), Str(96), uint32_t(rate / 10), uint32_t(rate % 10), Str(98));
    return text;
}

std::string FormatRankPointText(int32_t points, int32_t change, int32_t rank)
{
    if (points < 0) return {};
    char text[256];
    if (change != 0)
        std::snprintf(text, sizeof text, "%s %8d(%+d)", Str(176), points, change);
    else if (rank >= 1 && rank <= 20)
        std::snprintf(text, sizeof text, "%s %8d  RANK %d", Str(176), points, rank);
    else
        std::snprintf(text, sizeof text, "%s %8d", Str(176), points);
    return text;
}

uint32_t GetRankColor(int32_t rank, uint32_t colour)
{
    const uint32_t alpha = colour & 0xFF000000u;
    if (rank == 1) return alpha | 0xC896FFu;
    if (rank >= 2 && rank <= 5) return alpha | 0x5096FFu;
    if (rank >= 6 && rank <= 10) return alpha | 0xFF5050u;
    if (rank >= 11 && rank <= 15) return alpha | 0xE18C00u;
    if (rank >= 16 && rank <= 20) return alpha | 0xE1E100u;
    return colour;
}

int32_t GetScoreGrade(const SinglePlayRankTable& table, uint64_t score)
{
    for (int32_t i = 0; i < 5; ++i)
        if (score >= uint64_t(table[size_t(i)])) return 5 - i;
    return 0;
}

int32_t GetTimeGrade(const SinglePlayRankTable& table, uint32_t frames)
{
    if (frames == 0) return 0;
    for (int32_t i = 0; i < 5; ++i)
        if (frames <= table[size_t(5 + i)]) return 5 - i;
    return 0;
}

int32_t GetSurvivalGrade(const SinglePlayRankTable& table, uint32_t wins)
{
    for (int32_t i = 0; i < 5; ++i)
        if (wins >= table[size_t(10 + i)]) return 5 - i;
    return 0;
}

BattlePlatePoints BattlePlatePointsAt(int32_t newPoints, int32_t gain, int32_t progress)
{
    const int32_t shown = int32_t(int64_t(1000 - std::clamp(progress, 0, 1000)) * gain / 1000);
    return {newPoints - shown, shown};
}

int32_t RankGaugeBarWidth(const RankChangeRecord& record, int32_t flowState, int32_t flowCounter)
{
    int32_t from = record[5];
    int32_t target = record[6];
    if (record[2] != record[1])
        target = record[2] > record[1] ? 100 : -100;
    else if (record[4] != record[3])
        target = record[4] > record[3] ? 100 : -100;
    int32_t t = 0;
    if (flowState == 11) {
        t = std::clamp(flowCounter, 0, 120);
    } else if (flowState > 11) {
        t = 120;
        // A changed grade or step leaves the bar standing at half.
        if (record[2] != record[1] || record[4] != record[3]) from = target = 0;
    }
    const double width = (from + 100) / 200.0 * 106.0 * (120 - t) / 120.0 + (target + 100) / 200.0 * 106.0 * t / 120.0;
    return int32_t(width);
}

int32_t& PanelChara(int32_t side)
{
    return g_panelChara[side == 1 ? 1 : 0];
}

int32_t PLAYER_PLATE::IsReady() const
{
    for (D3DTEX_ST* layer : layers)
        if (layer == nullptr) return 0;
    return network != 0 || GetSidePlayerResult(side).inUse != 0 ? 1 : 0;
}

void PLAYER_PLATE::SetPanelChara(int32_t panelChara) const
{
    PanelChara(side) = panelChara;
}

void PLAYER_PLATE::DrawSelectPanel(int32_t x) const
{
    CDrawList* list = GetDefaultDrawList();
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    CBMFont* nameFont = GetBMFont(1) != nullptr && GetBMFont(1)->loaded() ? GetBMFont(1) : font;
    if (nameFont != nullptr && nameFont->loaded()) {
        const char* name = GetSideDisplayName(side);
        const int32_t width = int32_t(nameFont->GetTextWidth(name));
        nameFont->DrawText(list, x - width / 2, 492, name, kWhite, 451);
    }
    const int32_t chara = PanelChara(side);
    if (chara >= 0 && font != nullptr && font->loaded()) {
        const PlayerCharaRecord& record = GetSideCharaRecord(side, chara);
        const int32_t matches = record.matches == 0xFFFF ? -1 : record.matches;
        const std::string line = FormatRecordText(matches, record.wins);
        if (!line.empty()) font->DrawTextCentered(list, x, 524, line.c_str(), kWhite, 451);
        const int32_t rank = record.rank >= 0 ? record.rank + 1 : kNoRank;
        const std::string points = FormatRankPointText(record.points, 0, rank);
        if (!points.empty()) font->DrawTextCentered(list, x, 554, points.c_str(), GetRankColor(rank, kWhite), 451);
    }
    if (g_systemPlate != nullptr)
        DrawTextureRect(list, g_systemPlate, x - 184, 484, 388, 112, 0, 0, 368, 112, kWhite, 0, 450, true);
    ResetScale(nameFont);
    ResetScale(font);
}

void ShowSystemPlate()
{
    if (g_systemPlate == nullptr) g_systemPlate = LoadTextureFile("./grpdat/sys_card/csel_sysplate00");
}

void ReleaseSystemPlate()
{
    if (g_systemPlate != nullptr) ReleaseTexture(g_systemPlate);
    g_systemPlate = nullptr;
}

D3DTEX_ST* GetSystemPlate()
{
    return g_systemPlate;
}
