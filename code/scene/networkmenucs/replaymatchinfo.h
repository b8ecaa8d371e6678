// The record of a registered replay: the match and its two players as the replay board, the
// replay information dialog, the replay save and the playback all hold it, with its two forms.
// The in-memory image is 632 bytes, little-endian, and is copied whole into saved replays and the
// play buffer, so its offsets are fixed. The stored form (the blob that is uploaded and
// downloaded) is big-endian and packed: a 622-byte header, the replay's input data and the
// registration time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "network/profile/networkprofile.h"

// A date and time as the records store it: year, month, day of week (0 Sunday), day, hour,
// minute, second, milliseconds.
using ReplayRecordTime = std::array<uint16_t, 8>;

struct CReplayPlayerInfo {
    uint64_t accountId = 0;
    uint32_t cardWord0 = 0;
    uint16_t cardValue4 = 0;
    uint16_t cardValue5 = 0;
    uint32_t chara = 0;  // index into the character table
    std::array<uint32_t, 4> cardKey{};
    std::array<uint8_t, 3> cardPartFlags{};
    uint8_t spare = 0;
    std::array<uint32_t, 9> cardPartIds{};
    std::array<uint8_t, 32> name{};  // zero-terminated unless all 32 bytes are used
    uint32_t cardWord1 = 0;
    uint32_t carried112 = 0;
    uint32_t avatarKind = 0;
    uint64_t avatarValue = 0;
    std::array<uint32_t, 4> avatarValues{};
    std::array<uint32_t, 2> carried144{};
    uint32_t cardFlag = 0;

    // The name up to its terminator or the field's end.
    [[nodiscard]] std::string Name() const;
    // Copies the text cut to 31 bytes, zero-filled to the field.
    void SetName(const std::string& text);
    // The look the player's avatar wears: the colour number and the six custom colour values.
    [[nodiscard]] CNetworkCharaRecord AvatarLook() const;
};

struct CReplayMatchInfo {
    // The match kinds as the record stores them: offline, a rank match (two layouts), a room match,
    // and a room match without an uploader.
    enum : uint8_t { kOffline = 0, kRankMatch = 100, kRoomMatch = 101, kRoomMatchNoUploader = 102, kRankMatchOther = 103 };

    uint32_t version = 5;
    std::array<uint8_t, 256> reserved{};
    uint8_t kind = kOffline;
    uint8_t notOwn = 0;
    std::array<uint8_t, 2> sideMarkers{};  // 1 the uploader's (after decoding: the local user's) side, else 2
    uint64_t uploaderAccountId = 0;
    uint16_t uploaderNameFlag = 0;
    ReplayRecordTime date{};
    uint32_t dataLength = 0;
    uint8_t flag = 0;
    uint32_t valueA = 0;
    uint32_t highlightedSide = 0;  // 0 or 1 names a side; anything else names none
    uint32_t valueC = 0;
    std::array<CReplayPlayerInfo, 2> players;
};

namespace replaymatch {
constexpr std::size_t kImageSize = 632;
constexpr std::size_t kPlayerImageSize = 160;
constexpr std::size_t kPlayerStoredSize = 156;
constexpr std::size_t kBlobHeaderSize = 622;
constexpr std::size_t kBlobOverhead = kBlobHeaderSize + 16;  // header and registration time
constexpr uint32_t kVersion = 5;
constexpr uint32_t kInputDataLimit = 30720;
// Offsets in the in-memory image.
constexpr std::size_t kVersionAt = 0, kKindAt = 260, kNotOwnAt = 261, kSideMarkersAt = 262, kUploaderAt = 264,
                      kNameFlagAt = 272, kDateAt = 274, kLengthAt = 292, kFlagAt = 296, kValueAAt = 300,
                      kHighlightedSideAt = 304, kValueCAt = 308, kSide1At = 312, kSide2At = 472;
// Offsets in a player entry of the image.
constexpr std::size_t kPlayerCardWord0At = 8, kPlayerCharaAt = 16, kPlayerNameAt = 76;
}  // namespace replaymatch

// The 632-byte little-endian image.
std::array<uint8_t, replaymatch::kImageSize> WriteReplayMatchImage(const CReplayMatchInfo& info);
CReplayMatchInfo ReadReplayMatchImage(std::span<const uint8_t, replaymatch::kImageSize> image);

// Writes the blob: the header (the length field is the input data's size), the input data and the
// registration time. Returns its length (input + 638), or 0 with nothing written when the input
// passes 30,720 bytes or `out` cannot hold the blob.
std::size_t EncodeReplayBlob(const CReplayMatchInfo& info, std::span<const uint8_t> inputData,
                             const ReplayRecordTime& registered, std::span<uint8_t> out);

enum class ReplayBlobStatus {
    Ok,
    TooShort,       // fewer bytes than the header
    BadLength,      // more input declared than received or than the limit allows
    WrongVersion,   // only with the version check
};

// What a decoded blob gives: the record and its input data, used in place inside the blob.
struct DecodedReplayBlob {
    CReplayMatchInfo info;
    std::span<const uint8_t> inputData;
};

// Decodes the `blob` of the bytes received. The not-own flag becomes 1 when the viewed profile is
// not the local user's, and each side marker 1 for the side holding `localAccountId`, else 2. The
// registration time is not read back. Nothing is read past the blob's end; a refused blob leaves
// `out` unchanged.
ReplayBlobStatus DecodeReplayBlob(std::span<const uint8_t> blob, uint64_t localAccountId, bool viewedIsOwn,
                                  bool checkVersion, DecodedReplayBlob& out);
