// Lesson steps: perform a move, raise a move flag, bring a gauge or the combo to a value, name
// the team member the next steps concern, or separate groups of steps. Each step answers whether
// its condition holds for a battle character now; the lesson manager counts and advances.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "librariesandsdks/sqrat/sqrat.h"

// A forward declaration is enough, since this header only passes the character by reference.
class CHARA_DATA;

// These numbers are the "type" values written in lesson scripts, so renumbering them changes what
// existing scripts mean.
enum TutorialStepKind : int32_t {
    kStepSpace = -1,
    kStepMvCheck = 0,
    kStepMvFlagCheck = 1,
    kStepGaugeCheck = 2,
    kStepMonitoringMember = 3,
};

// Common base through which steps are filled and queried without casting. It declares the getters
// and setters of all kinds with neutral defaults, and each derived class overrides those for the
// fields it has. A new field needs its pair here as well as the overrides, or calls through the
// base will silently do nothing.
class CTutorialInfo_SkillItem {
public:
    explicit CTutorialInfo_SkillItem(int32_t kind) : kind(kind) {}
    // Virtual because steps are owned as unique_ptr to this base and are deleted through it.
    virtual ~CTutorialInfo_SkillItem() = default;

    // A kind that does not override this never holds; the spacer relies on that.
    virtual bool CheckCharacter(const CHARA_DATA&) const { return false; }
    virtual bool CheckMoveCodes(const CHARA_DATA&) const { return false; }
    [[nodiscard]] virtual int NameCount() const { return 0; }
    [[nodiscard]] virtual const std::string* Name(int) const { return nullptr; }
    [[nodiscard]] virtual int FlagCount() const { return 0; }
    [[nodiscard]] virtual int32_t Flag(int) const { return 0; }
    [[nodiscard]] virtual int PatternCount() const { return 0; }
    [[nodiscard]] virtual int32_t Pattern(int) const { return 0; }
    [[nodiscard]] virtual int32_t Time() const { return 0; }
    [[nodiscard]] virtual int32_t PosType() const { return 0; }
    [[nodiscard]] virtual int32_t GaugeType() const { return 0; }
    [[nodiscard]] virtual int32_t CheckType() const { return 0; }
    [[nodiscard]] virtual int32_t CheckValue() const { return 0; }
    // -1 means no player was given, which keeps 0 free as a real value.
    [[nodiscard]] virtual int32_t Player() const { return -1; }
    [[nodiscard]] virtual int32_t MoveCode(int) const { return 0; }
    [[nodiscard]] virtual int32_t MoveCodeKind(int) const { return 0; }
    [[nodiscard]] virtual int32_t WatchedMember() const { return 0; }

    // Setters of the kinds' fields; a kind without the field ignores them. Setting an index past
    // the end of a list enlarges it (new entries 0 or empty); negative indexes are ignored.
    virtual void SetName(int, const std::string&) {}
    virtual void SetFlag(int, int32_t) {}
    virtual void SetPattern(int, int32_t) {}
    virtual void SetTime(int32_t) {}
    virtual void SetPosType(int32_t) {}
    virtual void SetGaugeType(int32_t) {}
    virtual void SetCheckType(int32_t) {}
    virtual void SetCheckValue(int32_t) {}
    virtual void SetPlayer(int32_t) {}
    virtual void SetMoveCode(int, int32_t /*kind*/, int32_t /*code*/) {}
    virtual void ClearMoveCode(int) {}
    virtual void SetWatchedMember(int32_t) {}

    std::string text;  // empty: none
    // Set once by the derived constructor; it has to agree with the actual class, because users
    // may select by it.
    int32_t kind;
    // Plain defaults for steps built in code or read without the shared fields. A move, flag or
    // gauge table that leaves out reset gets 1 from the reader instead.
    int32_t reset = 0, resetX = 0, reset_time = 0, successfuncnum = 0;
};

// Holds when the character performs one of the patterns or one of the named moves, with the move
// codes as an extra condition on both.
class CTutoInfoSI_MvCheck : public CTutorialInfo_SkillItem {
public:
    CTutoInfoSI_MvCheck() : CTutorialInfo_SkillItem(kStepMvCheck) {}
    bool CheckCharacter(const CHARA_DATA& c) const override;
    bool CheckMoveCodes(const CHARA_DATA& c) const override;
    int NameCount() const override { return int(names.size()); }
    // An empty list gives null for whatever index. Otherwise at() throws std::out_of_range for a
    // bad index, a negative one included, so loop from 0 to NameCount(). The pointer is good until
    // the list changes.
    const std::string* Name(int i) const override { return names.empty() ? nullptr : &names.at(size_t(i)); }
    int PatternCount() const override { return int(patterns.size()); }
    // Differs from the base, which returns 0: here an empty list gives -1, the value that no
    // pattern check accepts.
    int32_t Pattern(int i) const override { return patterns.empty() ? -1 : patterns.at(size_t(i)); }
    int32_t Time() const override { return time; }
    int32_t PosType() const override { return postype; }
    int32_t Player() const override { return player; }
    // Out-of-range slots read as 0 instead of throwing, unlike names and patterns.
    int32_t MoveCode(int i) const override { return i >= 0 && i < 8 ? codes[size_t(i)] : 0; }
    int32_t MoveCodeKind(int i) const override { return i >= 0 && i < 8 ? codeKinds[size_t(i)] : 0; }
    void SetName(int i, const std::string& name) override;
    void SetPattern(int i, int32_t pattern) override;
    void SetTime(int32_t v) override { time = v; }
    void SetPosType(int32_t v) override { postype = v; }
    void SetPlayer(int32_t v) override { player = v; }
    void SetMoveCode(int i, int32_t kind, int32_t code) override;
    // Kind 0 is what takes the slot out of the check; the code is zeroed along with it.
    void ClearMoveCode(int i) override { SetMoveCode(i, 0, 0); }

    std::vector<std::string> names;
    std::vector<int32_t> patterns;
    int32_t time = 0, postype = 0, player = -1;
    // The two arrays are parallel: entry i of codeKinds says how entry i of codes is compared with
    // word i of the current move.
    std::array<int32_t, 8> codeKinds{}, codes{};  // kind 0 none, 1 any common bit, 2 equal
};

// Holds when the character's tutorial flags equal one of the listed values. It shares time and
// postype with the move kind but has no patterns, names or codes.
class CTutoInfoSI_MvFlagCheck : public CTutorialInfo_SkillItem {
public:
    CTutoInfoSI_MvFlagCheck() : CTutorialInfo_SkillItem(kStepMvFlagCheck) {}
    bool CheckCharacter(const CHARA_DATA& c) const override;
    int FlagCount() const override { return int(flags.size()); }
    // The empty list is caught first, so only a list with entries can throw on a bad index.
    int32_t Flag(int i) const override { return flags.empty() ? 0 : flags.at(size_t(i)); }
    int32_t Time() const override { return time; }
    int32_t PosType() const override { return postype; }
    int32_t Player() const override { return player; }
    void SetFlag(int i, int32_t flag) override;
    void SetTime(int32_t v) override { time = v; }
    void SetPosType(int32_t v) override { postype = v; }
    void SetPlayer(int32_t v) override { player = v; }

    std::vector<int32_t> flags;
    int32_t time = 0, postype = 0, player = -1;
};

// Compares a gauge or combo figure, chosen by gaugetype, with checkvalue in the way checktype
// says. It has no time or postype, so those setters are ignored and both getters stay 0.
class CTutoInfoSI_GaugeCheck : public CTutorialInfo_SkillItem {
public:
    CTutoInfoSI_GaugeCheck() : CTutorialInfo_SkillItem(kStepGaugeCheck) {}
    bool CheckCharacter(const CHARA_DATA& c) const override;
    int32_t GaugeType() const override { return gaugetype; }
    int32_t CheckType() const override { return checktype; }
    int32_t CheckValue() const override { return checkvalue; }
    int32_t Player() const override { return player; }
    void SetGaugeType(int32_t v) override { gaugetype = v; }
    void SetCheckType(int32_t v) override { checktype = v; }
    void SetCheckValue(int32_t v) override { checkvalue = v; }
    void SetPlayer(int32_t v) override { player = v; }

    int32_t gaugetype = 0, checktype = 0, checkvalue = 0, player = -1;
};

// Carries a member number for the steps after it and has no condition of its own. Its number is
// separate from Player(), which stays -1 here.
class CTutoInfoSI_MonitoringMember : public CTutorialInfo_SkillItem {
public:
    CTutoInfoSI_MonitoringMember() : CTutorialInfo_SkillItem(kStepMonitoringMember) {}
    // True for every character, so the step can never hold up a lesson.
    bool CheckCharacter(const CHARA_DATA&) const override { return true; }
    int32_t WatchedMember() const override { return member; }
    void SetWatchedMember(int32_t v) override { member = v; }
    int32_t member = 0;
};

// Adds nothing to the base: its condition is false, and the setters do nothing on it.
class CTutoInfoSI_Space : public CTutorialInfo_SkillItem {
public:
    CTutoInfoSI_Space() : CTutorialInfo_SkillItem(kStepSpace) {}
};

// The step of one table of an item's "skill" array; null for an unknown type.
std::unique_ptr<CTutorialInfo_SkillItem> ReadTutorialStep(const Sqrat::Object& table);
