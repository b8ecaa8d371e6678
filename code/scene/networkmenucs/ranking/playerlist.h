// A player's per-character list on the information pages, one row per character 53 px apart, each
// led by the character's figure: kind 0 the statistics (points, matches, win rate, best streak),
// kind 1 the matchup counts (matches, wins and rate against each opponent), kind 2 one value per
// character. The rows are drawn once into a 1024 x 2048 off-screen page; a 740-pixel strip of it
// scrolls on the screen.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/ranking/charalists.h"
#include "code/scene/networkmenucs/ranking/recordrowlayouts.h"
#include "code/scene_sub/netwidgets/netrendertarget.h"

// One row: its character and the figures its kind draws (kind 0 its own, kinds 1 and 2 their
// row layout's).
struct CNetworkPlayerListEntry {
    int32_t character = -1;
    CNetworkAvatar avatar;
    CNetworkCountRowLayout countRow;
    CNetworkValueRowLayout valueRow;

    void Clear();
};

class CNetworkPlayerList {
public:
    static constexpr int32_t kRowPitch = 53;

    CNetworkPlayerList() = default;
    CNetworkPlayerList(const CNetworkPlayerList&) = delete;
    CNetworkPlayerList& operator=(const CNetworkPlayerList&) = delete;

    // A page opens on a list: only a sorted list gives rows (at most 32); an unsorted count list
    // still counts as present (it shows the no-data caption).
    void SetStatsList(const CNetworkCharaStatsList* list);
    void SetCountList(const CNetworkCharaCountList* list);
    void SetValueList(const CNetworkCharaValueList* list);
    void Clear();
    // Once a frame while the page has the focus: up and down by 8 px within the rows.
    void Scroll();
    void Draw(int32_t x, int32_t y, int32_t layer);

    // The lowest scroll the rows allow (0 when they fit).
    [[nodiscard]] int32_t LowestScroll() const;
    [[nodiscard]] bool HasSource() const { return stats_ != nullptr || counts_ != nullptr || values_ != nullptr; }

    int32_t kind = 0;
    int32_t scroll = 0;
    int32_t viewHeight = 0;
    bool rendered = false;
    int32_t count = 0;
    CNetworkPlayerListEntry entries[kCharaRecordListCapacity];
    CNetworkRenderTarget target;

private:
    void Begin(int32_t listKind, int32_t height);
    void Render(int32_t x, int32_t y);
    void DrawStatsRow(int32_t t, int32_t y, int32_t valueRight, const CharaSpriteSurface& page);
    // Kind 1: count rows centred on x 375; kind 2: value rows centred on screen x 640.
    void DrawCountRows(const CharaSpriteSurface& page);
    void DrawValueRows(int32_t listX, const CharaSpriteSurface& page);
    [[nodiscard]] static int32_t RowTop(int32_t t) { return 5 + kRowPitch * t; }

    const CNetworkCharaStatsList* stats_ = nullptr;
    const CNetworkCharaCountList* counts_ = nullptr;
    const CNetworkCharaValueList* values_ = nullptr;
};
