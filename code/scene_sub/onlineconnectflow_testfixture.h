// What tests of the online connect flow and of the screens that run it share: a sign-in dialog
// with a scripted answer, and a network dialog table with a row for every number.
#pragma once

#include <cstdint>
#include <string>

#include "code/scene_sub/netcommondialog.h"
#include "platform/storefront/logindialog.h"

// A sign-in dialog that answers on its third frame: its start result and its result word are
// scripted (by default it starts and signs in).
class ScriptedSignIn : public CPSNLogInDialogBase {
public:
    int32_t startResult = 0;
    int32_t answer = 1;
    int32_t updates = 0;
    int32_t Start(int32_t) override { return startResult; }
    void Update() override
    {
        if (++updates < 3) return;
        result = answer;
        status = 2;
        running = 0;
    }
    void Abort() override {}
};

// Rows for every dialog number; the notices 7, 9 and 87 have no choices.
inline std::string OnlineFlowDialogTable()
{
    std::string text;
    for (int number = 0; number < kNetworkDialogRows; ++number) {
        const bool notice = number == 7 || number == 9 || number == 87;
        text += std::string("0,") + (notice ? "eDlgType_NoMenu" : "eDlgType_Ok") + ",KEY_TEXT_NONE,row " +
                std::to_string(number) + ",\r\n";
    }
    return text;
}
