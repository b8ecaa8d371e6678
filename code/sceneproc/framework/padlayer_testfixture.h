// Fixture of the screens' tests that drive the pad layer: the pad layer's base fixture with the
// scene record and the battle status it reads reset to what a fresh program has.
#pragma once

#include "code/padinput/padinput_testfixture.h"
#include "code/savedata/savedata.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

class PadLayerTest : public PadInputFixture {
protected:
    PadLayerTest()
    {
        GetSceneState() = SceneState{};
        GetBtlStatus().Reset();
        GetSoundEffectManagerState().mute = 0;  // set from the scene flag an earlier test left
    }
};
