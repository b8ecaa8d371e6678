// The small fixed pictures of the online menus: rank, frame-rate and connection icons, sprites of
// the online sprite rectangle table, bars, separators, the wide window band, the nine-piece box and
// the L1/R1 key-guide glyphs. Each queues textured rectangles from a texture of the online menu
// resource holder or of the system window set; a texture that is not loaded draws nothing.
#pragma once

#include <cstdint>

class CDrawList;
class CSceneDlgCursor;
struct D3DTEX_ST;

struct NetworkSpriteRect {
    int32_t x, y, width, height;
};
constexpr int32_t kNetworkSpriteCount = 190;
// Sprite n of the table; an empty rectangle outside 0..189.
[[nodiscard]] NetworkSpriteRect GetNetworkSpriteRect(int32_t sprite);

// Rank icon grade * 4 + step from new network icons 1 (8 cells of 32 x 32 a row); nothing for a
// grade outside 0-9 or a step outside 0-3.
void DrawRankIcon(CDrawList* list, int32_t x, int32_t y, int32_t grade, int32_t step, uint32_t colour, int32_t priority);
void DrawRankIconNoStep(int32_t x, int32_t y, int32_t grade, int32_t priority);
// Kinds 0-6 draw icons 1, 2, 3, 4, 5, 0 and none; returns x + 16 either way.
int32_t DrawFpsLevelIcon(int32_t x, int32_t y, int32_t kind, uint32_t colour, int32_t priority);
// Kinds 0-6 draw icons 1, 2, 3, 4, 5, 0 and none, kind 7 nothing; returns x + 32.
int32_t DrawStatusIcon32(int32_t x, int32_t y, int32_t kind, uint32_t colour, int32_t priority);
// Returns the x where the pair ends, where a connection-quality text follows it.
int32_t DrawStatusIconPair(int32_t x, int32_t y, int32_t second, uint32_t colour, int32_t priority, int32_t first, bool shift);
// Rows 1, 2, 3: sprites 53, 52, 54.
void DrawListStateIcon(int32_t x, int32_t y, int32_t row, uint32_t colour, int32_t priority);
void DrawListStateIcon(int32_t x, int32_t y, int32_t row, int32_t priority);
void DrawNetworkSprite(int32_t x, int32_t y, D3DTEX_ST* texture, int32_t sprite, uint32_t colour, int32_t priority);
// The 32 x 32 marker beside a chat message that plays a sound (new network icons 0, source (192, 96)).
void DrawChatSoundMarker(int32_t x, int32_t y, int32_t priority, uint32_t colour = 0xFFFFFFFFu);
// The replay information's pictures from the list sheet: the 128 x 64 marker over the highlighted
// player of side 0 or 1 (nothing for another side), and the 92 x 80 versus picture.
constexpr int32_t kReplayMarkerSprite = 110;
constexpr int32_t kReplayVersusSprite = 112;
void DrawReplayMarker(int32_t x, int32_t y, int32_t side, int32_t priority);
void DrawReplayVersusPicture(int32_t x, int32_t y, int32_t priority);
void DrawNetworkIconTwice(int32_t x, int32_t y, int32_t icon, uint32_t colour, int32_t priority);
void DrawNetworkBar(int32_t x, int32_t y, int32_t width, uint32_t colour, int32_t priority);
void DrawNetworkListSeparator(int32_t x, int32_t y, uint32_t colour);
void DrawNetworkSeparatorLine(int32_t centreX, int32_t y, int32_t priority);
// A full-width window of the height centred on y 360.
void DrawNetworkWideWindow(int32_t height, int32_t alpha, int32_t priority);
// The 256 x 32 strip of the system window sheet (at (768, 800)) that tops the online menus'
// centred windows: drawn at x 512 with its top at `top`.
void DrawNetworkWindowTopStrip(int32_t top, uint32_t colour, int32_t priority);
// Empties a dialog cursor of the online menus (its animations gone, hidden) before it is built
// again or left.
void ReleaseNetworkDialogCursor(CSceneDlgCursor& cursor);
// Returns 48.
int32_t DrawNetworkBand48(int32_t y, int32_t alpha, int32_t priority);
// Nine sprites in row order (top-left .. bottom-right), left edge at x 0, priority 798.
void DrawNinePieceBox(int32_t y, int32_t width, int32_t height, D3DTEX_ST* texture, const int32_t (&pieces)[9], uint32_t colour);
void DrawR1ButtonGlyph(int32_t x, int32_t y, int32_t a, int32_t b);
void DrawL1ButtonGlyph(int32_t x, int32_t y, int32_t a, int32_t b);
