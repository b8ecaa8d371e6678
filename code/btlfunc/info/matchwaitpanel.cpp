#include "code/btlfunc/info/matchwaitpanel.h"

#include <cstdio>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/info/btlplaymode.h"
#include "code/padinput/padstate.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlservices.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/sysgrpfont/languagetables.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

constexpr int32_t kHeldPause = 255;
// Start and the four buttons.
constexpr uint32_t kFastForwardMask = 256u | 1u | 2u | 4u | 8u;

// The clock's words beyond the three times.
constexpr size_t kSpeedLevelWord = 1;
constexpr size_t kWaitCharaWord = 6;

constexpr uint32_t kTimeYellow = 0xFFFFFF00u;
constexpr uint32_t kTimeRed = 0xFFFF0000u;
constexpr uint32_t kPlayerNameColour = 0xFF00C8FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kInfoBandColour = 0x96000000u;
constexpr int32_t kTopLayer = 999;
constexpr int32_t kInfoLayer = 320;

class CDrawListMatchWaitSink : public IMatchWaitSink {
public:
    void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t layer) override
    {
        if (CBMFont* f = Font()) f->DrawText(GetDefaultDrawList(), x, y, text.c_str(), colour, layer);
    }
    int32_t TextWidth(const std::string& text) override
    {
        CBMFont* f = Font();
        return f != nullptr ? int32_t(f->GetTextWidth(text.c_str())) : 0;
    }
    void Band(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, int32_t layer) override
    {
        DrawColorRectSolid(GetDefaultDrawList(), x, y, width, height, colour, layer, true);
    }

private:
    static CBMFont* Font()
    {
        CBMFont* f = GetBMFont(GetBMFontCurrentSlot());
        return f != nullptr && f->loaded() ? f : nullptr;
    }
};

CDrawListMatchWaitSink g_drawListSink;
IMatchWaitSink* g_sink = &g_drawListSink;
int32_t g_messageKind = 0;

bool OwnerShowsCustomLine(const MATCH_WAIT_PANEL& panel)
{
    return GetAppCredit().Side(panel.ownerSide).state == CREDIT_SIDE_RECORD::kCustomTextState;
}

// The message after the time with its colour; empty for kind 0 and for a text that is missing.
std::string MatchWaitMessage(int32_t ownerSide, uint32_t* colour)
{
    const int32_t kind = MatchWaitMessageKind();
    *colour = kWhite;
    std::string text;
    if (kind == 1) {
        text = GetSidePlayerResult(ownerSide).GetPlayerName();
        *colour = kPlayerNameColour;
    } else if (kind >= 2 && kind <= 4) {
        text = GetBtlCharaTable().GetMessage(kind - 2);
    }
    return text.empty() ? text : "  " + text;
}

// The point line of a record with a profile: the points text of system string 176 with the points
// right-aligned in eight places; empty for negative points.
std::string WaitCharaPointText(int32_t points)
{
    if (points < 0) return {};
    const char* label = GetSystemMessage(176);
    char text[256];
    std::snprintf(text, sizeof text, "%s %8d", label != nullptr ? label : "", points);
    return text;
}

// When the clock has run out, the fighter each side plays now starts no move and its attacks hit
// nothing; both sides stop, not only the owner's.
void StopFightersInPlay()
{
    for (int side = 0; side < 2; ++side) {
        if (PLAYER_DATA* f = GetActivePlayerOfSide(side); f != nullptr && f->inUse) f->stopFlag = 1;
    }
}

}  // namespace

int32_t& MatchWaitMessageKind()
{
    return g_messageKind;
}

void SetMatchWaitSink(IMatchWaitSink* sink)
{
    g_sink = sink != nullptr ? sink : &g_drawListSink;
}

int32_t MATCH_WAIT_PANEL::DrawTime() const
{
    if (!OwnerShowsCustomLine(*this)) return 0;
    // The clock takes the place of the owner's credit line.
    GetAppCredit().Side(ownerSide).text.clear();
    const std::string time = MatchWaitTimeText(remainingFrames);
    uint32_t messageColour = kWhite;
    const std::string message = MatchWaitMessage(ownerSide, &messageColour);
    const int32_t timeWidth = g_sink->TextWidth(time);
    const int32_t messageWidth = message.empty() ? 0 : g_sink->TextWidth(message);
    const int32_t centre = ownerSide == 1 ? 960 : 320;
    const int32_t x = centre - (timeWidth + messageWidth) / 2;
    g_sink->Text(x, 8, time, words[kSpeedLevelWord] == 0 ? kTimeYellow : kTimeRed, kTopLayer);
    if (messageWidth > 0) g_sink->Text(x + timeWidth, 8, message, messageColour, kTopLayer);
    return 1;
}

int32_t MATCH_WAIT_PANEL::DrawInfo() const
{
    if (!OwnerShowsCustomLine(*this)) return 0;
    const int32_t waitChara = words[kWaitCharaWord];
    if (waitChara == GetPcInfo(ownerSide).chara) return 1;
    const char* name = GetCharaDisplayName(uint32_t(waitChara));
    std::string lines[2] = {std::string("対戦待ち受けキャラクター：") + (name != nullptr ? name : "")};
    if (GetSidePlayerResult(ownerSide).guest == 0)
        lines[1] = WaitCharaPointText(GetSideCharaRecord(ownerSide, waitChara).points);
    const int32_t layer = Battle().g.PauseFlag != 0 ? kTopLayer : kInfoLayer;
    for (int32_t n = 0; n < 2; ++n) {
        if (lines[n].empty()) continue;
        const int32_t width = g_sink->TextWidth(lines[n]);
        // The far half of the screen: right-aligned for side 0, from the left edge for side 1.
        const int32_t x = ownerSide == 1 ? 32 : 1248 - width;
        const int32_t y = 106 + 30 * n;
        // Within a layer the command queued first ends up on top: the text before its band.
        g_sink->Text(x, y, lines[n], kWhite, layer);
        g_sink->Band(x - 4, y - 4, width + 8, 32, kInfoBandColour, layer);
    }
    return 1;
}

int32_t StepMatchWaitFastForward(MATCH_WAIT_PANEL& panel, bool allHeld)
{
    int32_t& holdCount = panel.words[0];
    int32_t& speedLevel = panel.words[1];
    if (!allHeld) {
        holdCount = 0;
        speedLevel = 0;
        return 1;
    }
    ++holdCount;
    if (holdCount > 300) return speedLevel = 3, 180;
    if (holdCount > 180) return speedLevel = 2, 60;
    if (holdCount > 60) return speedLevel = 1, 20;
    return 1;
}

// The scene ids the panel reacts to: the win demo (the panel stays) and the versus load.
constexpr int32_t kWaitPanelWinDemoScene = 12;
constexpr int32_t kWaitPanelVersusLoadScene = 15;

bool StepMatchWaitPanel(MATCH_WAIT_PANEL& panel, int32_t sceneId, bool challengerJoined, bool allHeld)
{
    if (sceneId == kWaitPanelWinDemoScene) return false;
    if (sceneId == kWaitPanelVersusLoadScene) {
        if (panel.running != 0) {
            panel.running = kHeldPause;
            return false;
        }
    } else if (panel.running == kHeldPause) {
        panel.running = 0;
    }
    if (challengerJoined) return false;
    const int32_t step = StepMatchWaitFastForward(panel, allHeld);
    panel.remainingFrames -= step;
    if (panel.remainingFrames >= 0) return false;
    panel.remainingFrames = 0;
    return true;
}

std::string MatchWaitTimeText(int32_t remainFrames)
{
    const int32_t frames = remainFrames < 0 ? 0 : remainFrames;
    const int32_t seconds = frames / 60 + (frames % 60 != 0 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "Time %02d:%02d", seconds / 60, seconds % 60);
    return text;
}

void UpdateAcTrainingClock()
{
    if (GetBtlStatus().battleMode != 0 || GetBtlStatus().playKind != 1) return;
    BATTLE_PC_INFO& info = GetLocalPcInfo();
    if (info.matchWord == 0) return;
    bool allHeld = false;
    const int32_t pad = GetPlayerPad(info.acTraining.ownerSide);
    if (pad >= 0) {
        CPadState state;
        state.ReadPad(pad, 0);
        allHeld = true;
        for (uint32_t bit = 0; bit < 32; ++bit)
            if ((kFastForwardMask >> bit & 1u) != 0 && !state.Test(1u << bit, 0)) allHeld = false;
    }
    // A challenger who has joined holds the clock until the versus match takes over.
    const bool challenger = Battle().Services().sequencer->IsChallengerMatch();
    const bool ranOut = StepMatchWaitPanel(info.acTraining, BattleSceneId(), challenger, allHeld);
    // The battle's round timer shows this clock.
    Battle().roundTimer.remaining = info.acTraining.remainingFrames;
    if (ranOut) StopFightersInPlay();
    info.acTraining.DrawInfo();
    info.acTraining.DrawTime();
}
