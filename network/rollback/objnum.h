// Object numbers: a fixed set of 10,000 numbered elements made once, handed to the battle's
// dynamic objects and taken back one by one, by key, by group or all at once; and the wrapping
// id counter of new battle objects. Nothing is allocated after construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CObjNumManager_Element {
    int32_t number = 0;
    uint8_t inUse = 0;
    int32_t group = 0;
    uint32_t key = 0;    // the object it was taken for
    uint32_t owner = 0;  // the object the battle calls through it
};

class CObjNumManager {
public:
    static constexpr int32_t kElementCount = 10000;

    CObjNumManager();

    // The lowest free element, taken for the key in the group; null when all are in use.
    CObjNumManager_Element* Take(int32_t group, uint32_t key, uint32_t owner);
    // Every element in use of the group (-1: every group) is taken out and marked free.
    void ReleaseGroup(int32_t group);
    // True when the element was in the in-use list.
    bool Release(CObjNumManager_Element* element);
    bool ReleaseByKey(uint32_t key);
    // Removes position `at` of the in-use list, keeping the order of the others; its key leaves
    // the second list and joins the free keys.
    void RemoveAt(size_t at);
    CObjNumManager_Element* FindByOwner(uint32_t owner) const;

    const std::vector<CObjNumManager_Element*>& InUse() const { return inUse_; }
    const std::vector<uint32_t>& FreeKeys() const { return freeKeys_; }
    const CObjNumManager_Element& Element(int32_t number) const { return elements_[size_t(number)]; }

private:
    std::vector<CObjNumManager_Element*> inUse_;
    std::vector<CObjNumManager_Element*> keyed_;
    std::vector<uint32_t> freeKeys_;
    std::vector<CObjNumManager_Element> elements_;
};

// The match session context's manager and counter (matchcontextrecords.cpp).
CObjNumManager& ObjNumManager();
void ReleaseAllObjectNumbers();
void ReleaseGroupOne();

// The id of a new battle object: the counter's value, after which it moves on by 1, or to 1 when
// the next value would be negative.
int32_t NextObjectId();
int32_t& ObjectIdCounter();
