/*
 * Slides a room panel in and out, and draws the room's name, its owner and the rules that are off
 * their defaults. Requests only set flags; Update reads them on a later frame and moves the state
 * on, so Open has to come first and Update has to run every frame. Draw takes its x from the same
 * slide, which makes texts, avatar and window move as one. Row counts, page counts and page
 * contents all rest on IsRoomRuleShown, so they agree for the same room.
 */
#include "code/scene/networkmenucs/netroominfopanel.h"

#include <cstdio>

#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "code/scene/networkmenucs/ranking/roomsettinglabels.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/scenehelpers.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

// The online menu's main animation file.
constexpr int32_t kInfoAnimationSlot = 1;
constexpr float kInfoSlideFactor = 0.9f;
// Horizontal page cursor.
constexpr int32_t kInfoPageMode = 2, kInfoPageRows = 999;
constexpr uint32_t kInfoWhite = 0xFFFFFFFFu;
// player_match.csv: the notice shown in place of a date, and the page text's three parts.
constexpr int32_t kInfoNoDateRow = 34, kInfoPagePrefixRow = 58, kInfoPageSeparatorRow = 59, kInfoPageSuffixRow = 60;

// Which rule each row shows and the rule's default; the note row has none.
struct InfoRuleRow {
    // Index into the room's rules array, which differs from the row number.
    int32_t rule;
    int32_t defaultValue;
    int32_t labelRow;  // the row of the room-list label tables
};
// The position in this table is the row number. Rules 0 and 10 have no row, and the last two rows
// show rule 12 before rule 11. Row 5, for example, shows rule 6 and stays hidden while that rule
// is 4.
constexpr std::array<InfoRuleRow, CNetworkRoomInfoPanel::kNoteRow> kInfoRuleRows = {{
    {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}, {5, 0, 5}, {6, 4, 6},
    {7, 0, 7}, {8, 2, 8}, {9, 2, 9}, {12, 2, kRoomListPlatformRow}, {11, 1, kRoomListUnloadedRow},
}};

const char* PlayerMatchText(int32_t row)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::PlayerMatch).Text(row);
}

// Room and owner names come from other players' sessions: drawn raw, so no tag in them acts.
void DrawRawName(int32_t x, int32_t y, const std::string& name)
{
    // The raw setting outlives this call, so it is switched off again straight after the name;
    // otherwise the texts drawn next would be raw too.
    SetNetworkMenuRawText(true);
    DrawNetworkMenuText(x, y, name.c_str(), CNetworkRoomInfoPanel::kLayer);
    SetNetworkMenuRawText(false);
}

}  // namespace

void CNetworkRoomInfoPanel::Open()
{
    // Close frees what an earlier opening loaded and Clear resets the flags. Both clear the slide
    // and Clear hides the panel, so the slide and visible can only be set after them.
    Close();
    Clear();
    // Only prepares the slide. The idle state does not step it, so the panel waits at x 1280 until
    // RequestOpen is acted on.
    slide.Start(kSlideFrom, 0.0f, kSlideFrames, kInfoSlideFactor);
    visible = true;
    pageCursor.InitWithMode(kInfoPageMode);
    pageCursor.SetCursor(0);
    CPaniData* data = &GetNetworkMenuResourceData().animations[kInfoAnimationSlot].data;
    if (CPaniData_Anime* anime = AddNamedAnime(window, data, "Window", 1)) {
        AddNumberedFrames("network_roominfo%03d", *anime, 0, 1, 1);
    }
    windowLoaded = true;
    state = kIdle;
}

// Can be called repeatedly, as Open and the destructor do: windowLoaded lets Finalize run once per
// load. The state and the request flags are left as they are; resetting them is Clear's part.
void CNetworkRoomInfoPanel::Close()
{
    if (windowLoaded) window.Finalize();
    windowLoaded = false;
    pageCursor.Init();
    slide.Clear();
    avatar.ReleaseCopy();
    charaSlots.ClearAndReset();
}

// Releases nothing: a loaded window and the avatar copy stay until Close.
void CNetworkRoomInfoPanel::Clear()
{
    state = kNotOpened;
    finished = openRequest = closeRequest = leaveRequest = visible = false;
    pageCursor.Init();
    slide.Clear();
}

// The slide starts in the next Update that finds the panel idle. A request made during the slide
// in is dropped when that slide ends, while one made when open or closing is kept and reopens the
// panel once it is idle again.
void CNetworkRoomInfoPanel::RequestOpen()
{
    openRequest = true;
    visible = true;
    pageCursor.SetCursor(0);
}

// Ends the panel on the spot, without the slide out that RequestLeave goes through.
void CNetworkRoomInfoPanel::Finish()
{
    finished = true;
    state = kFinished;
}

void CNetworkRoomInfoPanel::AdvanceWindow()
{
    if (windowLoaded) window.Update();
}

bool CNetworkRoomInfoPanel::SlideMoving() const
{
    return slide.IsMoving();
}

// Leaves both flags set, because the end of the slide out still reads leaveRequest to choose
// between finishing and going idle. It is used from idle as well, so a leave request also ends a
// panel that was not open.
bool CNetworkRoomInfoPanel::StartLeavingOnRequest()
{
    if (!closeRequest && !leaveRequest) return false;
    slide.StartReturn();
    state = kSlidingOut;
    return true;
}

// Makes at most one state change per call. The call that reaches kFinished still returns true;
// false comes with the next one.
bool CNetworkRoomInfoPanel::Update(const CPlayerMatchRoomInfo& info)
{
    switch (state) {
    case kIdle:
        AdvanceWindow();
        if (openRequest) {
            // An open request wins over a close made while idle, which is dropped here. A leave
            // request is kept and acted on once the panel is open.
            closeRequest = finished = false;
            visible = true;
            // The slide is not stepped in this frame, so the panel is still at its starting x
            // after this Update.
            slide.Restart();
            state = kSlidingIn;
            return true;
        }
        if (!StartLeavingOnRequest()) charaSlots.RefreshPending();
        return true;
    case kSlidingIn:
        AdvanceWindow();
        charaSlots.RefreshPending();
        slide.Update();
        if (SlideMoving()) return true;
        openRequest = false;
        state = kOpen;
        return true;
    case kOpen:
        // The pages are the cursor's rows; the note row is always shown, so there is a page.
        pageCursor.Update(kInfoPageRows, CountRoomRulePages(info));
        AdvanceWindow();
        if (!StartLeavingOnRequest()) charaSlots.RefreshPending();
        return true;
    case kSlidingOut:
        AdvanceWindow();
        charaSlots.RefreshPending();
        slide.Update();
        if (SlideMoving()) return true;
        visible = false;
        // Leaving wins when both requests are set, and closeRequest is cleared only on the way
        // back to idle.
        if (leaveRequest) {
            finished = true;
            state = kFinished;
        } else {
            closeRequest = false;
            state = kIdle;
        }
        return true;
    default: return false;
    }
}

bool CNetworkRoomInfoPanel::IsRoomRuleShown(const CPlayerMatchRoomInfo& info, int32_t row)
{
    // Must come before the table lookup: the note row is one past the last entry of kInfoRuleRows.
    if (row == kNoteRow) return true;
    if (row < 0 || row > kNoteRow) return false;
    const InfoRuleRow& r = kInfoRuleRows[size_t(row)];
    return info.rules[size_t(r.rule)] != r.defaultValue;
}

int32_t CNetworkRoomInfoPanel::CountShownRoomRules(const CPlayerMatchRoomInfo& info)
{
    int32_t shown = 0;
    for (int32_t row = 0; row < kRows; ++row)
        if (IsRoomRuleShown(info, row)) ++shown;
    return shown;
}

int32_t CNetworkRoomInfoPanel::CountRoomRulePages(const CPlayerMatchRoomInfo& info)
{
    // Rounds up: 1 shown row gives 6 / 6 = 1 page, 7 give 12 / 6 = 2, and 12 give 17 / 6 = 2.
    return (CountShownRoomRules(info) + kRowsPerPage - 1) / kRowsPerPage;
}

bool CNetworkRoomInfoPanel::AreAllRoomRulesChanged(const CPlayerMatchRoomInfo& info)
{
    for (int32_t row = 0; row < kNoteRow; ++row)
        if (!IsRoomRuleShown(info, row)) return false;
    return true;
}

// Numbers the shown rows from 0 and takes those from first to last; page 1 takes numbers 6 to 11.
// A page past the end returns 0. Entries of rows beyond the returned count keep what the caller
// had in them.
int32_t CNetworkRoomInfoPanel::PageRows(const CPlayerMatchRoomInfo& info, int32_t page, std::array<int32_t, kRows>& rows)
{
    const int32_t first = page * kRowsPerPage, last = first + kRowsPerPage - 1;
    int32_t shown = 0, taken = 0;
    for (int32_t row = 0; row < kRows && shown <= last; ++row) {
        if (!IsRoomRuleShown(info, row)) continue;
        if (shown >= first) rows[size_t(taken++)] = row;
        ++shown;
    }
    return taken;
}

std::string CNetworkRoomInfoPanel::FormatPageText(int32_t page, int32_t pages)
{
    // snprintf cuts a longer text to fit and still ends it with a zero.
    char text[256];
    std::snprintf(text, sizeof text, "%s%d%s%d%s", PlayerMatchText(kInfoPagePrefixRow), page + 1,
                  PlayerMatchText(kInfoPageSeparatorRow), pages, PlayerMatchText(kInfoPageSuffixRow));
    return text;
}

void CNetworkRoomInfoPanel::Draw(const CPlayerMatchRoomInfo& info)
{
    if (state < kIdle || state > kSlidingOut) return;
    const int32_t x = X();
    // Only the texts depend on visible. The avatar and the window are drawn in idle too, where the
    // slide keeps them past the right edge.
    if (visible) DrawInfo(info, x);
    // Set up again on each draw, so the avatar follows the room passed in.
    avatar.Setup(info.ownerCharacter, info.ownerLook);
    avatar.Draw(x + 926, 180, 1, kInfoWhite, kLayer);
    DrawWindow(x);
}

void CNetworkRoomInfoPanel::DrawInfo(const CPlayerMatchRoomInfo& info, int32_t x)
{
    DrawRawName(x + 912, 130, info.name);
    if (info.ownerValid) {
        DrawRankIcon(nullptr, x + 980, 178, info.ownerRankGrade, info.ownerRankStep, kInfoWhite, kLayer);
        DrawRawName(x + 1014, 182, info.ownerName);
    }
    // Found rooms carry no date: the notice text stands in its place.
    DrawNetworkMenuText(x + 980, 206, PlayerMatchText(kInfoNoDateRow), kLayer);
    DrawRuleRows(info, x);
    DrawPageText(info, x);
}

void CNetworkRoomInfoPanel::DrawRuleRows(const CPlayerMatchRoomInfo& info, int32_t x)
{
    CNetworkLayoutCursor cursor;
    cursor.x = x + 928;
    cursor.y = 248;
    CNetworkSettingPairLines pairs(&cursor);
    CNetworkSettingLines lines(&cursor);
    std::array<int32_t, kRows> rows{};
    const int32_t count = PageRows(info, Page(), rows);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t row = rows[size_t(k)];
        if (row == kNoteRow) {
            // With every rule changed the note has nothing to add.
            if (AreAllRoomRulesChanged(info)) cursor.NextLine(18);
            else lines.NoteLineFontThree();
        } else {
            const InfoRuleRow& r = kInfoRuleRows[size_t(row)];
            pairs.PairLine(r.labelRow, info.rules[size_t(r.rule)]);
        }
        // Extra gap after each row, on top of the line steps made by the row itself; it sets a
        // rule apart from the next one.
        cursor.NextLine(12);
    }
}

void CNetworkRoomInfoPanel::DrawPageText(const CPlayerMatchRoomInfo& info, int32_t x)
{
    CBMFont* font = GetKeyGuideFont(-1);
    if (font == nullptr) return;
    const std::string text = FormatPageText(Page(), CountRoomRulePages(info));
    // The font object is shared, so its scales are put back after drawing. They are set to 100
    // before measuring so that the width matches the text as drawn.
    const int xScale = font->scaleA, yScale = font->scaleC;
    font->scaleA = font->scaleC = 100;
    const int32_t width = MeasureKeyGuideText(100, text.c_str(), 100, -1);
    // Right-aligned: the text ends at x + 1260, so a width of 100 starts it at x + 1160.
    DrawKeyGuideText(x + 1260 - width, 622, text.c_str(), nullptr, kInfoWhite, kLayer, font, nullptr, 0, 100, 100, -1);
    font->scaleA = xScale;
    font->scaleC = yScale;
}

void CNetworkRoomInfoPanel::DrawWindow(int32_t x)
{
    if (!windowLoaded) return;
    // Null if the animation could not be added in Open, in which case there is nothing to place.
    if (CPaniData_Anime* anime = window.GetCAnime("Window")) {
        anime->SetView(1);
        anime->SetPosition(x + 640, 360);
        anime->SetPrio(kWindowLayer);
    }
    window.Render();
}
