/*
 * Hands out numbered elements from a fixed pool and finds them again by key or owner. Take marks
 * an element and adds it to inUse_ and keyed_; the release methods go through RemoveAt to undo
 * that and then clear the mark. The lists hold pointers into elements_, which therefore must not
 * be resized after construction. A separate counter supplies object ids.
 */
#include "network/rollback/objnum.h"

#include <algorithm>
#include <limits>

CObjNumManager::CObjNumManager() : elements_(size_t(kElementCount))
{
    inUse_.reserve(size_t(kElementCount));
    keyed_.reserve(size_t(kElementCount));
    freeKeys_.reserve(size_t(kElementCount));
    // The number is the element's fixed position; taking and releasing leave it alone.
    for (int32_t i = 0; i < kElementCount; ++i) elements_[size_t(i)].number = i;
}

// The lowest free number is given out first, and null is returned when the pool is used up.
CObjNumManager_Element* CObjNumManager::Take(int32_t group, uint32_t key, uint32_t owner)
{
    for (CObjNumManager_Element& e : elements_) {
        if (e.inUse) continue;
        e.inUse = 1;
        e.group = group;
        e.key = key;
        e.owner = owner;
        inUse_.push_back(&e);
        keyed_.push_back(&e);
        return &e;
    }
    return nullptr;
}

void CObjNumManager::RemoveAt(size_t at)
{
    if (at >= inUse_.size()) return;
    const uint32_t key = inUse_[at]->key;
    std::erase_if(keyed_, [key](const CObjNumManager_Element* e) { return e->key == key; });
    // Released keys are kept in release order, within the reserved capacity.
    if (freeKeys_.size() < freeKeys_.capacity()) freeKeys_.push_back(key);
    inUse_.erase(inUse_.begin() + std::ptrdiff_t(at));
}

void CObjNumManager::ReleaseGroup(int32_t group)
{
    // Walking backwards lets RemoveAt erase position i without shifting elements still to be
    // visited.
    for (size_t i = inUse_.size(); i-- > 0;) {
        CObjNumManager_Element* e = inUse_[i];
        // Group -1 matches every group.
        if (group != -1 && e->group != group) continue;
        RemoveAt(i);
        e->inUse = 0;
    }
}

// The pointer is looked up before it is followed, so null or an element already released gives
// false.
bool CObjNumManager::Release(CObjNumManager_Element* element)
{
    const auto it = std::find(inUse_.begin(), inUse_.end(), element);
    if (it == inUse_.end()) return false;
    RemoveAt(size_t(it - inUse_.begin()));
    element->inUse = 0;
    return true;
}

bool CObjNumManager::ReleaseByKey(uint32_t key)
{
    const auto it = std::find_if(inUse_.begin(), inUse_.end(), [key](const CObjNumManager_Element* e) { return e->key == key; });
    if (it == inUse_.end()) return false;
    return Release(*it);
}

// inUse_ is in the order of taking, so with several matches the one held longest is returned.
CObjNumManager_Element* CObjNumManager::FindByOwner(uint32_t owner) const
{
    const auto it = std::find_if(inUse_.begin(), inUse_.end(), [owner](const CObjNumManager_Element* e) { return e->owner == owner; });
    return it == inUse_.end() ? nullptr : *it;
}

void ReleaseAllObjectNumbers() { ObjNumManager().ReleaseGroup(-1); }
void ReleaseGroupOne() { ObjNumManager().ReleaseGroup(1); }

int32_t NextObjectId()
{
    int32_t& c = ObjectIdCounter();
    const int32_t id = c;
    // Restarts at 1 after the largest value, which avoids signed overflow and keeps 0 and negative
    // ids from following it.
    c = c == std::numeric_limits<int32_t>::max() ? 1 : c + 1;
    return id;
}
