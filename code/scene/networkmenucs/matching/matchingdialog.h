// The matching dialog: when the online layer has paired the player with an opponent it shows the
// pairing and asks whether to take the match. A two-choice window (take it, or not), then a waiting
// notice after the first choice until the caller proceeds or sends the dialog back to the choice.
// Callers step it every frame, take its snapshot when drawing, and read the result once it has
// finished: the first choice, the second choice (or a cancel in a rank match), or a cancel in a
// player match.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

#include "code/scene/networkmenucs/netmenurecords.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene_sub/netwidgets/neteffects.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netpanelphase.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/netwidgets/posmover.h"

// The two-choice window's states and its published decision.
enum class MatchingChoiceState : int32_t {
    kIdle = 0,
    kOpening = 1,
    kInput = 2,
    kDecided = 3,
    kWaiting = 4,
    kClosing = 5,
    kClosed = 6,
};
enum class MatchingChoice : int32_t { kNone = 1, kFirst = 2, kSecond = 3, kCancel = 4 };
// The matching dialog's kind: the pairing of a rank match, or the members of a player match.
enum class MatchingDialogKind : int32_t { kRankMatch = 0, kPlayerMatch = 1 };

// The two-choice window: opens over 7 frames, takes input, publishes the decision and closes.
class CNetworkMatchingChoiceWindow {
public:
    using enum MatchingChoiceState;
    using enum MatchingChoice;
    static constexpr int32_t kMoveFrames = 7;
    static constexpr int32_t kDimStep = 27;
    static constexpr int32_t kDimMax = 189;

    void Reset() { *this = CNetworkMatchingChoiceWindow{}; }
    void Open(MatchingDialogKind dialogKind);
    // One frame; true while busy (opening, deciding, closing).
    bool Update(bool secondChoiceEnabled);
    [[nodiscard]] bool IsBusy() const { return state == kOpening || state == kInput || state == kDecided || state == kClosing; }

    MatchingChoiceState state = kIdle;
    MatchingDialogKind kind = MatchingDialogKind::kRankMatch;
    MatchingChoice published = kNone;
    MatchingChoice pending = kNone;
    uint8_t closeAfterDecision = 0;
    uint8_t closeRequest = 0;
    int32_t cursor = 0;
    // The window slides up from 720 and fades in as it opens; both run back as it closes.
    CNetworkMenuMatchingDialogMover slide;
    CPowPosMover alpha;
    int32_t dim = 0;
    // The key guide of the choice (message 59), closed as the window closes.
    CNetworkMenuHelpBar helpBar;

private:
    void StartClosing();
    // Both movers one frame on; true once both have arrived.
    bool StepMovers();
};

// One side of the pairing: who plays it and the card it shows (a rank match fills the rank card,
// a player match the player card).
struct CNetworkMatchingSide {
    int32_t kind = 0;
    uint64_t accountId = 0;
    uint8_t flag = 0;
    int32_t chara = 0;
    CNetworkCardEntryEx rankCard;
    CNetworkCardEntry playerCard;
};

// Both sides' cards: per side the side's own card, and a fallback card of the same player without
// pictures drawn until the own card's pictures are read.
class CNetworkMatchingCardPanel {
public:
    static constexpr PlayerCardLayout kCardLayout = PlayerCardLayout::kMatchingDialog;

    // Builds both cards of a side from its card data and asks for their pictures.
    void StartSide(int32_t side, const CNetworkCardData& card);
    // Frees the pictures the cards read (a card the loader thread still reads is left to it) and
    // the ready flashes.
    void Release();
    // Frees the pictures of each side's loaded own card, and of the loaded fallbacks unless
    // keepFallbacks (a card still loading is left to the loader).
    void ReleaseLoadedCards(bool keepFallbacks);
    void DrawSide(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t layer);
    // The four cards join the board cache's outside holders: the menu's bulk card load reads them
    // with the listed cards and the release of all cards frees them.
    void RegisterHolders();
    // Each side's ready flash, built as the panel opens and played when the side becomes ready.
    void LoadReadyEffects();
    void UpdateReadyEffects(const uint8_t (&ready)[2]);
    void DrawReadyEffects(int32_t centreX, int32_t layer);

    CNetworkPlayerBoardPair sides[2];
    CNetworkReadyEffect readyEffects[2];
};

// The dialog's states; the match layer's published words carry the number.
enum class MatchingDialogState : int32_t {
    kIdle = 0,
    // The loading animation shows for a frame, then the panel and the choice open.
    kStarting = 1,
    kFirstStep = 4,
    kChoosing = 5,
    // The first choice was taken: the waiting notice shows until the caller proceeds.
    kWaiting = 6,
    kBackToChoice = 7,
    kClosing = 8,
    kFinished = 9,
};
// Writes the state's number (for test and log messages).
std::ostream& operator<<(std::ostream& out, MatchingDialogState state);
enum class MatchingDialogResult : int32_t { kResultNone = 0, kResultFirst = 1, kResultSecond = 2, kResultCancel = 3 };

// A part of the dialog that opens, stays and closes in kFrames frames each way: the panel and the
// waiting notice.
struct CNetworkMatchingPart {
    static constexpr int32_t kFrames = 7;

    void Open()
    {
        state = NetworkPanelPhase::kOpening;
        frames = 0;
        closeRequest = 0;
    }
    // Shown, with a close asked for: the next step starts closing.
    [[nodiscard]] bool ClosingNext() const { return state == NetworkPanelPhase::kShown && closeRequest != 0; }
    // One frame: true while the part is opening, shown or closing, false from the frame it closed on.
    bool Step();

    NetworkPanelPhase state = NetworkPanelPhase::kInactive;
    uint8_t closeRequest = 0;
    int32_t frames = 0;
};

// Everything of the dialog that a reset clears by value.
struct CNetworkMatchingDialogWords {
    using enum MatchingDialogState;
    using enum MatchingDialogResult;

    MatchingDialogState state = kIdle;
    MatchingDialogKind kind = MatchingDialogKind::kRankMatch;
    MatchingDialogResult result = kResultNone;
    MatchingDialogResult pending = kResultNone;
    int32_t centreX = 640;
    int32_t centreY = 360;
    int32_t status[6] = {0, -1, -1, -1, 0, 0};
    CNetworkMatchingSide sides[2];
    uint8_t ready[2] = {};
    uint8_t lastOpponentReady = 0;
    int32_t localSide = 0;
    int32_t roomMembers = 0;
    int32_t counters[2] = {};
    CNetworkMatchingChoiceWindow choice;
    // The panel's and the waiting notice's own open-stay-close lives.
    CNetworkMatchingPart panel;
    // The panel window's height share (0-100) and its content's alpha, run forward as it opens and
    // back as it closes.
    CNetworkMenuMatchingDialogMover panelScale;
    CPowPosMover panelAlpha;
    CNetworkMatchingPart notice;
    // The waiting notice's two bars: the notice itself (message 63) and its key guide (64).
    CNetworkMenuHelpBar noticeBars[2];
};

class CNetworkMatchingDialog : public CNetworkMatchingDialogWords {
public:
    static constexpr int32_t kPanelWidth = 1280, kPanelHeight = 480;
    static constexpr int32_t kCardY = 263, kCardGap = 48;
    static constexpr int32_t kChoiceX = 640, kFirstChoiceY = 507, kSecondChoiceY = 539;
    static constexpr uint32_t kGreyChoice = 0xFF646464u;

    CNetworkMatchingDialog() = default;
    CNetworkMatchingDialog(const CNetworkMatchingDialog&) = delete;
    CNetworkMatchingDialog& operator=(const CNetworkMatchingDialog&) = delete;

    void Reset();
    // Starts a rank match's question between the two sides; the banner cell comes from the peer's
    // connection set-up.
    void StartForRankMatch(int32_t bannerValue, const std::array<CNetworkMatchingSide, 2>& pairing);
    // Starts a player match's question in a room of `members` members; the caller keeps the count
    // current in `roomMembers` while the dialog runs.
    void StartForPlayerMatch(int32_t members);
    // The second choice is open in a rank match, and in a player match only with at least three
    // room members (someone else can take the place).
    [[nodiscard]] bool IsSecondChoiceEnabled() const
    {
        return kind == MatchingDialogKind::kRankMatch || roomMembers >= 3;
    }
    void Update();
    // Only while waiting after the first choice: back to the choice.
    void ReturnToChoice();
    // The opponent's ready flag against the last one seen: 151 when it became set, 143 when it was
    // cleared (the sound is played), 0 without a change.
    int32_t TakeSnapshot();
    [[nodiscard]] bool IsOpen() const { return state != kIdle && state != kFinished; }
    // The banner's cell for its status value: negative values show cell 0, 90 shows cell 31.
    [[nodiscard]] static int32_t BannerCell(int32_t value);

    // Draws the question at layer `layer` (the loading animation while it starts): the panel with
    // both cards and the line to the opponent, the caption, the two choices and the dim behind
    // them. The snapshot of the ready flags is taken first.
    void Draw(int32_t layer);
    // The icons of the status line: the 16-wide icon of the sixth value and the 32-wide icon of
    // the first, as kinds of their icon drawers (6: none).
    [[nodiscard]] static int32_t SecondGradeIconKind(int32_t value);
    [[nodiscard]] static int32_t GradeIconKind(int32_t value);
    // The caption's y: 80 pixels below the top of the panel window.
    [[nodiscard]] int32_t CaptionY() const { return centreY - kPanelHeight / 2 + 80; }
    // Where a side's card starts: its inner edge 48 pixels from the centre.
    [[nodiscard]] int32_t CardX(int32_t side) const;
    // The panel's opening and closing share of its full size (0-100) and the alpha of its content.
    [[nodiscard]] int32_t PanelScale() const;
    [[nodiscard]] int32_t PanelAlpha() const;

    CNetworkMatchingCardPanel cards;
    // The dialog cursor (384 pixels wide) over the current choice, rebuilt whenever the choice opens.
    CSceneDlgCursor choiceCursor;

private:
    void OpenChoice();
    void DrawPanel(int32_t layer);
    void DrawChoice(int32_t layer);
    void DrawNotice(int32_t layer);
    void OpenNotice();
    void OpenParts();
    bool StepPanel();
    bool StepNotice();
};

CNetworkMatchingDialog& GetMatchingDialog();

// The two sides of a rank match as the match layer's side profiles show them: each side's player
// and its card built from that side's profile.
[[nodiscard]] std::array<CNetworkMatchingSide, 2> MatchingSidesFromProfiles();
