// The small label beside a room floor figure that names the side (0 or 1) it fights for: it slides
// in from the floor's edge and fades in when the room gives that side an entry, and leaves again
// when the side changes or the entry goes.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene_sub/netwidgets/posmover.h"
#include "network/room/roommatchorder.h"

// The room's two side entries: a leading word, then per side a word, the kind (the seat's status
// in the play order, CRoomMatchOrder::kStatus...: a label shows for a present member and for a
// player) and a colour value 0-255.
struct CRoomSideEntries {
    struct Entry {
        int32_t word = 0;
        int32_t kind = 0;
        int32_t value = 0;
    };
    int32_t lead = 0;
    std::array<Entry, 2> sides{};
};

class CNetworkPlayerListParts {
public:
    enum : int32_t { kIdle = 1, kShowing = 2, kShown = 3, kHiding = 4 };
    static constexpr int32_t kY = 368;

    CNetworkPlayerListParts() { Clear(); }
    virtual ~CNetworkPlayerListParts() = default;

    void Clear();
    void Update(int32_t forSide, const CRoomSideEntries& entries);
    void Draw(const CRoomSideEntries& entries, int32_t layer);
    // The label's text colour: kind 1 greenish, kind 2 reddish, the entry's value the other channels.
    [[nodiscard]] static uint32_t LabelColour(int32_t kind, int32_t value, int32_t alpha);

    int32_t state = kIdle;
    int32_t side = -1;
    CNetworkMenuCommonMover xMover;
    CPosMover alphaMover;
    // What was shown, kept while the label leaves.
    CRoomSideEntries saved;

private:
    [[nodiscard]] bool MoversDone() const { return xMover.IsDone() && alphaMover.IsDone(); }
};
