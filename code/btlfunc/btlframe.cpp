/*
 * Keeps the program-wide state that frames share outside a battle's own data: the keep-screen
 * flag, the single credit overlay and the play-time stopwatches. Each frame the overlay's Update
 * counts down continue notices and steps name entries, while Draw queues the name-entry display;
 * both reach the name entry through installed function pointers. The versus texts are built from
 * the players' records and stored in the overlay's side records.
 */
#include "code/btlfunc/btlframe.h"

#include <cstdio>

#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/frontend.h"
#include "code/scene_sub/sysstring.h"
#include "code/sceneproc/gamemode.h"

namespace {
uint8_t g_keepScreen = 0;
}

uint8_t& KeepScreenFlag()
{
    return g_keepScreen;
}

namespace {
// Update and Draw each test their own pointer, so either one may be installed without the other.
CreditNameEntryStep g_nameEntryStep = nullptr;
CreditNameEntryDraw g_nameEntryDraw = nullptr;
}  // namespace

void SetCreditNameEntryStep(CreditNameEntryStep step)
{
    g_nameEntryStep = step;
}

void SetCreditNameEntryDraw(CreditNameEntryDraw draw)
{
    g_nameEntryDraw = draw;
}

// Static, so it steps the shared overlay. A countdown that reaches 0 stays in the continue state;
// leaving it is up to other code.
void CAppCredit::Update()
{
    CAppCredit& credit = GetAppCredit();
    for (int32_t n = 0; n < 2; ++n) {
        CREDIT_SIDE_RECORD& side = credit.sides_[n];
        if (side.state == kContinueState && side.timer > 0) --side.timer;
        if (side.state == kNameEntryState && g_nameEntryStep != nullptr) g_nameEntryStep(n);
    }
}

bool CAppCredit::IsSideActive(int32_t side) const
{
    return (side == 0 || side == 1) && sides_[side].state != 0;
}

// Clearing the words forgets an earlier choice to continue. The side's texts are kept, unlike in
// StartShortNotice.
void CAppCredit::StartSideNotice(int32_t side)
{
    CREDIT_SIDE_RECORD& record = Side(side);
    record.state = kContinueState;
    record.limit = CREDIT_SIDE_RECORD::kNoticeFrames;
    record.timer = CREDIT_SIDE_RECORD::kNoticeFrames;
    record.words[0] = record.words[1] = 0;
    record.resetRequest = 0;
}

// Fresh records also empty both texts, but the idle line kinds survive the reset.
void CAppCredit::ResetSides()
{
    for (CREDIT_SIDE_RECORD& side : sides_) side = CREDIT_SIDE_RECORD{};
    inputTaken_[0] = inputTaken_[1] = 0;
}

void CREDIT_SIDE_RECORD::StartShortNotice(int32_t frames)
{
    state = kShortNoticeState;
    limit = timer = frames;
    text.clear();
    subText.clear();
}

void ClearCreditSideTexts()
{
    for (int32_t side : {0, 1}) GetAppCredit().Side(side).text.clear();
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

void SetVersusCreditTexts()
{
    BATTLE_SERVICES& s = Battle().Services();
    const int32_t mode = GetPlayModeState().playType;
    const bool playback = IsReplayPlayback();
    // Only a local series in play type 1 or 2 is counted, and neither challenger matches nor
    // replays belong to one.
    const bool counted = !s.online->IsNetworkBattle() && (mode == 1 || mode == 2) && !s.sequencer->IsChallengerMatch() &&
                         !playback;
    for (int32_t side : {0, 1}) {
        const BATTLE_PC_INFO& info = GetPcInfo(side);
        std::string t;
        if (counted) {
            char series[64];
            std::snprintf(series, sizeof series, " (%d/%d)", info.winCount, info.matchCount);
            // A streak of 3 with 5 wins in 8 matches gives "3 <text 130> (5/8)"; a streak of 0 or
            // 1 uses text 129.
            t = WinCountText(info.winStreak) + series;
        } else if (!playback) {
            t = info.streakCount > 0 ? WinCountText(info.streakCount) : SysText(kSysTextNoWins);
        }
        // During playback t is still empty, so this wipes the line left from an earlier battle.
        GetAppCredit().Side(side).text = t;
    }
}

D3DTEX_ST*& BattleDisplayIconSheet()
{
    static D3DTEX_ST* sheet = nullptr;
    return sheet;
}

void CAppCredit::SetCreditTextKind(int32_t kind)
{
    idleLineKind_[0] = kind;
    idleLineKind_[1] = kind;
}

int32_t CAppCredit::GetCreditTextKind(int32_t side) const
{
    return (side == 0 || side == 1) ? idleLineKind_[side] : -1;
}

// Both sides are passed on whatever their state, so the installed function has to decide whether a
// side shows anything.
void CAppCredit::Draw(CDrawList* list)
{
    if (g_nameEntryDraw == nullptr) return;
    for (int32_t side = 0; side < 2; ++side) g_nameEntryDraw(list, side);
}

CAppCredit& GetAppCredit()
{
    static CAppCredit credit;
    return credit;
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

void RestartPlayTimeStopwatch()
{
    g_playTime.running = 0;
    g_playTime.watch.Control(0);
    g_playTime.running = 1;
}

// The running word decides, not the watch: while it is 0 the result is 0, whatever time the watch
// holds. The cast drops fractions, so 59.9 gives 59.
int64_t GetPlayTimeStopwatchSeconds()
{
    if (g_playTime.running == 0) {
        return 0;
    }
    return static_cast<int64_t>(g_playTime.watch.Control(5));
}

void ResetPlayTimers()
{
    g_playTime.watch.Control(0);
    g_versusPlayTime.Control(0);
    for (CStopwatch& timer : g_sessionTimers) {
        timer.Control(0);
    }
}
void ReserveTutorialCharacters(int32_t) {}
