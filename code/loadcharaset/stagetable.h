// Stage tables of single-player runs: per player character, the ordered opponents with their
// stage, music, boss and hidden-stage markers and presentation overrides, read from
// "./BattleRes/BattleTable/battle_table_<short name>.txt". Opponents and stages left open (-1) are
// drawn at random, without repeats, from the characters and stages that are available.
#pragma once

#include <cstdint>

class CRandomGenerator;
class CTableValue;
class ITableSource;

constexpr int kStageTableMax = 100;

struct STAGE_TABLE_ENTRY {
    int32_t stageNo = 0;
    int32_t bg = 0;
    int32_t bgm = -1;
    int32_t enemy = 0;
    int32_t viewEnemy = 0;
    int32_t boss = 0;
    int32_t kakusi = 0;
    int32_t windemo = 0;
    int32_t color = -1;
    int32_t demo = -1;
    int32_t enemyType = -1;
    int32_t talkColour = 0;
    int32_t viewBg = 0;

    void Clear() { *this = STAGE_TABLE_ENTRY{}; }
};

// The stage list of one side (kept in its battle information record).
struct STAGE_TABLE {
    int32_t loaded = 0;
    int32_t count = 0;
    STAGE_TABLE_ENTRY entries[kStageTableMax];

    void Reset()
    {
        loaded = 0;
        count = 0;
    }
    void MakeSingleEntry();
    // Entry 0 becomes a cleared entry whose opponent the character select's `resolve` gives for
    // entry 0's opponent (keepOpponent) or for -1; without a resolver, that number itself.
    void ResetFirstEntry(bool keepOpponent, int32_t (*resolve)(int32_t chara) = nullptr);
    // The first count - 1 entries rotate so that `start` comes first; the last entry stays last.
    void RotateFrom(int32_t start);
};

// Per-key readers of an entry table.
int32_t ReadStageEntryCharaId(const CTableValue& table, const char* key);
int32_t ReadStageEntryTalkColour(const CTableValue& table);
STAGE_TABLE_ENTRY ReadStageEntry(const CTableValue& table, int32_t position);

class CBtlStageTableLoader {
public:
    CBtlStageTableLoader();
    virtual ~CBtlStageTableLoader() = default;
    // Element 0 of the named root table's List: InvalidCharaList and StageTable. False when the
    // table, List, its first element, or either list is missing. Lists longer than 100 are cut.
    virtual bool Load(ITableSource& vm, const char* tableName);

    int32_t invalidCount = 0;
    int32_t invalidChara[kStageTableMax] = {};
    int32_t len = 0;
    STAGE_TABLE_ENTRY entries[kStageTableMax];
};

// An exclusion list; -1 and duplicates are not added. It has room for every id a build adds (the
// table's entries, its invalid characters and the player's own), so none is ever dropped.
struct STAGE_TABLE_EXCLUSION {
    static constexpr int kCapacity = 2 * kStageTableMax + 1;
    int32_t count = 0;
    int32_t ids[kCapacity] = {};
    void Add(int32_t id);
    [[nodiscard]] bool Contains(int32_t id) const;
};

class CBtlStageTableMakeRandom {
public:
    struct Candidate {
        uint8_t used = 0;
        int32_t value = 0;
    };
    virtual ~CBtlStageTableMakeRandom() = default;
    virtual void Build(const STAGE_TABLE_EXCLUSION& excluded) = 0;

    void Append(int32_t value);
    void ClearUsed();
    // A random unused candidate (marked used), -1 when none is left.
    int32_t PickUnused(CRandomGenerator& random);

    int32_t count = 0;
    Candidate candidates[kStageTableMax];
};

class CBtlStageTableMakeBgNo final : public CBtlStageTableMakeRandom {
public:
    // Stages 1-70 that exist in the stage list, are available, not excluded from random choice by
    // the stage list, and not in `excluded`.
    void Build(const STAGE_TABLE_EXCLUSION& excluded) override;
};

class CBtlStageTableMakeCharaID final : public CBtlStageTableMakeRandom {
public:
    // Characters 0-70 that the character table lets be picked at random, available and not in
    // `excluded`.
    void Build(const STAGE_TABLE_EXCLUSION& excluded) override;
};

// What the stage tables ask of the battle status and the stage list. Until those install theirs:
// flags 0, no stage exists.
struct StageTableServices {
    int32_t (*stage01Flag)() = nullptr;
    int32_t (*bossRushTableId)() = nullptr;
    bool (*stageExists)(int32_t stage) = nullptr;
    bool (*isStageAvailable)(int32_t stage) = nullptr;
    bool (*isStageRandomExcluded)(int32_t stage) = nullptr;
};
void SetStageTableServices(const StageTableServices& services);
// The boss-rush table the mode chose (0: none).
int32_t CurrentBossRushTableId();

// The generator kept for battle set-up: the per-purpose generator the stage tables draw their random opponents and stages from.
constexpr int kBattleSetupGenerator = 0;
CRandomGenerator& GetBattleSetupRandom();

// The root table a stage-list kind reads; null above 7.
const char* GetStageTableName(int kind);
// 1 on success: the list holds the table with its open opponents and stages drawn.
int BuildStageTable(STAGE_TABLE& list, int kind, ITableSource& vm, int32_t chara, CRandomGenerator& random);
int BuildStageTable(STAGE_TABLE& list, int kind, ITableSource& vm, int32_t chara);
// Reads the file of character `chara` into the list; returns the loaded flag.
int32_t LoadStageTable(STAGE_TABLE& list, ITableSource& vm, int kind, int32_t chara);
// The battle information's set-up: a fresh script VM for the file, or one cleared entry for kind 3.
int32_t SetupStageTable(STAGE_TABLE& list, int kind, int32_t chara);
