// The pad library's own tests: the scene id and the battle's mode and local side that the pad
// layer reads come from this fixture's record instead of the scene framework and the battle.
#pragma once

#include "code/padinput/padinput_testfixture.h"

class PadLayerTest : public PadInputFixture {
protected:
    // What the screens above would say; a fresh program's values (no scene, single play, side 0).
    struct Screen {
        int32_t sceneId = 0;
        int32_t battleMode = 0;
        int32_t localSide = 0;
    };

    PadLayerTest() : saved_(GetPadScreenReaders())
    {
        current_ = &screen;
        PadScreenReaders& readers = GetPadScreenReaders();
        readers.sceneId = [] { return current_->sceneId; };
        readers.battleMode = [] { return current_->battleMode; };
        readers.localSide = [] { return current_->localSide; };
    }
    ~PadLayerTest() override
    {
        GetPadScreenReaders() = saved_;
        current_ = nullptr;
    }

    Screen screen;

private:
    // The readers are plain function pointers; they reach the running test's record through this.
    static inline Screen* current_ = nullptr;
    PadScreenReaders saved_;
};
