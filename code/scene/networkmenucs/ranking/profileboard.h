// The profile board of the player information card: the most played character's picture and
// match count under a caption, the player card, the three match counts and their total, the
// player's avatar with its number, the win rate and a small count, each a labelled line stacked
// under a line cursor. Also the scroll of the tall information pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "code/scene/networkmenucs/ranking/playerinfopictures.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"
#include "code/scene_sub/playercard/playerboard.h"

struct CNetworkPlayerBoardHandOver;

struct CNetworkProfileSummary;

// What the board shows of a player.
struct NETWORK_PROFILE_BOARD_DATA {
    bool cardShown = true;
    int32_t cardIds[4] = {};
    std::string name;
    bool specialMark = false;
    int32_t avatarCharacter = -1;
    int32_t avatarNumber = 0;
    CNetworkCharaRecord avatarColours;
    int32_t pictureCharacter = -1;
    uint32_t captionValue = 0;
    // Count A is also the rate's divisor.
    uint32_t countA = 0;
    uint32_t rateNumerator = 0;
    uint32_t smallCount = 0;
    uint32_t countB = 0;
    uint32_t countC = 0;

    // The board of a shown profile: its most played character's picture and matches, its rank
    // matches (with their wins for the rate), its other and third kind of matches, its rank.
    static NETWORK_PROFILE_BOARD_DATA FromSummary(const CNetworkProfileSummary& summary);
};

// The line cursor: a negative shift moves every line left by that much, a positive one nothing.
struct PROFILE_BOARD_CURSOR {
    int32_t left = 0;
    int32_t y = 0;
    int32_t shift = 0;
    int32_t height = 0;

    // The line's y after the height of the line before; this line's height kept.
    int32_t Advance(int32_t lineHeight)
    {
        y += height;
        height = lineHeight;
        return y;
    }
    [[nodiscard]] int32_t X() const { return left + (shift < 0 ? shift : 0); }
};

class CNetworkPlayerInfoCard {
public:
    CNetworkPlayerInfoCard() = default;
    CNetworkPlayerInfoCard(const CNetworkPlayerInfoCard&) = delete;
    CNetworkPlayerInfoCard& operator=(const CNetworkPlayerInfoCard&) = delete;

    // The card's pictures for the record, the section headers' pictures; the avatar released.
    // The card is ready when the shared tables hold every part (null returned); otherwise its own
    // parts are read by the card loader into the returned hand-over, for the owner to take.
    std::shared_ptr<CNetworkPlayerBoardHandOver> Setup(const NETWORK_PROFILE_BOARD_DATA& record);
    void Clear();
    void DrawProfileBoard(int32_t left, int32_t top, const NETWORK_PROFILE_BOARD_DATA& record);

    PROFILE_BOARD_CURSOR cursor;
    // The information window's base layer: the picture on base + 2, the rest on base + 3.
    int32_t baseLayer = 0;
    CPlayerBoard card;
    CNetworkAvatar avatar;
    // The two section headers' pictures, loaded by Setup.
    CNetworkPlayerInfoPicture headerParts[2];

private:
    void DrawCaption(const NETWORK_PROFILE_BOARD_DATA& record) const;
    void DrawPicture(int32_t character) const;
    void DrawCard(const NETWORK_PROFILE_BOARD_DATA& record);
    // A count with its unit word, the pair ending at x.
    using CountDrawer = void (*)(int x, int y, uint32_t count, int layer);
    void DrawCountLine(int32_t lineHeight, int32_t row, uint32_t count, CountDrawer drawCount, int32_t labelLift);
    void DrawSectionHeader(int32_t header, int32_t row);
    void DrawAvatarLine(const NETWORK_PROFILE_BOARD_DATA& record);
    void DrawRateLine(const NETWORK_PROFILE_BOARD_DATA& record);
    void DrawSmallCountLine(uint32_t count);
    [[nodiscard]] int32_t Layer() const { return baseLayer + 3; }
};

// One frame of a tall page's scroll (offset 10 at the top, -760 at the bottom): up and down move
// 8 px, button 4 jumps to the top and 6 to the bottom; the cursor sound on a jump and on the
// first frame of a press of the direction.
void ScrollBoardPage(int32_t& offset);
