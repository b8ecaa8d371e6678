// The application messages that room members send each other on their reliable channels: a
// big-endian 16-bit code and its payload. One table lists every code's fields in order; one writer
// and one bounded reader serve them all, so a message read from a peer is taken only when its
// bytes are exactly what its code lays down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The room messages' codes as they travel on the wire: each value is the code a peer sends.
enum class RoomMessageCode : uint16_t {
    kMemberHello = 0,
    kRoomPhase = 1,
    kMemberAdmitted = 2,
    kRoomMemberList = 3,
    kRoomSubstateReset = 4,
    kReadyState = 5,
    kSitOutToggle = 6,
    kRequestAck = 7,
    kRoomMemberStats = 8,
    kSelectUpdate = 9,
    kSelectState = 10,
    kMemberProfile = 11,
    kMemberProfileUpdate = 12,
    kRoomLogEntry = 101,
    kRoomMemberStatus = 103,
    kPlayerValueReport = 104,
    kPlayerValues = 105,
    kRoomClosing = 106,
    kMemberBroadcastValue = 107,
    kSeriesGameCount = 108,
    kPlayerResultReport = 109,
    kPlayerResultRelay = 110,
    kRoomReentryRequest = 111,
    kRoomReentryAccepted = 112,
    kRoomReentryNotice = 113,  // sent to every member on a re-entry; nobody acts on it
    kRoomSettings = 114,
    kRoomSettingsRevision = 115,
    kRoomSettingsRequest = 116,
    kRoomSettingsRevisionQuery = 117,
    kMemberAway = 118,
    kMemberAwayEntry = 119,
    kMemberAwayAck = 120,
    kMemberReturn = 121,
    kMemberReturnProfile = 122,
    kOwnerGrantRequest = 123,
    kMemberPhaseNotice = 124,
    kGameResult = 125,
    kRoomResetRequest = 126,
    kRoomResetDone = 127,
    kGameResultProcessRequest = 128,
    kGameResultProcessed = 129,
    kRoomRuleChanged = 130,
    kAllMembersReady = 131,
    kPlayerStartRequest = 132,
    kPlayerStartAccepted = 133,
    kPlayerStartCancel = 134,
    kSeriesResult = 137,
    kPlayerStanding = 138,
    kPlayersEven = 139,
    kMemberJoinProfile = 140,
    kMemberInfo = 141,
    kMemberInfoRequest = 142,
    kPlayerEntry = 143,
    kSetupStepDone = 144,
    kPlayerSlotValueReport = 145,
    kPlayerSlotValue = 146,
    kRoomReadyFirst = 147,
    kRoomReadySecond = 148,
    kRoomMark = 149,  // only noted in the room's flags
    kSideSwapRequest = 150,
    kSecondToFirst = 151,
    kFirstToSecond = 152,
    kAddSpectator = 153,
    kSpectatorAdded = 154,
    kSpectateRequest = 155,
    kSpectateAccepted = 156,
};

// The code's number as it is written on the wire.
constexpr uint16_t WireCode(RoomMessageCode code) { return static_cast<uint16_t>(code); }

enum class MessageFieldKind : uint8_t {
    kU8,
    kU16,
    kU32,
    kU64,
    kBytes,  // exactly `size` bytes
    kVar16,  // u16 length n (at most `size`), then n bytes
    kVar32,  // u32 length n (at most `size`), then n bytes
    kRows,   // the rest of the message: whole rows of `size` bytes, at most `max` rows
    kTail,   // the rest of the message: `size` to `max` bytes
};

struct MessageField {
    MessageFieldKind kind = MessageFieldKind::kU8;
    uint16_t size = 0;
    uint16_t max = 0;
};

struct MessageSpec {
    uint16_t code = 0;
    const char* name = "";
    std::vector<MessageField> fields;
    // Messages of the match channel carry their code as one byte followed by a 0 byte.
    bool matchChannel = false;
};

// The spec of a code (null for a code the catalogue lacks), and every spec in code order.
const MessageSpec* FindMessageSpec(uint16_t code);
const std::vector<MessageSpec>& MessageCatalogue();

// One field's value: numbers in `number`, byte fields (and the bytes of a length-prefixed field,
// rows and tails) in `bytes`.
struct MessageValue {
    uint64_t number = 0;
    std::vector<uint8_t> bytes;
};

struct AppMessage {
    uint16_t code = 0;
    std::vector<MessageValue> values;
};

// The message's bytes; nothing when the code is unknown or the values do not match its fields.
std::optional<std::vector<uint8_t>> EncodeAppMessage(const AppMessage& message);
// The message read from its bytes; nothing (and nothing read further) when the code is unknown
// or the bytes are not exactly its layout.
std::optional<AppMessage> DecodeAppMessage(const uint8_t* data, size_t size, bool matchChannel = false);
// The size a message of the code has, or 0 when its size depends on its payload.
size_t FixedMessageSize(uint16_t code);
