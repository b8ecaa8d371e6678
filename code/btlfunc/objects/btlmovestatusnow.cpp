/*
 * Takes a fresh snapshot of a live object's counters, pattern position and frame data, converted
 * to the widths MOVE_STATUS stores.
 */
#include "code/btlfunc/objects/btlmovestatusnow.h"

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/world/btlstopquery.h"

MOVE_STATUS ReadMoveStatus(const CHARA_DATA& o)
{
    MOVE_STATUS s;
    s.CharaNo = int16_t(o.charaNumber);
    s.CallCount = int16_t(o.frameUpdatePasses);
    s.FrameCallCount = int16_t(o.frameUpdateCalls);
    s.MvCount = o.updateCounters[1];
    s.MvCountFrame = o.updateCounters[2];
    s.isUpdate = int16_t(chara::CanUpdate(o) ? 1 : 0);
    s.isFrameUpdate = int16_t(o.player.ticks == 1 ? 1 : 0);
    s.DataPattern = int16_t(o.player.pattern);
    s.DataFrame = int16_t(o.player.frame);
    s.isLanding = int16_t(o.landed);
    // Progress in ten-thousandths: 0.5 becomes 5000. Sixteen bits hold progress up to 3.2767.
    s.DataDelayVal = int16_t(int32_t(o.player.progress * 10000.0f));
    s.DataDelay = int16_t(o.player.duration);
    // Counter hit and low life, each of the attack side (copied from the last target) and of the
    // object itself.
    s.flags = int16_t((o.counterHitCopy ? 1 : 0) | (o.counterHitByte ? 2 : 0) | (o.lowLifeMark ? 4 : 0) |
                      (o.lowLifeCopy ? 8 : 0));
    // With no current frame, FrameID and the four parameters keep their default of 0.
    if (const CJudraFrame* f = o.currentFrame) {
        s.FrameID = f->afid;
        s.Param0 = f->afpa[0];
        s.Param1 = f->afpa[1];
        s.Param2 = f->afpa[2];
        s.Param3 = f->afpa[3];
    }
    return s;
}
