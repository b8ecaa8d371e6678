// The frame of the online list screen in its two modes, the rankings and the replay lists: the
// header animation, a title with the board's character, a page indicator of
// seven dots (rankings only), a top bar and the list body whose highlighted row follows the
// cursor. The parts fade in together, fade out together, or the whole screen fades to black when
// the list is left for a replay.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/ranking/rankingcaptions.h"
#include "code/scene_sub/netwidgets/nethelpicon.h"
#include "code/scene_sub/netwidgets/netslidecursors.h"
#include "code/scene_sub/netwidgets/posmover.h"

// What the list screen lists: the rankings (group 0) or the replay lists (group 1).
enum RankingListMode : int32_t { kRankingListRankings = 0, kRankingListReplays = 1 };

enum class RankingScreenState : int32_t {
    kIdle,
    kOpening,
    kShown,
    kClosing,
    kClosed,
    kFadingToBlack,
    kFaded,
};

class CRankingListScreenVisual {
public:
    using enum RankingScreenState;
    RankingScreenState state = kIdle;
    int32_t mode = kRankingListRankings;
    // Set by the owner to leave for a replay: the shown screen fades to black.
    bool closing = false;
    // The highlighted row; a change while shown moves the body there in 5 frames.
    int32_t cursorRow = 0;
    int32_t category = 0;
    // The board's character (27 all characters, 28 none).
    int32_t character = 27;
    // The parts' alphas (the header and title parts, the list body and the top bar) and the body's
    // y.
    CPowPosMover headerAlpha;
    CPowPosMover topBarAlpha;
    CPosMover bodyAlpha;
    CPosMover bodyY;
    int32_t fadeFrames = 0;
    bool headerOpened = false;
    // The row cursor on the list body: the ranking cursor in the rankings, the replay cursor (with a
    // mark per listed entry) in the replay lists. It opens, slides and closes with the body.
    CNetworkRankingCursor rankingCursor;
    CNetworkReplayCursor replayCursor;
    // The rankings' page indicator: seven dots, the category's lit.
    CNetworkPageDots pageDots;
    // The header and title captions: in the rankings the category (with its arrows and window) and
    // the sort (the board's character); in the replay lists the sort icon and the character. Each
    // slides and fades to the new entry when the owner changes the category or the character.
    CNetworkRankingCategoryCaption categoryCaption;
    CNetworkRankingSortCaption sortCaption;
    CNetworkReplayBoardSortCaption replaySortCaption;
    CNetworkCharacterCaption characterCaption;

    void Reset();
    void Open(int32_t listMode, int32_t listCategory = 0, int32_t listCharacter = 27, int32_t row = 0);
    void Close();
    void Update();
    void Draw() const;
    // The highlighted row under the list's rows: in the rankings the cursor bar and the ranking
    // cursor, in the replay lists the replay cursor with a mark for each of the `entries` shown.
    void DrawCursor(int32_t entries);

    [[nodiscard]] int32_t RowsPerPage() const { return mode == kRankingListReplays ? 9 : 8; }
    [[nodiscard]] bool HasPageDots() const { return mode == kRankingListRankings; }
    // The body's y for a row.
    [[nodiscard]] static float RowY(int32_t row);

private:
    void StartParts();
    [[nodiscard]] bool PartsShown() const;
    [[nodiscard]] bool PartsClosed() const;
    // The dots rest: never opened, shown, or gone after closing.
    [[nodiscard]] bool DotsSettled() const { return pageDots.state != NetworkPanelPhase::kOpening && pageDots.state != NetworkPanelPhase::kClosing; }
    void StepParts();
    // The captions of the mode: the header (category or sort icon) and the title (character).
    [[nodiscard]] CNetworkCaptionSwitcher& HeaderCaption();
    [[nodiscard]] CNetworkCaptionSwitcher& TitleCaption();
    [[nodiscard]] const CNetworkCaptionSwitcher& HeaderCaption() const;
    [[nodiscard]] const CNetworkCaptionSwitcher& TitleCaption() const;
    // Hands a changed category or character to its caption; the caption slides towards the left
    // for a higher value.
    void RequestCaptions();
    int32_t shownRow_ = 0;
    int32_t captionCategory_ = 0;
    int32_t captionCharacter_ = 27;
};
