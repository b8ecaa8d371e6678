/*
 * Turns a profile summary into a board record, draws the record as a stack of labelled lines, and
 * scrolls a tall page by pad. Setup prepares the card's part ids and the header pictures, while
 * texts and values are read from the record again on every draw. DrawProfileBoard puts the caption
 * and the picture at fixed window positions, then restarts the cursor and lets each line take its
 * y from it, so the order of the calls is the layout. The scroll works on the caller's offset
 * alone and shares nothing with the card.
 */
#include "code/scene/networkmenucs/ranking/profileboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/ranking/profilesummary.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr uint32_t kHeaderColour = 0xFFFFE800u;
constexpr PlayerCardLayout kCardLayout = PlayerCardLayout::kProfileBoard;

const char* BoardText(int32_t row)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::Ranking).Text(row);
}

// The text colour is shared state, so white is put back at once; otherwise the texts drawn
// afterwards would turn yellow too.
void DrawHeaderText(int32_t x, int32_t y, const char* text, int32_t layer)
{
    SetNetworkMenuTextColor(kHeaderColour);
    DrawNetworkMenuText(x, y, text, layer);
    SetNetworkMenuTextColor(0xFFFFFFFFu);
}

}  // namespace

NETWORK_PROFILE_BOARD_DATA NETWORK_PROFILE_BOARD_DATA::FromSummary(const CNetworkProfileSummary& summary)
{
    NETWORK_PROFILE_BOARD_DATA record;
    // The length comes from the source, so cardValues must not hold more than the four entries of
    // cardIds. Their order matters as well: Setup reads them as frame, panel, chara and base.
    std::copy(std::begin(summary.cardValues), std::end(summary.cardValues), record.cardIds);
    record.name = summary.name;
    const int32_t favourite = summary.favourite;
    record.pictureCharacter = favourite;
    record.avatarCharacter = favourite;
    // The favourite can be -1 when nothing was played. The range check keeps it from indexing the
    // blocks; the colours and the caption value then stay at their defaults, and the drawing skips
    // the picture and avatar for a negative character.
    if (favourite >= 0 && favourite < kProfileCharas) {
        record.avatarColours = summary.blocks[size_t(favourite)].record;
        record.captionValue = summary.favouriteMatches;
    }
    record.avatarNumber = int32_t(summary.rank);
    record.countA = summary.matches;
    record.rateNumerator = summary.wins;
    record.countB = summary.otherMatches;
    record.countC = summary.thirdMatches;
    // The streak comes from the block of totals, not from the favourite character's block.
    record.smallCount = summary.blocks[kProfileTotalIndex].longestStreak;
    return record;
}

// Leaves the cursor alone, so a shift set earlier survives a new record; Clear is the call that
// resets it. The avatar is only released here, because DrawAvatarLine sets it up from the record
// on each draw.
std::shared_ptr<CNetworkPlayerBoardHandOver> CNetworkPlayerInfoCard::Setup(const NETWORK_PROFILE_BOARD_DATA& record)
{
    card.ReleasePartTextures(false);
    card.Clear();
    card.frameId = record.cardIds[0];
    card.panelId = record.cardIds[1];
    card.charaId = record.cardIds[2];
    card.baseId = record.cardIds[3];
    card.layout = kCardLayout;
    avatar.Release();
    for (CNetworkPlayerInfoPicture& parts : headerParts) parts.LoadParts();
    return RequestNetworkPlayerBoardHandOver(card);
}

void CNetworkPlayerInfoCard::Clear()
{
    card.ReleasePartTextures(false);
    card.Clear();
    avatar.Release();
    for (CNetworkPlayerInfoPicture& parts : headerParts) parts.Release();
    cursor = PROFILE_BOARD_CURSOR{};
}

void CNetworkPlayerInfoCard::DrawProfileBoard(int32_t left, int32_t top, const NETWORK_PROFILE_BOARD_DATA& record)
{
    DrawCaption(record);
    DrawPicture(record.pictureCharacter);
    // The shift is the one cursor value carried from draw to draw; left, y and height start
    // afresh. Starting with height 0 puts the first line, the card, exactly at top + 140.
    const int32_t shift = cursor.shift;
    cursor = PROFILE_BOARD_CURSOR{left, top + 140, shift, 0};
    DrawCard(record);
    DrawSectionHeader(0, 45);
    // A bare Advance is a gap: its height is added when the next line advances. From the card's y
    // the header lies at 192, this gap at 192 + 18 = 210 and the total line at 210 + 15 = 225.
    cursor.Advance(15);
    // The total's count is wider apart from its unit than the three counts under it.
    DrawCountLine(30, 96, record.countA + record.countB + record.countC, &DrawCountUnit0RightWide, 2);
    cursor.Advance(2);
    DrawCountLine(16, 97, record.countC, &DrawCountUnit0RightLocal, 0);
    cursor.Advance(2);
    DrawCountLine(16, 98, record.countA, &DrawCountUnit0RightLocal, 0);
    cursor.Advance(2);
    DrawCountLine(16, 99, record.countB, &DrawCountUnit0RightLocal, 0);
    cursor.Advance(40);
    DrawSectionHeader(1, 100);
    cursor.Advance(2);
    DrawAvatarLine(record);
    cursor.Advance(2);
    DrawRateLine(record);
    cursor.Advance(2);
    DrawSmallCountLine(record.smallCount);
}

void CNetworkPlayerInfoCard::DrawCaption(const NETWORK_PROFILE_BOARD_DATA& record) const
{
    DrawHeaderText(230, 487, BoardText(102), Layer());
    DrawCountUnit0FixedWide(record.captionValue, Layer());
}

// A character outside the texture table, or one whose picture did not load, draws nothing. The
// picture keeps its own size and lies one layer below the texts.
void CNetworkPlayerInfoCard::DrawPicture(int32_t character) const
{
    if (character < 0 || character >= kNetworkProfileTextureCount) return;
    const auto& picture = GetNetworkMenuResourceData().profileTextures[size_t(character)];
    if (picture.loaded == 0 || picture.texture == nullptr) return;
    const int32_t w = GetTextureWidth(picture.texture);
    const int32_t h = GetTextureHeight(picture.texture);
    QueueSheetRect(GetWindowSink(), picture.texture, 192, 129, w, h, 0, 1, w, h, 0xFFFFFFFFu, baseLayer + 2);
}

void CNetworkPlayerInfoCard::DrawCard(const NETWORK_PROFILE_BOARD_DATA& record)
{
    const int32_t y = cursor.Advance(192);
    // Set on every draw as well as in Setup, so the card has the right layout even when it is
    // drawn without a Setup before it.
    card.layout = kCardLayout;
    card.x = cursor.X();
    card.y = y;
    card.priority = Layer();
    card.alpha = 255;
    card.dimmed = record.cardShown ? 0 : 1;
    std::snprintf(card.lineText[0], sizeof card.lineText[0], "%s", record.specialMark ? BoardText(71) : "");
    // With no name the whole line is emptied, so that the text of row 70 does not stand there
    // alone. A name too long for a field is cut to fit, with its terminator kept.
    if (record.name.empty()) {
        card.lineText[1][0] = '\0';
    } else {
        std::snprintf(card.lineText[1], sizeof card.lineText[1], "%s%s", BoardText(70), record.name.c_str());
    }
    std::snprintf(card.name, sizeof card.name, "%s", record.name.c_str());
    card.Draw();
}

// The header is an index into the two headerParts and is not checked, so it must be 0 or 1.
void CNetworkPlayerInfoCard::DrawSectionHeader(int32_t header, int32_t row)
{
    const int32_t y = cursor.Advance(18);
    headerParts[header].Draw(cursor.X(), y + 13, Layer(), 255);
    DrawHeaderText(cursor.X() + 12, y, BoardText(row), Layer());
}

// The label starts 30 px in and the count with its unit ends at x + 490, whatever its number of
// digits. labelLift is added to y, so the total's 2 puts its label two pixels lower than its
// count.
void CNetworkPlayerInfoCard::DrawCountLine(int32_t lineHeight, int32_t row, uint32_t count, CountDrawer drawCount,
                                           int32_t labelLift)
{
    const int32_t y = cursor.Advance(lineHeight);
    const int32_t x = cursor.X();
    DrawLocalFontText(x + 30, y + labelLift, BoardText(row), Layer());
    drawCount(x + 490, y, count, Layer());
}

void CNetworkPlayerInfoCard::DrawAvatarLine(const NETWORK_PROFILE_BOARD_DATA& record)
{
    const int32_t y = cursor.Advance(48);
    const int32_t x = cursor.X();
    DrawLocalFontText(x + 30, y + 14, BoardText(101), Layer());
    if (record.avatarCharacter >= 0) {
        avatar.Setup(record.avatarCharacter, record.avatarColours);
        // Half the 48 px line less half the 48 px figure is 0, so the avatar fills the line from
        // its top. The number ends at x + 434, 8 px left of it, and is drawn even when there is no
        // avatar.
        avatar.Draw(x + 442, y + 48 / 2 - 24, 0, CNetworkAvatar::kWhite, Layer());
    }
    DrawScoreRightLocal(x + 434, y + 12, record.avatarNumber, Layer());
}

void CNetworkPlayerInfoCard::DrawRateLine(const NETWORK_PROFILE_BOARD_DATA& record)
{
    const int32_t y = cursor.Advance(16);
    const int32_t x = cursor.X();
    DrawLocalFontText(x + 30, y, BoardText(47), Layer());
    // Count A is the divisor and may be 0, which shows as 0.00; 1 win in 3 shows as 33.33.
    DrawWinRateRightWideLocal(x + 490, y, record.countA, record.rateNumerator, Layer());
}

void CNetworkPlayerInfoCard::DrawSmallCountLine(uint32_t count)
{
    const int32_t y = cursor.Advance(16);
    const int32_t x = cursor.X();
    DrawLocalFontText(x + 30, y, BoardText(48), Layer());
    DrawSmallCountUnit5RightLocal(x + 475, y, count, Layer());
}

void ScrollBoardPage(int32_t& offset)
{
    constexpr int32_t kTop = 10;
    constexpr int32_t kBottom = -760;
    CPadState pad;
    ReadOnlineMenuPad(pad);
    // Only a plain down (2) or up (8) moves the page; any other direction value leaves the offset
    // as it is.
    const uint8_t held = DirectionByte(pad.Direction(), 0);
    const int32_t before = offset;
    // The range of 770 px is not a multiple of 8: from 10, 96 steps reach -758 and the next is cut
    // to -760. At the limit the offset no longer changes, so a press against the end makes no
    // sound.
    if (held == 2) offset = std::max(offset - 8, kBottom);
    if (held == 8) offset = std::min(offset + 8, kTop);
    // A held direction moves the page every frame; the sound belongs to the first frame of the
    // press only, which the unrepeated snapshot tells.
    bool audible = false;
    if (offset != before) {
        CPadState raw;
        ReadMenuPadInput(raw);
        audible = DirectionByte(raw.Direction(), 1) == held;
    }
    // With button 4 pressed button 6 is not looked at, even when the page is already at the top.
    if (pad.Test(1u << 4, 1)) {
        // A jump returns straight after its sound, so a frame that both moves and jumps plays the
        // sound once. Already at the top, the code falls through to the sound of the held
        // direction.
        if (offset < kTop) {
            offset = kTop;
            PlayCursorSe();
            return;
        }
    } else if (pad.Test(1u << 6, 1) && offset > kBottom) {
        offset = kBottom;
        PlayCursorSe();
        return;
    }
    if (audible) PlayCursorSe();
}
