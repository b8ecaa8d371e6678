/*
 * Holds a current value beside a requested one: Request marks a change as waiting, Commit makes it
 * current, and Set overwrites both and drops whatever waits.
 */
#include "code/scene_sub/netwidgets/netrequestedvalue.h"

void CRequestedMenuValue::Set(int32_t v)
{
    current_ = v;
    requested_ = v;
    changed_ = 0;
}

int32_t CRequestedMenuValue::Commit()
{
    current_ = requested_;
    changed_ = 0;
    return current_;
}

void CRequestedMenuValue::Request(int32_t v)
{
    if (v == current_) return;
    requested_ = v;
    changed_ = 1;
}

void CRequestedMenuValue::Request(int32_t v, bool force)
{
    if (force) {
        Request(v);
        return;
    }
    Set(v);
}

CRequestedMenuValue& CRequestedMenuValue::Reset()
{
    Set(1);
    return *this;
}

void CRequestedIllustration::Request(int32_t v, bool force)
{
    // Unlike the base overload, an unforced request here waits for Commit instead of being set at
    // once. The method is not virtual, so a call through a base reference gets the base behaviour.
    if (!force && v == current_) return;
    requested_ = v;
    changed_ = 1;
}

CRequestedMenuValue& GetRequestedMenuBackground()
{
    static CRequestedMenuValue background;
    return background;
}

CRequestedIllustration& GetRequestedMenuIllustration()
{
    static CRequestedIllustration illustration;
    return illustration;
}
