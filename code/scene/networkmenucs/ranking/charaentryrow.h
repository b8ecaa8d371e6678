// The one-line character selector of the matchup page: the L1 token, the character's figure, its
// name in a column as wide as the widest character name, and the R1 token, the tokens only when
// there are two characters or more to switch between. A negative layer measures only.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/ranking/charalists.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"

class CNetworkCharaEntryRow {
public:
    static constexpr int32_t kTokenGap = 100;
    static constexpr int32_t kFigureWidth = 48;
    static constexpr int32_t kNameGap = 8;

    explicit CNetworkCharaEntryRow(const CNetworkCharaRecordList* records = nullptr) : list(records) {}

    // The row from x with its top at y; the row's width.
    int32_t Draw(int32_t x, int32_t y, int32_t character, const CNetworkCharaRecord& look, int32_t layer);
    [[nodiscard]] int32_t Measure(int32_t character, const CNetworkCharaRecord& look);
    void Clear();

    const CNetworkCharaRecordList* list = nullptr;
    CNetworkAvatar avatar;
    // Where the last row put its figure (for callers that line things up with it).
    int32_t figureX = 0;
};

// Entry n of the list centred on x; with an empty list the no-data caption at (640, 230).
void DrawProfileTitleEntry(CNetworkCharaEntryRow& row, int32_t x, int32_t y, int32_t n, int32_t layer);
// The widest display name of the characters in the display order.
[[nodiscard]] int32_t GetWidestCharacterNameWidth();
