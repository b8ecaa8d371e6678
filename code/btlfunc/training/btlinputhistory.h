// The input history display: for each side the last 16 changes of direction and attack buttons
// with the frames each was held, drawn as icon rows down the screen edges (side 0 at the left,
// side 1 at the right). Training, replay playback and the lessons each keep one; it takes part in
// the battle snapshot (436 bytes, big-endian).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "code/replay/replaycontrol.h"

class PLAYER_DATA;
struct D3DTEX_ST;

constexpr int kInputHistoryRows = 16;

struct INPUT_HISTORY_ROW {
    int32_t code = 0;    // direction code (6 forward)
    int32_t bits = 0;    // four button bits
    int32_t frames = 0;  // frames held; 0 ends the list
    bool operator==(const INPUT_HISTORY_ROW&) const = default;
};

struct INPUT_HISTORY_SIDE {
    static constexpr size_t kStateSize = 216;
    static constexpr int32_t kHidden = 0, kShown = 1, kFrozen = 2;

    PLAYER_DATA* player = nullptr;
    int32_t head = 0;
    int32_t mode = kHidden;
    std::array<INPUT_HISTORY_ROW, kInputHistoryRows> ring{};
    int32_t right = 0;
    int32_t top = 180;
    int32_t rows = kInputHistoryRows;
    int32_t longCounts = 1;
    D3DTEX_ST* sheet = nullptr;

    void Empty()
    {
        ring.fill({});
        head = 0;
    }
};

// One cell of the icon sheet drawn at a screen place (the default draws into the battle's draw
// list; tests record the cells).
using InputIconCellDrawer = void (*)(D3DTEX_ST* sheet, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                                     int32_t width, int32_t height, uint32_t colour, int32_t layer);
void SetInputIconCellDrawer(InputIconCellDrawer drawer);

// The direction icon (both rows of codes) at (x, y); returns 25.
int32_t DrawDirectionIcon(D3DTEX_ST* sheet, int32_t x, int32_t y, int32_t code, uint32_t colour, int32_t layer);
// The direction icon when the code is 0 or more, then the button icon 25 px further right.
void DrawInputIcons(D3DTEX_ST* sheet, int32_t x, int32_t y, int32_t code, int32_t bits, uint32_t colour,
                    int32_t layer);

class CBtlInputHistory : public IReplayInputDisplay {
public:
    static constexpr size_t kStateSize = 436;

    // Both sides emptied and hidden, side 1 at the right edge; `ownerHidden` (may be null) hides
    // the whole display while non-zero.
    void Init(const int32_t* ownerHidden);
    // Disabled, both rings emptied (players and layout kept).
    void Clear() override;
    void Reset() override;
    void Update();
    void UpdateSide(int side);
    void Draw() const;
    void DrawSide(int side) const;

    size_t SaveState(std::span<uint8_t> out) const;
    // 0 (nothing changed) for a short image or a head outside 0-15.
    size_t LoadState(std::span<const uint8_t> in);
    size_t SaveSide(int side, std::span<uint8_t> out) const;
    size_t LoadSide(int side, std::span<const uint8_t> in);

    int32_t enabled = 0;
    std::array<INPUT_HISTORY_SIDE, 2> sides{};

private:
    const int32_t* ownerHidden_ = nullptr;
};
