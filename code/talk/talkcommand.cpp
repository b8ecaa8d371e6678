// The talk commands that act on the screen objects: characters, background, event and speaker
// pictures, colour fades, the shake, the message window's system codes, the easy message and the
// drawing switches. The flow commands are in talkflowcommands.cpp.
#include <array>
#include <cstring>
#include <span>

#include "code/talk/talkargs.h"
#include "code/talk/talkplayer.h"
#include "code/talk/talkrecorder.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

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
    if (ReadInts(args, v)) talk.screen.CharaFace(v[0], v[1], v[2], v[3]);
}

void RunCharaIn(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 5> v{};
    if (ReadInts(args, v)) talk.screen.CharaIn(v[0], v[1], v[2], v[3], v[4]);
}

void RunCharaOut(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 5> v{};
    if (ReadInts(args, v)) talk.screen.CharaOut(v[0], v[1], v[2], v[3], v[4]);
}

void RunCharaClear(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 1> v{};
    if (ReadInts(args, v)) talk.screen.CharaClear(v[0]);
}

void RunCharaMuki(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 2> v{};
    if (ReadInts(args, v)) talk.screen.SetCharaFacing(v[0], v[1]);
}

void RunCharaFocusColour(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 2> v{};
    if (ReadInts(args, v)) talk.screen.SetCharaFocusColour(v[0], v[1]);
}

void RunCharaEmove(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 3> v{};
    if (ReadInts(args, v)) talk.screen.CharaEmotionMove(v[0], v[1], v[2]);
}

void RunFade(CTalkManager& talk, CTalkArgumentCursor& args, bool in)
{
    std::array<int32_t, 5> v{};
    if (!ReadInts(args, v)) return;
    if (in) talk.screen.FadeIn(v[0], v[1], v[2], v[3], v[4]);
    else talk.screen.FadeOut(v[0], v[1], v[2], v[3], v[4]);
}

void RunFadeClear(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 1> v{};
    if (ReadInts(args, v)) talk.screen.ClearFade(v[0]);
}

void RunEventCgIn(CTalkManager& talk, CTalkArgumentCursor& args)
{
    int32_t slot = 0, reserved = 0, pattern = 0;
    std::string name;
    if (args.ReadInt(slot, true) && args.ReadText(name, true) && args.ReadInt(reserved, true) &&
        args.ReadInt(pattern, false)) {
        talk.screen.EventCgIn(slot, name, pattern);
    }
}

void RunEventCgOut(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 3> v{};
    if (ReadInts(args, v)) talk.screen.EventCgOut(v[0], v[2]);
}

void RunEventCgClear(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 1> v{};
    if (ReadInts(args, v)) talk.screen.EventCgClear(v[0]);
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
    talk.screen.BgIn(name, kind, condition, talk.talkMode == kTalkModeSingleMenu);
}

void RunBgOut(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 2> v{};
    if (ReadInts(args, v)) talk.screen.BgOut(v[1]);
}

void RunSpeakerCg(CTalkManager& talk, CTalkArgumentCursor& args, bool in)
{
    std::array<int32_t, 13> v{};
    if (!ReadInts(args, v)) return;
    if (in) talk.screen.SpeakerCgMoveIn(v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
    else talk.screen.SpeakerCgMoveOut(v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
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
    talk.screen.RequestShake(kind, values);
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
        talk.sound.PlayVoice(channel, name, volume, talk.flow.state != CTalkManager::BackLogView);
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
    if (ReadInts(args, v) && (v[0] == 0 || v[0] == 1)) talk.screen.SetMonochrome(v[0] == 1);
}

void RunChange(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 1> v{};
    ReadInts(args, v);
    if (v[0] == 0 || v[0] == 1) talk.page.SetAlternateLayout(v[0] == 1);
}

void RunForceSending(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::array<int32_t, 4> v{};
    if (ReadInts(args, v)) talk.flow.SetAutoMode(v[0] != 0, v[1], v[2], v[3]);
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
    talk.battle.ClearPatternWait();
    std::array<int32_t, 2> v{};  // slot, pattern (0 when only the slot is given)
    const auto set = GetTalkHostHooks().battleCharas.setPattern;
    if (args.ReadLeadingInts(v) >= 1 && IsBattleCharaSlot(v[0]) && set != nullptr) set(v[0], v[1]);
}

void RunCharaSetCommand(CTalkManager& talk, CTalkArgumentCursor& args)
{
    talk.battle.ClearPatternWait();
    std::array<int32_t, 2> v{};  // slot, command (0 when only the slot is given)
    const auto set = GetTalkHostHooks().battleCharas.setCommand;
    if (args.ReadLeadingInts(v) >= 1 && IsBattleCharaSlot(v[0]) && set != nullptr) set(v[0], v[1]);
}

void RunCharaSetMoveName(CTalkManager& talk, CTalkArgumentCursor& args)
{
    talk.battle.ClearPatternWait();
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
    talk.battle.SetPatternWait(v[0], v[1]);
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
    talk.battle.SetNpc(v[0], v[1], v[2], v[3], v[4]);
    if (talk.battle.npcLoadPending != 0) talk.message.SetBreak(TalkBreak_NpcLoad, 0, 0, true);
}

void RunStaffCreditCgSet(CTalkManager& talk, CTalkArgumentCursor& args)
{
    std::string name;
    if (args.ReadText(name, false)) talk.endingShows.staffRoll.SetPictureName(name);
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
    {"@BG_CLEAR@", [](CTalkManager& talk, CTalkArgumentCursor&) { talk.screen.BgClear(); }},
    {"@SPEAKERCG_IN@", [](CTalkManager& talk, CTalkArgumentCursor& args) { RunSpeakerCg(talk, args, true); }},
    {"@SPEAKERCG_OUT@", [](CTalkManager& talk, CTalkArgumentCursor& args) { RunSpeakerCg(talk, args, false); }},
    {"@SPEAKERCG_CLEAR@", [](CTalkManager& talk, CTalkArgumentCursor&) { talk.screen.SpeakerCgClear(); }},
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

// ---- system codes, easy message ------------------------------------------------------------------

namespace {

// The codes of "@SYSTEM@" that scripts give by number; 100-132 (window type and side) and
// 1000-1007 (the talk kinds) are ranges.
enum class TalkSystemCode : int32_t {
    ShowCinemaScope = 0,
    OpenWindowWithTitle = 1,
    OpenWindow = 2,
    CloseParts = 10,
    CloseCinemaScope = 11,
    FadeInWindow = 20,
    FadeOutWindow = 21,
    CloseWindow = 200,
    ClearScreen = 9999,
};

}  // namespace

void CTalkManager::RunSystemCode(const char* text)
{
    const int32_t code = int32_t(std::strtol(text, nullptr, 10));
    if (code >= 100 && code <= 132 && code % 10 <= 2 && (code / 10) % 10 <= 3) {
        screen.SetMessageWindow((code / 10) % 10, code % 10 - 1, false);
        return;
    }
    switch (TalkSystemCode(code)) {
    case TalkSystemCode::ShowCinemaScope:
        if (screen.cinemaScope.GetState() != CTalkCinemaScape::Holding) screen.ShowCinemaScope();
        return;
    case TalkSystemCode::OpenWindowWithTitle: screen.OpenMessageWindow(true); return;
    case TalkSystemCode::OpenWindow: screen.OpenMessageWindow(false); return;
    case TalkSystemCode::CloseParts:
        screen.CloseTalkParts();
        notice.Hide();
        return;
    case TalkSystemCode::CloseCinemaScope:
        if (screen.cinemaScope.GetState() != CTalkCinemaScape::Holding) screen.CloseCinemaScope();
        return;
    case TalkSystemCode::FadeInWindow: screen.FadeInMessageWindow(); return;
    case TalkSystemCode::FadeOutWindow: screen.FadeOutMessageWindow(); return;
    case TalkSystemCode::CloseWindow: screen.CloseMessageWindow(); return;
    case TalkSystemCode::ClearScreen:
        for (int32_t layer = 0; layer < CTalkScreenObjects::kColourLayers; ++layer) screen.ClearFade(layer);
        screen.window.Clear();
        StopAllSounds(1);
        sound.ClearPageSound();
        flow.state = RunText;
        return;
    default:
        if (code >= 1000 && code <= 1007) {
            // The codes' kinds, in the codes' order.
            static constexpr std::array<TalkKind, 8> kKinds{
                TalkKind::Talk00,       TalkKind::BattleIntro, TalkKind::Ending90,        TalkKind::Ending80,
                TalkKind::AfterBattle,  TalkKind::BeforeBattle, TalkKind::SpecialEnding90, TalkKind::SpecialEnding80};
            talkFlags = TalkKindFlags(kKinds[size_t(code - 1000)]);
            // The talk now counts as that kind: its end follows that kind's route.
            SelectEndRoute();
        }
        return;
    }
}

void CTalkManager::SetupEasyMessage(int32_t size, int32_t rubySize, int32_t emphasisSize, int32_t style,
                                    int32_t lineHeight, int32_t columns, int32_t rows)
{
    easyMessage.Reset();
    easyMessage.Setup(size, rubySize, emphasisSize, style, lineHeight, columns, rows);
}

void CTalkManager::PrintEasyMessage(const std::string& text, int32_t alignment, int32_t x, int32_t y)
{
    easyMessage.Print(text, alignment, x, y, CurrentTalkRoute().side);
}
