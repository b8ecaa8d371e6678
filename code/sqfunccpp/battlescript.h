// The battle script host: the one long-lived script VM of the game (2048 stack slots), its print
// hook, and the registration sequence that binds every battle table and loads the common battle
// scripts and the computer opponent's base script.
#pragma once

#include "code/squirrelfunc/sqsquirrel.h"

class BattleScriptHost {
public:
    BattleScriptHost() = default;
    // Leaves the controllers and move lists alone: the program calls Destroy before they end.
    ~BattleScriptHost();
    BattleScriptHost(const BattleScriptHost&) = delete;
    BattleScriptHost& operator=(const BattleScriptHost&) = delete;

    // Makes the VM once (the created flag is set even when opening failed) and installs
    // BattleScriptPrint as its print function and as the default of every later VM.
    void Create();
    // The registration sequence: tables, classes and constants, then "BattleInit",
    // "BattleScript" and "_com_base_" (each only when the one before it loaded).
    void RegisterAll();
    void CollectGarbage();
    // Releases the computer controllers and the move lists that hold the VM's functions, then
    // the VM; a host not created is left as it is.
    void Destroy();

    [[nodiscard]] int IsCreated() const { return created_; }
    [[nodiscard]] CSquirrel* GetSquirrel() const { return squirrel_.get(); }

private:
    int created_ = 0;
    std::unique_ptr<CSquirrel> squirrel_;
};

BattleScriptHost& GetBattleScriptHost();
// Script output and error reports of the battle VM and of every VM made after it: the log.
void BattleScriptPrint(HSQUIRRELVM vm, const SQChar* format, ...);
// Create, RegisterAll and the vConst constants again; 1.
int ReloadBattleScriptData();

// The game-data steps: the host's VM stays; loading runs Create and RegisterAll (true when the
// two battle scripts loaded) and makes the move lists of the fighters the program battle's script
// host; the constants step registers vConst.
void ReleaseBattleScript();
bool LoadBattleScript();
void RegisterBattleConstants();

// The system sound-effect list "normal_se" from "./se/normal_se_list.txt", its list script reading
// the parameters {a fresh draw of the battle random generator, 30 zeros, -1} through
// SeFunc.GetParam; 1, also when the file is missing (no list is built then).
int LoadNormalSeListWithParams();
