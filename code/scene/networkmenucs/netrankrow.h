// The eight rows of the online ranking-style lists: each a rank cursor (off on every row, animated
// on the selected one) with the player's avatar, status icons, rank icon, name and a score line
// beside it, rows 70 pixels apart.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/networkmenucs/resources/chara/netavatar.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netswitchcursor.h"

// What one row shows.
struct CNetworkRankRowData {
    int32_t character = -1;
    CNetworkCharaRecord look;
    // -1 draws no status icons.
    int32_t statusValue = -1;
    int32_t statusKind = 0;
    // Rank icon and name; not present draws neither.
    CNetworkRankRowInfo player;
    int64_t score = 0;
};

class CNetworkRankRow {
public:
    static constexpr int32_t kRowPitch = 70, kLayer = 103;
    static constexpr int64_t kScoreCap = 99999999;
    static constexpr uint32_t kScoreColour = 0xFFFFE800u, kDimScoreColour = 0xFF7F7F7Fu;

    CNetworkRankRow() = default;
    CNetworkRankRow(const CNetworkRankRow&) = delete;
    CNetworkRankRow& operator=(const CNetworkRankRow&) = delete;

    // Stores the value and (re)builds the rank cursor from the cursor animation data.
    void Load(CPaniData* data, int32_t stored);
    void Update() { cursor.Update(); }
    void Release();
    // Row r: the cursor at (392, 128 + 70 r), the avatar, icons, name and score beside it.
    void Draw(int32_t row, bool selected, const CNetworkRankRowData& data);
    // The score as drawn: 0 to 99,999,999 with thousands separators.
    [[nodiscard]] static std::string ScoreText(int64_t score);

    int32_t value = 0;
    CNetworkSwitchCursor cursor;
    CNetworkAvatar avatar;

private:
    void DrawScore(int32_t y, int64_t score, bool dim);
};

class CNetworkRankCursors {
public:
    static constexpr int32_t kRows = 8;

    void Load(CPaniData* data);
    void Update();
    void Release();

    std::array<CNetworkRankRow, kRows> rows;
};
