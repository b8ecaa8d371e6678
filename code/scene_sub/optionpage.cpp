/*
 * Runs and draws the option menu's button pages, and copies the controller page's two columns of
 * button settings from the system settings and back.
 */
#include "code/scene_sub/optionpage.h"

#include <cstring>

#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/padsetting.h"
#include "code/sceneproc/padstate.h"

int32_t CButtonPageBase::Update()
{
    // Once closing, the pad is no longer read, so cancel is reported only before that; the counter
    // stops at the fade's length.
    if (fade.closing) {
        if (fade.counter < fade.length) ++fade.counter;
        return 0;
    }
    CPadState s;
    s.ReadAll();
    return s.IsCancelPressed() ? -1 : 0;
}

void CButtonPageBase::Draw()
{
    CSceneWindowFrame frame;
    frame.x = centreX;
    frame.y = centreY;
    frame.width = width;
    frame.height = height;
    frame.scale = 1.0f;
    frame.colour = 0xFFFFFFFF;
    frame.layer = layer;
    DrawMenuWindowPlain(frame);
}

void CButtonPageBase::StartClosing()
{
    fade = OptionPageFade{1.0f, 0.0f, 0, 4, 1};
    modeWord = 3;
}

void COptionController::LoadColumns()
{
    for (int column = 0; column < 2; ++column) {
        const int32_t pad = columnPad[column];
        // A column whose pad is outside 0 to 3 keeps its buttons unchanged.
        if (pad >= 0 && pad < 4) std::memcpy(columnButtons[column], GetSystemSettingData().PadButtons(pad), 12);
    }
}

void COptionController::StoreColumns()
{
    for (int column = 0; column < 2; ++column) {
        const int32_t pad = columnPad[column];
        if (pad >= 0 && pad < 4) std::memcpy(GetSystemSettingData().PadButtons(pad), columnButtons[column], 12);
    }
}
