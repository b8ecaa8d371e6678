// The talk commands that act on the screen objects: characters, background, event and speaker
// pictures, colour fades, the shake, the message window's system codes, the easy message and the
// drawing switches. The flow commands are in talkflow.cpp.
#include <array>
#include <cstring>
#include <span>

#include "code/talk/talkargs.h"
#include "code/talk/talkplayer.h"
#include "code/talk/talkrecorder.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr std::array<int32_t, CTalkManager::kColourLayers> kColourLayerPriority{505, 600, 772};
constexpr int32_t kFrontPriority = 550, kBackPriority = 546;
constexpr int32_t kDimmed = 128, kFullColour = 256;

// The decimal digits of a pattern, lowest first.
int32_t Digit(int32_t value, int32_t index)
{
    for (int32_t i = 0; i < index; ++i) value /= 10;
    return value % 10;
}

// The background patterns 0-3 ("00" to "03"): the time code in the last digit; cut never set.
CTalkPictureFadeParam BgParam(int32_t kind)
{
    const int32_t pattern = kind >= 0 && kind <= 3 ? kind : 0;
    return {Digit(pattern, 0), Digit(pattern, 1), 0};
}

// The entrance patterns by kind, as five digits: cut, time, flip, highlight, order.
CTalkCharaInParam CharaInParam(int32_t kind, int32_t side)
{
    int32_t pattern = 0;
    switch (kind) {
    case 0: pattern = 1101; break;
    case 1: pattern = 2011; break;
    case 2: pattern = 11111; break;
    case 10: pattern = 2101; break;
    case 20: pattern = 11100; break;
    case 100: pattern = 1102; break;
    case 101: pattern = 2012; break;
    case 110: pattern = 2102; break;
    default: break;
    }
    return {side, Digit(pattern, 0), Digit(pattern, 1), Digit(pattern, 3), Digit(pattern, 4), Digit(pattern, 2)};
}

// The exit patterns by type: "10000", "00000", "20000".
CTalkCharaOutParam CharaOutParam(int32_t type, int32_t side)
{
    const int32_t pattern = type == 0 ? 10000 : type == 2 ? 20000 : 0;
    return {side, Digit(pattern, 0), Digit(pattern, 1), Digit(pattern, 2), Digit(pattern, 3), Digit(pattern, 4)};
}

// A time code digit 4, 5 or 6 stands; any other gives 0 (30 frames).
int32_t EventTimeCode(int32_t digit) { return digit >= 4 && digit <= 6 ? digit : 0; }

bool InRange(int32_t value, int32_t count, const char* what)
{
    if (value >= 0 && value < count) return true;
    LogDataError(__func__, __LINE__, "talk: %s %d is out of range; the command does nothing", what, value);
    return false;
}

// Reads every integer of `values`; false when the list is incomplete.
bool ReadInts(CTalkArgumentCursor& args, std::span<int32_t> values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (!args.ReadInt(values[i], i + 1 < values.size())) return false;
    }
    return true;
}

using CommandHandler = void (*)(CTalkManager& talk, CTalkArgumentCursor& args);

struct ObjectCommand {
    const char* name;
    CommandHandler run;
    // Run also without an argument list (the handler then takes its defaults).
    bool withoutList = false;
};

void RunCharaFace(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 4> v{};
    if (ReadInts(args, v)) talk.CharaFace(v[0], v[1], v[2], v[3]);
}

void RunCharaIn(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 5> v{};
    if (ReadInts(args, v)) talk.CharaIn(v[0], v[1], v[2], v[3], v[4]);
}

void RunCharaOut(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 5> v{};
    if (ReadInts(args, v)) talk.CharaOut(v[0], v[1], v[2], v[3], v[4]);
}

void RunCharaClear(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 1> v{};
    if (ReadInts(args, v)) talk.CharaClear(v[0]);
}

void RunCharaMuki(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 2> v{};
    if (ReadInts(args, v)) talk.SetCharaFacing(v[0], v[1]);
}

void RunCharaFocusColour(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 2> v{};
    if (ReadInts(args, v)) talk.SetCharaFocusColour(v[0], v[1]);
}

void RunCharaEmove(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 3> v{};
    if (ReadInts(args, v)) talk.CharaEmotionMove(v[0], v[1], v[2]);
}

void RunFade(CTalkManager& talk, CTalkArgumentCursor& args, bool in)
{
    std::array<int32_t, 5> v{};
    if (!ReadInts(args, v)) return;
    if (in) talk.FadeIn(v[0], v[1], v[2], v[3], v[4]);
    else talk.FadeOut(v[0], v[1], v[2], v[3], v[4]);
}

void RunFadeClear(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 1> v{};
    if (ReadInts(args, v)) talk.ClearFade(v[0]);
}

void RunEventCgIn(CTalkManager& talk, CTalkArgumentCursor& args)
{
    int32_t slot = 0, reserved = 0, pattern = 0;
    std::string name;
    if (args.ReadInt(slot, true) && args.ReadText(name, true) && args.ReadInt(reserved, true) &&
        args.ReadInt(pattern, false)) {
        talk.EventCgIn(slot, name, pattern);
    }
}

void RunEventCgOut(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 3> v{};
    if (ReadInts(args, v)) talk.EventCgOut(v[0], v[2]);
}

void RunEventCgClear(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 1> v{};
    if (ReadInts(args, v)) talk.EventCgClear(v[0]);
}

void RunBgIn(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::string name;
    int32_t reserved = 0, kind = 0, condition = -1;
    if (!args.ReadText(name, true) || !args.ReadInt(reserved, true)) return;
    // The condition is optional: a "," after the kind announces it.
    CTalkArgumentCursor probe = args;
    if (probe.ReadInt(kind, true)) {
        args = probe;
        if (!args.ReadInt(condition, false)) return;
    } else if (!args.ReadInt(kind, false)) {
        return;
    }
    talk.BgIn(name, kind, condition);
}

void RunBgOut(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 2> v{};
    if (ReadInts(args, v)) talk.BgOut(v[1]);
}

void RunSpeakerCg(CTalkManager& talk, CTalkArgumentCursor& args, bool in)
{
    std::array<int32_t, 13> v{};
    if (!ReadInts(args, v)) return;
    if (in) talk.SpeakerCgMoveIn(v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
    else talk.SpeakerCgMoveOut(v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
}

void RunQuake(CTalkManager& talk, CTalkArgumentCursor& args)
{
    int32_t kind = 0;
    std::array<int32_t, 10> values{};
    if (!args.ReadInt(kind, false)) return;
    // Up to ten parameters, missing ones 0; further ones are read past and ignored.
    for (size_t i = 0; args.NextArgument(); ++i) {
        int32_t value = 0;
        if (!args.ReadInt(value, false)) return;
        if (i < values.size()) values[i] = value;
    }
    talk.RequestShake(kind, values);
}

void RunBgmPlay(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 3> v{};
    if (ReadInts(args, v)) talk.sound.PlayBgm(v[0], v[1], v[2]);
}

void RunBgmFade(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 5> v{};
    if (ReadInts(args, v)) talk.sound.FadeBgm(v[0], v[1], v[2], v[3], v[4] != 0);
}

void RunVoicePlay(CTalkManager& talk, CTalkArgumentCursor& args)
{
    int32_t channel = 0, volume = 0;
    std::string name;
    if (args.ReadInt(channel, true) && args.ReadText(name, true) && args.ReadInt(volume, false)) {
        talk.sound.PlayVoice(channel, name, volume, talk.state != CTalkManager::BackLogView);
    }
}

void RunSePlay(CTalkManager& talk, CTalkArgumentCursor& args)
{
    int32_t channel = 0, loop = 0, volume = 0;
    std::string name;
    if (args.ReadInt(channel, true) && args.ReadText(name, true) && args.ReadInt(loop, true) &&
        args.ReadInt(volume, false)) {
        talk.sound.PlaySe(channel, "talk/talk_se/" + name, loop != 0, volume);
    }
}

// A sound command whose one integer names a channel.
template <void (CTalkSoundChannels::*Operation)(int32_t)>
void RunOnChannel(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 1> v{};
    if (ReadInts(args, v)) (talk.sound.*Operation)(v[0]);
}

// The text with its one conversion filled in: `conversion` ("%d" or "%s") must be the text's only
// one ("%%" aside); any other text is shown as it stands, so that no table text can read past
// the value it is given.
std::string FormatNotice(const std::string& format, const char* conversion, const std::string& value)
{
    size_t found = std::string::npos;
    int32_t conversions = 0;
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (format[i + 1] == '%') {
            ++i;
            continue;
        }
        ++conversions;
        found = i;
    }
    if (format.back() == '%' && (format.size() < 2 || format[format.size() - 2] != '%')) ++conversions;
    if (conversions != 1 || format.compare(found, 2, conversion) != 0) {
        LogDataError(__func__, __LINE__, "talk: notice text \"%s\" does not take one %s; shown as it stands",
                     format.c_str(), conversion);
        return format;
    }
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (i == found) {
            out += value;
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void RunGet(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 2> v{};
    if (!ReadInts(args, v)) return;
    if (v[0] == 0) {
        const std::string& format = talk.texts.notices[0].empty() ? std::string("%d") : talk.texts.notices[0];
        talk.notice.Show(FormatNotice(format, "%d", std::to_string(v[1])));
    } else if (v[0] == 2) {
        const std::string& format = talk.texts.notices[2].empty() ? std::string("%s") : talk.texts.notices[2];
        talk.notice.Show(FormatNotice(format, "%s", "[deb]"));
    }
}

void RunDrawEffect(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 1> v{};
    if (ReadInts(args, v) && (v[0] == 0 || v[0] == 1)) talk.SetMonochrome(v[0] == 1);
}

void RunChange(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 1> v{};
    ReadInts(args, v);
    if (v[0] == 0 || v[0] == 1) talk.SetAlternateLayout(v[0] == 1);
}

void RunForceSending(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 4> v{};
    if (ReadInts(args, v)) talk.SetAutoMode(v[0] != 0, v[1], v[2], v[3]);
}

void RunSystem(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::string code;
    for (const char* p = args.Position(); *p != ',' && *p != '-' && *p != '>' && *p != '\0'; ++p) {
        if (*p != ' ' && *p != '\t' && code.size() < CD3DXTalkMessageDraw::kMaxArgument) code += *p;
    }
    talk.RunSystemCode(code.c_str());
}

void RunEmgSetup(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 7> v{};
    if (ReadInts(args, v)) talk.SetupEasyMessage(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

void RunEmgPrint(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::string text;
    std::array<int32_t, 3> v{};
    if (args.ReadText(text, true) && ReadInts(args, v)) talk.PrintEasyMessage(text, v[0], v[1], v[2]);
}

// The picture the ending's staff roll shows on the left, in place of the character's own.
// The battle characters of player slots 4-10. Each of these commands first ends a pattern wait.
bool IsBattleCharaSlot(int32_t slot) { return slot >= 4 && slot <= 10; }

void RunCharaSetPattern(CTalkManager& talk, CTalkArgumentCursor& args)
{
    talk.ClearPatternWait();
    std::array<int32_t, 2> v{};  // slot, pattern (0 when only the slot is given)
    const auto set = GetTalkHostHooks().battleCharas.setPattern;
    if (args.ReadLeadingInts(v) >= 1 && IsBattleCharaSlot(v[0]) && set != nullptr) set(v[0], v[1]);
}

void RunCharaSetCommand(CTalkManager& talk, CTalkArgumentCursor& args)
{
    talk.ClearPatternWait();
    std::array<int32_t, 2> v{};  // slot, command (0 when only the slot is given)
    const auto set = GetTalkHostHooks().battleCharas.setCommand;
    if (args.ReadLeadingInts(v) >= 1 && IsBattleCharaSlot(v[0]) && set != nullptr) set(v[0], v[1]);
}

void RunCharaSetMoveName(CTalkManager& talk, CTalkArgumentCursor& args)
{
    talk.ClearPatternWait();
    int32_t slot = 0;
    std::string move;
    if (!args.IsOpen() || !args.ReadInt(slot, true) || !args.ReadText(move, false)) return;
    const auto set = GetTalkHostHooks().battleCharas.setMove;
    if (IsBattleCharaSlot(slot) && set != nullptr) set(slot, move.c_str());
}

void RunCharaWaitPattern(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 2> v{};  // slot, pattern: 0 for what the list lacks
    args.ReadLeadingInts(v);
    talk.SetPatternWait(v[0], v[1]);
}

void RunCharaSetColour(CTalkManager&, CTalkArgumentCursor& args)
{
    std::array<int32_t, 2> v{};  // index, value: 0 for what the list lacks
    args.ReadLeadingInts(v);
    SetTalkVariable(v[0], v[1]);
}

void RunNpcShadow(CTalkManager& talk, CTalkArgumentCursor& args)
{
    int32_t mode = 0;
    if (args.ReadInt(mode, false) && mode >= -1 && mode <= 4) talk.npcShadowMode = mode;
}

void RunNpcEffect(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 2> v{};  // mode, stage
    const int32_t read = args.ReadLeadingInts(v);
    if (read < 1 || v[0] < -1 || v[0] > 2) return;
    talk.npcEffectMode = v[0];
    // Lit drawing takes the lighting of the stage named (and of the common stage).
    if (read == 2 && v[0] == 1) {
        if (const auto light = GetTalkHostHooks().stageLighting) light(v[1]);
    }
}

// "@NPC_LOAD_SYNC@" and "@NPC_LOAD_ASYNC@" alike: slot, character, x, y, facing (0 for what the
// list lacks); the text stops for the load when one is pending.
void RunNpcLoad(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 5> v{};
    args.ReadLeadingInts(v);
    talk.SetNpc(v[0], v[1], v[2], v[3], v[4]);
    if (talk.npcLoadPending != 0) talk.message.SetBreak(TalkBreak_NpcLoad, 0, 0, true);
}

void RunStaffCreditCgSet(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::string name;
    if (args.ReadText(name, false)) talk.staffRoll.SetPictureName(name);
}

const std::array<ObjectCommand, 47> kObjectCommands{{
    {"@CHARA_FACE@", &RunCharaFace},
    {"@CHARA_IN@", &RunCharaIn},
    {"@CHARA_OUT@", &RunCharaOut},
    {"@CHARA_CLEAR@", &RunCharaClear},
    {"@CHARA_MUKI@", &RunCharaMuki},
    {"@CHARA_FOCUS_COLOR@", &RunCharaFocusColour},
    {"@CHARA_EMOVE@", &RunCharaEmove},
    {"@FADE_IN@", [](CTalkManager& talk, CTalkArgumentCursor& args) { RunFade(talk, args, true); }},
    {"@FADE_OUT@", [](CTalkManager& talk, CTalkArgumentCursor& args) { RunFade(talk, args, false); }},
    {"@FADE_CLEAR@", &RunFadeClear},
    {"@EVENTCG_IN@", &RunEventCgIn},
    {"@EVENTCG_OUT@", &RunEventCgOut},
    {"@EVENTCG_CLEAR@", &RunEventCgClear},
    {"@STAFFCREDIT_CG_SET@", &RunStaffCreditCgSet},
    {"@BG_IN@", &RunBgIn},
    {"@BG_OUT@", &RunBgOut},
    {"@BG_CLEAR@", [](CTalkManager& talk, CTalkArgumentCursor&) { talk.BgClear(); }},
    {"@SPEAKERCG_IN@", [](CTalkManager& talk, CTalkArgumentCursor& args) { RunSpeakerCg(talk, args, true); }},
    {"@SPEAKERCG_OUT@", [](CTalkManager& talk, CTalkArgumentCursor& args) { RunSpeakerCg(talk, args, false); }},
    {"@SPEAKERCG_CLEAR@", [](CTalkManager& talk, CTalkArgumentCursor&) { talk.SpeakerCgClear(); }},
    {"@QUAKE@", &RunQuake},
    {"@BGM_PLAY@", &RunBgmPlay},
    {"@BGM_STOP@", &RunOnChannel<&CTalkSoundChannels::StopBgm>},
    {"@BGM_FADE@", &RunBgmFade},
    {"@VOICE_PLAY@", &RunVoicePlay},
    {"@VOICE_STOP@", &RunOnChannel<&CTalkSoundChannels::StopVoice>},
    {"@SE_PLAY@", &RunSePlay},
    {"@SE_STOP@", &RunOnChannel<&CTalkSoundChannels::StopSe>},
    {"@NPC_CHARA_SHADOW@", &RunNpcShadow},
    {"@NPC_CHARA_EFFECT@", &RunNpcEffect},
    {"@FORCE_SENDING_MESSAGE@", &RunForceSending},
    {"@EMG_SETUP@", &RunEmgSetup},
    {"@EMG_PRINT@", &RunEmgPrint},
    {"@SYSTEM@", &RunSystem},
    {"@GET@", &RunGet},
    {"@DRAW_EFFECT@", &RunDrawEffect},
    {"@CHANGE@", &RunChange, true},
    {"@FONT_SIZE_CHANGE@", [](CTalkManager& talk, CTalkArgumentCursor&) { talk.message.SetLargeFont(true); }, true},
    {"@FONT_SIZE_RESTORE@", [](CTalkManager& talk, CTalkArgumentCursor&) { talk.message.SetLargeFont(false); }, true},
    {"@CHARA_SET_PATTERN@", &RunCharaSetPattern, true},
    {"@CHARA_SET_COMMAND@", &RunCharaSetCommand, true},
    {"@CHARA_SET_MVNAME@", &RunCharaSetMoveName, true},
    {"@CHARA_SET_COLOR@", &RunCharaSetColour, true},
    {"@CHARA_WAIT_PATTERN@", &RunCharaWaitPattern, true},
    {"@NPC_LOAD_SYNC@", &RunNpcLoad, true},
    {"@NPC_LOAD_ASYNC@", &RunNpcLoad, true},
    // The talk scenes hand no entry fade over to the talk, so there is none to forget.
    {"@TALK_IN@", [](CTalkManager&, CTalkArgumentCursor&) {}},
}};

// The line break after a command: CR LF, CR or LF.
const char* SkipLineBreak(const char* at, const char* end)
{
    if (at < end && *at == '\r') ++at;
    if (at < end && *at == '\n') ++at;
    return at;
}


}  // namespace


// Prints a text block of the script in the easy message: the block after the command (its line
// starting with two bytes and "@TEXT_ID@<id>"), or the table's text of that id when the talk has
// a text table. Without a readable id, with an unknown id or an empty block an empty text shows.
const char* CTalkManager::RunEmgPrintText(const char* text, const char* end)
{
    CTalkArgumentCursor args(text, end);
    std::array<int32_t, 3> v{};
    if (!args.Open() || !ReadInts(args, v)) return args.AfterClose();
    const char* after = args.AfterClose();
    std::string printed;
    const char* tag = SkipLineBreak(after, end);
    tag = size_t(end - tag) >= 2 ? tag + 2 : end;
    static constexpr char kTextId[] = "@TEXT_ID@";
    const size_t tagLength = sizeof kTextId - 1;
    int32_t id = 0;
    CTalkArgumentCursor idArgs(tag + std::min(tagLength, size_t(end - tag)), end);
    const bool hasId = size_t(end - tag) >= tagLength && std::memcmp(tag, kTextId, tagLength) == 0 && idArgs.Open() &&
                       idArgs.ReadInt(id, false);
    if (hasId && texts.table.empty()) {
        const char* block = SkipLineBreak(idArgs.AfterClose(), end);
        const uint32_t size = CD3DXTalkMessageDraw::MeasureMessageBlock(block, end);
        printed.assign(block, std::min<size_t>(size, 1023));
        if (size > 0) after = block + size;
    } else if (hasId) {
        const uint32_t size = CD3DXTalkMessageDraw::MeasureMessageBlock(tag, end);
        if (size > 0) {
            after = tag + size;
            if (!texts.GetSecondLine(id, printed)) printed.clear();
        }
    }
    PrintEasyMessage(printed, v[0], v[1], v[2]);
    return after;
}

namespace {

bool StartsWith(const char* text, const char* end, const char* name)
{
    const size_t length = std::strlen(name);
    return size_t(end - text) >= length && std::memcmp(text, name, length) == 0;
}

}  // namespace

const char* CTalkManager::RunObjectCommand(const char* text, const char* end)
{
    // "@CHARA_VIEW@" 0 or 1 (also without a list) is taken; any other value shows as text.
    static constexpr char kCharaView[] = "@CHARA_VIEW@";
    if (StartsWith(text, end, kCharaView)) {
        CTalkArgumentCursor args(text + sizeof kCharaView - 1, end);
        int32_t value = 0;
        if (args.Open() && !args.ReadInt(value, false)) value = 0;
        if (value != 0 && value != 1) return nullptr;
        SetBattleCharaView(value != 0);
        return args.AfterClose();
    }
    static constexpr char kEmgPrintText[] = "@EMG_PRINT_TEXT@";
    if (size_t(end - text) >= sizeof kEmgPrintText - 1 && std::memcmp(text, kEmgPrintText, sizeof kEmgPrintText - 1) == 0) {
        return RunEmgPrintText(text + sizeof kEmgPrintText - 1, end);
    }
    for (const ObjectCommand& command : kObjectCommands) {
        const size_t length = std::strlen(command.name);
        if (size_t(end - text) < length || std::memcmp(text, command.name, length) != 0) continue;
        CTalkArgumentCursor args(text + length, end);
        // A command without its list skips to the next ">"; "@CHANGE@" still applies layout 0.
        const bool opened = args.Open();
        if (opened || command.withoutList) command.run(*this, args);
        return args.AfterClose();
    }
    return nullptr;
}

// ---- the picture operations --------------------------------------------------------------------------

void CTalkManager::BgIn(const std::string& name, int32_t kind, int32_t condition)
{
    const bool shown = condition == -1 || (condition == 0 && (talkMode == 1 || TalkRecorderExists()));
    if (shown) background.Load(name, BgParam(kind));
}

void CTalkManager::BgOut(int32_t kind)
{
    CTalkPictureFadeParam param = BgParam(kind);
    param.cutFlag = 0;
    background.FadeOut(param);
}

void CTalkManager::EventCgIn(int32_t slot, const std::string& name, int32_t pattern)
{
    if (!InRange(slot, kEventSlots, "event slot")) return;
    const int32_t unit = Digit(pattern, 0);
    const int32_t layer = unit >= 1 && unit <= 3 ? unit : 0;
    eventCgs[size_t(slot)].Load(name, {EventTimeCode(Digit(pattern, 1)), 0, layer});
}

void CTalkManager::EventCgOut(int32_t slot, int32_t pattern)
{
    if (!InRange(slot, kEventSlots, "event slot")) return;
    eventCgs[size_t(slot)].FadeOut({EventTimeCode(Digit(pattern, 0)), 0, 0});
}

void CTalkManager::EventCgClear(int32_t slot)
{
    if (InRange(slot, kEventSlots, "event slot")) eventCgs[size_t(slot)].Reset();
}

void CTalkManager::CharaIn(int32_t slot, int32_t chara, int32_t face, int32_t position, int32_t kind)
{
    if (!InRange(slot, kCharaSlots, "character slot")) return;
    const CTalkCharaInParam param = CharaInParam(kind, CurrentTalkRoute().side);
    CTalkChara& target = charas[size_t(slot)];
    if (!target.ChangeFace(chara, face, -1, -1)) return;
    target.MoveIn(position, param);
    if (param.order != 0) RaiseChara(slot, param.order, param.highlight);
    SwapCharaFocus(slot);
}

void CTalkManager::CharaOut(int32_t slot, int32_t chara, int32_t face, int32_t position, int32_t type)
{
    if (!InRange(slot, kCharaSlots, "character slot")) return;
    CTalkChara& target = charas[size_t(slot)];
    if (!target.ChangeFace(chara, face, -1, -1)) return;
    const CTalkCharaOutParam param = CharaOutParam(type, CurrentTalkRoute().side);
    // The partner left on that side closes up to the standing place (a character that stays
    // leaves no room).
    if (target.MoveOut(position, param)) SlideCharaToEntry(param.closeUp, slot);
}

bool CTalkManager::CharaFace(int32_t slot, int32_t face, int32_t delayedFace, int32_t delay)
{
    if (!InRange(slot, kCharaSlots, "character slot")) return false;
    if (!charas[size_t(slot)].ChangeFace(-1, face, delayedFace, delay)) return false;
    SwapCharaFocus(slot);
    return true;
}

void CTalkManager::CharaClear(int32_t slot)
{
    if (InRange(slot, kCharaSlots, "character slot")) charas[size_t(slot)].Reset();
}

void CTalkManager::CharaEmotionMove(int32_t slot, int32_t face, int32_t kind)
{
    if (!InRange(slot, kCharaSlots, "character slot")) return;
    CTalkChara& target = charas[size_t(slot)];
    if (target.ChangeFace(-1, face, -1, -1)) target.StartEmotionMove(CurrentTalkRoute().side, kind);
}

void CTalkManager::SetCharaFacing(int32_t slot, int32_t flip)
{
    if (InRange(slot, kCharaSlots, "character slot")) charas[size_t(slot)].SetFlip(flip);
}

void CTalkManager::SetCharaFocusColour(int32_t slot, int32_t mode)
{
    if (mode != 0 && mode != 1) return;
    if (slot != -1 && !InRange(slot, kCharaSlots, "character slot")) return;
    for (int32_t i = 0; i < kCharaSlots; ++i) {
        CTalkChara& chara = charas[size_t(i)];
        if ((slot == -1 || slot == i) && chara.HasTexture()) chara.picture.multiplier.fill(mode == 0 ? kFullColour : kDimmed);
    }
}

void CTalkManager::RaiseChara(int32_t slot, int32_t order, int32_t highlight)
{
    if (!InRange(slot, kCharaSlots, "character slot") || (order != 1 && order != 2)) return;
    CTalkChara& raised = charas[size_t(slot)];
    if (highlight == 1) {
        for (CTalkChara& chara : charas) {
            if (chara.HasTexture()) chara.picture.multiplier.fill(&chara == &raised ? kFullColour : kDimmed);
        }
    }
    // Room is made at the front (550, moving others down) or the back (546, moving them up).
    const int32_t place = order == 1 ? kFrontPriority : kBackPriority;
    const int32_t step = order == 1 ? -1 : 1;
    const auto taken = [&](int32_t priority) {
        for (const CTalkChara& chara : charas) {
            if (&chara != &raised && chara.HasTexture() && chara.picture.priority == priority) return true;
        }
        return false;
    };
    int32_t free = place;
    while (taken(free)) free += step;
    for (CTalkChara& chara : charas) {
        const int32_t p = chara.picture.priority;
        const bool between = order == 1 ? (p > free && p <= place) : (p < free && p >= place);
        if (&chara != &raised && chara.HasTexture() && between) chara.picture.priority += step;
    }
    raised.picture.priority = place;
}

bool CTalkManager::LoadSpeakerFace(int32_t chara, int32_t face)
{
    // A face that is not there leaves the speaker picture as it was.
    const std::string path = CTalkCharaCGObject::MakeFacePath(chara, face);
    if (ResolveImageFileName(path.c_str(), nullptr) == 0) return false;
    return speakerCg.LoadPicture(path);
}

bool CTalkManager::SpeakerCgMoveIn(int32_t chara, int32_t face, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                   int32_t alpha0, int32_t alpha1, int32_t frames, int32_t width, int32_t height,
                                   int32_t flip)
{
    if (!LoadSpeakerFace(chara, face)) return false;
    speakerCg.MoveIn(x0, y0, x1, y1, alpha0, alpha1, frames, width, height, flip);
    return true;
}

bool CTalkManager::SpeakerCgMoveOut(int32_t chara, int32_t face, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                    int32_t alpha0, int32_t alpha1, int32_t frames, int32_t width, int32_t height,
                                    int32_t flip)
{
    if (!LoadSpeakerFace(chara, face)) return false;
    speakerCg.MoveOut(x0, y0, x1, y1, alpha0, alpha1, frames, width, height, flip);
    return true;
}

// ---- colour layers, system codes, easy message ------------------------------------------------------

void CTalkManager::StartColourFade(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t from, int32_t speed)
{
    if (!InRange(layer, kColourLayers, "colour layer")) return;
    const uint32_t rgb = uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
    colourLayers[size_t(layer)].Start(rgb, from, 255 - from, speed == 1 ? 1 : 90, kColourLayerPriority[size_t(layer)]);
}

void CTalkManager::FadeOut(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t speed)
{
    StartColourFade(layer, r, g, b, 0, speed);
}

void CTalkManager::FadeIn(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t speed)
{
    StartColourFade(layer, r, g, b, 255, speed);
}

void CTalkManager::ClearFade(int32_t layer)
{
    if (InRange(layer, kColourLayers, "colour layer")) colourLayers[size_t(layer)] = TalkScreenFade{};
}

void CTalkManager::RunSystemCode(const char* text)
{
    const int32_t code = int32_t(std::strtol(text, nullptr, 10));
    if (code >= 100 && code <= 132 && code % 10 <= 2 && (code / 10) % 10 <= 3) {
        SetMessageWindow((code / 10) % 10, code % 10 - 1, false);
        return;
    }
    switch (code) {
    case 0:
        if (cinemaScope.GetState() != CTalkCinemaScape::Holding) cinemaScope.Show();
        return;
    case 1:
    case 2: OpenMessageWindow(code == 1 ? 1 : 0); return;
    case 10:
        CloseTalkParts();
        notice.Hide();
        return;
    case 11:
        if (cinemaScope.GetState() != CTalkCinemaScape::Holding) CloseCinemaScope();
        return;
    case 20: FadeInMessageWindow(); return;
    case 21: FadeOutMessageWindow(); return;
    case 200: CloseMessageWindow(); return;
    case 9999:
        for (int32_t layer = 0; layer < kColourLayers; ++layer) ClearFade(layer);
        window.Clear();
        StopAllSounds(1);
        sound.ClearPageSound();
        state = RunText;
        return;
    default:
        if (code >= 1000 && code <= 1007) {
            static constexpr std::array<uint32_t, 8> kFlags{1, 2, 4, 65540, 16, 32, 8, 65544};
            talkFlags = kFlags[size_t(code - 1000)];
            // The talk now counts as that kind: its end follows that kind's route.
            SelectEndRoute();
        }
        return;
    }
}

void CTalkManager::SetupEasyMessage(int32_t size, int32_t rubySize, int32_t emphasisSize, int32_t, int32_t lineHeight,
                                    int32_t columns, int32_t rows)
{
    easyMessage.Reset();
    easyMessage.Setup(size, rubySize, emphasisSize, lineHeight, columns, rows);
}

void CTalkManager::PrintEasyMessage(const std::string& text, int32_t alignment, int32_t x, int32_t y)
{
    easyMessage.Print(text, alignment, x, y, CurrentTalkRoute().side);
}
