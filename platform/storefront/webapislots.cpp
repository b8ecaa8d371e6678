#include "platform/storefront/webapislots.h"

bool CWebApiSlotTable::Start(int32_t slot, int32_t kind, std::unique_ptr<CNpCppWebApiBase> request)
{
    if (!InRange(slot)) return false;
    Slot& s = slots_[slot];
    Release(slot);
    s.issued = true;
    if (!request) {
        s.result = -1;
        return false;
    }
    request->ownerTag = requestValue;
    s.request = std::move(request);
    s.kind = kind;
    if (s.request->Start(startUser)) return true;
    s.result = s.request->Result();
    return false;
}

bool CWebApiSlotTable::Poll(int32_t slot)
{
    if (!InRange(slot) || !slots_[slot].issued) return false;
    Slot& s = slots_[slot];
    if (s.request && s.request->Poll()) return true;
    s.result = s.request ? s.request->Result() : -1;
    return false;
}

int32_t CWebApiSlotTable::Result(int32_t slot) const
{
    return InRange(slot) ? slots_[slot].result : -1;
}

bool CWebApiSlotTable::Issued(int32_t slot) const
{
    return InRange(slot) && slots_[slot].issued;
}

int32_t CWebApiSlotTable::Kind(int32_t slot) const
{
    return InRange(slot) ? slots_[slot].kind : 0;
}

CNpCppWebApiBase* CWebApiSlotTable::Request(int32_t slot) const
{
    return InRange(slot) ? slots_[slot].request.get() : nullptr;
}

void CWebApiSlotTable::Release(int32_t slot)
{
    if (!InRange(slot)) return;
    Slot& s = slots_[slot];
    // Finish lets the worker go; the request's destructor waits for it before the request goes.
    if (s.request) s.request->Finish();
    s.request.reset();
    s.kind = 0;
    s.issued = false;
}

void CWebApiSlotTable::ReleaseAll()
{
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (slots_[slot].request) slots_[slot].request->Abort();
        Release(slot);
    }
}
