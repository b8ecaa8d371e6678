/*
 * Draws the plates and record panels of the two sides: name, rank icon, match record, points, rank
 * gauge and the layered card pictures. The drawing goes through one replaceable sink, while
 * separate functions turn records into text, colours, grades and bar widths. A plate must have its
 * layers loaded before its Draw, DrawBattlePlate and DrawOnlinePlate methods show anything; the
 * select and winner panels depend on the panel character instead. Textures, panel characters,
 * scores and rank changes are file-wide state shared by all plates. Colours carry alpha in the top
 * byte, and text is given a higher layer number than the picture behind it.
 */
#include "code/scene/charaselect/playerplate.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/playercard/boardresources.h"
#include "code/scene_sub/playercard/playerboard.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/sysgrpfont/sysstring.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "network/match/netmatchwords.h"
#include "network/profile/networkprofile.h"

namespace {

constexpr uint32_t kPlayerPlateWhite = 0xFFFFFFFFu;

// -1 means that no character is set for the side. The select panel then leaves out its record
// lines and the winner panel draws nothing.
int32_t g_panelChara[2] = {-1, -1};
D3DTEX_ST* g_systemPlate = nullptr;

// The result is passed to snprintf as a %s argument, where a null pointer would be undefined
// behaviour, so a missing string becomes an empty one.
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

D3DTEX_ST* g_systemPlayer = nullptr;
D3DTEX_ST* g_winnerSide = nullptr;
// These pictures are owned here: they are released when replaced, when SetPanelCharas sets a new
// character, and in ReleasePlateGraphics.
D3DTEX_ST* g_sidePicture[2] = {nullptr, nullptr};
uint64_t g_plateScores[2] = {0, 0};
RankChangeRecord g_rankChange[2]{};
D3DTEX_ST* g_rankIconAtlas = nullptr;
int32_t g_displayedPoints[2] = {0, 0};


// The name font: font 4 for the text languages up to 8, else the current font.
int32_t NameFont()
{
    return GetCurrentLanguage() <= 8 ? 4 : 0;
}

// Draws into the draw list with the bitmap fonts.
class CDrawListPlateSink : public IPlateSink {
public:
    // Align 1 centres the text, 2 aligns it right, and any other value draws it from the left.
    // Without a usable font or text nothing is drawn.
    void Text(int32_t font, int32_t x, int32_t y, int32_t align, const char* text, uint32_t colour,
              int32_t layer) override
    {
        CBMFont* f = Font(font);
        if (f == nullptr || text == nullptr) return;
        CDrawList* list = GetDefaultDrawList();
        if (align == 1)
            f->DrawTextCentered(list, x, y, text, colour, layer);
        else if (align == 2)
            f->DrawTextRightAligned(list, x, y, text, colour, layer);
        else
            f->DrawText(list, x, y, text, colour, layer);
    }
    int32_t TextWidth(int32_t font, const char* text) override
    {
        CBMFont* f = Font(font);
        return f == nullptr || text == nullptr ? 0 : int32_t(f->GetTextWidth(text));
    }
    void Image(D3DTEX_ST* texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
               int32_t sh, uint32_t colour, int32_t layer) override
    {
        // A null texture is skipped, so callers may pass pictures that have not been loaded.
        if (texture != nullptr) DrawTextureRect(GetDefaultDrawList(), texture, x, y, w, h, sx, sy, sw, sh, colour, 0, layer, true);
    }
    void ResetFontScale() override
    {
        for (int32_t font : {0, 1, 2, 4}) ResetScale(Font(font));
    }

private:
    // A font that is not loaded falls back to the current one.
    static CBMFont* Font(int32_t font)
    {
        CBMFont* current = GetBMFont(GetBMFontCurrentSlot());
        CBMFont* f = font == 0 ? current : GetBMFont(font);
        // The fallback may itself be missing or not loaded, so the result is tested once more
        // below. Callers get either a loaded font or null.
        if (f == nullptr || !f->loaded()) f = current;
        return f != nullptr && f->loaded() ? f : nullptr;
    }
};

CDrawListPlateSink g_drawListSink;
// Points to the sink in use and does not own it. A sink given to SetPlateSink must stay alive
// until another one, or null for the default, is set.
IPlateSink* g_sink = &g_drawListSink;

uint32_t PlayerPlateWithAlpha(int32_t alpha, uint32_t rgb)
{
    // Clamping comes before the shift because a larger value would lose its upper bits: 300 is
    // 0x12C and would leave an alpha of 0x2C instead of full. Any alpha already in the colour
    // argument is dropped.
    return uint32_t(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xFFFFFFu);
}

// Takes the pointer by reference and clears it, so a second call does nothing and the load
// functions, which test for null, can load the picture again.
void FreeTexture(D3DTEX_ST*& texture)
{
    if (texture != nullptr) ReleaseTexture(texture);
    texture = nullptr;
}

}  // namespace

PlateRecord CharaPlateRecord(int32_t side, int32_t chara)
{
    // The values are filled in by position, so their order must match the fields of PlateRecord.
    const PlayerCharaRecord& r = GetSideCharaRecord(side, chara);
    return {r.matches, r.wins, r.rank, r.points};
}

void SetPlateSink(IPlateSink* sink)
{
    g_sink = sink != nullptr ? sink : &g_drawListSink;
}

RankChangeRecord& SideRankChangeRecord(int32_t side)
{
    return g_rankChange[side == 1 ? 1 : 0];
}

std::string FormatPointChange(int32_t change)
{
    // The value is widened before it is negated, because the smallest 32-bit integer has no
    // positive counterpart in 32 bits. A change of 0 gets a plus sign.
    const uint64_t magnitude = change < 0 ? uint64_t(-int64_t(change)) : uint64_t(change);
    char digits[32];
    FormatThousands(magnitude, digits, sizeof digits);
    return std::string(change < 0 ? "-" : "+") + digits;
}

void DrawPlateName(int32_t side, const char* name, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    if (name == nullptr) return;
    const int32_t font = NameFont();
    // Only the alpha of the given colour is used for the name; its hue comes from the side's
    // online name colour. The icon below takes the colour as it is.
    g_sink->Text(font, x + 160, y + 50, 1, name, GetOnlinePlayerNameColor(side, int32_t(colour >> 24)), layer);
    // The name is centred on x + 160, so half its width to the left is where it begins. A name 100
    // wide starts at x + 110, and the icon is placed from there.
    DrawOnlinePlayerRankIcon(x + 160 - g_sink->TextWidth(font, name) / 2, y + 60, side, colour, layer + 1);
}

void DrawPlateGuildText(const char* text, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    if (text == nullptr || *text == '\0') return;
    g_sink->Text(0, x + 256, y + 120, 1, text, colour, layer);
}

PlateRecordLines FormatPlateRecordLines(const PlateRecord& record)
{
    PlateRecordLines lines;
    // A match count of 0xFFFF stands for no record and becomes -1, for which FormatRecordText
    // returns an empty line that the callers skip.
    lines.record = FormatRecordText(record.matches == 0xFFFF ? -1 : record.matches, record.wins);
    // Stored ranks count from 0 and shown ranks from 1, so a stored 0 is shown as rank 1. Negative
    // ranks mean unranked.
    lines.rank = record.rank >= 0 ? record.rank + 1 : kNoRank;
    lines.points = FormatRankPointText(record.points, 0, lines.rank);
    return lines;
}

PlateRecordLines FormatPlateRecordLines(const PlateRecord& record, int32_t change)
{
    PlateRecordLines lines = FormatPlateRecordLines(record);
    // Replaces the point line made by the other overload. With no rank passed, a change of 0 gives
    // the bare points without a rank suffix.
    lines.points = FormatRankPointText(record.points, change, kNoRank);
    return lines;
}

void DrawPlateRecordLines(const PlateRecord& record, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    // A player match in a room shows no record lines on the plate.
    if (OnlineMatchKind() == 2) return;
    const PlateRecordLines lines = FormatPlateRecordLines(record);
    if (!lines.record.empty()) g_sink->Text(0, x + 280, y + 78, 1, lines.record.c_str(), colour, layer);
    if (!lines.points.empty())
        g_sink->Text(0, x + 280, y + 98, 1, lines.points.c_str(), GetRankColor(lines.rank, colour), layer);
}

void DrawPlatePointLine(int32_t side, int32_t points, int32_t change, int32_t x, uint32_t colour, int32_t layer)
{
    // The change is passed as 0 here because it gets its own line higher up, at y 134, in yellow
    // for a gain and red for a loss.
    const std::string line = FormatRankPointText(points, 0, kNoRank);
    if (!line.empty()) g_sink->Text(0, x + 184, 156, 2, line.c_str(), colour, layer);
    if (change != 0) {
        const uint32_t alpha = colour & 0xFF000000u;
        // Adding works like a bitwise or here, since the alpha has its lower 24 bits clear and the
        // colour its top 8.
        g_sink->Text(0, x + 184, 134, 2, FormatPointChange(change).c_str(), alpha + (change > 0 ? 0xFFFF00u : 0xFF0000u),
                     layer);
    }
    DrawRankGauge(side, x, colour, layer);
}

void DrawRankGauge(int32_t side, int32_t x, uint32_t colour, int32_t layer)
{
    g_sink->Text(0, x + 46, 178, 0, Str(177), colour, layer);
    // The frame and bar come from the rank icon atlas.
    D3DTEX_ST* atlas = g_rankIconAtlas;
    g_sink->Image(atlas, x + 110, 180, 110, 16, 0, 224, 128, 16, colour, layer + 1);
    const ROUND_FLOW_STATE& flow = Battle().roundFlow;
    // The bar is at most 106 wide. Starting at x + 112 it ends at x + 218, which leaves 2 pixels
    // of the 110 wide frame at either end.
    const int32_t width = RankGaugeBarWidth(SideRankChangeRecord(side), flow.state, flow.flowFrames);
    g_sink->Image(atlas, x + 112, 180, width, 16, 0, 240, 64, 16, colour, layer + 2);
}

uint32_t PackFramesToTime(int32_t frames)
{
    // Zero frames means no time and is stored as the largest value, 99:59:99, or 0x633B63. One
    // minute, 2 seconds and 3 hundredths pack to 0x010203, so a smaller number is a shorter time.
    int32_t m = 99, s = 59, h = 99;
    if (frames != 0) SplitFramesToTime(frames, &m, &s, &h);
    return uint32_t(m) << 16 | uint32_t(s) << 8 | uint32_t(h);
}

void UnpackTime(uint32_t packed, int32_t* minutes, int32_t* seconds, int32_t* hundredths)
{
    // Anything above 0x63FFFF has more than 99 minutes. Each part is limited by itself, so a bad
    // seconds byte does not carry into the minutes. Outputs that are null are skipped.
    const int32_t m = packed > 0x63FFFFu ? 99 : int32_t(packed >> 16);
    const int32_t s = std::min<int32_t>(59, int32_t((packed >> 8) & 0xFF));
    const int32_t h = std::min<int32_t>(99, int32_t(packed & 0xFF));
    if (minutes != nullptr) *minutes = m;
    if (seconds != nullptr) *seconds = s;
    if (hundredths != nullptr) *hundredths = h;
}

std::string FormatWinRecordText(uint32_t count, const std::string& singular, const std::string& plural)
{
    if (count == 0) return "-----";
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string FormatBattleCountText(uint32_t count)
{
    char text[128];
    std::snprintf(text, sizeof text, "%u %s", count, Str(94));
    return text;
}

// The rate is in tenths of a percent, rounded down: 2 wins in 3 matches give 666, which
// FormatRecordText prints as 66.6. The product is made in 64 bits because wins times 1000 can pass
// the 32-bit range. No matches or no wins give 0.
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
    // Wins of 0x7FFF or more are a marker for showing the match count alone; DrawSelectPanel sets
    // it. The test stands before the language check, so the bare count also appears in languages
    // above 8, where the full line is left empty.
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

// A change takes precedence over a rank, so the two never appear in one line. Only ranks 1 to 20
// are written out. Negative points give an empty text, which callers take as nothing to draw.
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

// Swaps the colour for the rank's band and keeps the alpha: rank 3 turns 0x80FFFFFF into
// 0x805096FF. Ranks outside 1 to 20 return the colour unchanged.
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

// Entries 0 to 4 are the score limits. The first one reached decides the grade, from 5 down to 1,
// so they must be stored from highest to lowest. A score under all five gives 0.
int32_t GetScoreGrade(const SinglePlayRankTable& table, uint64_t score)
{
    for (int32_t i = 0; i < 5; ++i)
        if (score >= uint64_t(table[size_t(i)])) return 5 - i;
    return 0;
}

// Entries 5 to 9 are time limits, shortest first, since fewer frames are better. Zero frames means
// no time, and without the early return it would earn the top grade.
int32_t GetTimeGrade(const SinglePlayRankTable& table, uint32_t frames)
{
    if (frames == 0) return 0;
    for (int32_t i = 0; i < 5; ++i)
        if (frames <= table[size_t(5 + i)]) return 5 - i;
    return 0;
}

// Entries 10 to 14 are the win limits, again from highest to lowest.
int32_t GetSurvivalGrade(const SinglePlayRankTable& table, uint32_t wins)
{
    for (int32_t i = 0; i < 5; ++i)
        if (wins >= table[size_t(10 + i)]) return 5 - i;
    return 0;
}

BattlePlatePoints BattlePlatePointsAt(int32_t newPoints, int32_t gain, int32_t progress)
{
    // Works out the part of the gain still to be counted in. With 1500 new points, a gain of 200
    // and progress 250, 150 is left, so the plate shows 1350 and +150. At 1000 the rest is 0, and
    // DrawPlatePointLine drops the change line.
    const int32_t shown = int32_t(int64_t(1000 - std::clamp(progress, 0, 1000)) * gain / 1000);
    return {newPoints - shown, shown};
}

// The bar position runs from -100 for empty to 100 for full. The bar stands at its old position
// before flow state 11, moves for 120 frames during it, and stays at the end value afterwards.
int32_t RankGaugeBarWidth(const RankChangeRecord& record, int32_t flowState, int32_t flowCounter)
{
    int32_t from = record[5];
    int32_t target = record[6];
    // Elements 1 and 2 are compared before 3 and 4, so a rise in the first pair fills the bar even
    // when the second pair falls. A change in either pair sends the bar to one end instead of to
    // the stored target.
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
    // Blends the old and new widths by t. From 0 to 100 at frame 60 that is 26.5 + 53 = 79.5, cut
    // to 79.
    const double width = (from + 100) / 200.0 * 106.0 * (120 - t) / 120.0 + (target + 100) / 200.0 * 106.0 * t / 120.0;
    return int32_t(width);
}

int32_t& PanelChara(int32_t side)
{
    return g_panelChara[side == 1 ? 1 : 0];
}

// Needs all four pictures, and either a network plate or a side whose player result is in use.
int32_t PLAYER_PLATE::IsReady() const
{
    for (D3DTEX_ST* layer : layers)
        if (layer == nullptr) return 0;
    return network != 0 || GetSidePlayerResult(side).inUse != 0 ? 1 : 0;
}

// Can be const because it writes the file-wide value of the side, not the plate. Other plates of
// the same side see the change too.
void PLAYER_PLATE::SetPanelChara(int32_t panelChara) const
{
    PanelChara(side) = panelChara;
}

void PLAYER_PLATE::LoadLayers(int32_t ownerChara)
{
    // Set before the early return, so a later call can change the character while the pictures
    // stay. New pictures need ReleaseLayers first.
    chara = ownerChara;
    if (loaded != 0) return;
    const CPlayerResult& record = GetSidePlayerResult(side);
    // Frame, panel, character, base, each falling back to the layer's picture of id 0.
    D3DTEX_ST* (*const loaders[4])(int32_t, bool) = {&LoadPlateTextureFr, &LoadPlateTexturePa, &LoadPlateTextureCh,
                                                      &LoadPlateTextureBa};
    for (size_t i = 0; i < layers.size(); ++i) {
        layerIds[i] = record.GetProfileSlot(uint32_t(i));
        if (layers[i] == nullptr) layers[i] = loaders[i](layerIds[i], true);
    }
    loaded = 1;
}

void PLAYER_PLATE::ReleaseLayers()
{
    for (D3DTEX_ST*& layer : layers) FreeTexture(layer);
    loaded = 0;
}

void PLAYER_PLATE::DrawLayers(int32_t x, int32_t y, int32_t alpha, int32_t layer) const
{
    for (D3DTEX_ST* texture : layers) g_sink->Image(texture, x, y, 512, 176, 0, 0, 512, 176, PlayerPlateWithAlpha(alpha, 0xFFFFFF), layer);
}

void PLAYER_PLATE::Draw(int32_t x, int32_t y, int32_t alpha, int32_t layer) const
{
    if (owner < 0 || chara < 0 || IsReady() == 0) return;
    const uint32_t white = PlayerPlateWithAlpha(alpha, 0xFFFFFF);
    // A network plate passes IsReady without a profile in use, so this is tested again. Such a
    // plate shows the guild text and pictures but neither name nor record lines.
    const bool profile = GetSidePlayerResult(side).inUse != 0;
    if (profile) {
        DrawPlateName(side, GetSideDisplayName(side), x, y, white, layer + 1);
        DrawPlateRecordLines(CharaPlateRecord(side, chara), x, y, white, layer + 1);
    }
    DrawPlateGuildText(GetSideGuildText(side), x, y, PlayerPlateWithAlpha(alpha, 0x50D2FF), layer + 1);
    DrawLayers(x, y, alpha, layer);
    g_sink->ResetFontScale();
}

void PLAYER_PLATE::DrawBattlePlate(int32_t x, int32_t alpha, int32_t layer, int32_t progress) const
{
    if (owner < 0 || chara < 0 || IsReady() == 0) return;
    const uint32_t white = PlayerPlateWithAlpha(alpha, 0xFFFFFF);
    const CPlayerResult& record = GetSidePlayerResult(side);
    if (record.inUse != 0) DrawPlateName(side, GetSideDisplayName(side), x, 48, white, layer + 1);
    // The match's point gain counts in while the change text counts down.
    const BattlePlatePoints shown = BattlePlatePointsAt(GetSideCharaRecord(side, chara).points, record.lastRatingChange, progress);
    DrawPlatePointLine(side, shown.points, shown.change, x, white, layer + 1);
    DrawLayers(x, 48, alpha, layer);
    g_sink->ResetFontScale();
}

void PLAYER_PLATE::DrawSelectPanel(int32_t x) const
{
    // The name is red for a side that carries the online mark, else white.
    DrawOnlineSideNameLine(side, x, 492, 0xFF, 451, IsOnlineSideMarked(side) ? 0xFFFF0000u : kPlayerPlateWhite);
    // Uses the panel character, not the plate's own one, and needs no loaded layers. When none is
    // set, the name and the background are still drawn.
    const int32_t panel = PanelChara(side);
    if (panel >= 0) {
        PlateRecord record = CharaPlateRecord(side, panel);
        // A player match shows the character's match count alone.
        if (IsPlayerMatch()) record.wins = 0x7FFF;
        const PlateRecordLines lines = FormatPlateRecordLines(record);
        if (!lines.record.empty()) g_sink->Text(0, x, 524, 1, lines.record.c_str(), kPlayerPlateWhite, 451);
        if (!lines.points.empty()) g_sink->Text(0, x, 554, 1, lines.points.c_str(), GetRankColor(lines.rank, kPlayerPlateWhite), 451);
    }
    g_sink->Image(g_systemPlate, x - 184, 484, 388, 112, 0, 0, 368, 112, kPlayerPlateWhite, 450);
    g_sink->ResetFontScale();
}

namespace {

// The record panel of a side for a character at x: the name, the character's record line and its
// point line with the record's point gain centred on x + 248 (layer 800), over the winner banner
// row (top row for the winner), the side picture and the panel picture (layer 799).
void DrawRecordPanel(int32_t side, int32_t chara, int32_t x, bool winner, D3DTEX_ST* banner, D3DTEX_ST* picture,
                     D3DTEX_ST* panel)
{
    // The name is the player's own text: drawn as typed, no replace words.
    BeginLiteralText();
    g_sink->Text(1, x + 248, 323, 1, GetSideDisplayName(side), kPlayerPlateWhite, 800);
    // Ended right after the name so that the record lines below are drawn in the normal text mode.
    EndLiteralText();
    const PlateRecordLines lines =
        FormatPlateRecordLines(CharaPlateRecord(side, chara), GetSidePlayerResult(side).lastRatingChange);
    if (!lines.record.empty()) g_sink->Text(0, x + 248, 356, 1, lines.record.c_str(), kPlayerPlateWhite, 800);
    if (!lines.points.empty()) g_sink->Text(0, x + 248, 388, 1, lines.points.c_str(), kPlayerPlateWhite, 800);
    g_sink->Image(banner, x, 278, 256, 32, 0, winner ? 0 : 32, 256, 32, kPlayerPlateWhite, 799);
    g_sink->Image(picture, x, 314, 64, 64, 0, 0, 64, 64, kPlayerPlateWhite, 799);
    g_sink->Image(panel, x, 310, 512, 170, 0, 0, 512, 170, kPlayerPlateWhite, 799);
}

}  // namespace

void PLAYER_PLATE::DrawWinnerPanel(int32_t x, int32_t winner) const
{
    const int32_t panel = PanelChara(side);
    if (owner < 0 || panel < 0) return;
    DrawRecordPanel(side, panel, x, winner != 0, g_winnerSide, g_sidePicture[side == 1 ? 1 : 0], g_systemPlayer);
    g_sink->ResetFontScale();
}

void SetPanelCharas(const int32_t (&list)[2][2])
{
    for (int32_t side = 0; side < 2; ++side) {
        PanelChara(side) = list[side][1];
        // Setting a character drops the side's old picture, so SetSidePicture has to come after
        // this call. A negative entry clears the character but leaves the picture.
        if (list[side][1] >= 0) FreeTexture(g_sidePicture[side]);
    }
}

void SetPlateScores(uint64_t a, uint64_t b)
{
    g_plateScores[0] = a;
    g_plateScores[1] = b;
}

uint64_t GetPlateScore(int32_t i)
{
    return g_plateScores[i == 1 ? 1 : 0];
}

// The slot takes over the picture. Passing the one it already holds must not free it, hence the
// comparison; passing null empties the slot.
void SetSidePicture(int32_t side, D3DTEX_ST* picture)
{
    D3DTEX_ST*& slot = g_sidePicture[side == 1 ? 1 : 0];
    if (slot != picture) FreeTexture(slot);
    slot = picture;
}

D3DTEX_ST* GetSidePicture(int32_t side)
{
    return g_sidePicture[side == 1 ? 1 : 0];
}

void LoadSystemPlayerGraphics()
{
    if (g_systemPlayer == nullptr) g_systemPlayer = LoadTextureFile("./grpdat/sys_card/sys_player00");
    if (g_winnerSide == nullptr) g_winnerSide = LoadTextureFile("./grpdat/Winner/winner_side00");
    LoadRankIconAtlas();
}

void ReleasePlateGraphics()
{
    FreeTexture(g_systemPlayer);
    FreeTexture(g_winnerSide);
    FreeTexture(g_sidePicture[0]);
    FreeTexture(g_sidePicture[1]);
    // The rank icon atlas is shared with the system plate and has no use count. Either release
    // drops it for both, and icons stay away until one of the load calls brings it back.
    ReleaseRankIconAtlas();
}

void ShowSystemPlate()
{
    if (g_systemPlate == nullptr) g_systemPlate = LoadTextureFile("./grpdat/sys_card/csel_sysplate00");
    LoadRankIconAtlas();
}

void ReleaseSystemPlate()
{
    if (g_systemPlate != nullptr) ReleaseTexture(g_systemPlate);
    g_systemPlate = nullptr;
    ReleaseRankIconAtlas();
}

D3DTEX_ST* GetSystemPlate()
{
    return g_systemPlate;
}

void PLAYER_PLATE::DrawOnlinePlate(int32_t x, int32_t value) const
{
    if (owner < 0 || chara < 0 || IsReady() == 0) return;
    const int32_t mode = GetPlateBoardMode();
    // Mode 2 adds the three info lines, mode 1 draws the plate without them, and mode 0 draws
    // nothing. The value is handed on as the alpha.
    if (mode == 1 || mode == 2) DrawSidePlayerPlate(side, mode == 2, x, layers, value);
}

int32_t GetPlateBoardMode()
{
    if (!IsOnlineBattle()) return 0;
    if (IsPlayerMatch() || IsRankMatchSubKind2()) return 1;
    return IsRankMatchSubKind1() ? 2 : 0;
}

void LoadRankIconAtlas()
{
    if (g_rankIconAtlas == nullptr) g_rankIconAtlas = LoadTextureFile("./grpdat/Network/rank_icon00");
}

void ReleaseRankIconAtlas()
{
    FreeTexture(g_rankIconAtlas);
}

D3DTEX_ST* GetRankIconAtlas()
{
    return g_rankIconAtlas;
}

void DrawRankIcon(int32_t grade, int32_t step, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    // Grades and steps outside the atlas's 7 x 4 cells draw nothing rather than another sprite.
    if (grade < 0 || grade > 6 || step < 0 || step > 3) return;
    // Steps run across the atlas and grades down it, in cells of 32 pixels: grade 2, step 3 is
    // read from (96, 64).
    g_sink->Image(g_rankIconAtlas, x, y, 32, 32, step * 32, grade * 32, 32, 32, colour, layer);
}

void DrawOnlinePlayerRankIcon(int32_t x, int32_t y, int32_t side, uint32_t colour, int32_t layer)
{
    if (!IsOnlineBattle()) return;
    // Both start at -1, so if no rank is filled in, DrawRankIcon rejects them and no icon appears.
    int32_t grade = -1;
    int32_t step = -1;
    GetOnlineRankOfSide(true, side, &grade, &step);
    // Grades past the icon sheet's last one (9) draw no icon.
    if (grade > 9) return;
    DrawRankIcon(grade, step, x - GetOnlineRankIconOffset(), y - 16, colour, layer);
}

void DrawOnlineSideNameLine(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t layer)
{
    DrawOnlineSideNameLine(side, x, y, alpha, layer, GetOnlinePlayerNameColor(side, alpha));
}

void DrawOnlineSideNameLine(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t layer, uint32_t nameColour)
{
    const char* name = GetSideDisplayName(side);
    // The text is centred by hand so that icon and name share one left edge: at a width of 120
    // both are placed from x - 60.
    const int32_t width = g_sink->TextWidth(1, name);
    DrawOnlinePlayerRankIcon(x - width / 2, y + 10, side, PlayerPlateWithAlpha(alpha, 0xFFFFFF), layer);
    g_sink->Text(1, x - width / 2, y, 0, name, nameColour, layer);
}

void DrawSidePlayerPlate(int32_t side, bool showInfoLines, int32_t x, const std::array<D3DTEX_ST*, 4>& layers,
                         int32_t alpha)
{
    constexpr int32_t kCardY = 520, kPlateLayer = 991;
    const CPlayerResult& record = GetSidePlayerResult(side);
    const uint32_t white = PlayerPlateWithAlpha(alpha, 0xFFFFFF);
    char name[64] = {};
    CopyUserPersonaName(name, sizeof name, record.accountId);
    const CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    // Without a loaded font the line height counts as 0, and the icon merely sits higher by the
    // missing half line.
    const int32_t lineHeight = font != nullptr && font->loaded() ? int32_t(font->lineHeight) : 0;
    int32_t grade = -1, step = -1;
    GetOnlineRankOfSide(true, side, &grade, &step);
    if (grade >= 0 && grade <= 9) DrawRankIcon(grade, step, x + 36, kCardY + 36 + lineHeight / 2, white, kPlateLayer + 1);
    // The name is the player's own text: drawn as typed, no replace words.
    BeginLiteralText();
    g_sink->Text(0, x + 72, kCardY + 52, 0, name, GetOnlinePlayerNameColor(side, alpha), kPlateLayer + 1);
    EndLiteralText();
    if (showInfoLines) {
        for (int32_t line = 0; line < 3; ++line) {
            char text[kCardLineTextSize] = {};
            const uint8_t kind = record.GetInfoLineKind(line);
            FormatCardLineText(true, kind, record.infoLineParams[line][0], record.infoLineParams[line][1], record.GetTitle(), text);
            // The lines are 22 apart, at y 520, 542 and 564.
            DrawCardTextLine(true, uint32_t(line), kind, text, x, kCardY + 22 * line, white, kPlateLayer);
        }
    }
    for (D3DTEX_ST* texture : layers) g_sink->Image(texture, x, kCardY, 512, 176, 0, 0, 512, 176, white, kPlateLayer);
    g_sink->ResetFontScale();
}

int32_t& DisplayedPlayerPoints(int32_t side)
{
    return g_displayedPoints[side == 1 ? 1 : 0];
}

// Counts the shown points up from 0 after a wait of 150 frames, over 120 frames: with 3000 stored,
// frame 210 shows 1500, and from frame 270 the full value stands. When one of the conditions
// fails, the last shown values stay as they are.
void RampPlayerPointDisplay(const PointRampState& state, const std::array<int32_t, 2>& stored)
{
    if (state.battleMode != 1 && state.battleMode != 2) return;
    if (state.demo || !state.flowRunning || !state.pointDisplayOn) return;
    if (state.flowFrames < 150) return;
    const int32_t t = state.flowFrames - 150;
    for (int32_t side = 0; side < 2; ++side)
        DisplayedPlayerPoints(side) = t < 120 ? int32_t(int64_t(stored[size_t(side)]) * t / 120) : stored[size_t(side)];
}

// ---- the win demo's record panels ---------------------------------------------------------------

int32_t WinDemoRecordPanelX(int32_t side, int32_t frames)
{
    // The panels slide in from the outer edges and slow down as they arrive, because the remaining
    // share is squared. The offset is 500 at frame 0, 125 at frame 15 and 0 from frame 30 on, so
    // side 1 goes from 1334 over 959 to 834. Negative frames count as 0.
    const double t = std::max(0.0, 1.0 - double(std::max(frames, 0)) / 30.0);
    const int32_t slide = int32_t(t * t * 500.0);
    return side == 1 ? 834 + slide : 16 - slide;
}

bool DrawWinDemoRecordPanel(const WinDemoRecordPanel& panel)
{
    bool drawn = false;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t chara = panel.charas[size_t(side)];
        // Sides without a character and guest players get no panel. The result tells the caller
        // whether at least one panel was drawn.
        if (chara < 0 || GetSidePlayerResult(side).guest != 0) continue;
        DrawRecordPanel(side, chara, WinDemoRecordPanelX(side, panel.frames), side == panel.winnerSide, panel.frameBar,
                        panel.portraits[size_t(side)], panel.panel);
        drawn = true;
    }
    g_sink->ResetFontScale();
    return drawn;
}
