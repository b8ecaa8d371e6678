// The room owner's rewrite of its game session's searchable description: the search attributes
// and properties (request slot 0) and the two custom data blocks (slots 1 and 2) of the joined-room
// manager, polled once a frame until done or failed.
#pragma once

#include <cstdint>

struct CRoomSettingDraft;
class CPlayerMatchRoomSettings;

class CSessionAttributeUpdate {
public:
    enum : int32_t { kIdle = 0, kRunning = 1, kDone = 2, kFailed = 3 };
    enum : int32_t { kSubIdle = 0, kSubRunning = 1, kSubDone = 2, kSubNothing = 3, kSubFailed = 4 };
    static constexpr int kRequests = 3;

    // full: every request again; otherwise only those not yet done (or with nothing to send).
    void Start(bool full, const CRoomSettingDraft& draft, const CPlayerMatchRoomSettings& settings);
    bool Update();
    [[nodiscard]] uint32_t DoneMask() const;
    [[nodiscard]] bool AllSettled() const;
    void SetFailed(int32_t code)
    {
        state = kFailed;
        result = code;
    }
    void SetDone() { state = kDone; }
    void SetRunning() { state = kRunning; }
    void Reset() { *this = CSessionAttributeUpdate(); }

    int32_t state = 0;
    int32_t result = 0;
    int32_t sub[kRequests] = {};
    uint8_t prepared = 0;
};

// The attribute update of the calling thread's session client (kept by its context, SessionClient()).
CSessionAttributeUpdate& SessionAttributeUpdate();
void UpdateSessionSearchAttributes(bool full, const CRoomSettingDraft& draft, const CPlayerMatchRoomSettings& settings);
