// BMvDeb's process timer and the BSound table: timing script code with the steady clock, and
// battle scripts playing sound-effect list elements.
#pragma once

#include <cstdint>
#include <string>

#include "librariesandsdks/squirrel/squirrel.h"

class CProcTimer {
public:
    virtual ~CProcTimer() = default;
    virtual void Start();
    virtual void Stop();
    virtual double GetElapsedSeconds();
    virtual int64_t GetElapsedTicks();

protected:
    int64_t start_ = 0;
    int64_t end_ = 0;
    int64_t frequency_ = 0;
    std::string name_;
};

namespace BtlSqDebugCode {

// The script class ProcTimer: counts from construction; End freezes the time.
class PTClass : public CProcTimer {
public:
    PTClass() { CProcTimer::Start(); }
    PTClass(const PTClass&) = default;
    PTClass& operator=(const PTClass&) = default;
    ~PTClass() override;

    void End();
    void ReStart();
    void SetName(const char* name) { name_ = name ? name : ""; }
    float GetTime() const;
    void PrintTime_Int() {}
    float GetNowTime();
    void PrintNowTime_Int() {}
    void EndPrint_Off() { printAtEnd_ = 0; }
    [[nodiscard]] int IsEnded() const { return ended_; }

private:
    int ended_ = 0;
    int printAtEnd_ = 1;
};

}  // namespace BtlSqDebugCode

void RegisterBMvDebTable(HSQUIRRELVM vm);
void RegisterBSoundTable(HSQUIRRELVM vm);
