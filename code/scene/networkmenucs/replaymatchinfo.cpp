/*
 * Turns a replay's match record into its two byte forms and back. WalkRecord names the header
 * fields in order and calls WalkPlayer for both sides; handed a RecordWriter the walk produces
 * bytes, handed a RecordReader it fills the record, so the field order stands in one place. The
 * image functions are that walk alone, while EncodeReplayBlob and DecodeReplayBlob also deal with
 * the input data behind the header and with its limits.
 */
#include "code/scene/networkmenucs/replaymatchinfo.h"

#include <algorithm>
#include <cstring>

#include "base/bytestream.h"

namespace rm = replaymatch;

namespace {

// One walk over the record's fields serves all four directions: the image is little-endian with
// its alignment padding and a flag byte, the blob big-endian and packed with the flag as a word.
// A writer takes each field from the record, a reader puts it there.
class RecordWriter {
public:
    RecordWriter(std::span<uint8_t> out, bool blob) : w_(out), blob_(blob) {}
    void U8(const uint8_t& v) { w_.u8(v); }
    void U16(const uint16_t& v) { blob_ ? w_.u16be(v) : w_.u16le(v); }
    void U32(const uint32_t& v) { blob_ ? w_.u32be(v) : w_.u32le(v); }
    void U64(const uint64_t& v) { blob_ ? w_.u64be(v) : w_.u64le(v); }
    void Bytes(const uint8_t* v, size_t n) { w_.bytes(v, n); }
    // The padding is what makes a player entry 160 bytes in the image and 156 in the blob.
    void ImagePad(size_t n)
    {
        if (!blob_) w_.zeros(n);
    }
    // Takes 4 bytes in both forms, so it shifts no later offset. The blob keeps just zero or not
    // zero: a byte of 5 goes out as the word 1, while the image carries the 5 itself.
    void Flag(const uint8_t& v)
    {
        if (blob_) {
            w_.u32be(v != 0 ? 1 : 0);
        } else {
            w_.u8(v);
            w_.zeros(3);
        }
    }
    bytes::SpanWriter& writer() { return w_; }

private:
    bytes::SpanWriter w_;
    bool blob_;
};

// Mirrors RecordWriter's method names, since the walk templates call either class through them; a
// method added to one is needed in the other.
class RecordReader {
public:
    RecordReader(std::span<const uint8_t> in, bool blob) : r_(in), blob_(blob) {}
    void U8(uint8_t& v) { v = r_.u8(); }
    void U16(uint16_t& v) { v = blob_ ? r_.u16be() : r_.u16le(); }
    void U32(uint32_t& v) { v = blob_ ? r_.u32be() : r_.u32le(); }
    void U64(uint64_t& v) { v = blob_ ? r_.u64be() : r_.u64le(); }
    void Bytes(uint8_t* v, size_t n) { r_.bytes(v, n); }
    void ImagePad(size_t n)
    {
        if (!blob_) r_.skip(n);
    }
    void Flag(uint8_t& v)
    {
        if (blob_) {
            // The word is tested whole before it is narrowed: cutting 0x100 to a byte would give 0
            // and lose the flag.
            v = r_.u32be() != 0 ? 1 : 0;
        } else {
            v = r_.u8();
            r_.skip(3);
        }
    }
    bytes::ByteReader& reader() { return r_; }

private:
    bytes::ByteReader r_;
    bool blob_;
};

// The order of these calls is the format. Chara, for example, falls at 8 + 4 + 2 + 2 = 16 in an
// entry. Adding, dropping or moving a field shifts what follows it and makes stored replays
// unreadable.
template <class Io, class Player>
void WalkPlayer(Io& io, Player& p)
{
    io.U64(p.accountId);
    io.U32(p.cardWord0);
    io.U16(p.cardValue4);
    io.U16(p.cardValue5);
    io.U32(p.chara);
    for (auto& v : p.cardKey) io.U32(v);
    for (auto& v : p.cardPartFlags) io.U8(v);
    io.U8(p.spare);
    for (auto& v : p.cardPartIds) io.U32(v);
    io.Bytes(p.name.data(), p.name.size());
    io.U32(p.cardWord1);
    io.U32(p.carried112);
    io.U32(p.avatarKind);
    io.U64(p.avatarValue);
    for (auto& v : p.avatarValues) io.U32(v);
    for (auto& v : p.carried144) io.U32(v);
    io.U32(p.cardFlag);
    io.ImagePad(4);
}

// The header fields up to the players, then both players.
template <class Io, class Info>
void WalkRecord(Io& io, Info& info)
{
    io.U32(info.version);
    io.Bytes(info.reserved.data(), info.reserved.size());
    io.U8(info.kind);
    io.U8(info.notOwn);
    io.Bytes(info.sideMarkers.data(), info.sideMarkers.size());
    io.U64(info.uploaderAccountId);
    io.U16(info.uploaderNameFlag);
    for (auto& v : info.date) io.U16(v);
    // The date ends at 274 + 16 = 290. The image moves on to 292, a multiple of 4, for the length;
    // the blob puts the length at 290.
    io.ImagePad(2);
    io.U32(info.dataLength);
    io.Flag(info.flag);
    io.U32(info.valueA);
    io.U32(info.highlightedSide);
    io.U32(info.valueC);
    for (auto& p : info.players) WalkPlayer(io, p);
}

}  // namespace

std::string CReplayPlayerInfo::Name() const
{
    return std::string(reinterpret_cast<const char*>(name.data()), bytes::FieldLength(name.data(), name.size()));
}

CNetworkCharaRecord CReplayPlayerInfo::AvatarLook() const
{
    // The custom values are the 64-bit value's two halves, low first, then the four words.
    const int32_t values[6] = {int32_t(uint32_t(avatarValue)), int32_t(uint32_t(avatarValue >> 32)), int32_t(avatarValues[0]),
                               int32_t(avatarValues[1]),        int32_t(avatarValues[2]),           int32_t(avatarValues[3])};
    CNetworkCharaRecord look;
    look.Set(int32_t(avatarKind), values);
    return look;
}

void CReplayPlayerInfo::SetName(const std::string& text)
{
    // Clearing first leaves nothing of a longer earlier name behind a shorter one, and keeps the
    // last byte 0.
    name.fill(0);
    std::memcpy(name.data(), text.data(), std::min(text.size(), name.size() - 1));
}

std::array<uint8_t, rm::kImageSize> WriteReplayMatchImage(const CReplayMatchInfo& info)
{
    std::array<uint8_t, rm::kImageSize> out{};
    RecordWriter w(out, false);
    WalkRecord(w, info);
    return out;
}

CReplayMatchInfo ReadReplayMatchImage(std::span<const uint8_t, rm::kImageSize> image)
{
    CReplayMatchInfo info;
    RecordReader r(image, false);
    WalkRecord(r, info);
    return info;
}

std::size_t EncodeReplayBlob(const CReplayMatchInfo& info, std::span<const uint8_t> inputData,
                             const ReplayRecordTime& registered, std::span<uint8_t> out)
{
    const std::size_t total = rm::kBlobOverhead + inputData.size();
    if (inputData.size() > rm::kInputDataLimit || out.size() < total) return 0;
    // The length is set in a copy: the caller's record stays as it was, and the blob's field
    // matches the bytes that follow it whatever the caller had there.
    CReplayMatchInfo header = info;
    header.dataLength = uint32_t(inputData.size());
    RecordWriter w(out.first(total), true);
    WalkRecord(w, header);
    w.writer().bytes(inputData);
    for (uint16_t v : registered) w.writer().u16be(v);
    return total;
}

// The checks go from size to length to version, so a blob that fails two of them reports the
// earlier one.
ReplayBlobStatus DecodeReplayBlob(std::span<const uint8_t> blob, uint64_t localAccountId, bool viewedIsOwn,
                                  bool checkVersion, DecodedReplayBlob& out)
{
    if (blob.size() < rm::kBlobHeaderSize) return ReplayBlobStatus::TooShort;
    CReplayMatchInfo info;
    RecordReader r(blob.first(rm::kBlobHeaderSize), true);
    WalkRecord(r, info);
    // This count may include the registration time, which is not required. With 722 bytes received
    // it is 100, so a declared length of 100 passes and 101 does not.
    const std::size_t received = blob.size() - rm::kBlobHeaderSize;
    if (info.dataLength > rm::kInputDataLimit || info.dataLength > received) return ReplayBlobStatus::BadLength;
    if (checkVersion && info.version != rm::kVersion) return ReplayBlobStatus::WrongVersion;
    // The stored flag and markers were written from the uploader's point of view, so the viewer's
    // replace them.
    info.notOwn = viewedIsOwn ? 0 : 1;
    for (std::size_t side = 0; side < 2; ++side)
        info.sideMarkers[side] = info.players[side].accountId == localAccountId ? 1 : 2;
    out.info = info;
    // A view, not a copy: the caller's buffer must live as long as this span is used.
    out.inputData = blob.subspan(rm::kBlobHeaderSize, info.dataLength);
    return ReplayBlobStatus::Ok;
}
