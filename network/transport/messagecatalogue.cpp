/*
 * Turns application messages into bytes and back by walking a table of field lists, so a layout is
 * stated once and both directions follow it. The table is built on first use and stays unchanged
 * afterwards; the encoder, the decoder and the size query all find their spec in it by code.
 * Numbers travel big-endian, and a message that breaks its layout yields nothing rather than a
 * partial result. Room messages open with a two-byte code, match channel messages with a one-byte
 * code and a 0, and the decoder has to be told which form it is reading.
 */
#include "network/transport/messagecatalogue.h"

#include <algorithm>

namespace {

using K = MessageFieldKind;
using C = RoomMessageCode;

// The most bytes a member row channel carries in one message.
constexpr uint16_t kMemberMessageBytes = 497;
// Size of the fixed block that closes the profile, info and player entry messages. The variable
// part before it is capped by what this block leaves free.
constexpr uint16_t kEntryRecordBytes = 80;

MessageField F(K kind, uint16_t size = 0, uint16_t max = 0)
{
    return {kind, size, max};
}

// A field list under construction, with repeats.
struct Fields {
    // Add and Group return the object itself so that calls chain; the order of the calls is the
    // order of the fields on the wire.
    std::vector<MessageField> list;
    Fields& Add(K kind, uint16_t size = 0, uint16_t max = 0, int times = 1)
    {
        for (int i = 0; i < times; ++i) list.push_back(F(kind, size, max));
        return *this;
    }
    Fields& Group(const std::vector<MessageField>& group, int times)
    {
        for (int i = 0; i < times; ++i) list.insert(list.end(), group.begin(), group.end());
        return *this;
    }
};

// Entries are written in ascending code order by hand, as nothing sorts them. Changing a field's
// kind, order or count here changes what the encoder writes and what the decoder accepts, so both
// ends of a connection need the same table.
std::vector<MessageSpec> BuildCatalogue()
{
    std::vector<MessageSpec> c;
    auto add = [&](C code, const char* name, Fields f = {}) { c.push_back({WireCode(code), name, f.list, false}); };
    // The 48-byte card of the member profile and its update after their leading fields.
    const std::vector<MessageField> recordTail = {F(K::kU8),  F(K::kU16), F(K::kU16),     F(K::kU32),
                                                  F(K::kU64), F(K::kU16), F(K::kU16),     F(K::kU16),
                                                  F(K::kU16), F(K::kBytes, 4)};
    add(C::kMemberHello, "MSG_MEMBER_HELLO", Fields().Add(K::kU8));
    add(C::kRoomPhase, "MSG_ROOM_PHASE", Fields().Add(K::kU16, 0, 0, 2));
    add(C::kMemberAdmitted, "MSG_MEMBER_ADMITTED");
    add(C::kRoomMemberList, "MSG_ROOM_MEMBER_LIST",
        Fields()
            .Add(K::kU16, 0, 0, 2)
            .Add(K::kU32)
            .Add(K::kU8, 0, 0, 4)
            .Add(K::kU8, 0, 0, 2)
            .Group({F(K::kU16), F(K::kU8), F(K::kU8), F(K::kU16)}, 9)
            .Add(K::kU64, 0, 0, 8));
    add(C::kRoomSubstateReset, "MSG_ROOM_SUBSTATE_RESET");
    add(C::kReadyState, "MSG_READY_STATE", Fields().Add(K::kU8));
    add(C::kSitOutToggle, "MSG_SIT_OUT_TOGGLE");
    add(C::kRequestAck, "MSG_REQUEST_ACK", Fields().Add(K::kU32));
    // With no count ahead of them, the rows are measured by the message's length: 0 to 9 rows of
    // 48 bytes, so 2 to 434 bytes including the code.
    add(C::kRoomMemberStats, "MSG_ROOM_MEMBER_STATS", Fields().Add(K::kRows, 48, 9));
    // The tail may be 3 or 4 bytes, so the whole message is 6 or 7 bytes long.
    add(C::kSelectUpdate, "MSG_SELECT_UPDATE", Fields().Add(K::kU8).Add(K::kTail, 3, 4));
    add(C::kSelectState, "MSG_SELECT_STATE", Fields().Add(K::kU8, 0, 0, 9));
    {
        Fields f;
        f.Add(K::kU8, 0, 0, 3).Add(K::kU32, 0, 0, 2);
        f.Group(recordTail, 1).Add(K::kU32, 0, 0, 9).Add(K::kBytes, 64).Add(K::kU32);
        add(C::kMemberProfile, "MSG_MEMBER_PROFILE", f);
    }
    {
        Fields f;
        f.Add(K::kU8, 0, 0, 2).Add(K::kU32, 0, 0, 4).Add(K::kU8).Add(K::kU32, 0, 0, 2);
        f.Group(recordTail, 1).Add(K::kU32, 0, 0, 9).Add(K::kBytes, 64).Add(K::kU32, 0, 0, 2);
        add(C::kMemberProfileUpdate, "MSG_MEMBER_PROFILE_UPDATE", f);
    }
    add(C::kRoomLogEntry, "MSG_ROOM_LOG_ENTRY", Fields().Add(K::kU32, 0, 0, 2));
    add(C::kRoomMemberStatus, "MSG_ROOM_MEMBER_STATUS", Fields().Add(K::kBytes, 9));
    add(C::kPlayerValueReport, "MSG_PLAYER_VALUE_REPORT", Fields().Add(K::kU16).Add(K::kU32));
    add(C::kPlayerValues, "MSG_PLAYER_VALUES", Fields().Add(K::kU16).Add(K::kU32, 0, 0, 2));
    add(C::kRoomClosing, "MSG_ROOM_CLOSING");
    add(C::kMemberBroadcastValue, "MSG_MEMBER_BROADCAST_VALUE", Fields().Add(K::kU16).Add(K::kU32));
    add(C::kSeriesGameCount, "MSG_SERIES_GAME_COUNT", Fields().Add(K::kU32));
    add(C::kPlayerResultReport, "MSG_PLAYER_RESULT_REPORT", Fields().Add(K::kU32, 0, 0, 7));
    add(C::kPlayerResultRelay, "MSG_PLAYER_RESULT_RELAY", Fields().Add(K::kU32, 0, 0, 7));
    add(C::kRoomReentryRequest, "MSG_ROOM_REENTRY_REQUEST");
    add(C::kRoomReentryAccepted, "MSG_ROOM_REENTRY_ACCEPTED");
    add(C::kRoomReentryNotice, "MSG_ROOM_REENTRY_NOTICE");
    // The 12 bytes taken off are the code (2), the u16 (2), the u32 (4) and the length prefix (4).
    // That leaves 485 for the settings, and a full message is exactly 497 bytes.
    add(C::kRoomSettings, "MSG_ROOM_SETTINGS", Fields().Add(K::kU16).Add(K::kU32).Add(K::kVar32, kMemberMessageBytes - 12));
    add(C::kRoomSettingsRevision, "MSG_ROOM_SETTINGS_REVISION", Fields().Add(K::kU32));
    add(C::kRoomSettingsRequest, "MSG_ROOM_SETTINGS_REQUEST");
    add(C::kRoomSettingsRevisionQuery, "MSG_ROOM_SETTINGS_REVISION_QUERY");
    add(C::kMemberAway, "MSG_MEMBER_AWAY");
    add(C::kMemberAwayEntry, "MSG_MEMBER_AWAY_ENTRY");
    add(C::kMemberAwayAck, "MSG_MEMBER_AWAY_ACK");
    add(C::kMemberReturn, "MSG_MEMBER_RETURN", Fields().Add(K::kU16));
    // The 4 is the code and the u16 length. With the 80-byte block also set aside, the variable
    // part may reach 413 bytes: 4 + 413 + 80 = 497.
    add(C::kMemberReturnProfile, "MSG_MEMBER_RETURN_PROFILE",
        Fields().Add(K::kVar16, kMemberMessageBytes - 4 - kEntryRecordBytes).Add(K::kBytes, kEntryRecordBytes));
    add(C::kOwnerGrantRequest, "MSG_OWNER_GRANT_REQUEST");
    add(C::kMemberPhaseNotice, "MSG_MEMBER_PHASE_NOTICE", Fields().Add(K::kU16));
    add(C::kGameResult, "MSG_GAME_RESULT", Fields().Add(K::kU16));
    add(C::kRoomResetRequest, "MSG_ROOM_RESET_REQUEST");
    add(C::kRoomResetDone, "MSG_ROOM_RESET_DONE");
    add(C::kGameResultProcessRequest, "MSG_GAME_RESULT_PROCESS_REQUEST");
    add(C::kGameResultProcessed, "MSG_GAME_RESULT_PROCESSED");
    add(C::kRoomRuleChanged, "MSG_ROOM_RULE_CHANGED");
    add(C::kAllMembersReady, "MSG_ALL_MEMBERS_READY", Fields().Add(K::kU16));
    add(C::kPlayerStartRequest, "MSG_PLAYER_START_REQUEST");
    add(C::kPlayerStartAccepted, "MSG_PLAYER_START_ACCEPTED");
    add(C::kPlayerStartCancel, "MSG_PLAYER_START_CANCEL");
    add(C::kSeriesResult, "MSG_SERIES_RESULT", Fields().Add(K::kU16));
    add(C::kPlayerStanding, "MSG_PLAYER_STANDING", Fields().Add(K::kU16, 0, 0, 2));
    add(C::kPlayersEven, "MSG_PLAYERS_EVEN");
    add(C::kMemberJoinProfile, "MSG_MEMBER_JOIN_PROFILE",
        Fields().Add(K::kVar16, kMemberMessageBytes - 4 - kEntryRecordBytes).Add(K::kBytes, kEntryRecordBytes));
    // The leading u16 costs two more bytes than in the join and return profiles, so the variable
    // part ends at 411.
    add(C::kMemberInfo, "MSG_MEMBER_INFO",
        Fields().Add(K::kU16).Add(K::kVar16, kMemberMessageBytes - 6 - kEntryRecordBytes).Add(K::kBytes, kEntryRecordBytes));
    add(C::kMemberInfoRequest, "MSG_MEMBER_INFO_REQUEST", Fields().Add(K::kU16));
    add(C::kPlayerEntry, "MSG_PLAYER_ENTRY", Fields().Add(K::kU16).Add(K::kU32).Add(K::kBytes, kEntryRecordBytes));
    add(C::kSetupStepDone, "MSG_SETUP_STEP_DONE");
    add(C::kPlayerSlotValueReport, "MSG_PLAYER_SLOT_VALUE_REPORT", Fields().Add(K::kU32, 0, 0, 2));
    add(C::kPlayerSlotValue, "MSG_PLAYER_SLOT_VALUE", Fields().Add(K::kU32, 0, 0, 2));
    add(C::kRoomReadyFirst, "MSG_ROOM_READY_1", Fields().Add(K::kU16));
    add(C::kRoomReadySecond, "MSG_ROOM_READY_2", Fields().Add(K::kU16));
    add(C::kRoomMark, "MSG_ROOM_MARK");
    add(C::kSideSwapRequest, "MSG_SIDE_SWAP_REQUEST");
    add(C::kSecondToFirst, "MSG_SECOND_TO_FIRST");
    add(C::kFirstToSecond, "MSG_FIRST_TO_SECOND");
    add(C::kAddSpectator, "MSG_ADD_SPECTATOR", Fields().Add(K::kU16));
    add(C::kSpectatorAdded, "MSG_SPECTATOR_ADDED", Fields().Add(K::kU16));
    add(C::kSpectateRequest, "MSG_SPECTATE_REQUEST");
    add(C::kSpectateAccepted, "MSG_SPECTATE_ACCEPTED");
    // These two bypass `add`, which marks each entry as a room message. Their codes must fit in
    // one byte, and must differ from the room codes too, because the lookup goes by code alone and
    // returns the first match.
    c.push_back({176, "MSG_MATCH_READY_1", {}, true});
    c.push_back({177, "MSG_MATCH_READY_2", {}, true});
    return c;
}

// A result of 0 means the kind is not a plain number; FixedMessageSize relies on that to tell
// numbers from byte fields.
size_t NumberBytes(K kind)
{
    switch (kind) {
    case K::kU8: return 1;
    case K::kU16: return 2;
    case K::kU32: return 4;
    case K::kU64: return 8;
    default: return 0;
    }
}

// Writes the low `bytes` bytes, highest first: code 114 in two bytes becomes 0, 114. Bits above
// the width are not written, so 300 in one byte goes out as 44. The loop tests before it
// decrements because `i` is unsigned and could never drop below 0.
void PutNumber(std::vector<uint8_t>& out, uint64_t v, size_t bytes)
{
    for (size_t i = bytes; i-- > 0;) out.push_back(uint8_t(v >> (8 * i)));
}

// Reads back what PutNumber writes: 0, 114 gives 114. The caller must already have checked that
// `bytes` bytes are there, at most 8 of them.
uint64_t GetNumber(const uint8_t* p, size_t bytes)
{
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

}  // namespace

// A function-local static is initialised once even when several threads arrive together. Since the
// vector is not altered later, pointers into it from FindMessageSpec stay valid while the program
// runs.
const std::vector<MessageSpec>& MessageCatalogue()
{
    static const std::vector<MessageSpec> catalogue = BuildCatalogue();
    return catalogue;
}

const MessageSpec* FindMessageSpec(uint16_t code)
{
    for (const MessageSpec& s : MessageCatalogue()) {
        if (s.code == code) return &s;
    }
    return nullptr;
}

// Starts from the 2 bytes that both channels use for the code, then adds each field: kPlayerEntry
// is 2 + 2 + 4 + 80 = 88. A variable field makes the result 0, and so does an unknown code, so 0
// alone doesn't tell the two apart.
size_t FixedMessageSize(uint16_t code)
{
    const MessageSpec* spec = FindMessageSpec(code);
    if (!spec) return 0;
    size_t size = 2;
    for (const MessageField& f : spec->fields) {
        if (const size_t n = NumberBytes(f.kind)) {
            size += n;
        } else if (f.kind == K::kBytes) {
            size += f.size;
        } else {
            return 0;
        }
    }
    return size;
}

std::optional<std::vector<uint8_t>> EncodeAppMessage(const AppMessage& message)
{
    const MessageSpec* spec = FindMessageSpec(message.code);
    // The counts must agree before the loop, which uses one index for both the fields and the
    // values.
    if (!spec || message.values.size() != spec->fields.size()) return std::nullopt;
    std::vector<uint8_t> out;
    if (spec->matchChannel) {
        out = {uint8_t(message.code), 0};
        return out;
    }
    PutNumber(out, message.code, 2);
    for (size_t i = 0; i < spec->fields.size(); ++i) {
        const MessageField& f = spec->fields[i];
        const MessageValue& v = message.values[i];
        const size_t n = v.bytes.size();
        switch (f.kind) {
        case K::kBytes:
            if (n != f.size) return std::nullopt;
            break;
        case K::kVar16:
        case K::kVar32:
            if (n > f.size) return std::nullopt;
            // The cap is itself a uint16_t, so a length that passed the check above fits the
            // two-byte prefix as well as the four-byte one.
            PutNumber(out, n, f.kind == K::kVar16 ? 2 : 4);
            break;
        case K::kRows:
            if (n % f.size != 0 || n / f.size > f.max) return std::nullopt;
            break;
        case K::kTail:
            if (n < f.size || n > f.max) return std::nullopt;
            break;
        // Plain numbers are complete once written, so `continue` skips the append below, which
        // serves the byte kinds only. A new byte kind needs its own case, or it would land here
        // and write nothing.
        default:
            PutNumber(out, v.number, NumberBytes(f.kind));
            continue;
        }
        out.insert(out.end(), v.bytes.begin(), v.bytes.end());
    }
    return out;
}

std::optional<AppMessage> DecodeAppMessage(const uint8_t* data, size_t size, bool matchChannel)
{
    if (data == nullptr || size < 2) return std::nullopt;
    if (matchChannel) {
        const MessageSpec* spec = FindMessageSpec(data[0]);
        if (!spec || !spec->matchChannel || size != 2 || data[1] != 0) return std::nullopt;
        return AppMessage{spec->code, {}};
    }
    const MessageSpec* spec = FindMessageSpec(uint16_t(GetNumber(data, 2)));
    // Match codes are refused in the two-byte form: 0, 176 finds a spec but is not a room message.
    if (!spec || spec->matchChannel) return std::nullopt;
    AppMessage message{spec->code, {}};
    size_t at = 2;
    // Keeps `at` from passing `size`, so `size - at` can't wrap. Comparing `n` with the remainder,
    // instead of adding it to `at`, also rules out overflow for a large `n`.
    auto take = [&](size_t n, std::vector<uint8_t>* into) {
        if (n > size - at) return false;
        if (into) into->assign(data + at, data + at + n);
        at += n;
        return true;
    };
    for (const MessageField& f : spec->fields) {
        MessageValue v;
        const size_t rest = size - at;
        switch (f.kind) {
        case K::kBytes:
            if (!take(f.size, &v.bytes)) return std::nullopt;
            break;
        case K::kVar16:
        case K::kVar32: {
            const size_t width = f.kind == K::kVar16 ? 2 : 4;
            if (rest < width) return std::nullopt;
            const uint64_t n = GetNumber(data + at, width);
            at += width;
            // The claimed length is held to the field's cap before anything is copied, so a prefix
            // of 4294967295 is refused without an allocation. `take` measures the remainder
            // afresh, because `rest` still counts the prefix just read.
            if (n > f.size || !take(size_t(n), &v.bytes)) return std::nullopt;
            break;
        }
        case K::kRows:
            // Takes all that remains, so this kind, like kTail, only works as the last field. For
            // 48-byte rows, 96 remaining bytes are two rows, while 50 leave 2 over and are
            // refused.
            if (rest % f.size != 0 || rest / f.size > f.max || !take(rest, &v.bytes)) return std::nullopt;
            break;
        case K::kTail:
            if (rest < f.size || rest > f.max || !take(rest, &v.bytes)) return std::nullopt;
            break;
        default: {
            const size_t n = NumberBytes(f.kind);
            if (rest < n) return std::nullopt;
            v.number = GetNumber(data + at, n);
            at += n;
        }
        }
        message.values.push_back(std::move(v));
    }
    // Refuses surplus bytes: a kReadyState message is 3 bytes, so a fourth would leave `at` at 3
    // and the message is dropped.
    if (at != size) return std::nullopt;
    return message;
}
