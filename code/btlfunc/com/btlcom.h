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
#include "code/btlfunc/com/btlcomreflexes.h"
#include "code/btlfunc/com/btlcomstate.h"

// The current battle's twelve controllers, in player slot order; an index outside 0-11 gives null.
CBtlCom* GetBtlCom(int slot);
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

// The script interface: the BCom table, its status class and the 77 constants.
int RegisterComScriptApi(HSQUIRRELVM vm);
