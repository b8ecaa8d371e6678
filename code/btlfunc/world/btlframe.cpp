/*
 * Runs the two-sided credit overlay: what each side shows, its countdowns, and the release of a
 * side's player when its entry ends. Other code starts a notice on a side; Update then steps each
 * side once per call, and an expired notice turns into a short notice, whose own expiry ends the
 * entry. Draw turns the same side records into text, so both share the object from GetAppCredit
 * and its frame counter. Name entry is reached through three settable callbacks. The file also
 * keeps the play-time stopwatches, the keep-screen flag and the win-count texts for versus
 * battles.
 */
#include "code/btlfunc/world/btlframe.h"

#include <algorithm>
#include <cstdio>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/btlfunc/info/btlplaymode.h"
#include "code/padinput/padstate.h"
#include "code/playerresult/playerresult.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {
uint8_t g_keepScreen = 0;
}

// Hands out a reference, so callers both read and set the flag through it.
uint8_t& KeepScreenFlag()
{
    return g_keepScreen;
}

namespace {
// Null until set, and each use tests for that. Without a step or draw callback nothing is run or
// drawn; without a done callback an entry counts as finished at once.
CreditNameEntryStep g_nameEntryStep = nullptr;
CreditNameEntryDone g_nameEntryDone = nullptr;
CreditNameEntryDraw g_nameEntryDraw = nullptr;
}  // namespace

void SetCreditNameEntryStep(CreditNameEntryStep step)
{
    g_nameEntryStep = step;
}

void SetCreditNameEntryDone(CreditNameEntryDone done)
{
    g_nameEntryDone = done;
}

void SetCreditNameEntryDraw(CreditNameEntryDraw draw)
{
    g_nameEntryDraw = draw;
}

// Clears only the main text; state, timer and second text of each side stay, so a running notice
// goes on.
void ClearCreditSideTexts()
{
    for (int32_t side : {0, 1}) GetAppCredit().Side(side).text.clear();
}

// Outside battle mode 0 the sides keep their state and lose only their texts; in mode 0 both
// records return to their initial values.
void ResetCreditOrSides()
{
    if (GetBtlStatus().battleMode != 0) {
        ClearCreditSideTexts();
        return;
    }
    for (int32_t side : {0, 1}) GetAppCredit().ResetSide(side);
}

namespace {

constexpr int32_t kSysTextOneWin = 129;
constexpr int32_t kSysTextWins = 130;
constexpr int32_t kSysTextNoWins = 139;

// A system text; "" while the table lacks it.
const char* SysText(int32_t id)
{
    const char* text = GetSysString(id);
    return text != nullptr ? text : "";
}

// "<n> <wins>": system text 130 for more than one, else 129.
std::string WinCountText(int32_t n)
{
    char text[300];
    std::snprintf(text, sizeof text, "%d %s", n, SysText(n > 1 ? kSysTextWins : kSysTextOneWin));
    return text;
}

}  // namespace

// Sets the win text of both sides. Offline battles in mode 1 or 2, outside challenger matches and
// playback, show the streak with the series, for example a streak of 3 with 5 wins in 8 matches as
// "3", system text 130 and "(5/8)". Other live battles show the streak count, or the no-wins text
// when it is not above zero.
void SetVersusCreditTexts()
{
    BATTLE_SERVICES& s = Battle().Services();
    const int32_t mode = GetBtlStatus().battleMode;
    const bool playback = IsReplayPlayback();
    const bool counted = !s.online->IsNetworkBattle() && (mode == 1 || mode == 2) && !s.sequencer->IsChallengerMatch() &&
                         !playback;
    for (int32_t side : {0, 1}) {
        const BATTLE_PC_INFO& info = GetPcInfo(side);
        std::string t;
        if (counted) {
            char series[64];
            std::snprintf(series, sizeof series, " (%d/%d)", info.winCount, info.matchCount);
            t = WinCountText(info.winStreak) + series;
        } else if (!playback) {
            t = info.streakCount > 0 ? WinCountText(info.streakCount) : SysText(kSysTextNoWins);
        }
        // Assigned in every case, so replay playback, which builds no text, clears what an earlier
        // battle left.
        GetAppCredit().Side(side).text = t;
    }
}

// Returns a reference to the pointer itself, so a caller can replace the sheet for all users; it
// is null until someone does.
D3DTEX_ST*& BattleDisplayIconSheet()
{
    static D3DTEX_ST* sheet = nullptr;
    return sheet;
}

// ---- the credit overlay ---------------------------------------------------------------------------

namespace {

constexpr int32_t kSysTextReady = 153;
// In frames: two seconds, as the countdown counts 60 frames to the second.
constexpr int32_t kConfirmJumpMargin = 120;
constexpr int32_t kSideTextAlternateFrames = 90;
constexpr const char* kSaveFailText = "プレイデータを保存できませんでした";

// The side's pad has joined: the player has a pad.
bool SidePadJoined(int32_t side) { return GetPlayerPad(side) >= 0; }

// A side without a pad has a negative pad number, which must not reach the pad query.
bool SideConfirmPressed(int32_t side)
{
    const int32_t pad = GetPlayerPad(side);
    return pad >= 0 && IsConfirmPressedOnPad(pad);
}

// Starts the side's timer at its full length of `frames` frames.
void StartSideTimer(CREDIT_SIDE_RECORD& r, int32_t frames)
{
    r.limit = r.timer = frames;
    r.timerActive = 1;
    r.expired = 0;
}

}  // namespace

// Replaces whatever the side was showing: both texts are cleared and the timer starts afresh, so
// the earlier countdown is lost.
void CREDIT_SIDE_RECORD::StartShortNotice(int32_t frames)
{
    state = kShortNoticeState;
    StartSideTimer(*this, frames);
    text.clear();
    subText.clear();
}

// Acts only on a custom text or a profile notice; a side in another state, such as one with a
// running countdown, is left alone.
void CREDIT_SIDE_RECORD::CloseNotice()
{
    if (state == kCustomTextState || state == kProfileNoticeState) StartShortNotice(kShortNoticeFrames);
}

int32_t CREDIT_SIDE_RECORD::CountdownSeconds() const
{
    if (timer <= 0) return 0;
    // The cap keeps the first moment from showing one second too many: with a limit of 600 the
    // timer values 600 and 599 both give 9. Below 60 frames the result is 0 although the timer
    // still runs.
    return std::min(timer / 60, limit / 60 - 1);
}

CAppCredit::CAppCredit()
{
    ResetSides();
}

// The constructor relies on this too, so it must work on its own members: calling GetAppCredit
// from here would re-enter the initialisation of that function's static object.
void CAppCredit::ResetSides()
{
    frameCounter = saveFailTimer = freePlay = displayMode = creditTextKind = 0;
    perSideCredits = 1;
    previousFrameCounter = 0;
    for (auto& record : credits)
        for (int32_t& word : record) word = 0;
    for (auto& record : previousCredits)
        for (int32_t& word : record) word = 0;
    for (int32_t n = 0; n < 2; ++n) ResetSide(n);
    inputTaken_[0] = inputTaken_[1] = 0;
}

void CAppCredit::ResetSide(int32_t side)
{
    CREDIT_SIDE_RECORD& r = Side(side);
    r = CREDIT_SIDE_RECORD{};
    // The record's own side number is lost when it is overwritten and has to be put back, since
    // UpdateSide finds the pad and the name entry through it.
    r.side = side == 1 ? 1 : 0;
}

bool CAppCredit::IsSideActive(int32_t side) const
{
    return (side == 0 || side == 1) && sides_[side].state != 0;
}

// An idle side with subState 0 also counts as in notice, not just the two countdown states.
bool CAppCredit::IsSideInNotice(int32_t side) const
{
    const CREDIT_SIDE_RECORD& r = Side(side);
    if (r.state == 2 || r.state == 3) return true;
    return r.state == 0 && r.subState == 0;
}

bool CAppCredit::HasCredits() const
{
    return credits[perSideCredits != 0 ? 1 : 0][2] != 0;
}

bool CAppCredit::IsAnySideRequested() const
{
    return sides_[0].requestWord != 0 || sides_[1].requestWord != 0;
}

void CAppCredit::SetCreditTextKind(int32_t kind)
{
    creditTextKind = kind;
}

int32_t CAppCredit::GetCreditTextKind(int32_t side) const
{
    return (side == 0 || side == 1) ? creditTextKind : -1;
}

// Despite the name it stores no text: it switches the side to custom text and empties it, so the
// caller fills in the text afterwards. Setting the text first would lose it.
void CAppCredit::SetSideText(int32_t side)
{
    CREDIT_SIDE_RECORD& r = Side(side);
    r.state = CREDIT_SIDE_RECORD::kCustomTextState;
    r.textWord = 0;
    r.text.clear();
}

void CAppCredit::StartSideProfileNotice(int32_t side)
{
    CREDIT_SIDE_RECORD& r = Side(side);
    StartSideTimer(r, CREDIT_SIDE_RECORD::kProfileNoticeFrames);
    r.state = CREDIT_SIDE_RECORD::kProfileNoticeState;
    r.textWord = 0;
    r.subText.clear();
}

void CAppCredit::CloseOtherSideNotice(int32_t side)
{
    ShowStatusLine();
    Side(side == 1 ? 0 : 1).CloseNotice();
}

// The other side's notice is closed first, then this side gets a full countdown. The main text is
// left as it is; only the second text is cleared.
void CAppCredit::StartSideNotice(int32_t side)
{
    CloseOtherSideNotice(side);
    CREDIT_SIDE_RECORD& r = Side(side);
    r.state = kContinueState;
    StartSideTimer(r, CREDIT_SIDE_RECORD::kNoticeFrames);
    r.textWord = 0;
    r.subText.clear();
    r.words[0] = r.words[1] = 0;
    r.resetRequest = 0;
}

void CAppCredit::StartSideShortNotice(int32_t side)
{
    Side(side).StartShortNotice(CREDIT_SIDE_RECORD::kShortNoticeFrames);
}

// The short notice replaces the state and timer the first call sets. That call still matters for
// the rest: it shows the status line, closes the other side's notice and clears this side's words
// and reset request.
void CAppCredit::CloseSideAtRunEnd(int32_t side)
{
    StartSideNotice(side);
    StartSideShortNotice(side);
}

// Frees a side: its record is saved if a save is pending, then its player info is cleared, its pad
// unassigned with -1, and its state set to 0. The save comes first so that it runs while the side
// still has its player info and pad.
void CAppCredit::EndSideEntry(int32_t side)
{
    if (GetSidePlayerResult(side == 1 ? 1 : 0).savePending != 0) SaveSidePlayerRecord(side);
    CREDIT_SIDE_RECORD& r = Side(side);
    r.requestWord = 0;
    GetPcInfo(side == 1 ? 1 : 0).Clear();
    AssignPlayerPad(side == 1 ? 1 : 0, -1, GetPadConnectionCheck().assignmentMode);
    r.state = 0;
    r.timer = r.limit = r.timerActive = r.expired = 0;
    r.text.clear();
    r.subText.clear();
}

std::string CAppCredit::FormatCreditText(int32_t side) const
{
    if (freePlay != 0) return "FREE PLAY";
    char text[32];
    // Side 1 has its own count only when credits are kept per side; otherwise both sides show the
    // first count. Three credits read "CREDIT(S) 03".
    std::snprintf(text, sizeof text, "CREDIT(S) %02d", credits[perSideCredits != 0 && side == 1 ? 1 : 0][0]);
    return text;
}

std::string CAppCredit::FormatInsertCoinText(int32_t side, bool blink) const
{
    // Blinks by the shared frame counter: frames 0 to 29 show the text, 30 to 59 hide it, so both
    // sides blink together.
    if (blink && (frameCounter / 30) % 2 == 1) return "";
    switch (GetSideStatus(side)) {
    case kSideReady: {
        const char* ready = GetSysString(kSysTextReady);
        return ready != nullptr ? ready : "";
    }
    case 1: return "INSERT MORE COIN(S)";
    default: return "INSERT COIN(S)";
    }
}

std::string CAppCredit::FormatStatusText(int32_t side) const
{
    return GetSideStatus(side) == kSideReady ? "" : FormatInsertCoinText(side, true);
}

// Picks the line by state. An idle side follows creditTextKind, and a countdown state shows its
// line only in part of the time: at timer 150, 150 / 30 = 5 leaves 2 when divided by 3, so the
// line is visible; at 149 it is hidden.
std::string CAppCredit::FormatSideText(int32_t side) const
{
    const CREDIT_SIDE_RECORD& r = Side(side);
    switch (r.state) {
    case 0:
        if (creditTextKind == 0) return FormatInsertCoinText(side, true);
        if (creditTextKind == 1) return FormatStatusText(side);
        return "UnSTATUS";
    case CREDIT_SIDE_RECORD::kCustomTextState: return r.text;
    case 2:
    case 3:
        // Every third half second of a running countdown the side's line shows through.
        if (r.CountdownSeconds() > 0 && (r.timer / 30) % 3 == 2) {
            if (r.state == 3 && r.subState == 1 && GetSideStatus(side) == kSideReady) return FormatStatusText(side);
            return FormatInsertCoinText(side, false);
        }
        return "";
    default: return "";
    }
}

// Steps one side by a frame: restart, confirm press, name entry, then the countdown and what
// follows its end. A confirm press jumps to just below the current whole second: a timer of 500
// becomes 479, one of 65 stops at 60, and one of 60 or less becomes 1, which the decrement below
// brings to 0 in the same call.
void CAppCredit::UpdateSide(CREDIT_SIDE_RECORD& r)
{
    // While held, neither the confirm press nor the decrement touches the timer, so the profile
    // notice stays until its subState changes.
    const bool held = r.state == CREDIT_SIDE_RECORD::kProfileNoticeState && r.subState == 1;
    if (r.state == 2 || r.state == 3) {
        // As long as the flag is set the countdown goes back to full length on each call; one that
        // has already expired is not revived.
        if (r.restartFlag != 0 && r.expired == 0) StartSideTimer(r, CREDIT_SIDE_RECORD::kNoticeFrames);
        // A confirm press shortens the countdown once its first two seconds have passed.
        if (!held && SideConfirmPressed(r.side) && r.timer < r.limit - kConfirmJumpMargin)
            r.timer = r.timer > 60 ? std::max(r.timer / 60 * 60 - 1, 60) : 1;
    }
    if (r.state == kNameEntryState) {
        // The callback may change this record, which is why the state is tested again afterwards.
        if (g_nameEntryStep != nullptr) g_nameEntryStep(r.side);
        // An entry that stored its name has freed the side already; one that ended without
        // storing (or never ran) leaves it here, and the short notice closes it.
        if (r.state == kNameEntryState && (g_nameEntryDone == nullptr || g_nameEntryDone(r.side)))
            r.StartShortNotice(CREDIT_SIDE_RECORD::kShortNoticeFrames);
    }
    if (!held && r.timer > 0 && --r.timer == 0) r.expired = 1;
    if (r.expired == 0) return;
    // Cleared before the next notice starts: StartShortNotice sets a new timer, and clearing
    // afterwards would wipe it out.
    r.timer = 0;
    r.expired = r.timerActive = 0;
    if (r.state == 2 || r.state == 3) r.StartShortNotice(CREDIT_SIDE_RECORD::kShortNoticeFrames);
    else if (r.state == CREDIT_SIDE_RECORD::kShortNoticeState) EndSideEntry(r.side);
}

// Steps the object from GetAppCredit. Each side receives its restart flag, request word and frame
// counter before UpdateSide, which acts on the restart flag in the same call.
void CAppCredit::Update()
{
    CAppCredit& credit = GetAppCredit();
    for (int32_t n = 0; n < 2; ++n) {
        CREDIT_SIDE_RECORD& side = credit.sides_[n];
        side.restartFlag = credit.credits[n][1];
        side.requestWord = credit.GetSideStatus(n) == kSideReady && SidePadJoined(n) ? 1 : 0;
        side.frameCounter = credit.frameCounter;
        credit.UpdateSide(side);
    }
    // Copied before the counter goes up, so it holds the frame number the sides have just worked
    // with.
    credit.previousFrameCounter = credit.frameCounter;
    for (int32_t n = 0; n < 2; ++n)
        for (int32_t k = 0; k < 3; ++k) credit.previousCredits[n][k] = credit.credits[n][k];
    if (credit.saveFailTimer > 0) --credit.saveFailTimer;
    ++credit.frameCounter;
}

// Tells Draw whether the side has been dealt with, which is also true when its text is empty. It
// declines when the other side is not idle or the bitmap font is not loaded, and Draw then falls
// back to the grid font.
bool CAppCredit::DrawCustomSideText(CDrawList* list, int32_t side, int32_t x, int32_t y) const
{
    const CREDIT_SIDE_RECORD& r = Side(side);
    if (r.state != CREDIT_SIDE_RECORD::kCustomTextState || Side(1 - side).state != 0) return false;
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    if (font == nullptr || !font->loaded()) return false;
    // A side with a second text shows the two in turn, 90 frames each.
    const std::string& text = !r.subText.empty() && (frameCounter / kSideTextAlternateFrames) % 2 == 1 ? r.subText : r.text;
    if (!text.empty()) font->DrawTextCentered(list, x, y, text.c_str(), 0xFFFFFFFFu, 990);
    return true;
}

void CAppCredit::Draw(CDrawList* list)
{
    // Display mode 1 hides everything, including the save-failure message; mode 2 leaves out the
    // side lines but still shows that message.
    if (displayMode == 1) return;
    const int32_t lines = perSideCredits != 0 || IsAnySideActive() ? 2 : 1;
    const int32_t y = displayMode == 2 ? 440 : 10;
    CSysGrpFont& font = GetSysGrpFont();
    if (displayMode != 2 && IsAnySideActive()) {
        for (int32_t n = 0; n < lines; ++n) {
            const int32_t x = lines == 1 ? 640 : displayMode == lines ? (n == 0 ? 400 : 880) : (n == 0 ? 300 : 980);
            if (sides_[n].state == kNameEntryState) {
                if (g_nameEntryDraw != nullptr) g_nameEntryDraw(list, n, x - 157, y);
                continue;
            }
            if (DrawCustomSideText(list, n, x, y)) continue;
            const std::string text = FormatSideText(n);
            // Centres the text on x: characters are 14 wide, so it starts 7 to the left per
            // character. "INSERT COIN(S)" has 14 characters and starts 98 left of x.
            if (!text.empty() && font.loaded()) font.DrawText(0, list, x - 7 * int32_t(text.size()), y, text.c_str(), 14, 20, 0xFFFFFFFFu, 990);
        }
    }
    if (saveFailTimer > 0) {
        DrawColorRectSolid(list, 0, 546, 1280, 28, 0x80000000u, 990, true);
        // The message is Japanese text: the bitmap font has its glyphs, the grid font only ASCII.
        CBMFont* message = GetBMFont(GetBMFontCurrentSlot());
        if (message != nullptr && message->loaded()) message->DrawTextCentered(list, 640, 548, kSaveFailText, 0xFFFFFFFFu, 991);
    }
}

int32_t CAppCredit::Frame(CDrawList* list)
{
    Draw(list);
    return GetDisplayMode();
}

CAppCredit& GetAppCredit()
{
    static CAppCredit credit;
    return credit;
}

void SaveSidePlayerRecord(int32_t side)
{
    CPlayerResult& record = GetSidePlayerResult(side == 1 ? 1 : 0);
    // Cleared before the attempt, so a failed save is not tried again when the side's entry ends.
    // The failure message appears only for a record that has a profile file.
    record.savePending = 0;
    if (!record.Save() && record.HasProfileFile()) GetAppCredit().saveFailTimer = CAppCredit::kSaveFailFrames;
}

namespace {
PlayTimeStopwatch g_playTime;
CStopwatch g_versusPlayTime;
CStopwatch g_sessionTimers[2];
}  // namespace

PlayTimeStopwatch& GetPlayTimeStopwatch()
{
    return g_playTime;
}

// The running flag is what lets GetPlayTimeStopwatchSeconds report a time; while it is 0 that
// function returns 0 without asking the watch.
void RestartPlayTimeStopwatch()
{
    g_playTime.running = 0;
    g_playTime.watch.Control(0);
    g_playTime.running = 1;
}

int64_t GetPlayTimeStopwatchSeconds()
{
    if (g_playTime.running == 0) {
        return 0;
    }
    return static_cast<int64_t>(g_playTime.watch.Control(5));
}

// Leaves the running flag alone, unlike RestartPlayTimeStopwatch, so a stopwatch that was not
// running still reports 0 seconds afterwards.
void ResetPlayTimers()
{
    g_playTime.watch.Control(0);
    g_versusPlayTime.Control(0);
    for (CStopwatch& timer : g_sessionTimers) {
        timer.Control(0);
    }
}
void ReserveTutorialCharacters(int32_t) {}
