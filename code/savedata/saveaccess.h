// The save-file layer: a save block is a fixed-size record mirrored whole in one file under
// "./winsave". CSaveDataAccessDat describes where the block's bytes live (path and size); the
// CSaveDataAccess family binds a block to its description and moves it between memory and file.
//
// Reads go through the file layer (CDxFile). A write replaces the file atomically (a temporary
// file beside it, renamed over it), creating "./winsave" when it is missing, so a failed write
// leaves the old file whole. Block records are encoded field by field, little-endian, by their
// block classes (saveblocks.h): this layer only moves the encoded bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Where a block's bytes live: one file per block.
class CSaveDataAccessDat {
public:
    virtual ~CSaveDataAccessDat() = default;
    // The number of bytes moved between memory and file: the block's file size.
    [[nodiscard]] virtual uint32_t GetSize() const { return size_; }
    virtual void SetSize(uint32_t size) { size_ = size; }
    [[nodiscard]] virtual std::string GetPath() const { return {}; }
    virtual void SetPath(const char*) {}

private:
    uint32_t size_ = 0;
};

// The file form: the description keeps the path (at most 63 characters).
class CSaveDataAccessDat_Win : public CSaveDataAccessDat {
public:
    static constexpr size_t kPathCapacity = 64;
    [[nodiscard]] std::string GetPath() const override { return path_; }
    void SetPath(const char* path) override;

private:
    char path_[kPathCapacity] = {};
};

class CSaveDataAccess {
public:
    virtual ~CSaveDataAccess() = default;
    // Detaches a still-attached block (writing it), binds the description and reads; the block
    // counts as attached when the read returns non-zero. Returns the attached flag.
    virtual int Attach(CSaveDataAccessDat* description);
    // Writes the block when attached; the attached flag stays.
    virtual void Detach();
    virtual int Read() { return 0; }
    virtual int Write() { return 0; }

    [[nodiscard]] bool IsAttached() const { return attached_ != 0; }
    // Writes the block one last time when attached and clears the flag (program exit).
    void Release();

protected:
    int32_t attached_ = 0;
    CSaveDataAccessDat* description_ = nullptr;
};

// Blocks on files. Subclasses encode and decode their record.
class CSaveDataAccess_Win : public CSaveDataAccess {
public:
    // What the last read found.
    enum class FileState { kNotRead, kMissing, kRead, kWrongSize, kReadFailed };

    // Reads the described file into the record when it holds exactly the block's size. A missing
    // file keeps the record as it is; a file of another size or one that does not read whole is
    // not taken and is reported by GetFileState. Returns 1 in every case.
    int Read() override;
    // Encodes the record and replaces the file atomically. 0 (logged) when the file cannot be
    // written in full; the old file then stays as it was.
    int Write() override;

    [[nodiscard]] FileState GetFileState() const { return fileState_; }
    // The bytes the file holds as far as this block knows: what the last read took or the last
    // write put there (empty when neither happened).
    [[nodiscard]] const std::vector<uint8_t>& GetFileImage() const { return fileImage_; }

    // The record's file bytes.
    [[nodiscard]] std::vector<uint8_t> EncodeImage() const;
    // Takes a record from file bytes of exactly the block's size; false otherwise.
    bool DecodeImage(std::span<const uint8_t> bytes);

protected:
    [[nodiscard]] virtual uint32_t FileSize() const = 0;
    virtual void Encode(std::span<uint8_t> out) const = 0;
    virtual void Decode(std::span<const uint8_t> in) = 0;

    FileState fileState_ = FileState::kNotRead;
    std::vector<uint8_t> fileImage_;
};
