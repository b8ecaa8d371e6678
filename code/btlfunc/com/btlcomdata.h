// The computer opponent's repertoire: a com file is a script that leaves the table
// "global_com_tmp" in the battle VM's root table; the table is copied into skills and moves here,
// with the skills' weight and update functions kept as script references, and the script's own
// entry is removed again. The base script "./data/_combase.txt" stays loaded for the VM's life.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "librariesandsdks/sqrat/sqrat.h"

class CSquirrel;

// Skill type bits.
constexpr int32_t kComSkillInterrupt = 1;
constexpr int32_t kComSkillNoInterrupt = 2;
// A move stick or button value that leaves the current one as it is.
constexpr int32_t kComKeep = -65536;

// Move flag bits.
namespace commove {
constexpr uint32_t MoveEnd = 1, ThroughEnd = 2, HitNext = 4, DamageNext = 8, HitObjNext = 16, DamageObjNext = 32,
                   HitEnd = 64, DamageEnd = 128, AirNext = 256, GroundNext = 512, MoveableNext = 1024,
                   MovedisableNext = 2048, AirEnd = 4096, GroundEnd = 8192, MoveableEnd = 16384,
                   MovedisableEnd = 32768, NmCancelEnd = 65536, SpCancelEnd = 131072, NmCancelNext = 262144,
                   SpCancelNext = 524288, EnemyBoundNext = 1048576, GuardNext = 2097152, GuardEnd = 4194304,
                   EnemyAirNext = 8388608, EnemyGroundNext = 16777216, EnemyAirEnd = 33554432,
                   EnemyGroundEnd = 67108864, NoHitstopNext = 134217728, StickHold = 1073741824,
                   ButtonHold = 2147483648u;
}  // namespace commove

// A tag of at most 15 characters and its terminating zero.
using ComTag = std::array<char, 16>;
ComTag MakeComTag(std::string_view text);
inline std::string_view TagView(const ComTag& t) { return std::string_view(t.data()); }

// A script function with the table it was read from, which is `this` when it is called.
struct ComScriptFunc {
    Sqrat::Object function;
    Sqrat::Object self;
    [[nodiscard]] bool Present() const { return !function.IsNull(); }
    // Calls it; the integer result (0 for none, a failure or a non-number).
    int32_t CallInt() const;
};

class CBtlComDat_Move {
public:
    virtual ~CBtlComDat_Move() = default;
    ComTag tag{};
    int32_t spare = 0;
    int32_t waitBase = 0, waitRange = 0;
    int32_t stick = 0, button = 0, spSkill = -1;
    int32_t flags = 0;
};

class CBtlComDat_Skill {
public:
    virtual ~CBtlComDat_Skill() = default;
    ComTag tag{};
    int32_t stick = 0, flags = 0, lotwait = 0, lotfailedavg = 0;
    std::vector<std::unique_ptr<CBtlComDat_Move>> moves;
    ComScriptFunc checkfunc, updatefunc;

    // The first move whose whole tag equals `tag` (empty tags skipped); -1 when none.
    [[nodiscard]] int FindMove(std::string_view tag) const;
};

class CBtlComDat_SkillSet {
public:
    virtual ~CBtlComDat_SkillSet() = default;
    std::vector<std::unique_ptr<CBtlComDat_Skill>> skills;
    int32_t guardavg = 0;

    [[nodiscard]] int FindSkill(std::string_view tag) const;
};

// Reading of the temporary table (a null or non-table object reads as every default).
std::unique_ptr<CBtlComDat_SkillSet> ReadComSkillSet(const Sqrat::Object& table);

class CBtlComFile {
public:
    virtual ~CBtlComFile() { Clear(); }

    int LoadFile(CSquirrel* vm, const char* path, const char* scriptName);
    int LoadBuffer(CSquirrel* vm, const char* text, int32_t length);
    // The same in the battle VM.
    int LoadFile(const char* path, const char* scriptName);
    int LoadBuffer(const char* text, int32_t length);
    int AttachScript(CSquirrel* vm, const char* scriptName, int ran);
    void Clear();

    [[nodiscard]] CBtlComDat_SkillSet* SkillSet() const { return skillSet_.get(); }
    [[nodiscard]] const std::string& ScriptName() const { return scriptName_; }

private:
    CSquirrel* vm_ = nullptr;
    std::string scriptName_;
    std::unique_ptr<CBtlComDat_SkillSet> skillSet_;
};

// Loads "./data/_combase.txt" into the battle VM under "_com_base_"; 1 when it ran.
int LoadComBaseScript();
int LoadComBaseScript(CSquirrel* vm);
