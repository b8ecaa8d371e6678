// The lists of players (or rooms) that a search found, as the result lists show them: up to 32
// entries, each eleven values (the first the entry's id, the second non-zero when the entry cannot
// be chosen), the player's card title, the player's character record and two more values. A view
// owns one list and remembers which source it was filled from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "code/scene/networkmenucs/netmenurecords.h"
#include "network/profile/networkprofile.h"

struct CNetworkResultEntry {
    static constexpr int32_t kValues = 11;
    enum : int32_t { kValueId = 0, kValueDisabled = 1 };

    std::array<int32_t, kValues> values = {-1, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1};
    CNetworkCardTitle title;
    int32_t titleValue = 0;
    CNetworkCharaRecord chara;
    int32_t lastValue = 0;

    void Clear() { *this = CNetworkResultEntry(); }
    [[nodiscard]] int32_t Id() const { return values[kValueId]; }
    [[nodiscard]] bool IsDisabled() const { return values[kValueDisabled] != 0; }
};

class CNetworkResultEntryList {
public:
    static constexpr int32_t kCapacity = 32;

    void Reset();
    // The entries emptied; the link stays.
    void ResetEntries();
    // False (and nothing kept) once the list holds 32 entries.
    bool Append(const CNetworkResultEntry& entry);

    [[nodiscard]] int32_t Count() const { return count_; }
    // The entry at `index`, null outside the entries held.
    [[nodiscard]] const CNetworkResultEntry* Entry(int32_t index) const;
    // What the list was filled from (itself when no source was given; null after a reset).
    [[nodiscard]] const void* Link() const { return link_; }
    void SetLink(const void* link) { link_ = link; }

private:
    std::array<CNetworkResultEntry, kCapacity> entries_{};
    int32_t count_ = 0;
    const void* link_ = nullptr;
};

class CNetworkResultListView {
public:
    CNetworkResultListView() : list_(std::make_unique<CNetworkResultEntryList>()) {}

    // Empties the list and links it to `source`, or to the list itself without one.
    void Attach(const CNetworkResultEntryList* source);
    void Reset();

    [[nodiscard]] const CNetworkResultEntryList* Source() const { return source_; }
    [[nodiscard]] CNetworkResultEntryList& List() { return *list_; }
    [[nodiscard]] const CNetworkResultEntryList& List() const { return *list_; }

private:
    const CNetworkResultEntryList* source_ = nullptr;
    std::unique_ptr<CNetworkResultEntryList> list_;
};
