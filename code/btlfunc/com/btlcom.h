// The computer opponent: one controller per battle player slot. Each battle frame the engine's
// input step runs the controller of every computer-controlled fighter; its reader plays the com
// data skill by skill and move by move and hands back a stick direction, buttons and an optional
// command id. The reader also rolls whether the next attack is guarded, draws the fighter's
// recoveries, wake-up and throw escape, and follows the training dummy settings and the lesson
// overrides.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "code/btlfunc/com/btlcomdata.h"
#include "code/btlfunc/com/btlcomstate.h"

// The current battle's twelve controllers, in player slot order; an index outside 0-11 gives null.
CBtlCom* GetBtlCom(int slot);
// The controller of a computer-controlled fighter with its reader, else null.
CBtlComDat_Reader* ComReaderOf(const CHARA_DATA& o);
void ReleaseAllBtlCom();
void ResetAllBtlCom();
// The round set-up: every controller's player and outputs, readers reset; each used player's
// reader reset again and its status block refreshed.
void SetupBtlComForRound();

// The stack of readers whose script functions run; the script functions act on the top one.
class CComStatusStack {
public:
    virtual ~CComStatusStack() = default;
    void Push(CBtlComDat_Reader* r) { entries_.push_back(r); }
    void Pop()
    {
        if (!entries_.empty()) entries_.pop_back();
    }
    [[nodiscard]] CBtlComDat_Reader* Top() const { return entries_.empty() ? nullptr : entries_.back(); }

private:
    std::vector<CBtlComDat_Reader*> entries_;
};
CComStatusStack& ComStatusStack();

class CComStatusStack_Auto {
public:
    explicit CComStatusStack_Auto(CBtlComDat_Reader* r) { ComStatusStack().Push(r); }
    virtual ~CComStatusStack_Auto() { ComStatusStack().Pop(); }
    CComStatusStack_Auto(const CComStatusStack_Auto&) = delete;
    CComStatusStack_Auto& operator=(const CComStatusStack_Auto&) = delete;
};

// The computer's part of the battle's input step for one fighter: the level, tutorial mode,
// stage count and dummy settings stored, then the controller run. False for a fighter without a
// controller.
bool RunComputerController(CHARA_DATA& fighter);

// Guard filters of the hit resolution (1: the guard may happen).
int CheckTrainingDummyGuard(CHARA_DATA& character, uint32_t attackBits, uint32_t extraBits, int guardType);
int CheckTutorialDummyGuard(CHARA_DATA& character, uint32_t attackBits, uint32_t extraBits);
// The hit resolution's question for a computer-controlled character: 1 = try to guard.
int ComWantsGuard(CHARA_DATA& character);
// The air recovery's timing draw, when a choice exists and no timer runs.
void RollAirRecoveryTiming(CBtlComDat_Reader& reader);

// What the hit resolution tells the reader after an attack against the character: guarded or
// hit (the guard roll is asked only when it was not already in a reaction), and the re-roll.
void NoteComAttackSuffered(CHARA_DATA& target, bool guarded, bool wasInReaction);
// The character's own attack (or effect object of it) was guarded or hit.
void NoteComAttackResult(CHARA_DATA& attacker, bool guarded);
// The reversal: the stored id taken and cleared (0 none); PutBackReversal returns it.
int32_t TakeComReversal(const CHARA_DATA& o);
void PutBackComReversal(const CHARA_DATA& o, int32_t id);

// The script interface: the BCom table, its status class and the 77 constants.
int RegisterComScriptApi(HSQUIRRELVM vm);
