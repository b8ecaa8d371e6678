/*
 * Turns the tables of a lesson script into step objects and decides whether a step's condition
 * holds for a battle character. ReadTutorialStep picks the class by the table's "type", then fills
 * it through the virtual setters of the base class. Later the CheckCharacter overrides compare
 * those stored values with the character's current pattern, move, flags, gauge or combo. The
 * checks change nothing in the step, so a step can be asked again at any moment.
 */
#include "code/scene/tutorial/tutostep.h"

#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/hits/btlcomboscale.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/scene/tutorial/tutorecording.h"
#include "code/squirrelfunc/sqslotread.h"

namespace {

// An index setter's slot: the list grows to hold it; null for a negative index.
template <class T>
T* Slot(std::vector<T>& list, int i)
{
    // Must come before the casts: size_t(-1) is a huge number and would ask for an enormous
    // resize.
    if (i < 0) return nullptr;
    // Setting index 3 in a list of one gives four entries, with 1 and 2 zero or empty. The
    // returned pointer holds only until the list next grows.
    if (size_t(i) >= list.size()) list.resize(size_t(i) + 1);
    return &list[size_t(i)];
}

// Reads the fields shared by the move, flag and gauge kinds. The player goes through the virtual
// setter because it is stored in the derived classes, not in the base.
void ReadCommon(const Sqrat::Object& t, CTutorialInfo_SkillItem& s)
{
    // A missing key means 1 here, while the member itself starts at 0; kinds read without
    // ReadCommon therefore keep 0.
    s.reset = SqGetIntSlot(t, "reset", 1);
    s.reset_time = SqGetIntSlot(t, "reset_time", 0);
    s.resetX = SqGetIntSlot(t, "resetX", 0);
    s.successfuncnum = SqGetIntSlot(t, "successfuncnum", 0);
    s.SetPlayer(SqGetIntSlot(t, "player", -1));
    const std::optional<std::string> text = SqGetStringSlot(t, "text");
    s.text = ResolveExStringText(text ? text->c_str() : "");
}

// The required count and the step-list placement of the move and move-flag kinds.
void ReadTimeAndPlacement(const Sqrat::Object& t, CTutorialInfo_SkillItem& s)
{
    s.SetPosType(SqGetIntSlot(t, "postype", 0));
    s.SetTime(SqGetIntSlot(t, "time", 0));
}

// Every fetched element of an array slot, or the single value; false when the slot is neither.
template <class Each>
void ForEachValue(const Sqrat::Object& t, const char* key, Each&& each)
{
    const Sqrat::Object v = t.GetSlot(key);
    if (v.GetType() == OT_ARRAY) {
        SQ_ObjectArray array(v);
        const int n = array.GetSize();
        for (int i = 0; i < n; ++i) {
            Sqrat::Object e;
            // Null elements are handed on too, so each callback decides what a gap in the array
            // means.
            if (array.GetAt(e, i)) each(e, true);
        }
    } else if (!v.IsNull()) {
        each(v, false);
    }
}

}  // namespace

std::unique_ptr<CTutorialInfo_SkillItem> ReadTutorialStep(const Sqrat::Object& t)
{
    // A table without "type" falls back to -1, which is kStepSpace, so it becomes a spacer and not
    // an unknown step.
    const int32_t type = SqGetIntSlot(t, "type", -1);
    switch (type) {
    case kStepMvCheck: {
        std::unique_ptr<CTutorialInfo_SkillItem> s = std::make_unique<CTutoInfoSI_MvCheck>();
        ReadCommon(t, *s);
        ReadTimeAndPlacement(t, *s);
        // Appending at NameCount() closes the gaps left by nulls: ["Mv_A", null, "Mv_B"] gives two
        // names.
        ForEachValue(t, "mvname", [&](const Sqrat::Object& e, bool) {
            if (e.IsNull()) return;
            if (const std::optional<std::string> name = SqObjectToString(e)) s->SetName(s->NameCount(), *name);
        });
        // Eight slots, each with two possible keys; mvcode wins when both are present. With
        // mvcode0 = 4 and mvcodeX0 = 9, slot 0 gets kind 1 and code 4, and the 9 is not used.
        for (int i = 0; i < 8; ++i) {
            const std::string code = "mvcode" + std::to_string(i), codeX = "mvcodeX" + std::to_string(i);
            const Sqrat::Object a = t.GetSlot(code.c_str()), b = t.GetSlot(codeX.c_str());
            if (!a.IsNull()) s->SetMoveCode(i, 1, SqObjectToInt(a, 0));
            else if (!b.IsNull()) s->SetMoveCode(i, 2, SqObjectToInt(b, 0));
        }
        // In an array, null is stored as -1 so later patterns keep their index: [5, null, 7]
        // becomes 5, -1, 7. A single value is stored only if it is not negative.
        ForEachValue(t, "pat", [&](const Sqrat::Object& e, bool inArray) {
            const int32_t p = e.IsNull() ? -1 : SqObjectToInt(e, -1);
            if (inArray || p >= 0) s->SetPattern(s->PatternCount(), p);
        });
        return s;
    }
    case kStepMvFlagCheck: {
        std::unique_ptr<CTutorialInfo_SkillItem> s = std::make_unique<CTutoInfoSI_MvFlagCheck>();
        ReadCommon(t, *s);
        ReadTimeAndPlacement(t, *s);
        // Zero stands for no flag and is dropped, so [0, 3] leaves a list holding just 3.
        ForEachValue(t, "mvflag", [&](const Sqrat::Object& e, bool) {
            const int32_t f = SqObjectToInt(e, 0);
            if (f != 0) s->SetFlag(s->FlagCount(), f);
        });
        return s;
    }
    case kStepGaugeCheck: {
        std::unique_ptr<CTutorialInfo_SkillItem> s = std::make_unique<CTutoInfoSI_GaugeCheck>();
        ReadCommon(t, *s);
        s->SetGaugeType(SqGetIntSlot(t, "gaugetype", 0));
        s->SetCheckType(SqGetIntSlot(t, "checktype", 0));
        s->SetCheckValue(SqGetIntSlot(t, "checkvalue", 0));
        return s;
    }
    case kStepMonitoringMember: {
        std::unique_ptr<CTutorialInfo_SkillItem> s = std::make_unique<CTutoInfoSI_MonitoringMember>();
        // Here "player" names the watched member, not the player field. ReadCommon is not called,
        // so text, reset and the other shared fields keep their defaults.
        s->SetWatchedMember(SqGetIntSlot(t, "player", 0));
        return s;
    }
    case kStepSpace: return std::make_unique<CTutoInfoSI_Space>();
    // Callers have to expect null, for example for type = 9.
    default: return nullptr;
    }
}

// All eight slots must agree, and a slot of kind 0 imposes nothing. With kind 1 and code 6, word 2
// passes because 6 & 2 is 2, while word 8 fails because 6 & 8 is 0.
bool CTutoInfoSI_MvCheck::CheckMoveCodes(const CHARA_DATA& c) const
{
    for (size_t i = 0; i < 8; ++i) {
        const int32_t word = c.currentMove.words[i];
        if (codeKinds[i] == 1 && (word & codes[i]) == 0) return false;
        if (codeKinds[i] == 2 && word != codes[i]) return false;
    }
    return true;
}

// One matching pattern or one matching name is enough, but either also needs the move codes to
// pass. A step with neither patterns nor names never holds, even if its codes match.
bool CTutoInfoSI_MvCheck::CheckCharacter(const CHARA_DATA& c) const
{
    for (int32_t p : patterns) {
        // The test for negatives keeps the -1 placeholders from matching.
        if (p >= 0 && p == c.player.pattern && CheckMoveCodes(c)) return true;
    }
    if (names.empty()) return false;
    MOVE_NAMES current;
    chara::GetMoveNames(c, current);
    for (const std::string& name : names) {
        // The reported count is also capped by the array's size, so the loop cannot index beyond
        // the names that fit.
        for (int32_t i = 0; i < current.count && i < int32_t(current.names.size()); ++i) {
            if (name == current.names[size_t(i)] && CheckMoveCodes(c)) return true;
        }
    }
    return false;
}

bool CTutoInfoSI_MvFlagCheck::CheckCharacter(const CHARA_DATA& c) const
{
    for (int32_t f : flags) {
        // The whole flag value is compared, not single bits: a listed 3 matches 3 but not 1 or 7.
        if (f != 0 && f == c.tutorialFlags) return true;
    }
    return false;
}

bool CTutoInfoSI_GaugeCheck::CheckCharacter(const CHARA_DATA& c) const
{
    int64_t v = 0;
    switch (gaugetype) {
    case 1: v = c.gauge.value; break;
    case 10:
    case 11: {
        // Picks the gauge by side: for a character on side 0, type 10 reads gauge 0 and type 11
        // reads gauge 1.
        const int own = c.side == 0 ? 0 : 1;
        const KXT_GAUGE& g = KxtGauge(gaugetype == 10 ? own : 1 - own);
        // These two check types answer directly and ignore checkvalue. With the other gauge types
        // they fall through to the final false.
        if (checktype == 255) return g.breakState != 0;
        if (checktype == 256) return g.judgeResult == 1;
        v = g.blocks;
        break;
    }
    case 20:
    case 21: {
        const COMBO_SUMMARY& s = SideComboSummary(c);
        // An inactive combo counts as 0 even if its hits are still filled in, so "at least 5"
        // fails while "at most 0" holds.
        v = !s.active ? 0 : gaugetype == 20 ? s.hits : s.TotalDamage();
        break;
    }
    default: return false;
    }
    if (checktype == 0) return v >= checkvalue;
    if (checktype == 1) return v <= checkvalue;
    return false;
}

void CTutoInfoSI_MvCheck::SetName(int i, const std::string& name)
{
    if (std::string* slot = Slot(names, i)) *slot = name;
}

void CTutoInfoSI_MvCheck::SetPattern(int i, int32_t pattern)
{
    if (int32_t* slot = Slot(patterns, i)) *slot = pattern;
}

void CTutoInfoSI_MvCheck::SetMoveCode(int i, int32_t kind, int32_t code)
{
    // The code arrays have a fixed size, so unlike the lists they cannot grow, and an index
    // outside 0 to 7 is ignored.
    if (i < 0 || i >= 8) return;
    codeKinds[size_t(i)] = kind;
    codes[size_t(i)] = code;
}

void CTutoInfoSI_MvFlagCheck::SetFlag(int i, int32_t flag)
{
    if (int32_t* slot = Slot(flags, i)) *slot = flag;
}
