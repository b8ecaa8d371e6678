// The wait before a room member leaves the room screen for training: the owner has to know first,
// so that the member is marked busy and is not put into a fighter seat. The wait may ask the member
// first, gives up its seat claim, tells the owner (118, or 119 for the extra menu's training
// item) and waits for the owner's acknowledgement (120), showing the now-loading display meanwhile.
#pragma once

#include <cstdint>

class CNetworkRoom;

class CPlayerMatchStartTrainingWait {
public:
    enum : int32_t { kIdle = 0, kBegin = 1, kAsking = 2, kSending = 3, kWaitingOwner = 4, kFinished = 5 };
    static constexpr int32_t kLayer = 900;
    static constexpr int32_t kAskDialog = 106;

    virtual ~CPlayerMatchStartTrainingWait() = default;

    // The room screen's training asks first and then sends 118; the extra menu's training sends
    // 119 at once; a waiting training without the question sends 118 at once.
    enum class Kind : int32_t { kAskFirst = 0, kFromExtraMenu = 1, kWithoutQuestion = 2 };
    void Start(Kind startKind);
    // One step over the room; false once finished (or never started).
    bool Update(CNetworkRoom& room);
    void Draw() const;

    int32_t state = kIdle;
    Kind kind = Kind::kAskFirst;
    int32_t layer = 0;
    uint8_t active = 0;
    // Set when the owner's acknowledgement arrived.
    uint8_t acknowledged = 0;
    uint8_t cancel = 0;

private:
    void StepBegin(CNetworkRoom& room);
    void StepAsking(CNetworkRoom& room);
    void StepSending(CNetworkRoom& room);
    void ClaimNoSeat(CNetworkRoom& room);
};
