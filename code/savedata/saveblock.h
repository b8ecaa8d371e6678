// What every save block shares: the head word, the check pattern after the fields, the range
// helpers, the field codec that one field list per record drives for both save and load, and the
// block base with its attach-and-check step.
#pragma once

#include <cstdint>
#include <span>

#include "code/savedata/saveaccess.h"
#include "base/bytestream.h"

constexpr uint32_t SaveBlockHeadWord = 0xFFF00000u;
constexpr size_t kCheckPatternSize = 512;

// Byte i of the pattern is (i x 7) XOR 0xFF, taken to 8 bits.
void FillCheckPattern(uint8_t (&pattern)[kCheckPatternSize]);
// Only the first two pattern bytes are ever tested.
bool HasCheckPattern(const uint8_t (&pattern)[kCheckPatternSize]);

// A word outside low..high (unsigned) becomes the default and the result is 0; inside, the result
// is 1 and with force the default is written anyway.
int ClampSettingRange(uint32_t& word, uint32_t low, uint32_t high, uint32_t defaultValue, bool force);
// The same for 0..100.
int ClampPercent(uint32_t& word, uint32_t defaultValue, bool force);

// The field codec: a record's Fields(io, record) lists its fields once, in file order.
class SaveFieldWriter {
public:
    explicit SaveFieldWriter(std::span<uint8_t> out) : out_(out) {}
    void u32(uint32_t v) { out_.u32le(v); }
    void i32(int32_t v) { out_.i32le(v); }
    void i64(int64_t v) { out_.u64le(uint64_t(v)); }
    void raw(const uint8_t* p, size_t n) { out_.bytes(p, n); }
    void raw(const char* p, size_t n) { out_.bytes(p, n); }
    [[nodiscard]] size_t position() const { return out_.position(); }

private:
    bytes::SpanWriter out_;
};

class SaveFieldReader {
public:
    explicit SaveFieldReader(std::span<const uint8_t> in) : in_(in) {}
    void u32(uint32_t& v) { v = in_.u32le(); }
    void i32(int32_t& v) { v = in_.i32le(); }
    void i64(int64_t& v) { v = int64_t(in_.u64le()); }
    void raw(uint8_t* p, size_t n) { in_.bytes(p, n); }
    void raw(char* p, size_t n) { in_.bytes(p, n); }
    [[nodiscard]] size_t position() const { return in_.position(); }

private:
    bytes::ByteReader in_;
};

// A save block: its record's file path, size and check live in the subclass.
class CSaveDataBlock : public CSaveDataAccess_Win {
public:
    // Describes the file, attaches when not yet attached (reading the file) and checks the record.
    // A block that is not attached, whose file does not have the block's size or whose check fails
    // gets its defaults, written at once, and the result is 0; the damaged file is first kept
    // beside it under a ".damaged" name and logged. Otherwise the block's in-place repair runs and
    // the result is 1. An already attached block is only checked again; when that check fails (a
    // copy from the system save image), the block takes back what its file holds and nothing is
    // written.
    int AttachAndCheck();

    [[nodiscard]] virtual const char* FilePath() const = 0;
    // Writes the defaults and the check pattern into the record.
    virtual void ResetRecord() = 0;

protected:
    // The block's test of its record; may repair fields it finds out of range.
    virtual bool CheckRecord() = 0;
    virtual void RepairRecord() {}

private:
    CSaveDataAccessDat_Win fileDescription_;
};

// The block of one record type. Record supplies kFilePath, kFileSize,
// Fields(io, record), Reset(), Check() and Repair().
template <class Record>
class CSaveDataBlockOf : public CSaveDataBlock {
public:
    CSaveDataBlockOf() = default;
    CSaveDataBlockOf(const CSaveDataBlockOf&) = delete;
    CSaveDataBlockOf& operator=(const CSaveDataBlockOf&) = delete;
    ~CSaveDataBlockOf() override { Release(); }

    [[nodiscard]] const char* FilePath() const override { return Record::kFilePath; }
    void ResetRecord() override { record.Reset(); }

    Record record;

protected:
    [[nodiscard]] uint32_t FileSize() const override { return Record::kFileSize; }
    void Encode(std::span<uint8_t> out) const override
    {
        SaveFieldWriter io(out);
        Record::Fields(io, record);
    }
    void Decode(std::span<const uint8_t> in) override
    {
        SaveFieldReader io(in);
        Record::Fields(io, record);
    }
    bool CheckRecord() override { return record.Check(); }
    void RepairRecord() override { record.Repair(); }
};
