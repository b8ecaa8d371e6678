// The lines of the per-character record pages, each laid out left to right with a cursor: a count
// row (a character's figure, its two counts and their rate, the matchup page) and a value row (a
// character's figure, name and one value, the value pages). Each row owns its figure, drawn onto
// the row's surface (the page texture the list renders into). A negative layer only measures: the
// cursor advances, nothing is drawn.
#pragma once

#include <cstdint>

#include "code/scene/charaselect/charaspritesurface.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"

class CNetworkCountRowLayout {
public:
    static constexpr int32_t kRowHeight = 48;
    static constexpr int32_t kCentreX = 375;

    // The row centred on x 375 at row top y; wA, wB and wR are the widest count A, count B and
    // rate texts (with their units) of the list, so the columns line up. Returns the row's width.
    int32_t Draw(int32_t y, int32_t character, const CNetworkCharaRecord& look, uint32_t countA, int32_t widthA,
                 uint32_t countB, int32_t widthB, int32_t widthRate);
    // The row from x: the figure column, count A, count B and the rate B x 10000 / A, each after a
    // 40-pixel gap and ending at its column's width. Returns the width.
    int32_t DrawAt(int32_t x, int32_t y, int32_t character, const CNetworkCharaRecord& look, uint32_t countA,
                   int32_t widthA, uint32_t countB, int32_t widthB, int32_t widthRate, int32_t layer);
    void Clear();

    // The widths the list measures over its rows.
    [[nodiscard]] static int32_t CountAWidth(uint32_t countA);
    [[nodiscard]] static int32_t CountBWidth(uint32_t countB);
    [[nodiscard]] static int32_t RateWidth(uint32_t countA, uint32_t countB);

    CharaSpriteSurface surface;
    int32_t x = 0;
    int32_t y = 0;
    int32_t pending = 0;
    int32_t rowHeight = kRowHeight;
    CNetworkAvatar avatar;
};

class CNetworkValueRowLayout {
public:
    // The row from x with its middle line at y: the figure column, a 10-pixel gap, the name column
    // (250) and the value column. The figure is set up anew on every draw. Returns the width.
    int32_t Draw(int32_t x, int32_t y, int32_t character, const CNetworkCharaRecord& look, uint32_t value,
                 int32_t layer);
    [[nodiscard]] int32_t Measure();
    void Clear() { avatar.ReleaseCopy(); }

    CharaSpriteSurface surface;
    CNetworkAvatar avatar;
};
