/*
 * Turns replays into bytes and back in two forms, a little-endian file and a big-endian snapshot,
 * and keeps the list of input blocks that recording and playback work on. The Visit functions name
 * the fields of each record once, and the save or load archive passed to them decides the
 * direction. Recorded codes gather into runs in the streams of the current block; playback reads
 * the current element and then advances the cursors by a frame. The buffer loads fill local copies
 * and put them in place at the end, so data that breaks off leaves the old replay standing.
 */
#include "code/replay/replayfile.h"

#include <algorithm>
#include <cstring>

#include "librariesandsdks/dxtools/files/dxfile.h"

namespace {

// One field list drives saving and loading of each record: the archive either writes the field
// or reads it back, little-endian (file form) or big-endian (snapshot form).
template <bool Big>
struct SaveArchive {
    bytes::ByteWriter& w;
    static constexpr bool kLoading = false;
    void u32(const uint32_t& v) { Big ? w.u32be(v) : w.u32le(v); }
    void i32(const int32_t& v) { u32(reinterpret_cast<const uint32_t&>(v)); }
    void u16(const uint16_t& v) { Big ? w.u16be(v) : w.u16le(v); }
    void raw(const uint8_t* p, size_t n) { w.bytes(p, n); }
    // A run of words with one reservation: the round blocks carry over a thousand words each. The
    // snapshot form, saved with every rollback frame, turns them a few at a time.
    template <size_t N>
    void u32s(const std::array<uint32_t, N>& words)
    {
        uint8_t* p = w.reserve(4 * N);
        if constexpr (Big) {
            bytes::CopyWordsTurned(p, words.data(), N);
        } else {
            for (uint32_t v : words) {
                bytes::StoreU32LE(p, v);
                p += 4;
            }
        }
    }
    [[nodiscard]] bool ok() const { return true; }
};

template <bool Big>
struct LoadArchive {
    bytes::ByteReader& r;
    static constexpr bool kLoading = true;
    void u32(uint32_t& v) { v = Big ? r.u32be() : r.u32le(); }
    void i32(int32_t& v) { v = int32_t(Big ? r.u32be() : r.u32le()); }
    void u16(uint16_t& v) { v = Big ? r.u16be() : r.u16le(); }
    void raw(uint8_t* p, size_t n) { r.bytes(p, n); }
    // A run of words: the snapshot form, loaded with every rollback, turns them a few at a time;
    // a short image reads none of them (the load is then refused whole).
    template <size_t N>
    void u32s(std::array<uint32_t, N>& words)
    {
        if constexpr (Big) {
            const std::span<const uint8_t> in = r.span(4 * N);
            if (!in.empty()) bytes::CopyWordsTurned(words.data(), in.data(), N);
        } else {
            for (uint32_t& v : words) v = r.u32le();
        }
    }
    [[nodiscard]] bool ok() const { return r.ok(); }
};

template <class A, class W>
void Words(A& a, W& words)
{
    if constexpr (requires { a.u32s(words); }) {
        a.u32s(words);
    } else {
        for (auto& v : words) a.u32(v);
    }
}

// The header's words from the tag to the rules (offsets 0-67), shared by both forms.
template <class A, class H>
void VisitHeaderHead(A& a, H& h)
{
    // A save visits a const header, so the cast is needed for this one template to compile in both
    // directions; SaveArchive's raw takes a const pointer and does not write through it.
    a.raw(const_cast<uint8_t*>(h.tag.data()), h.tag.size());
    a.u32(h.version);
    a.u32(h.reserved20);
    for (auto& d : h.date) a.u16(d);
    a.u32(h.reserved36);
    a.i32(h.winner);
    a.i32(h.stage);
    a.i32(h.music);
    for (auto& r : h.rules) a.i32(r);
}

// A side record; the file form leaves out offset 8 (it keeps its value on a load).
template <class A, class S>
void VisitSideInfo(A& a, S& s, bool whole)
{
    a.i32(s.controller);
    a.i32(s.chara);
    if (whole) a.i32(s.unstored);
    a.u32(s.colorWord);
    Words(a, s.customColor);
    Words(a, s.reserved);
}

template <class A, class H>
void VisitHeader(A& a, H& h, bool whole)
{
    VisitHeaderHead(a, h);
    for (auto& s : h.sides) VisitSideInfo(a, s, whole);
}

// The round block; the file form writes a side record's size word always as 1,204.
template <class A, class R>
void VisitRoundBlock(A& a, R& rb, bool fileForm)
{
    a.u32(rb.size);
    a.u32(rb.flag);
    for (auto& s : rb.sides) {
        if constexpr (!A::kLoading) {
            const uint32_t size = fileForm ? uint32_t(kReplaySideRoundSize) : s.size;
            a.u32(size);
        } else {
            a.u32(s.size);
        }
        a.i32(s.count);
        // The whole list is visited whatever count says, which keeps the record at a fixed size.
        for (auto& v : s.list) a.i32(v);
        a.u32(s.flags);
        Words(a, s.zero);
        Words(a, s.info);
    }
    for (auto& c : rb.charas) {
        a.u32(c.size);
        a.i32(c.value);
        Words(a, c.zero);
    }
}

template <class A, class B>
void VisitBlockWords(A& a, B& b)
{
    Words(a, b.rng);
    a.u32(b.word32);
    Words(a, b.sideSlots);
}

// Bounds the element total a snapshot may state. Older elements that were left out have no bytes
// in the data, so the length of the input cannot check that number.
constexpr size_t kMaxSnapshotElements = size_t(1) << 22;

} // namespace

// ---- input codes ----

uint8_t ReplayCodeFromInputWord(uint32_t word)
{
    // Packs bits 24-27 into the high half of the byte and bits 0-3 into the low half; other bits
    // are lost. 0x01000006 becomes 0x16, while 0x16 becomes 0x06.
    return uint8_t(((word >> 24) & 0xFu) << 4 | (word & 0xFu));
}

uint32_t InputWordFromReplayCode(uint8_t code) { return (uint32_t(code / 16) << 24) + (code & 15u); }

// ---- streams ----

void REPLAY_INPUT_STREAM::Append(uint8_t code)
{
    // While recording, currentIndex must stand on the last element. A repeated code lengthens that
    // run up to the limit of 248, then a new element begins: 250 equal frames become runs of 248
    // and 2. A negative index turns into a huge size_t and so takes the push branch.
    const size_t at = size_t(currentIndex);
    if (!elements.empty() && at < elements.size() && elements[at].code == code && elements[at].run < kReplayRunMax) {
        ++elements[at].run;
    } else {
        elements.push_back({code, 1});
        currentIndex = int32_t(elements.size() - 1);
    }
    ++framesCounted;
    ++totalFrames;
}

// Moves the cursor by one frame. In a run of 2 the first call stays on the element and the second
// goes on to the next one. The call that finishes the last run still returns true; later calls
// return false and count nothing.
bool REPLAY_INPUT_STREAM::Step()
{
    if (currentIndex < 0 || size_t(currentIndex) >= elements.size()) return false;
    if (++elementProgress >= elements[size_t(currentIndex)].run) {
        elementProgress = 0;
        ++currentIndex;
    }
    ++framesCounted;
    return true;
}

REPLAY_INPUT_ELEMENT REPLAY_INPUT_STREAM::Current() const
{
    if (currentIndex < 0 || size_t(currentIndex) >= elements.size()) return {};
    return elements[size_t(currentIndex)];
}

// The file form holds no total, so the runs are summed on the first call and the result is kept.
// During recording, Append keeps the total up to date.
uint32_t REPLAY_INPUT_STREAM::TotalFrames()
{
    if (totalFrames == 0) {
        uint32_t sum = 0;
        for (const REPLAY_INPUT_ELEMENT& e : elements) sum += e.run;
        totalFrames = int32_t(sum);
    }
    return uint32_t(totalFrames);
}

void REPLAY_INPUT_STREAM::ResetCursor()
{
    framesCounted = 0;
    currentIndex = 0;
    elementProgress = 0;
}

void REPLAY_INPUT_STREAM::Clear()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<REPLAY_INPUT_ELEMENT>().swap(elements);
    totalFrames = 0;
    ResetCursor();
}

// ---- header and records ----

void REPLAY_FILE_HEADER::Reset()
{
    tag.fill(0);
    std::memcpy(tag.data(), kReplayTag, sizeof(kReplayTag) - 1);
    version = kReplayVersion;
    reserved20 = 0;
    date.fill(0);
    reserved36 = 0;
    winner = -1;
    stage = 0;
    music = 0;
    rules = {2, 0, 2, 2};
    sides = {};
}

// The exact version also needs a matching tag. Another version passes when it contains every bit
// of kReplayVersion, and then the tag is not looked at.
bool REPLAY_FILE_HEADER::Accepted() const
{
    if (version == kReplayVersion) {
        return std::memcmp(tag.data(), kReplayTag, sizeof(kReplayTag) - 1) == 0;
    }
    return (version & kReplayVersion) == kReplayVersion;
}

// The visitor must produce exactly kReplayRoundBlockSize bytes for the copy to fill the span, so a
// field added to VisitRoundBlock needs that constant changed too.
void REPLAY_ROUND_BLOCK::ToBytes(std::span<uint8_t, kReplayRoundBlockSize> out) const
{
    bytes::ByteWriter w;
    SaveArchive<false> a{w};
    VisitRoundBlock(a, *this, false);
    std::copy(w.data().begin(), w.data().end(), out.begin());
}

bool REPLAY_ROUND_BLOCK::FromBytes(std::span<const uint8_t> in)
{
    if (in.size() < kReplayRoundBlockSize) return false;
    bytes::ByteReader r(in.first(kReplayRoundBlockSize));
    LoadArchive<false> a{r};
    REPLAY_ROUND_BLOCK loaded;
    VisitRoundBlock(a, loaded, false);
    if (!r.ok()) return false;
    *this = loaded;
    return true;
}

// Drops the inputs, word32 and the frame count but leaves rng, sideSlots and the round record, so
// a cleared block still holds its round.
void REPLAY_INPUT_BLOCK::Clear()
{
    framesPlayed = 0;
    word32 = 0;
    for (REPLAY_INPUT_STREAM& s : streams) s.Clear();
}

// ---- the replay ----

CReplayFile::CReplayFile()
{
    errorText.reserve(256);
    ResetHeader();
}

void CReplayFile::ResetHeader() { header.Reset(); }

void CReplayFile::WriteHeader(bytes::ByteWriter& out) const
{
    SaveArchive<false> a{out};
    VisitHeader(a, header, false);
}

bool CReplayFile::ReadHeader(bytes::ByteReader& in)
{
    REPLAY_FILE_HEADER loaded = header;  // offset 8 of each side keeps its value
    LoadArchive<false> a{in};
    VisitHeader(a, loaded, false);
    if (!in.ok()) return false;
    header = loaded;
    return true;
}

bool CReplayFile::CheckHeader(bytes::ByteReader& in) { return ReadHeader(in); }

int CReplayFile::Serialize(bytes::ByteWriter& out) const
{
    WriteHeader(out);
    out.u32le(uint32_t(blocks_.size()));
    SaveArchive<false> a{out};
    for (const REPLAY_INPUT_BLOCK& b : blocks_) {
        VisitBlockWords(a, b);
        // The number of streams is not written; the loader counts on a newly made block having the
        // same number. Elements go out as run then code, the reverse of the snapshot form.
        for (const REPLAY_INPUT_STREAM& s : b.streams) {
            out.u32le(uint32_t(s.elements.size()));
            for (const REPLAY_INPUT_ELEMENT& e : s.elements) {
                out.u8(e.run);
                out.u8(e.code);
            }
        }
        VisitRoundBlock(a, b.round, true);
    }
    return 1;
}

std::vector<uint8_t> CReplayFile::SerializeToBytes() const
{
    bytes::ByteWriter out;
    Serialize(out);
    return out.take();
}

int CReplayFile::LoadFromBuffer(bytes::ByteReader& in)
{
    REPLAY_FILE_HEADER loaded = header;
    {
        LoadArchive<false> a{in};
        VisitHeader(a, loaded, false);
    }
    if (!in.ok()) {
        errorText = "replay file ends inside its header";
        return 0;
    }
    // A refused version swaps the block list for a single empty block, unlike the other failures
    // here, which keep the list. The header stays, and errorText is not set.
    if (!loaded.Accepted()) {
        blocks_.assign(1, REPLAY_INPUT_BLOCK{});
        return 0;
    }
    const uint32_t count = in.u32le();
    if (!in.ok()) {
        errorText = "replay file ends before its block count";
        return 0;
    }
    if (count >= kReplayMaxBlockCount) {
        errorText = "リプレイファイルのサイズが大きすぎる";
        return 0;
    }
    // Every block takes at least kReplayMinFileBlockSize bytes: a count the file cannot hold is
    // refused before anything is allocated.
    if (size_t(count) > in.remaining() / kReplayMinFileBlockSize) {
        errorText = "replay file is shorter than its block count";
        return 0;
    }
    std::vector<REPLAY_INPUT_BLOCK> blocks(count);
    LoadArchive<false> a{in};
    for (REPLAY_INPUT_BLOCK& b : blocks) {
        VisitBlockWords(a, b);
        for (REPLAY_INPUT_STREAM& s : b.streams) {
            const uint32_t n = in.u32le();
            // An element takes two bytes, so a list of 5 needs 10 more. Checking this before the
            // resize keeps a wrong count from causing a large allocation.
            if (!in.ok() || size_t(n) > in.remaining() / 2) {
                errorText = "replay file is shorter than an input list";
                return 0;
            }
            s.elements.resize(n);
            for (REPLAY_INPUT_ELEMENT& e : s.elements) {
                e.run = in.u8();
                e.code = in.u8();
                // Append writes runs from 1 up to the limit. A run of 0 would still take one frame
                // in Step but add none to TotalFrames, so the two would disagree.
                if (e.run == 0 || e.run > kReplayRunMax) {
                    errorText = "replay file holds an input run outside 1-248";
                    return 0;
                }
            }
        }
        VisitRoundBlock(a, b.round, true);
        if (!in.ok()) {
            errorText = "replay file ends inside a round";
            return 0;
        }
        // A side's count word is kept as read, whatever it says: the list itself is a fixed ten words,
        // and playback takes at most ten of them.
    }
    header = loaded;
    blocks_ = std::move(blocks);
    currentBlock = 0;
    return 1;
}

int CReplayFile::LoadFromFile(const std::string& filePath)
{
    CDxFile file;
    // A file that does not open leaves path and errorText alone. Once the data has been read, path
    // changes even when the contents are refused.
    if (!file.OpenRead(filePath.c_str())) return 0;
    const uint32_t size = file.GetReadableSize();
    std::vector<uint8_t> data(size);
    if (size != 0 && !file.Read(data.data(), size, size)) {
        errorText = "replay file could not be read";
        return 0;
    }
    file.Close();
    bytes::ByteReader in(data);
    const int result = LoadFromBuffer(in);
    path = filePath;
    return result;
}

int CReplayFile::CheckFile(const std::string& filePath)
{
    CDxFile file;
    if (!file.OpenRead(filePath.c_str())) return -1;
    // Twenty bytes hold the 16-byte tag and the version after it; the zero fill gives a shorter
    // file defined contents to compare. Unlike Accepted, this check wants the version to match
    // exactly.
    std::array<uint8_t, 20> head{};
    const uint32_t size = std::min<uint32_t>(file.GetReadableSize(), 20);
    if (size > 0) file.Read(head.data(), uint32_t(head.size()), size);
    const size_t tagLength = bytes::FieldLength(head.data(), 16);
    if (std::string_view(reinterpret_cast<const char*>(head.data()), tagLength) != kReplayTag) return -2;
    if (bytes::LoadU32LE(head.data() + 16) != kReplayVersion) return -3;
    return 1;
}

// ---- snapshot form ----

void CReplayFile::SaveSnapshot(bytes::ByteWriter& out) const
{
    SaveArchive<true> a{out};
    out.u32be(uint32_t(blocks_.size()));
    VisitHeader(a, header, true);
    for (const REPLAY_INPUT_BLOCK& b : blocks_) {
        VisitBlockWords(a, b);
        out.u32be(uint32_t(b.streams.size()));
        out.i32be(b.framesPlayed);
        VisitRoundBlock(a, b.round, false);
        for (const REPLAY_INPUT_STREAM& s : b.streams) {
            for (int32_t v : {s.framesCounted, s.totalFrames, s.currentIndex, s.elementProgress}) out.i32be(v);
            // Stores just the newest elements together with the full count, which bounds the work
            // per stream in a long round. With 10 elements and a limit of 4, elements 6 to 9 would
            // go out.
            const size_t n = std::min(s.elements.size(), kReplaySnapshotElements);
            out.u32be(uint32_t(n));
            out.u32be(uint32_t(s.elements.size()));
            for (size_t i = s.elements.size() - n; i < s.elements.size(); ++i) {
                out.u8(s.elements[i].code);
                out.u8(s.elements[i].run);
            }
        }
    }
}

size_t CReplayFile::LoadSnapshot(bytes::ByteReader& in)
{
    const size_t start = in.position();
    const uint32_t count = in.u32be();
    if (!in.ok() || size_t(count) > in.remaining() / kReplaySnapshotHeaderSize + 1) return 0;
    REPLAY_FILE_HEADER loadedHeader;
    LoadArchive<true> a{in};
    VisitHeader(a, loadedHeader, true);
    // The stored tail of each stream goes over the current list, so the blocks start as they are.
    std::vector<REPLAY_INPUT_BLOCK> blocks = blocks_;
    blocks.resize(count);
    for (REPLAY_INPUT_BLOCK& b : blocks) {
        VisitBlockWords(a, b);
        const uint32_t streams = in.u32be();
        if (!in.ok() || streams > 64 || size_t(streams) * 16 > in.remaining()) return 0;
        b.streams.resize(streams);
        b.framesPlayed = in.i32be();
        VisitRoundBlock(a, b.round, false);
        for (REPLAY_INPUT_STREAM& s : b.streams) {
            for (int32_t* v : {&s.framesCounted, &s.totalFrames, &s.currentIndex, &s.elementProgress}) {
                *v = in.i32be();
            }
            const uint32_t n = in.u32be();
            const uint32_t total = in.u32be();
            if (!in.ok() || n > total || total > kMaxSnapshotElements || !in.has(size_t(n) * 2)) return 0;
            // Resizing keeps the older elements, which the snapshot does not carry. With a total
            // of 10 and 4 stored, 0 to 5 come from the current list, so the saved state returns
            // only if that part has not changed since the save.
            s.elements.resize(total);
            for (size_t i = total - n; i < total; ++i) {
                s.elements[i].code = in.u8();
                s.elements[i].run = in.u8();
            }
        }
        if (!in.ok()) return 0;
    }
    header = loadedHeader;
    blocks_ = std::move(blocks);
    return in.position() - start;
}

// ---- blocks ----

REPLAY_INPUT_BLOCK& CReplayFile::GetBlock(int index)
{
    // A negative index means block 0, and an index past the end grows the list. Growth can move
    // the blocks, so references and pointers taken earlier must not be used after it.
    const size_t at = size_t(std::max(index, 0));
    if (blocks_.size() <= at) blocks_.resize(at + 1);
    return blocks_[at];
}

REPLAY_INPUT_BLOCK* CReplayFile::BlockAt(int index)
{
    if (index < 0 || size_t(index) >= blocks_.size()) return nullptr;
    return &blocks_[size_t(index)];
}

void CReplayFile::EnsureBlockCount(int count)
{
    if (count > 0 && blocks_.size() < size_t(count)) blocks_.resize(size_t(count));
}

void CReplayFile::SetRoundBlock(int index, std::span<const uint8_t> bytes)
{
    if (REPLAY_INPUT_BLOCK* b = BlockAt(index)) b->round.FromBytes(bytes);
}

int CReplayFile::CopyRoundBlock(int index, std::span<uint8_t, kReplayRoundBlockSize> out) const
{
    if (index < 0 || size_t(index) >= blocks_.size()) return 0;
    blocks_[size_t(index)].round.ToBytes(out);
    return 1;
}

void CReplayFile::ClearBlock(int index)
{
    if (REPLAY_INPUT_BLOCK* b = BlockAt(index)) b->Clear();
}

void CReplayFile::ClearBlocks()
{
    for (REPLAY_INPUT_BLOCK& b : blocks_) b.Clear();
}

void CReplayFile::RemoveBlocks()
{
    ClearBlocks();
    blocks_.clear();
}

int32_t CReplayFile::MaxFrames() const
{
    if (currentBlock < 0 || size_t(currentBlock) >= blocks_.size()) return 0;
    int32_t most = 0;
    // framesCounted holds frames recorded during recording and frames stepped during playback, so
    // the result follows whichever use the streams are in.
    for (const REPLAY_INPUT_STREAM& s : blocks_[size_t(currentBlock)].streams) most = std::max(most, s.framesCounted);
    return most;
}

void CReplayFile::RecordInput(int column, uint8_t code)
{
    if (column < 0 || column >= kReplayStreamCount || currentBlock < 0) return;
    // A block is added here when currentBlock is exactly one past the end. With 2 blocks,
    // currentBlock 2 adds one, while 3 finds none and the input is dropped.
    if (size_t(currentBlock) == blocks_.size()) blocks_.emplace_back();
    REPLAY_INPUT_BLOCK* b = BlockAt(currentBlock);
    if (!b || size_t(column) >= b->streams.size()) return;
    b->streams[size_t(column)].Append(code);
}

REPLAY_INPUT_ELEMENT CReplayFile::CurrentElement(int column) const
{
    if (currentBlock < 0 || size_t(currentBlock) >= blocks_.size()) return {};
    const REPLAY_INPUT_BLOCK& b = blocks_[size_t(currentBlock)];
    if (column < 0 || size_t(column) >= b.streams.size()) return {};
    return b.streams[size_t(column)].Current();
}

bool CReplayFile::AdvanceAll()
{
    REPLAY_INPUT_BLOCK* b = CurrentBlock();
    if (!b) return false;
    bool any = false;
    // Step stands to the left of || so that every stream moves; the other order would skip the
    // rest once one had returned true. framesPlayed goes on counting after all streams have ended.
    for (REPLAY_INPUT_STREAM& s : b->streams) any = s.Step() || any;
    ++b->framesPlayed;
    return any;
}

void CReplayFile::ResetCurrentBlock()
{
    errorText.clear();
    if (REPLAY_INPUT_BLOCK* b = CurrentBlock()) {
        b->framesPlayed = 0;
        for (REPLAY_INPUT_STREAM& s : b->streams) s.ResetCursor();
    }
}

void CReplayFile::ResetPlayback()
{
    errorText.clear();
    // Rewinds the cursors and frame counts of all blocks but keeps the elements and totals, so the
    // same replay can be played again from block 0.
    for (REPLAY_INPUT_BLOCK& b : blocks_) {
        b.framesPlayed = 0;
        for (REPLAY_INPUT_STREAM& s : b.streams) {
            s.ResetCursor();
        }
    }
    currentBlock = 0;
}
