// Player plates and the record texts the select, versus and result screens share: time values of
// frame counts, the battle record line with its win rate, the rank and point line with its rank
// colours, the single-play grades, and the plate's character-select panel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/scenehelpers.h"

struct D3DTEX_ST;

// ---- time values (60 frames a second; packed: minutes << 16 | seconds << 8 | hundredths) ------
uint32_t PackFramesToTime(int32_t frames);
void UnpackTime(uint32_t packed, int32_t* minutes, int32_t* seconds, int32_t* hundredths);

// ---- record and rank texts (words from the system string table) -------------------------------
// A win count: "-----" for none, else the count with the word for one win or for several (the
// system's strings 129 and 130).
std::string FormatWinRecordText(uint32_t count, const std::string& singular, const std::string& plural);
// "%u %s" of a match count with the system's word for battles.
std::string FormatBattleCountText(uint32_t count);
// The win rate in tenths of a percent.
int32_t RecordWinRate(int32_t matches, int32_t wins);
// Empty for negative matches; matches only for wins of 0x7FFF or more; empty for a text language
// above 8.
std::string FormatRecordText(int32_t matches, int32_t wins);
// kNoRank for no rank, change 0 for no change; empty for negative points.
constexpr int32_t kNoRank = -1;
std::string FormatRankPointText(int32_t points, int32_t change, int32_t rank);
// The rank's colour with the alpha of `colour`; ranks outside 1..20 keep `colour`.
uint32_t GetRankColor(int32_t rank, uint32_t colour);

// ---- single-play grades 0..5 (5 best) against the rank table ----------------------------------
using SinglePlayRankTable = std::array<uint32_t, 20>;
int32_t GetScoreGrade(const SinglePlayRankTable& table, uint64_t score);
int32_t GetTimeGrade(const SinglePlayRankTable& table, uint32_t frames);
int32_t GetSurvivalGrade(const SinglePlayRankTable& table, uint32_t wins);

// ---- the versus-battle plate's point line and the online rank gauge ---------------------------
// progress runs 0..1000: the shown points count up to the new points while the change counts down.
struct BattlePlatePoints {
    int32_t points = 0;
    int32_t change = 0;
};
BattlePlatePoints BattlePlatePointsAt(int32_t newPoints, int32_t gain, int32_t progress);
// A side's rank-change record: [1] old grade, [2] new grade, [3] old step, [4] new step, [5] old
// rank points, [6] new rank points (-100..100).
using RankChangeRecord = std::array<int32_t, 7>;
// The gauge bar's width for the round flow's state and counter (state 11 animates over 120 frames).
int32_t RankGaugeBarWidth(const RankChangeRecord& record, int32_t flowState, int32_t flowCounter);

// ---- where the plates draw ------------------------------------------------------------------
// The plates draw text with four fonts (0 the current bitmap font, 1 the size-20 font, 2 the number
// font, 4 the name font) and textured rectangles. The default sink is the draw list; a test may record instead.
class IPlateSink {
public:
    virtual ~IPlateSink() = default;
    // align: 0 left edge at x, 1 centred on x, 2 right edge at x.
    virtual void Text(int32_t font, int32_t x, int32_t y, int32_t align, const char* text, uint32_t colour,
                      int32_t layer) = 0;
    virtual int32_t TextWidth(int32_t font, const char* text) = 0;
    // (x, y, w, h) on the screen from (sx, sy, sw, sh) of the texture.
    virtual void Image(D3DTEX_ST* texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                       int32_t sw, int32_t sh, uint32_t colour, int32_t layer) = 0;
    // Every plate draw ends with the fonts' scalings back at 100.
    virtual void ResetFontScale() {}
};
// Null puts the draw list back.
void SetPlateSink(IPlateSink* sink);

// ---- the plate pieces ----------------------------------------------------------------------
// A record line pair's input: matches (0xFFFF none), wins, rank (negative none) and points.
struct PlateRecord {
    int32_t matches = 0xFFFF;
    int32_t wins = 0;
    int32_t rank = -1;
    int32_t points = 0;
};
// The two text lines a plate shows for a record: matches and wins with the win rate, then the
// points with the rank (1-based, kNoRank for none), or with the point change when one is given (the
// change replaces the rank). Either line is empty when the record has nothing to show.
struct PlateRecordLines {
    std::string record;
    std::string points;
    int32_t rank = kNoRank;
};
// The record of the side's player for a character.
PlateRecord CharaPlateRecord(int32_t side, int32_t chara);
PlateRecordLines FormatPlateRecordLines(const PlateRecord& record);
PlateRecordLines FormatPlateRecordLines(const PlateRecord& record, int32_t change);
void DrawPlateName(int32_t side, const char* name, int32_t x, int32_t y, uint32_t colour, int32_t layer);
void DrawPlateGuildText(const char* text, int32_t x, int32_t y, uint32_t colour, int32_t layer);
void DrawPlateRecordLines(const PlateRecord& record, int32_t x, int32_t y, uint32_t colour, int32_t layer);
void DrawPlatePointLine(int32_t side, int32_t points, int32_t change, int32_t x, uint32_t colour, int32_t layer);
// The online rank gauge under a plate, animated by the round flow's state and counter.
void DrawRankGauge(int32_t side, int32_t x, uint32_t colour, int32_t layer);
// A side's rank-change record (offline: all zero, no change).
RankChangeRecord& SideRankChangeRecord(int32_t side);
// The "%+d" change text with digit grouping ("+1,234").
std::string FormatPointChange(int32_t change);

// ---- the plate -----------------------------------------------------------------------------
struct PLAYER_PLATE {
    int32_t owner = -1;  // the player entry whose character is used; negative: nothing is drawn
    std::array<int32_t, 4> layerIds{};
    std::array<D3DTEX_ST*, 4> layers{};
    int32_t chara = -1;
    int32_t network = 0;
    int32_t side = 0;
    int32_t loaded = 0;

    // 1 when the layers are loaded and the plate is a network plate or its record has a profile.
    [[nodiscard]] int32_t IsReady() const;
    void SetPanelChara(int32_t panelChara) const;
    // Loads the four layers named by the side's player record once ("./grpdat/Customize/plate/
    // fr_%04d", "pa_", "ch_", "ba_"); chara is the owner's character.
    void LoadLayers(int32_t ownerChara);
    void ReleaseLayers();
    // The standard plate at (x, y).
    void Draw(int32_t x, int32_t y, int32_t alpha, int32_t layer) const;
    // The four 512 x 176 layers in white with the alpha.
    void DrawLayers(int32_t x, int32_t y, int32_t alpha, int32_t layer) const;
    // The versus-battle plate at y 48; progress 0..1000 counts the point gain in.
    void DrawBattlePlate(int32_t x, int32_t alpha, int32_t layer, int32_t progress) const;
    // The character-select panel of the plate's side, centred on x.
    void DrawSelectPanel(int32_t x) const;
    // The win-screen panel of the plate's side; winner non-zero shows the winner banner.
    void DrawWinnerPanel(int32_t x, int32_t winner) const;
    // The online profile plate: handed to the side's profile plate drawer in board modes 1 and 2,
    // with the info lines in mode 2; `value` is the plate's alpha.
    void DrawOnlinePlate(int32_t x, int32_t value) const;
};

// ---- online plate pieces --------------------------------------------------------------------
// 0 offline; online 1 in a rank match of sub-kind 2 or a player match, 2 in a rank match of
// sub-kind 1, 0 for any other kind.
int32_t GetPlateBoardMode();
// The rank icon atlas "./grpdat/Network/rank_icon00": 32 x 32 icons, one row per grade (0-6) and
// one column per step (0-3); the sprites (0, 224, 128 x 16) and (0, 240, 64 x 16) are the rank
// gauge's frame and bar.
void LoadRankIconAtlas();
void ReleaseRankIconAtlas();
D3DTEX_ST* GetRankIconAtlas();
void DrawRankIcon(int32_t grade, int32_t step, int32_t x, int32_t y, uint32_t colour, int32_t layer);
// A side's rank icon in an online battle, from the side's network profile; nothing offline.
void DrawOnlinePlayerRankIcon(int32_t x, int32_t y, int32_t side, uint32_t colour, int32_t layer);
// A side's player name in the size-20 font with its rank icon before it, the name centred on x;
// the name in the side's online name colour (GetOnlinePlayerNameColor) or the colour given.
void DrawOnlineSideNameLine(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t layer);
void DrawOnlineSideNameLine(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t layer, uint32_t nameColour);
// The profile plate of an online match, its card at (x, 520): the storefront name of the side
// record's account at (x + 72, 572) with the side's rank emblem before it; with `showInfoLines`
// the record's three info lines; then each given layer texture, 512 x 176, all with the alpha.
void DrawSidePlayerPlate(int32_t side, bool showInfoLines, int32_t x, const std::array<D3DTEX_ST*, 4>& layers,
                         int32_t alpha);
// ---- the win demo's record panels --------------------------------------------------------
// What the win demo hands its record panels: the winner side, the frames the panels have been
// sliding in, each side's character (-1: the side has no battle information) and the demo's
// pictures: the frame bar (256 x 32 cells, the winner's row on top), the panel (512 x 170) and each
// side's 64 x 64 portrait.
struct WinDemoRecordPanel {
    int32_t winnerSide = 0;
    int32_t frames = 0;
    std::array<int32_t, 2> charas{-1, -1};
    D3DTEX_ST* frameBar = nullptr;
    D3DTEX_ST* panel = nullptr;
    std::array<D3DTEX_ST*, 2> portraits{};
};
// The left edge of a side's panel: it slides in over 30 frames by t^2 x 500 (t = 1 - frames / 30,
// at least 0) from its screen side to 16 (side 0) or 834 (side 1).
int32_t WinDemoRecordPanelX(int32_t side, int32_t frames);
// Each side with a character whose record is not a guest's: the record panel the win screen shows
// (as `PLAYER_PLATE::DrawWinnerPanel`) with the demo's pictures at the side's sliding x. False when
// no side was drawn.
bool DrawWinDemoRecordPanel(const WinDemoRecordPanel& panel);
// The points a versus battle shows for a side while they ramp in.
int32_t& DisplayedPlayerPoints(int32_t side);
// During a versus battle with player records: from round-flow frame 150 the shown points run up to
// the stored ones over 120 frames.
struct PointRampState {
    int32_t battleMode = 0;
    bool demo = false;
    bool flowRunning = false;
    bool pointDisplayOn = false;
    int32_t flowFrames = 0;
};
void RampPlayerPointDisplay(const PointRampState& state, const std::array<int32_t, 2>& stored);

// Per side the character shown on the select and win panels (-1 none).
int32_t& PanelChara(int32_t side);
// From two entries of two words (entry 0 side 0): word 1 is the side's panel character; a side
// given a character has its side picture emptied.
void SetPanelCharas(const int32_t (&list)[2][2]);
// The two score values kept for the win screen.
void SetPlateScores(uint64_t a, uint64_t b);
uint64_t GetPlateScore(int32_t i);
// The optional 64 x 64 side picture drawn on the win panel (the plates own it once set).
void SetSidePicture(int32_t side, D3DTEX_ST* picture);
D3DTEX_ST* GetSidePicture(int32_t side);
// "./grpdat/sys_card/sys_player00" and the winner side banners "./grpdat/Winner/winner_side00".
void LoadSystemPlayerGraphics();
// Frees the system player graphic, the winner banners and both side pictures.
void ReleasePlateGraphics();

// The system plate behind the select panel ("./grpdat/sys_card/csel_sysplate00").
void ShowSystemPlate();
void ReleaseSystemPlate();
D3DTEX_ST* GetSystemPlate();
