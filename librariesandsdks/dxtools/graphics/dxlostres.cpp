/*
 * Carries registered resources across a device reset: ReleaseAll has the stored elements drop
 * their device objects, and RestoreAll has them made again.
 */
#include "librariesandsdks/dxtools/graphics/dxlostres.h"

#include <algorithm>

DxLostResList& DxLostResList::Instance()
{
    static DxLostResList list;
    return list;
}

void DxLostResList::Add(const DxLostRes_Element& element)
{
    // Elements that need no restore are ignored, so only resources lost by a reset take up an
    // entry.
    if (!element.NeedsRestore()) return;
    std::unique_ptr<DxLostRes_Element> clone(element.Clone());
    if (!clone) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    elements_.push_back(std::move(clone));
}

void DxLostResList::Remove(const DxLostRes_Element& element)
{
    // This is the same test as in Add, so the element must still report its need when it is
    // removed; call this before tearing down what it describes.
    if (!element.NeedsRestore()) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(),
                                   [&](const auto& e) { return e->IsSame(element) != 0; }),
                    elements_.end());
}

void DxLostResList::ReleaseAll()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Callbacks run while the vector is being walked, so they must not add or remove elements.
    for (auto& e : elements_) e->OnDeviceLost();
}

void DxLostResList::RestoreAll()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& e : elements_) e->OnDeviceReset();
}

size_t DxLostResList::Count() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return elements_.size();
}

size_t DxLostResList::CountSame(const DxLostRes_Element& element) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return size_t(std::count_if(elements_.begin(), elements_.end(),
                                [&](const auto& e) { return element.IsSame(*e) != 0; }));
}
