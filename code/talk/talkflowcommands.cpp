// The flow of a talk: the script buffer with the files appended to it, the jump stack, and the
// commands that move reading (jumps, sub-scripts, conditions, choices, table texts, companion
// calls).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/talk/talkargs.h"
#include "code/talk/talkcompanion.h"
#include "code/talk/talkplayer.h"
#include "code/talk/talkrecorder.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

// A label's search pattern (colon, quotes, name) fits 256 bytes with its end.
constexpr size_t kMaxLabelName = 252;
// The substitution buffer of a table text, its end included.
constexpr size_t kSubstitutionBytes = 1024;

bool NameIs(const char* text, const char* end, const char* name)
{
    const size_t length = std::strlen(name);
    return size_t(end - text) >= length && std::memcmp(text, name, length) == 0;
}

// A label in its searchable form; false (logged) when the name is too long for it.
bool MakeLabelPattern(const std::string& name, std::string& pattern)
{
    if (name.size() > kMaxLabelName) {
        LogDataError(__func__, __LINE__, "talk: a label name of %zu bytes is too long; the command is dropped",
                     name.size());
        return false;
    }
    pattern = ":\"" + name + "\"";
    return true;
}

// The first occurrence of `pattern` in [from, end); null when there is none.
const char* FindPattern(const char* from, const char* end, const std::string& pattern)
{
    if (pattern.empty() || from >= end) return nullptr;
    const char* found = std::search(from, end, pattern.begin(), pattern.end());
    return found < end ? found : nullptr;
}

// At most `limit` bytes of `text`, cut before a two-byte character that would not fit whole.
std::string CutOnCharacter(const std::string& text, size_t limit)
{
    size_t bytes = 0;
    while (bytes < text.size()) {
        const size_t length = IsTalkLeadByte(uint8_t(text[bytes])) && bytes + 1 < text.size() ? 2 : 1;
        if (bytes + length > limit) break;
        bytes += length;
    }
    if (bytes < text.size()) {
        LogDataError(__func__, __LINE__, "talk: a table text of %zu bytes is cut to %zu", text.size(), bytes);
    }
    return text.substr(0, bytes);
}

// The modes of "@JUMP@" besides a choice's row (0 and up): always to the file, or to the label.
enum class TalkJumpMode : int32_t { Always = -1, ToLabel = -2 };

// The branches of "@IF_GOTO@": to a label; by whether an opponent was met earlier on the route;
// by the play time against a number of seconds; by the row of the last two-way choice.
enum class TalkBranchKind : int32_t { Label = 0, EarlierOpponent = 1, PlayTime = 2, Choice = 3 };

// "@IF_GOTO@": reading goes on right after the selected label, or at the end of the text (which
// ends the talk) when it is not found. Arguments that cannot all be read leave the rest of the
// command to be drawn as text.
const char* RunIfGoto(CTalkManager& talk, CTalkArgumentCursor& args)
{
    int32_t number = -1;
    if (!args.Open() || !args.ReadInt(number, true)) return args.Position();
    const TalkBranchKind type = TalkBranchKind(number);
    std::string labelA, labelB, shortName;
    int32_t seconds = 0, forced = 0;
    bool read = false;
    switch (type) {
    case TalkBranchKind::Label: read = args.ReadText(labelA, false); break;
    case TalkBranchKind::EarlierOpponent:
        read = args.ReadText(shortName, true) && args.ReadText(labelA, true) && args.ReadText(labelB, true) &&
               args.ReadInt(forced, false);
        break;
    case TalkBranchKind::PlayTime:
        read = args.ReadInt(seconds, true) && args.ReadText(labelA, true) && args.ReadText(labelB, true) &&
               args.ReadInt(forced, false);
        break;
    case TalkBranchKind::Choice: read = args.ReadText(labelA, true) && args.ReadText(labelB, false); break;
    default: break;
    }
    if (!read) return args.Position();
    std::string patternA, patternB;
    if (!MakeLabelPattern(labelA, patternA) || (type != TalkBranchKind::Label && !MakeLabelPattern(labelB, patternB))) {
        return args.AfterClose();
    }
    const TalkRouteContext route = CurrentTalkRoute();
    int32_t index = 0;
    if (type == TalkBranchKind::EarlierOpponent) {
        const int32_t chara = GetBtlCharaTable().FindByShortName(shortName.c_str());
        if (chara < 0) return args.Position();
        const bool met = std::find(route.earlierOpponents.begin(), route.earlierOpponents.end(), chara) !=
                         route.earlierOpponents.end();
        index = (forced == -1 ? met : forced == 1) ? 0 : 1;
    } else if (type == TalkBranchKind::PlayTime) {
        index = talk.ResolveBranchOverride(route.playTimeTotal < seconds ? 1 : 0);
    } else if (type == TalkBranchKind::Choice) {
        index = talk.chosenIndex;
        if (index != 0 && index != 1) {
            LogDataError(__func__, __LINE__, "talk: a two-way branch after a choice of row %d is dropped", index);
            return args.AfterClose();
        }
    }
    if (type == TalkBranchKind::EarlierOpponent || type == TalkBranchKind::PlayTime) {
        const int32_t recorded = ChooseTalkBranch(patternA.c_str(), patternB.c_str());
        if (recorded >= 0) index = recorded;
    }
    const std::string& pattern = index == 0 ? patternA : patternB;
    const char* from = type == TalkBranchKind::PlayTime ? args.AfterClose() : talk.message.GetTextStart();
    const char* found = FindPattern(from, talk.message.GetTextEnd(), pattern);
    return found != nullptr ? found + pattern.size() : talk.message.GetTextEnd();
}

}  // namespace

bool CTalkManager::JumpToTarget()
{
    uint32_t offset = 0;
    const bool taken = script.TakeJump(message.GetTextOffset(), offset);
    RestartText(offset);
    return taken;
}

int32_t CTalkManager::Return()
{
    uint32_t offset = 0;
    // The talk's own frame: the talk ends as a skip ends it, the ending music playing on.
    if (!script.Return(offset)) {
        SkipToEnd();
        return 1;
    }
    RestartText(offset);
    return 1;
}

const char* CTalkManager::RunFlowCommand(const char* text, const char* end)
{
    const auto command = [&](const char* name) {
        if (!NameIs(text, end, name)) return false;
        text += std::strlen(name);
        return true;
    };
    CTalkArgumentCursor args(text, end);
    // The argument list begins right after the name just matched.
    const auto cursorAfter = [&] { args = CTalkArgumentCursor(text, end); };

    if (command("@JUMP@")) {
        cursorAfter();
        int32_t mode = 0;
        std::string file, label;
        if (args.Open() && args.ReadInt(mode, true) && args.ReadText(file, true)) args.ReadText(label, false);
        if (TalkJumpMode(mode) == TalkJumpMode::Always || (mode >= 0 && mode == chosenIndex)) {
            message.SetBreak(TalkBreak_Jump, 0, 0, false);
            script.PushJumpTarget(file.c_str(), nullptr);
        } else if (TalkJumpMode(mode) == TalkJumpMode::ToLabel) {
            std::string pattern;
            if (MakeLabelPattern(label, pattern)) {
                message.SetBreak(TalkBreak_Jump, 0, 0, false);
                script.PushJumpTarget(file.c_str(), label.c_str());
            }
        }
        return args.AfterClose();
    }
    if (command("@GO_SUB@")) {
        cursorAfter();
        std::string label;
        if (args.Open() && args.ReadText(label, false)) {
            std::string pattern;
            if (MakeLabelPattern(label, pattern)) {
                message.SetBreak(TalkBreak_Jump, 0, 0, false);
                script.PushJumpTarget(nullptr, label.c_str());
            }
        }
        return args.AfterClose();
    }
    if (command("@RETURN@")) {
        cursorAfter();
        message.SetBreak(TalkBreak_Return, 0, 0, false);
        return args.AfterClose();
    }
    if (command("@JUNCTION@")) {
        cursorAfter();
        choices.clear();
        int32_t count = 0;
        if (args.Open() && args.ReadInt(count, true)) {
            for (int32_t i = 0; i < count; ++i) {
                std::string choice;
                if (!args.ReadText(choice, i + 1 < count)) {
                    // The last text read may be followed by ">" where a "," was asked for.
                    if (!choice.empty()) choices.push_back(choice);
                    break;
                }
                choices.push_back(choice);
            }
        }
        message.SetBreak(TalkBreak_Choice, 0, 0, false);
        return args.AfterClose();
    }
    if (command("@IF_GOTO@")) {
        cursorAfter();
        return RunIfGoto(*this, args);
    }
    if (command("@OVERRIDE_IF_GOTO_BRANCH@")) {
        cursorAfter();
        int32_t value = 0;
        if (args.Open() && args.ReadInt(value, false)) SetBranchOverrideSwitch(value);
        return args.AfterClose();
    }
    if (command("@TEXT_ID@")) {
        cursorAfter();
        int32_t id = 0;
        const bool read = args.Open() && args.ReadInt(id, false);
        const char* after = args.AfterClose();
        if (!read || texts.table.empty() || message.IsTextPushed()) return after;
        const char* at = text - std::strlen("@TEXT_ID@");
        const uint32_t block = CD3DXTalkMessageDraw::MeasureMessageBlock(at, end);
        if (block == 0) return after;
        const auto row = std::find_if(texts.table.begin(), texts.table.end(),
                                      [&](const CTalkTexts::TableRow& r) { return r.id == id; });
        if (row == texts.table.end()) {
            // An id the table lacks: the block is shown as written.
            LogDataError(__func__, __LINE__, "talk: text id %d is not in the talk's table", id);
            return after;
        }
        substitution = CutOnCharacter(row->textA + "\n" + row->textB, kSubstitutionBytes - 1);
        // Reading goes on after the replaced block: n counts from the "@", one byte after the
        // command's backslash.
        message.PushText(substitution.data(), uint32_t(substitution.size()),
                         uint32_t(at - message.GetTextBase()) - 1 + block + 2);
        return substitution.data();
    }
    if (command("@SQ_CALL@")) {
        cursorAfter();
        int32_t n = 0;
        if (args.Open() && args.ReadInt(n, false) && companion_ != nullptr) companion_->Call(n);
        return args.AfterClose();
    }
    if (command("@SPLIT_SCRIPT_JUMP@")) {
        cursorAfter();
        return args.AfterClose();
    }
    if (command("@START_JUMP_POS@")) return text;
    if (command("@TITLE@")) {
        cursorAfter();
        std::string first, second;
        if (args.Open() && args.ReadText(first, true) && args.ReadText(second, false)) return args.AfterClose();
        return nullptr;
    }
    return nullptr;
}
