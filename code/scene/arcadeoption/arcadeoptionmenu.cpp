/*
 * Runs a settings list that edits save-data words in place, one frame at a time.
 * ArcadeOptionMenuProc resets the screen state on entry, then calls ArcadeOptionMenuStep until it
 * reports -1 and hands over to the title. Each step draws the panel and the list first and handles
 * the pad afterwards, so a change becomes visible on the next frame. Drawing and stepping both
 * find an item's word and range through ValueOf. The cursor, the result and the text buffer sit in
 * one file-wide g_screen, and the clock reader in g_clock.
 */
#include "code/scene/arcadeoption/arcadeoptionmenu.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "code/btlfunc/world/btltables.h"
#include "code/savedata/savedata.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/sceneproc/sound/volumes.h"
#include "code/sysgrpfont/languagetables.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr int32_t kMenuSe = 152, kSampleSe = 2;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int32_t kTextLayer = 8;

// The order here is the screen order, and the cursor and ArcadeOptionValueText use this index, not
// the type: index 4 is TimeSpeed, whose type is 2. A record's steps place the record after it, so
// CharaSelectTime at y 178 with step 24 puts BgmVolume at 202. Drawing stops at the null name
// while the cursor wraps at kArcadeOptionItemCount, so the 19 records before the terminator and
// that constant must change together.
constexpr ArcadeOptionItem kItems[] = {
    {kArcadeDifficulty, "Difficulty", 0, 18},
    {kArcadeDamage, "DamageLevel", 0, 18},
    {kArcadeWinCount, "WinCount", 0, 18},
    {kArcadeWinCountVs, "WinCountVS", 0, 18},
    {kArcadeTimeSpeed, "TimeSpeed", 0, 18},
    {kArcadeCharaSelectTime, "CharaSelectTime", 0, 24},
    {kArcadeBgmVolume, "BgmVolume", 0, 18},
    {kArcadeSeVolume, "SeVolume", 0, 18},
    {kArcadeVoiceVolume, "VoiceVolume", 0, 24},
    {kArcadeVsModeType, "VS MODE TYPE", 0, 18},
    {kArcadeDemoSound, "DemoSound", 0, 24},
    {kArcadeTrainingStart, "AcTraining Start Time", 0, 18},
    {kArcadeTrainingBonus, "AcTraining Time Bonus", 0, 24},
    {kArcadeGameSpeed, "GameSpeed", 0, 24},
    {kArcadeScreenFilter, "ScreenFilter", 0, 18},
    {kArcadeAspectRatio, "Display AspectRatio", 0, 24},
    {kArcadeBgm, "BGM", 0, 32},
    {kArcadeDefault, "Default", 0, 28},
    {kArcadeExit, "Exit", 0, 0},
    {0, nullptr, 0, 0},
};

// These tables are indexed with clamped values without a further check, so each length must match
// the range in ValueOf: five names here for 0..4, six VS modes for 0..5, eight aspect names for
// 0..7.
const char* const kTimeSpeedNames[] = {"Infinity", "Slow", "Normal", "Fast", "Fastest"};
// Indexed by the stored value minus 1, because 0 means no limit: stored 4 gives 40.
const int32_t kSelectSeconds[] = {15, 20, 30, 40, 60};
const char* const kVsModeNames[] = {"OFF", "1 MATCH(EVENT MODE)", "Limit 3 Win", "Limit 5 Win", "Limit 8 Win",
                                    "Limit 10 Win"};
const char* const kOffOn[] = {"OFF", "ON"};
// Both training tables are indexed by a stored value of 1..9 minus 1, so index 4 means 600 seconds
// at the start and a bonus of 30.
const int32_t kTrainingStartSeconds[] = {240, 360, 480, 600, 720, 900, 1200, 1500, 1800};
const int32_t kTrainingBonusSeconds[] = {0, 10, 15, 30, 45, 60, 90, 120, 240};
const char* const kAspectNames[] = {"AUTO", "STRETCH", "4:3", "16:9", "16:10", "5:4", "15:9", "DESKTOP"};

// One instance outlives both frames and visits to the scene. Only the entry branch of
// ArcadeOptionMenuProc clears the cursor and the result.
struct ArcadeOptionScreen {
    int32_t cursor = 0;
    int32_t result = 0;
    int32_t frames = 0;
    uint8_t entering = 0;
    // Backs the pointer ArcadeOptionValueText returns, so that pointer holds only until the next
    // call.
    std::string valueText;
};
ArcadeOptionScreen g_screen;

// Returns 0 and leaves the fields untouched when the clock can't be read, else 1 with year, month,
// day, hour, minute and second in that order.
int32_t ReadSystemClock(int32_t (&fields)[6])
{
    CSysTimeAccess clock;
    if (clock.ReadLocalTime() == 0) return 0;
    fields[0] = clock.year, fields[1] = clock.month, fields[2] = clock.day;
    fields[3] = clock.hour, fields[4] = clock.minute, fields[5] = clock.second;
    return 1;
}
// Must never be null, since the panel calls it without a check; the setter swaps null for
// ReadSystemClock.
ArcadeClockReader g_clock = &ReadSystemClock;

// Where an item's value lives, its range and step; null for items without a stored value.
struct ItemValue {
    uint32_t* word = nullptr;
    int32_t low = 0, high = 0, step = 1;
    bool toggle = false;
};

// The word points straight into the live save set, so writing through it changes the setting at
// once. Items that only show something or run a command fall to the default and get a null word,
// which callers must test before using Clamped.
ItemValue ValueOf(int32_t type)
{
    CSaveDataSet& set = GetSaveDataSet();
    GameSettingBlock& game = set.gameSetting.record;
    GameSettingExBlock& ex = set.gameSettingEx.record;
    SoundSettingBlock& sound = set.soundSetting.record;
    switch (type) {
    case kArcadeDifficulty: return {&game.difficulty, 0, 4};
    case kArcadeDamage: return {&game.damageLevel, 0, 4};
    case kArcadeWinCount: return {&game.winCount, 1, 3};
    case kArcadeWinCountVs: return {&game.winCountVs, 1, 3};
    case kArcadeTimeSpeed: return {&game.timeSpeed, 0, 4};
    case kArcadeCharaSelectTime: return {&game.charaSelectTime, 0, 5};
    case kArcadeBgmVolume: return {&sound.bgmVolume, 0, 100};
    // Effect and voice volumes move by 10, while the music volume keeps the default step of 1.
    case kArcadeSeVolume: return {&sound.channelVolumes[0], 0, 100, 10};
    case kArcadeVoiceVolume: return {&sound.channelVolumes[1], 0, 100, 10};
    case kArcadeVsModeType: return {&game.vsModeType, 0, 5};
    case kArcadeDemoSound: return {&game.demoSound, 0, 1, 1, true};
    case kArcadeTrainingStart: return {&ex.trainingStartIndex, 1, 9};
    case kArcadeTrainingBonus: return {&ex.trainingBonusIndex, 1, 9};
    case kArcadeGameSpeed: return {&game.gameSpeed, 0, 4};
    case kArcadeScreenFilter: return {&game.screenFilter, 0, 1, 1, true};
    case kArcadeAspectRatio: return {&game.aspectRatio, 0, 7};
    default: return {};
    }
}

// A stored word outside the item's range (a damaged save) is shown and stepped as the nearest end.
int32_t Clamped(const ItemValue& v)
{
    // Going through int32_t makes 0xFFFFFFFF count as -1, so it lands on the low end and not the
    // high one. A word of 200 with the range 0..7 becomes 7.
    return int32_t(std::clamp<int64_t>(int64_t(int32_t(*v.word)), v.low, v.high));
}

// The stored word is clamped before the step, so 200 in a 0..7 item goes to 6 on a step left. At
// the end of a range the value stays, yet it is still written back and the sound still plays.
void StepValue(int32_t type, int32_t direction)
{
    ItemValue v = ValueOf(type);
    if (v.word == nullptr) return;
    int32_t value = Clamped(v);
    // A toggle ignores the direction: left and right both flip it.
    if (v.toggle) value = value != 0 ? 0 : 1;
    else value = std::clamp(value + direction * v.step, v.low, v.high);
    *v.word = uint32_t(value);
    PlayArcadeMenuSe();
    CSaveDataSet& set = GetSaveDataSet();
    if (type == kArcadeBgmVolume) {
        // The percentage is scaled to parts of 10000, so 99 becomes 9900.
        SetBgmVolume(value * 100, 10000);
    } else if (type == kArcadeSeVolume || type == kArcadeVoiceVolume) {
        // Category 0 is the effect volume and 1 the voice volume, in the same order as
        // channelVolumes. The new level is set before the sample plays.
        const SeVolumePair pair{type == kArcadeSeVolume ? 0 : 1, value * 100};
        SetSeCategoryVolumes({&pair, 1});
        CSoundEffect_Manager::PlaySystemSe(kSampleSe);
    } else if (type == kArcadeScreenFilter || type == kArcadeAspectRatio) {
        // These two items are written to the save as soon as they change, without waiting for
        // "Exit"; the other items only change memory here.
        set.WriteSettingBlocks();
    }
}

// Fills the blocks in memory, writes them, then reapplies the sound levels. The reapply calls take
// no values, so they have to follow the assignments.
void RestoreDefaults()
{
    CSaveDataSet& set = GetSaveDataSet();
    GameSettingBlock& game = set.gameSetting.record;
    // The same 2 reads differently on screen: difficulty and damage show 3, the win counts show 2
    // and the time speed shows "Normal".
    game.difficulty = game.winCount = game.winCountVs = game.timeSpeed = game.damageLevel = 2;
    // Index 4 is shown as 40 seconds.
    game.charaSelectTime = 4;
    game.demoSound = 1;
    game.vsModeType = 0;
    game.switch48 = 0;
    game.gameSpeed = game.screenFilter = game.aspectRatio = 0;
    game.unlockedSecretMask = 0;
    GameSettingExBlock& ex = set.gameSettingEx.record;
    ex.switch8 = 1;
    ex.trainingStartIndex = ex.trainingBonusIndex = 4;
    SoundSettingBlock& sound = set.soundSetting.record;
    sound.overallVolume = 100;
    sound.bgmVolume = 100;
    std::fill(std::begin(sound.channelVolumes), std::end(sound.channelVolumes), 80u);
    set.WriteSettingBlocks();
    set.WriteSoundBlock();
    ReapplyBgmVolume();
    ApplyVoiceSeVolume();
}

void DrawGridText(int32_t x, int32_t y, const char* text)
{
    GetSysGrpFont().DrawText(0, nullptr, x, y, text, -1, -1, kWhite, kTextLayer);
}

// Hours are not wrapped at a day. 11229 seconds give 3 h, 7 m (187 % 60) and 9 s.
void SplitSeconds(uint32_t seconds, uint32_t& h, uint32_t& m, uint32_t& s)
{
    h = seconds / 3600;
    m = seconds / 60 % 60;
    s = seconds % 60;
}

}  // namespace

const ArcadeOptionItem* GetArcadeOptionItems()
{
    return kItems;
}

void PlayArcadeMenuSe()
{
    CSoundEffect_Manager::PlaySystemSe(kMenuSe);
}

// Takes a list index; one outside 0..18 gives an empty string. Every call reuses the same buffer,
// so copy the text if it must outlast the next call.
const char* ArcadeOptionValueText(int32_t item)
{
    std::string& text = g_screen.valueText;
    text.clear();
    if (item < 0 || item >= kArcadeOptionItemCount) return text.c_str();
    const int32_t type = kItems[item].type;
    // This writes to the save block while drawing. It must run before the clamp, which would turn
    // 0 into 1 and show 240 sec. instead of 600. As the list is drawn before input is handled, a
    // step also starts from 4.
    if (type == kArcadeTrainingStart || type == kArcadeTrainingBonus) {
        // An index of 0 is rewritten to 4 when it is shown.
        uint32_t* word = ValueOf(type).word;
        if (*word == 0) *word = 4;
    }
    const ItemValue v = ValueOf(type);
    char buffer[96] = {};
    switch (type) {
    case kArcadeDifficulty:
    case kArcadeDamage:
    // Stored from 0 but shown from 1, so 0..4 reads as 1..5.
    case kArcadeGameSpeed: std::snprintf(buffer, sizeof buffer, "%d", Clamped(v) + 1); break;
    case kArcadeWinCount:
    case kArcadeWinCountVs: std::snprintf(buffer, sizeof buffer, "%d", Clamped(v)); break;
    case kArcadeTimeSpeed: text = kTimeSpeedNames[Clamped(v)]; return text.c_str();
    case kArcadeCharaSelectTime:
        if (Clamped(v) == 0) text = "Infinity";
        else std::snprintf(buffer, sizeof buffer, "%d", kSelectSeconds[Clamped(v) - 1]);
        break;
    case kArcadeVsModeType: text = kVsModeNames[Clamped(v)]; return text.c_str();
    case kArcadeDemoSound:
    case kArcadeScreenFilter: text = kOffOn[Clamped(v)]; return text.c_str();
    case kArcadeTrainingStart: std::snprintf(buffer, sizeof buffer, "%d sec.", kTrainingStartSeconds[Clamped(v) - 1]); break;
    case kArcadeTrainingBonus: std::snprintf(buffer, sizeof buffer, "%d sec.", kTrainingBonusSeconds[Clamped(v) - 1]); break;
    case kArcadeAspectRatio: text = kAspectNames[Clamped(v)]; return text.c_str();
    case kArcadeBgm: {
        const int32_t number = GetBattleBgmNumber();
        const char* name = GetBgmFileName(number);
        std::snprintf(buffer, sizeof buffer, "No.%02d  %s", number, name != nullptr ? name : "");
        break;
    }
    default: break;
    }
    // The "Infinity" branch sets the text and leaves the buffer empty; without this test it would
    // be overwritten with nothing. Volumes and commands leave both empty.
    if (text.empty()) text = buffer;
    return text.c_str();
}

void DrawArcadeVolumeBar(int32_t x, int32_t y, int32_t volume)
{
    // 100 percent is 256 pixels, rounded down: 80 gives 204. The clamp keeps the bar within the
    // 260-pixel black box, which leaves 2 pixels on each side.
    const int32_t width = std::clamp(volume * 256 / 100, 0, 256);
    DrawColorRectSolid(nullptr, x, y + 4, width, 8, 0xFFFFFF00, 4, true);
    DrawColorRectSolid(nullptr, x - 2, y + 2, 260, 12, 0xFF000000, 4, true);
}

std::string ArcadeTimePanelLine(int32_t line)
{
    char text[128] = {};
    const PlayTimeBlock& play = GetSaveDataSet().playTime.record;
    uint32_t h = 0, m = 0, s = 0;
    switch (line) {
    case 0: {
        const std::time_t now = std::time(nullptr);
        // Zeroed so that a failed conversion still prints defined values. tm counts years from
        // 1900 and months from 0, hence the additions below.
        std::tm local{};
        if (const std::tm* t = std::localtime(&now)) local = *t;
        std::snprintf(text, sizeof text, "WINDOWS TIME   : %04u/%02u/%02u %02u:%02u:%02u", unsigned(local.tm_year + 1900),
                      unsigned(local.tm_mon + 1), unsigned(local.tm_mday), unsigned(local.tm_hour), unsigned(local.tm_min),
                      unsigned(local.tm_sec));
        break;
    }
    case 1: {
        int32_t f[6] = {};
        if (g_clock(f) != 0)
            std::snprintf(text, sizeof text, "SYSTEM TIME   : %04u/%02u/%02u %02u:%02u:%02u", unsigned(f[0]), unsigned(f[1]),
                          unsigned(f[2]), unsigned(f[3]), unsigned(f[4]), unsigned(f[5]));
        else
            std::snprintf(text, sizeof text, "GetTime Error !!!");
        break;
    }
    case 2:
        SplitSeconds(play.totalPlaySeconds, h, m, s);
        std::snprintf(text, sizeof text, "TOTAL TIME    : %04uh %02um %02us", h, m, s);
        break;
    case 3: std::snprintf(text, sizeof text, "PLAY COUNT    : %0u", play.playCount); break;
    case 4:
        SplitSeconds(play.playSeconds, h, m, s);
        std::snprintf(text, sizeof text, "PLAY TIME     : %04uh %02um %02us", h, m, s);
        break;
    case 5: std::snprintf(text, sizeof text, "PLAY VS COUNT : %0u", play.vsPlayCount); break;
    case 6:
        SplitSeconds(play.vsPlaySeconds, h, m, s);
        std::snprintf(text, sizeof text, "PLAY VS TIME  : %04uh %02um %02us", h, m, s);
        break;
    default: break;
    }
    return text;
}

void DrawArcadeTimePanel()
{
    for (int32_t line = 0; line < 7; ++line) DrawGridText(650, 82 + 18 * line, ArcadeTimePanelLine(line).c_str());
}

int32_t ArcadeOptionMenuStep()
{
    DrawArcadeTimePanel();
    char secret[32];
    std::snprintf(secret, sizeof secret, "SECRET : %08X", GetSaveDataSet().gameSetting.record.unlockedSecretMask);
    DrawGridText(650, 220, secret);

    CPadState pad;
    pad.ReadAll();
    int32_t x = 48, y = 88;
    for (int32_t i = 0; kItems[i].name != nullptr; ++i) {
        if (i > 0) {
            x += kItems[i - 1].xStep;
            y += kItems[i - 1].yStep;
        }
        DrawGridText(x, y, kItems[i].name);
        if (i == g_screen.cursor) DrawColorRectSolid(nullptr, 0, y + 16, 640, 2, 0xFFEBEBEB, kTextLayer, true);
        const int32_t type = kItems[i].type;
        if (type == kArcadeBgmVolume || type == kArcadeSeVolume || type == kArcadeVoiceVolume)
            DrawArcadeVolumeBar(x + 300, y, Clamped(ValueOf(type)));
        else
            DrawGridText(x + 300, y, ArcadeOptionValueText(i));
    }

    // The second byte holds the direction laid out like a number pad: 8 up, 2 down, 4 left, 6
    // right.
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    const int32_t type = kItems[g_screen.cursor].type;
    // A frame with left or right held skips the cursor, confirm and cancel handling below.
    if (direction == 6 || direction == 4) {
        if (type != kArcadeBgm && type != kArcadeDefault && type != kArcadeExit) StepValue(type, direction == 6 ? 1 : -1);
    } else {
        if (direction == 8 || direction == 2) {
            // Up adds 18 rather than subtracting 1, so the remainder is never negative: 0 goes to
            // 18 and 18 plus 1 wraps to 0.
            g_screen.cursor = (g_screen.cursor + (direction == 8 ? kArcadeOptionItemCount - 1 : 1)) % kArcadeOptionItemCount;
            PlayArcadeMenuSe();
            if (kItems[g_screen.cursor].type == kArcadeSeVolume) CSoundEffect_Manager::PlaySystemSe(kSampleSe);
        }
        // Read again after the move, so a confirm in the same frame acts on the newly selected
        // item.
        const int32_t chosen = kItems[g_screen.cursor].type;
        // A confirm on an ordinary item does nothing, and it also hides a cancel pressed in the
        // same frame.
        if (pad.IsConfirm(1)) {
            if (chosen == kArcadeDefault) {
                RestoreDefaults();
            } else if (chosen == kArcadeExit) {
                CSaveDataSet& set = GetSaveDataSet();
                set.WriteSettingBlocks();
                set.WriteSoundBlock();
                LoadVectorTable();
                LoadBattleInfo();
                g_screen.result = -1;
            }
        } else if (pad.IsCancelPressed()) {
            g_screen.result = -1;
        }
    }
    // Drawn last but on layer 0, so it relies on the layer order to stay behind the bars on 4 and
    // the text on 8.
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF003C3C, 0, true);
    ++g_screen.frames;
    return g_screen.result;
}

int32_t ArcadeOptionMenuProc()
{
    SceneState& scene = GetSceneState();
    // A nonzero entry parameter marks the first frame of a visit and is cleared so that the setup
    // runs once.
    if (scene.entryParameter != 0) {
        g_screen.entering = 1;
        g_screen.frames = 0;
        scene.entryParameter = 0;
        g_screen.cursor = 0;
        // Without this, the -1 left by the previous visit would stop every step below.
        g_screen.result = 0;
        StopBgm();
        scene.attractFlag = 0;
        ReapplyBgmVolume();
        ApplyVoiceSeVolume();
        g_screen.entering = 0;
    }
    // Once the result is -1 the step isn't called again until the next entry.
    if (g_screen.result == 0 && ArcadeOptionMenuStep() == -1) {
        scene.sceneId = kSceneTitle;
        scene.entryParameter = 1;
        scene.titleEntryMode = 1;
        StopBgm();
    }
    ScreenInterruptibleFlag() = 1;
    if (CheckSceneInterrupt()) LeaveSceneForInterrupt();
    // Also catches a scene change made during the interrupt handling, not just the move to the
    // title.
    if (scene.sceneId != kArcadeOptionSceneId || scene.entryParameter != 0) StopBgm();
    return 1;
}

int32_t GetArcadeOptionCursor() { return g_screen.cursor; }

void SetArcadeClockReaderForTesting(ArcadeClockReader reader)
{
    g_clock = reader != nullptr ? reader : &ReadSystemClock;
}
