// The knock-back vector tables of "data/VectorTable.txt": the movement rows, the vector statuses
// with their steps (what a hit makes its victim go through), the hit-stop presets and the hit
// marks. One table object for the whole program, replaced by each successful load; the queries
// answer "missing" before the first one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"

class ITableSource;

// Step flags ("flag_<name>" keys or names in the "flags" array).
constexpr uint32_t kStepBoundWall = 0x1;
constexpr uint32_t kStepBoundWallEffect = 0x2;
constexpr uint32_t kStepBoundGroundEffect = 0x4;
constexpr uint32_t kStepEraseKasanari = 0x8;
constexpr uint32_t kStepBoundEnd = 0x10;
constexpr uint32_t kStepIsGroundVector = 0x20;
constexpr uint32_t kStepGuardFloat = 0x80;
constexpr uint32_t kStepIsViewHitBackTime = 0x100;
constexpr uint32_t kStepNoBoundMutekiPlus = 0x200;
constexpr uint32_t kStepUseComboPoint = 0x400;
constexpr uint32_t kStepDown = 0x800;
constexpr uint32_t kStepBoundWallStageSide = 0x1000;
constexpr uint32_t kStepNextNoDown = 0x2000;

// The status number that means "none".
constexpr uint32_t kNoVectorStatus = 0xFFFFFF;
// Row and status numbers above this are refused rather than sizing a huge table.
constexpr int32_t kVectorTableNumberCap = 65535;

struct BTLVECTORSTEP {
    int32_t vector_type = 1;
    int32_t vector_num = 0;
    int32_t vector_time = -1;
    int32_t vector_returntime = 0;
    int32_t vector_returnvalue = 100;
    uint32_t flags = 0;
    int32_t hitPatternNumber = 0;
    std::string hitPatternName;
    int32_t guardPatternNumber = 0;
    std::string guardPatternName;
    int32_t ground_ukemi_num = -1;
    int32_t ukemitime = 0;
    std::string out_effect_name;
};

class BTLVECTORSTATUS {
public:
    virtual ~BTLVECTORSTATUS() = default;

    int32_t number = 0;
    std::string name;
    int32_t tblcount = 0;
    int32_t prio_vector = 0;
    int32_t downprio_vector = 0;
    int32_t ko_vector = 0;
    int32_t counterhit_vector = -1;
    int32_t reflexhit_vector = -1;
    int32_t wallbound_vector = -1;
    int32_t downhit_vector = 0;
    int32_t hitflag_on = 0;
    int32_t hitflag_set = -1;
    int32_t hitflag_check = -1;
    int32_t hitflag_vector = -1;
    int32_t power = 0;
    std::string Finalize_Hit;
    std::string Finalize_Guard;
    int32_t isFailedGuardVec = 0;
    std::vector<BTLVECTORSTEP> tbl;
};

class BTLVECTORSET {
public:
    virtual ~BTLVECTORSET() = default;
    std::vector<BTLVECTOR> rows;
    std::vector<BTLVECTORSTATUS> statuses;
};

struct HIT_STOP_ENTRY {
    std::array<char, 32> name{};  // at most 31 bytes and a NUL
    int32_t value = 0;
    int32_t counterValue = 0;
};

struct HIT_STOP_LIST {
    static constexpr int kCapacity = 32;
    int32_t count = 0;
    std::array<HIT_STOP_ENTRY, kCapacity> entries{};

    // Adds an entry at the end; false (the entry dropped) when all 32 are taken. Names are cut
    // to 31 bytes.
    bool Append(std::string_view name, int32_t value, int32_t counterValue);
    // The entry at a position; null outside 0 .. count - 1.
    const HIT_STOP_ENTRY* At(int32_t index) const;
};

struct HIT_MARK {
    std::string name;
    std::string word;
    int32_t wordIndex = -1;
    int32_t limit = 0;
    std::string wordex;
    int32_t wordexIndex = -1;
};

struct HIT_MARK_LIST {
    enum Special { kGuard = 0, kGuardEx = 1, kCounterHit = 2, kSpare = 3 };
    std::vector<HIT_MARK> marks;
    std::array<HIT_MARK, 4> specials;

    // The built-in marks (26) and specials.
    void SetBuiltIn();
    // The mark of an attack's mark number; null outside the list.
    const HIT_MARK* Mark(int32_t number) const;
};

class BTL_VECTOR_TABLE {
public:
    int32_t loaded = 0;
    std::unique_ptr<BTLVECTORSET> set;
    std::unique_ptr<HIT_STOP_LIST> hitStops;
    std::unique_ptr<HIT_MARK_LIST> hitMarks;

    // Runs `path` in `vm` under the script name "VectorTable" and reads the three root slots.
    // False when the file does not run; the object then stays as it was.
    bool LoadVectorTableFromScript(ITableSource& vm, const char* path);
    void Release();
};

// The program's table; null before the first successful load.
BTL_VECTOR_TABLE* GetVectorTable();
// Loads "data/VectorTable.txt" through `vm`; on success the new table replaces the old one, on
// failure the old one stays (logged).
bool LoadVectorTable(ITableSource& vm);
// Installs a table (tests; null releases it).
void SetVectorTable(std::unique_ptr<BTL_VECTOR_TABLE> table);
void ReleaseVectorTable();

// Queries on the program's table: a missing table, the "none" status or a number outside the
// tables count as missing.
const BTLVECTORSTATUS* GetVectorStatus(uint32_t status);
const BTLVECTORSTATUS* FindVectorStatusByName(std::string_view name);
int32_t GetVectorStatusNumber(std::string_view name);
const BTLVECTORSTEP* GetVectorStep(uint32_t status, uint32_t step);
bool HasVectorStepFlag(uint32_t status, uint32_t step, uint32_t mask);
BTLVECTOR GetVectorStepRow(uint32_t status, uint32_t step);
int32_t GetVectorStepUkemiTime(uint32_t status, uint32_t step);
int32_t GetVectorStepReturnValue(uint32_t status, uint32_t step);
int32_t GetVectorStepReturnTime(uint32_t status, uint32_t step);
int32_t GetVectorStepTime(uint32_t status, uint32_t step);
const std::string* GetVectorStepOutEffect(uint32_t status, uint32_t step);
const std::string* GetVectorStatusName(uint32_t status);
int32_t GetVectorStatusPower(uint32_t status);
int32_t IsFailedGuardVector(uint32_t status);
int32_t GetVectorTblCount(uint32_t status);
int32_t GetHitflagOn(uint32_t status);
int32_t GetHitflagSet(uint32_t status);
int32_t GetHitflagCheck(uint32_t status);
int32_t GetHitflagVector(uint32_t status);
int32_t GetKoVector(uint32_t status);
int32_t GetCounterhitVector(uint32_t status);
int32_t GetReflexhitVector(uint32_t status);
int32_t GetWallboundVector(uint32_t status);
int32_t GetDownhitVector(uint32_t status);
int32_t PickPriorityVector(int32_t a, int32_t b);
const HIT_STOP_LIST* GetHitStopList();
const HIT_MARK_LIST* GetHitMarkList();
