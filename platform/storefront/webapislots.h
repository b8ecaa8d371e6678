// A table of eight request slots that a layer of the online code keeps on the game thread: each
// slot owns at most one request of a kind, an issued flag (set from the moment a request is
// started in it until the slot is released) and the last result word read from its request.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/storefront/npwebapi.h"

class CWebApiSlotTable {
public:
    static constexpr int32_t kSlots = 8;

    // The value every request is started with, and the one copied into each new request.
    uint32_t startUser = 0;
    int32_t requestValue = 0;

    // Ends and deletes the slot's request, sets the issued flag, puts the new request in the slot
    // with its kind and starts it: true when it started, else the slot result is its result word.
    bool Start(int32_t slot, int32_t kind, std::unique_ptr<CNpCppWebApiBase> request);
    // False when nothing was issued; true while the request runs; once it ended the slot result
    // becomes its result word (-1 without a request).
    bool Poll(int32_t slot);
    [[nodiscard]] int32_t Result(int32_t slot) const;
    [[nodiscard]] bool Issued(int32_t slot) const;
    [[nodiscard]] int32_t Kind(int32_t slot) const;
    [[nodiscard]] CNpCppWebApiBase* Request(int32_t slot) const;
    // Ends and deletes the request (kind 0) and clears the issued flag; the result is kept.
    void Release(int32_t slot);
    // Aborts, ends and deletes every request and clears every issued flag.
    void ReleaseAll();

private:
    struct Slot {
        int32_t kind = 0;
        std::unique_ptr<CNpCppWebApiBase> request;
        bool issued = false;
        int32_t result = -1;
    };
    static bool InRange(int32_t slot) { return slot >= 0 && slot < kSlots; }
    Slot slots_[kSlots];
};
