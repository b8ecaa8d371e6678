// The battle connection set-up: before an online battle the connection wait builds the list of
// rollback endpoints from what the match layer knows (who the two players are, which members
// watch, and each peer's address and storefront user id) and starts the rollback session from it,
// as a player or as a spectator.
#pragma once

#include <array>
#include <cstdint>

#include "librariesandsdks/ggpo/ggponet.h"

constexpr int32_t kRollbackLocalPort = 3658;
constexpr int32_t kRollbackMaxSpectators = 7;

// One peer: dotted IPv4 text, port (-1 when empty) and storefront user id (low word, high word).
struct RollbackEndpointDesc {
    char address[64] = {};
    int32_t port = -1;
    uint32_t idLow = 0, idHigh = 0;

    void Clear() { *this = RollbackEndpointDesc{}; }
    [[nodiscard]] uint64_t Id() const { return uint64_t(idHigh) << 32 | idLow; }
};
// Clears the description and fills it.
void SetRollbackEndpoint(RollbackEndpointDesc& endpoint, const char* address, int32_t port, uint32_t idLow,
                         uint32_t idHigh);
// "%u.%u.%u.%u" of a 32-bit address, lowest byte first.
void FormatRollbackAddress(char (&out)[64], uint32_t address);

struct RollbackSessionDesc {
    int32_t localPlayer = -1;  // 0 or 1 plays; any other value watches
    int32_t localPort = -1;
    int32_t frameDelay = 0;
    int32_t localSide = -1;
    RollbackEndpointDesc host;
    std::array<RollbackEndpointDesc, kRollbackMaxSpectators> spectators{};
    int32_t spectatorCount = 0;

    void Clear() { *this = RollbackSessionDesc{}; }
};
// Clears the description, sets the local port 3,658 and copies the values, the host and `count`
// spectators (at most 7).
void SetRollbackSessionDesc(RollbackSessionDesc& desc, int32_t localPlayer, int32_t frameDelay, int32_t localSide,
                            const RollbackEndpointDesc& host, const RollbackEndpointDesc* spectators, int32_t count);

// What the set-up reads of the room: its play order (member index per position, 0xFFFF empty) with
// each position's slot status (3: queued to play), the local member, the owner (0xFFFF none) and
// each member row's session address. The room protocol fills it; until then it stays empty.
// The calling thread's match session context keeps it (MatchSessionContext).
struct RollbackRoomView {
    static constexpr uint16_t kNone = 0xFFFF;
    int32_t count = 0;
    std::array<uint16_t, 9> order{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    std::array<uint8_t, 9> slotStatus{};
    uint16_t localMember = kNone;
    uint16_t owner = kNone;
    struct Address {
        bool readable = false;
        uint32_t ipv4 = 0;
        int32_t port = 0;
        uint64_t storeId = 0;
    };
    std::array<Address, 9> members{};

    // The play-order position of a member, -1 when it is not listed.
    [[nodiscard]] int32_t PositionOf(uint16_t member) const;
};
RollbackRoomView& GetRollbackRoomView();

// The local member plays: the network-battle flag is set and, in a rank match, the local battle
// side is 0 or 1; in a player match, the local member is at play-order position 0 or 1.
[[nodiscard]] bool IsLocalRollbackPlayer();

class CRollbackSessionSetup {
public:
    // Record use in a group: player build, room build, watch build, spare.
    enum : size_t { kPlayer = 0, kRoom = 1, kWatch = 2, kSpare = 3 };
    using Group = std::array<CRollbackSessionSetup, 4>;

    void Clear();
    // Clears the whole group, then runs the build the match calls for (player or room build when
    // the local member plays, else the watch build) and starts the session from it.
    static void Build(Group& group);
    // Starts the rollback session from the built description: a spectator session for a local
    // player index other than 0 and 1, else a player session with the players (and, for player 1,
    // the spectators).
    void StartSession();

    RollbackSessionDesc desc;
    const RollbackSessionDesc* built = nullptr;
    std::array<GGPOPlayer, 36> players{};

private:
    void BuildPlayer(Group& group);
    void BuildRoom();
    void BuildWatch();
};
