// The companion script of a talk: "_sq.txt" next to the talk script, run in the battle script VM,
// whose table "Talk" draws and times what the talk script alone cannot. Every function of the
// table is optional; without a loaded script nothing is called.
#pragma once

#include <cstdint>
#include <string>

#include "code/squirrelfunc/sqsquirrel.h"

class CTalkCompanionScript {
public:
    ~CTalkCompanionScript() { Unload(); }
    // "Finalize" of the script loaded before, then the file under the name "Talk" and its
    // "Initialize". False (no script; a compile error is logged) when it does not load.
    bool Load(const char* path);
    // "Finalize", then the script is dropped.
    void Unload();
    [[nodiscard]] bool IsLoaded() const { return handle_.IsLoaded() != 0; }

    void Update();
    void Render(int32_t x, int32_t y);
    // The script wait: 1 keeps the talk waiting; without a script the wait ends.
    int32_t Wait(int32_t n);
    void Call(int32_t n);
    // The table's function of that name without arguments, when it has one.
    void CallNamed(const char* function) { CallWith(function, nullptr, 0); }

private:
    int32_t CallWith(const char* function, const int32_t* arguments, int32_t count);
    // True while the VM the script was loaded into is still the battle VM.
    [[nodiscard]] bool VmAlive() const { return vm_ != nullptr && GetBattleScriptVM() == vm_; }

    CSqScriptHandle handle_;
    CSquirrel* vm_ = nullptr;
};

// The companion file of a talk script: its extension replaced by "_sq.txt".
std::string TalkCompanionPath(const std::string& scriptPath);
// Stores "TalkSqCallback" with "UseFileInSquirrel" in the battle VM's root table; false without
// that VM.
bool RegisterTalkSqCallback();
