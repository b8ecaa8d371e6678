/*
 * Answers move scripts' questions about input for the object on top of the battle status stack.
 * Held stick and button reads use that object's own input and give 0 while it is stopped, whereas
 * command tests go up to its root player, whose input history and skill command list they share. A
 * command can be named by list entry, written as text matched against the history, or reduced to
 * the latest stick direction. Array arguments mean "the first that fits" in the command tests, and
 * the position in the array is the answer. Clearing the history or setting a fail time changes
 * what later calls on the same player see.
 */
#include "code/sqfunccpp/btlmvinput.h"

#include <string>
#include <vector>

#include "code/btlfunc/input/btlinput.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/world/btlupdate.h"
#include "code/btlfunc/input/cmdmatch.h"
#include "code/padinput/padstate.h"
#include "code/sqfunccpp/btlskillcmdlist.h"
#include "code/sqfunccpp/btlsq_efftools.h"
#include "code/squirrelfunc/sqslotread.h"

using effscript::Current;

namespace {

constexpr int kMaxStickList = 12;
// Used as the second match window for command texts; no script option changes it.
constexpr int kDefaultWindow = 255;

// The current object when it may act on input this frame (not held by the stop list).
CHARA_DATA* Unfrozen()
{
    CHARA_DATA* o = Current();
    return o != nullptr && !chara::IsStoppedNow(*o) ? o : nullptr;
}

// Folds 5 and codes above 9 into 0, so callers see one value for "no direction" and otherwise a
// digit from 1 to 9 without 5.
int HeldDigit(const CHARA_DATA& o)
{
    const int d = int(CHARA_INPUT::Direction(o.input.current));
    return d == 5 || d > 9 ? 0 : d;
}

int GetStickHold()
{
    CHARA_DATA* o = Unfrozen();
    return o ? HeldDigit(*o) : 0;
}
int GetButtonHold()
{
    CHARA_DATA* o = Unfrozen();
    return o ? int(CHARA_INPUT::Buttons(o->input.current) & kHistoryButtonMask) : 0;
}
// Bit d of the mask stands for direction d: 80 is 16 + 64, so it accepts 4 or 6. A mask of 0 acts
// like a mask of 1 and asks for no direction.
int CheckStickHold(int mask)
{
    CHARA_DATA* o = Unfrozen();
    if (o == nullptr) return 0;
    const int d = HeldDigit(*o);
    return (mask & (1 << d)) != 0 || (mask == 0 && d == 0) ? 1 : 0;
}
// Grades the match: 255 for exactly these buttons, 100 for all of them plus others, 1 for some, 0
// for none. With bits 3 held, mask 3 gives 255, mask 1 gives 100, mask 6 gives 1 and mask 4 gives
// 0.
int CheckButtonHold(int mask)
{
    CHARA_DATA* o = Unfrozen();
    if (o == nullptr) return 0;
    const uint32_t held = CHARA_INPUT::Buttons(o->input.current) & kHistoryButtonMask;
    const uint32_t m = uint32_t(mask);
    // The exact test has to come first, because equal sets also pass the subset test below.
    if (held == m) return 255;
    if ((held & m) == m) return 100;
    return (held & m) != 0 ? 1 : 0;
}
int IsStartTrigger()
{
    CHARA_DATA* o = Unfrozen();
    if (o == nullptr) return 0;
    const CHARA_DATA* root = effscript::RootOf(o);
    // The pad follows the root's slot, so a child object asks its owner's pad; slots other than 0
    // read pad 1.
    return IsStartPressedOnPad(root->ownerSlot == 0 ? 0 : 1) ? 1 : 0;
}
// Shares its delay field with the short form, so the later call wins and the mode tells which it
// was. The value keeps its low 8 bits: 256 is stored as 0. A stopped object can still set it.
void SetCommandLongDelay(int v)
{
    if (CHARA_DATA* o = Current()) o->commandDelayMode = 1, o->commandDelay = uint8_t(v);
}
void SetCommandShortDelay(int v)
{
    if (CHARA_DATA* o = Current()) o->commandDelayMode = 2, o->commandDelay = uint8_t(v);
}

// Commands belong to the root player, even when the script runs on a child object. Unlike the held
// reads, this does not look at the stop state.
PLAYER_DATA* MoveInputOwner()
{
    CHARA_DATA* o = Current();
    return o ? o->GetRootPlayer() : nullptr;
}
// The player keeps ownership of the list; callers borrow it for the call and must handle null.
CBtlSkillCommandList* OwnerList()
{
    PLAYER_DATA* p = MoveInputOwner();
    return p ? p->skillState.commands.get() : nullptr;
}

// An entry named by its name (a string) or number (an integer); past the end for anything else.
size_t EntryIndex(const CBtlSkillCommandList& list, const Sqrat::Object& key)
{
    // A negative index turns into a huge size_t, so it too counts as past the end.
    if (key.GetType() == OT_INTEGER) return size_t(list.FindIndex(key.Cast<int32_t>()));
    if (key.GetType() == OT_STRING) return FindSkillIndexByName(list, key.Cast<std::string>());
    return list.entries.size();
}

// Calls fn on the single value or on each element of an array; returns the 1-based position of
// the first element for which fn answers true (1 for a single value), else 0.
template <class Fn>
int FirstMatching(const Sqrat::Object& value, Fn&& fn)
{
    if (value.GetType() != OT_ARRAY) return fn(value) ? 1 : 0;
    SQ_ObjectArray items(value);
    Sqrat::Object item;
    for (int i = 0; i < items.GetSize(); ++i) {
        // An element that cannot be read is skipped but still counts in the position. The walk
        // ends at the first true answer, so fn is not run on later elements.
        if (items.GetAt(item, i) && fn(item)) return i + 1;
    }
    return 0;
}

int CheckCommand(Sqrat::Object value)
{
    PLAYER_DATA* p = MoveInputOwner();
    CBtlSkillCommandList* list = OwnerList();
    if (p == nullptr || list == nullptr) return 0;
    CBtlStatusStack_Auto onList(*list, {p, 0});
    return FirstMatching(value, [&](const Sqrat::Object& key) {
        // The list's top object is made current for one attempt at a time; the guard ends with the
        // lambda, before the next key is tried.
        CBtlStatusStack_Auto current(BattleStatusStack(), list->Top());
        return TrySkillEntry(*list, EntryIndex(*list, key)) >= 0;
    });
}

// Takes a text, an array of texts, or a table with the texts under "command" and options beside
// them. The options are read once and apply to every text.
int CheckCommandString(Sqrat::Object args)
{
    PLAYER_DATA* p = MoveInputOwner();
    if (p == nullptr) return 0;
    Sqrat::Object texts = args;
    CMD_MATCH_PARAM param;
    param.first_custom = 1;
    param.window2 = kDefaultWindow;
    int facingKind = 0;
    if (args.GetType() == OT_TABLE) {
        texts = args.GetSlot("command");
        // Acts as a switch: a nonzero value sets the window to 4, whatever the number is.
        if (SqGetIntSlot(args, "lastdelay", 0) != 0) param.window1 = 4;
        facingKind = SqGetIntSlot(args, "commandcheckmuki", 0);
        if (SqGetIntSlot(args, "stickholdex", 0) != 0) param.flags |= kCmdFlagStickHoldEx;
        if (SqGetIntSlot(args, "buttonholdex", 0) != 0) param.flags |= kCmdFlagButtonHoldEx;
    }
    // Kinds 0 to 2 pass through; values outside that range become 3.
    param.mirror = GetCommandMirror(*p, facingKind < 0 || facingKind > 2 ? 3 : facingKind);
    const CMD_MATCHER matcher(p->history, 100);
    return FirstMatching(texts, [&](const Sqrat::Object& text) {
        if (text.GetType() != OT_STRING || p->inputLock != 0) return false;
        CMD_PATTERN pattern;
        const std::string s = text.Cast<std::string>();
        // A text that does not compile counts as no match, and the next one is still tried.
        if (!CompileCommand(pattern, s.c_str())) return false;
        CMD_CURSOR cursor = CMD_CURSOR::AtNewest(p->history);
        return matcher.Match(pattern, cursor, param) != 0;
    });
}

// The first direction of the list that the newest history entries hold: its 0-based position in
// the list, else -1. Only the first 12 directions of a longer list are looked at.
int CheckLastStick(Sqrat::Object args)
{
    PLAYER_DATA* p = MoveInputOwner();
    if (p == nullptr) return -1;
    const Sqrat::Object list = args.GetType() == OT_TABLE ? args.GetSlot("stick") : args;
    std::vector<int> digits;
    auto add = [&](const Sqrat::Object& v) {
        if (int(digits.size()) >= kMaxStickList) return;
        // An element that is not a string starting with a digit still takes its place as -1, so
        // returned positions keep to the script's list.
        int d = -1;
        if (v.GetType() == OT_STRING) {
            const std::string s = v.Cast<std::string>();
            if (!s.empty() && s[0] >= '0' && s[0] <= '9') d = s[0] - '0';
        }
        digits.push_back(d);
    };
    if (list.GetType() == OT_ARRAY) {
        SQ_ObjectArray items(list);
        Sqrat::Object item;
        for (int i = 0; i < items.GetSize() && int(digits.size()) < kMaxStickList; ++i) {
            if (items.GetAt(item, i)) add(item);
        }
    } else {
        add(list);
    }
    // The wanted directions are mirrored instead of the history; -1 places are left alone.
    if (GetCommandMirror(*p, 0) != 0) {
        for (int& d : digits) {
            if (d >= 0) d = MirrorDirectionCode(d);
        }
    }
    const INPUT_HISTORY& h = p->history;
    int index = h.newest;
    // Walks from newest to oldest and stops at an unused entry, one with duration 0. A newer entry
    // beats list order: for "4" then "6" without mirroring, a newest entry holding 6 returns 1
    // even if an older one held 4.
    for (int n = 0; n < kInputHistorySize; ++n) {
        const INPUT_HISTORY_ENTRY& e = h.entries[size_t(index)];
        if (e.duration == 0) break;
        const uint32_t bits = e.state >> kHistoryDirectionShift;
        for (size_t i = 0; i < digits.size(); ++i) {
            if (digits[i] >= 0 && (bits & CommandDirectionBit(digits[i])) != 0) return int(i);
        }
        // Adding the size first keeps the index from going negative: 0 steps to the last slot.
        index = (index + kInputHistorySize - 1) % kInputHistorySize;
    }
    return -1;
}

// Empties the history that CheckCommandString and CheckLastStick search, so inputs made before the
// call no longer count there.
int ClearCommand()
{
    PLAYER_DATA* p = MoveInputOwner();
    if (p == nullptr) return 0;
    ResetInputHistory(p->history);
    return 1;
}

// Without a "time" slot the entries get 0, which CheckCommandFailTime reports as no fail time.
// Unknown names are passed over, and the answer is still 1.
int SetCommandFailTime(Sqrat::Object args)
{
    CBtlSkillCommandList* list = OwnerList();
    if (list == nullptr || args.GetType() != OT_TABLE) return 0;
    const int32_t time = SqGetIntSlot(args, "time", 0);
    FirstMatching(args.GetSlot("command"), [&](const Sqrat::Object& key) {
        const size_t i = EntryIndex(*list, key);
        if (i < list->entries.size()) list->entries[i].coolDown = time;
        return false;  // every element is set
    });
    return 1;
}

// Takes a single name or number; an array resolves to no entry and gives 0.
int CheckCommandFailTime(Sqrat::Object args)
{
    CBtlSkillCommandList* list = OwnerList();
    if (list == nullptr || args.GetType() != OT_TABLE) return 0;
    const size_t i = EntryIndex(*list, args.GetSlot("command"));
    return i < list->entries.size() && list->entries[i].coolDown > 0 ? 1 : 0;
}

}  // namespace

// The strings are what scripts call, so they must stay even if a C++ function is renamed.
void RegisterMoveInputFunctions(Sqrat::Table& t)
{
    t.Func("GetStickHold", &GetStickHold)
        .Func("GetButtonHold", &GetButtonHold)
        .Func("CheckStickHold", &CheckStickHold)
        .Func("CheckButtonHold", &CheckButtonHold)
        .Func("IsStartTrigger", &IsStartTrigger)
        .Func("SetCommandLongDelay", &SetCommandLongDelay)
        .Func("SetCommandShortDelay", &SetCommandShortDelay)
        .Func("CheckCommand", &CheckCommand)
        .Func("CheckCommandString", &CheckCommandString)
        .Func("CheckLastStick", &CheckLastStick)
        .Func("ClearCommand", &ClearCommand)
        .Func("SetCommandFailTime", &SetCommandFailTime)
        .Func("CheckCommandFailTime", &CheckCommandFailTime);
}
