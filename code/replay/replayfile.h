// A replay: the record of one match. A header (who played which character in which colour, on
// which stage, to which music, under which rules, when, who won) and one input block per round
// (the random-generator states at the round's start, each side's round record and run-length coded
// inputs of the four player slots).
//
// Three byte forms: the file form (little-endian, ".rep" files and the replay save data), the
// snapshot form (big-endian, inside the whole-battle snapshot so a rollback also rolls the
// recording back) and a header-only check of a file's first 20 bytes. Files are outside input:
// every count is bounded by the bytes that are left, and a file that ends early loads nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytestream.h"

constexpr uint32_t kReplayVersion = 0xC0000003u;
constexpr char kReplayTag[] = "QTRXReplayFile";
constexpr int kReplayStreamCount = 4;
constexpr int kReplayRunMax = 248;
constexpr uint32_t kReplayMaxBlockCount = 0x1E00000u;
constexpr size_t kReplayFileHeaderSize = 220;
constexpr size_t kReplaySnapshotHeaderSize = 228;
constexpr size_t kReplayRoundBlockSize = 2960;
constexpr size_t kReplaySideRoundSize = 1204;
constexpr size_t kReplayCharaRoundSize = 136;
constexpr int kReplayInfoWords = 256;  // 1,024 bytes of a side's carried battle information
// The smallest block of the file form: its words, four empty streams and the round block.
constexpr size_t kReplayMinFileBlockSize = 140 + 4 * 4 + kReplayRoundBlockSize;
// Elements of a stream kept in the snapshot form (the rest keep their contents on a load).
constexpr size_t kReplaySnapshotElements = 60;

// One element: an input code (bits 0-3 the direction, bits 4-7 the four buttons) held for `run`
// frames (1-248).
struct REPLAY_INPUT_ELEMENT {
    uint8_t code = 0;
    uint8_t run = 0;
    bool operator==(const REPLAY_INPUT_ELEMENT&) const = default;
};

// The code of a battle input word (direction in the low nibble, buttons in bits 24-27) and back.
uint8_t ReplayCodeFromInputWord(uint32_t word);
uint32_t InputWordFromReplayCode(uint8_t code);

class REPLAY_INPUT_STREAM {
public:
    // Recording: extends the current element when it holds the same code and its run is below
    // 248, else appends a fresh element that becomes the current one.
    void Append(uint8_t code);
    // Playback: one frame consumed; past the end nothing changes but the frames counted.
    bool Step();
    // The element at the current index, or a zero element past the end.
    [[nodiscard]] REPLAY_INPUT_ELEMENT Current() const;
    // Sum of the run lengths, cached.
    uint32_t TotalFrames();
    void ResetCursor();
    void Clear();

    std::vector<REPLAY_INPUT_ELEMENT> elements;
    int32_t framesCounted = 0;
    int32_t totalFrames = 0;
    int32_t currentIndex = 0;
    int32_t elementProgress = 0;

    bool operator==(const REPLAY_INPUT_STREAM&) const = default;
};

struct REPLAY_SIDE_INFO {
    int32_t controller = 0;
    int32_t chara = 0;
    int32_t unstored = 0;  // not part of the file form
    uint32_t colorWord = 0;
    std::array<uint32_t, 8> customColor{};
    std::array<uint32_t, 8> reserved{};

    [[nodiscard]] int32_t ColorNumber() const { return int32_t(colorWord & 0xFFFFu); }
    [[nodiscard]] int32_t SelectionByte() const { return int32_t((colorWord >> 16) & 0xFFu); }
    bool operator==(const REPLAY_SIDE_INFO&) const = default;
};

struct REPLAY_FILE_HEADER {
    std::array<uint8_t, 16> tag{};
    uint32_t version = kReplayVersion;
    uint32_t reserved20 = 0;
    std::array<uint16_t, 6> date{};  // year, month, day, hour, minute, second
    uint32_t reserved36 = 0;
    int32_t winner = -1;
    int32_t stage = 0;
    int32_t music = 0;
    std::array<int32_t, 4> rules{2, 0, 2, 2};
    std::array<REPLAY_SIDE_INFO, 2> sides{};

    REPLAY_FILE_HEADER() { Reset(); }
    void Reset();
    // The file form accepts this version: the exact version with the tag, or another version that
    // has every bit of 0xC0000003 set (then the tag is not compared).
    [[nodiscard]] bool Accepted() const;
    bool operator==(const REPLAY_FILE_HEADER&) const = default;
};

struct REPLAY_SIDE_ROUND_RECORD {
    uint32_t size = kReplaySideRoundSize;
    int32_t count = 0;
    std::array<int32_t, 10> list{};
    uint32_t flags = 0x80000000u;
    std::array<uint32_t, 32> zero{};
    std::array<uint32_t, kReplayInfoWords> info{};
    bool operator==(const REPLAY_SIDE_ROUND_RECORD&) const = default;
};

struct REPLAY_CHARA_ROUND_RECORD {
    uint32_t size = kReplayCharaRoundSize;
    int32_t value = 0;
    std::array<uint32_t, 32> zero{};
    bool operator==(const REPLAY_CHARA_ROUND_RECORD&) const = default;
};

struct REPLAY_ROUND_BLOCK {
    uint32_t size = kReplayRoundBlockSize;
    uint32_t flag = 0;
    std::array<REPLAY_SIDE_ROUND_RECORD, 2> sides{};
    std::array<REPLAY_CHARA_ROUND_RECORD, 4> charas{};

    // The 2,960 bytes little-endian, and back (false for a short buffer).
    void ToBytes(std::span<uint8_t, kReplayRoundBlockSize> out) const;
    bool FromBytes(std::span<const uint8_t> in);
    bool operator==(const REPLAY_ROUND_BLOCK&) const = default;
};

struct REPLAY_INPUT_BLOCK {
    std::array<uint32_t, 32> rng{};
    uint32_t word32 = 0;
    std::array<uint32_t, 2> sideSlots{255, 255};
    REPLAY_ROUND_BLOCK round;
    std::vector<REPLAY_INPUT_STREAM> streams = std::vector<REPLAY_INPUT_STREAM>(kReplayStreamCount);
    int32_t framesPlayed = 0;  // not part of the file form

    // Frames played and word 32 zero, every stream emptied.
    void Clear();
    bool operator==(const REPLAY_INPUT_BLOCK&) const = default;
};

class CReplayFile {
public:
    CReplayFile();
    virtual ~CReplayFile() = default;

    void ResetHeader();

    // File form.
    int Serialize(bytes::ByteWriter& out) const;
    [[nodiscard]] std::vector<uint8_t> SerializeToBytes() const;
    // 1 loaded; 0 refused: a header not accepted (the list becomes one cleared block), a block
    // count of 31,457,280 or more (error text set, list untouched), or data that is damaged or ends
    // early (error text set, nothing changed).
    int LoadFromBuffer(bytes::ByteReader& in);
    // 0 also when the file cannot be opened (the replay is then unchanged).
    int LoadFromFile(const std::string& path);
    // 1 valid, -1 cannot open, -2 wrong tag, -3 wrong version.
    static int CheckFile(const std::string& path);
    void WriteHeader(bytes::ByteWriter& out) const;
    bool ReadHeader(bytes::ByteReader& in);
    bool CheckHeader(bytes::ByteReader& in);

    // Snapshot form (big-endian): block count, header, blocks. Load answers 0 (nothing changed)
    // for a short or inconsistent image.
    void SaveSnapshot(bytes::ByteWriter& out) const;
    size_t LoadSnapshot(bytes::ByteReader& in);

    // Blocks.
    REPLAY_INPUT_BLOCK& GetBlock(int index);
    REPLAY_INPUT_BLOCK* BlockAt(int index);
    [[nodiscard]] int BlockCount() const { return int(blocks_.size()); }
    void EnsureBlockCount(int count);
    void SetRoundBlock(int index, std::span<const uint8_t> bytes);
    int CopyRoundBlock(int index, std::span<uint8_t, kReplayRoundBlockSize> out) const;
    void ClearBlock(int index);
    void ClearBlocks();
    // Clears every block and empties the list.
    void RemoveBlocks();
    void ReserveBlocks(size_t n) { blocks_.reserve(n); }

    // The current block.
    REPLAY_INPUT_BLOCK* CurrentBlock() { return BlockAt(currentBlock); }
    [[nodiscard]] int32_t MaxFrames() const;
    void RecordInput(int column, uint8_t code);
    [[nodiscard]] REPLAY_INPUT_ELEMENT CurrentElement(int column) const;
    bool AdvanceAll();
    void ResetCurrentBlock();
    void ResetPlayback();

    REPLAY_FILE_HEADER header;
    int32_t currentBlock = 0;
    int32_t reserved = 0;
    std::string errorText;
    std::string path;

    [[nodiscard]] const std::vector<REPLAY_INPUT_BLOCK>& Blocks() const { return blocks_; }

private:
    std::vector<REPLAY_INPUT_BLOCK> blocks_;
};
