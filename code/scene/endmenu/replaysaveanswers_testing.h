// For tests that save a replay from the end menu: the replay collection's save flow asks its
// questions through the message windows; while it runs each one is answered yes (up onto YES, then
// confirm) or acknowledged, and other windows read the pads.
#pragma once

#include "code/savedata/replaysavedata.h"
#include "code/scene_sub/scenedlgbase.h"

inline void AnswerReplaySaveWindows(CSceneDlgInput& input)
{
    static int32_t turn = 0;
    if (GetSaveDataReplay().State() == 1) {
        if (++turn % 2 == 0) input.direction = 8;
        else input.confirm = 1;
        return;
    }
    ReadSceneDlgPads(input);
}
