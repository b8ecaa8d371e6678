#include "code/scene_sub/netwidgets/netpagescroll.h"

#include <algorithm>

#include "code/padinput/padstate.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

bool StepNetworkPageScroll(int32_t& offset, const NetworkPageScrollInput& input, bool button4Blocks6)
{
    const int32_t before = offset;
    if (input.heldDirection == 2) offset = std::max(offset - kPageScrollStep, kPageScrollBottom);
    if (input.heldDirection == 8) offset = std::min(offset + kPageScrollStep, kPageScrollTop);
    const bool moveAudible = offset != before && input.menuDirection == input.heldDirection;

    if (input.button4Pressed && offset < kPageScrollTop) {
        offset = kPageScrollTop;
        return true;
    }
    const bool look6 = !(button4Blocks6 && input.button4Pressed);
    if (look6 && input.button6Pressed && offset > kPageScrollBottom) {
        offset = kPageScrollBottom;
        return true;
    }
    return moveAudible;
}

void ScrollNetworkPage(int32_t& offset, bool soundOnRepeat, bool button4Blocks6)
{
    CPadState pad;
    ReadMenuPad(pad);
    NetworkPageScrollInput input;
    input.heldDirection = DirectionByte(pad.Direction(), 0);
    input.button4Pressed = pad.Test(1u << 4, 1);
    input.button6Pressed = pad.Test(1u << 6, 1);
    CPadState menu;
    if (soundOnRepeat) ReadMenuPad(menu);
    else ReadMenuPadInput(menu);
    const uint8_t edge = DirectionByte(menu.Direction(), 1);
    input.menuDirection = edge == kNoDirectionEdge ? 0 : edge;
    if (StepNetworkPageScroll(offset, input, button4Blocks6)) PlayCursorSe();
}
