// The system save image "SYS-DATA": 514,053 bytes holding the system save data (header, system
// setting record, progress fields), the network save block, the save buffer (player record, the
// seven save blocks, training settings and two further records, with a check) and the
// message-option record. Packing writes memory into an image; unpacking restores memory from one,
// taking older image versions (0..20) with defaults for what they lack.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr size_t kSystemSaveImageSize = 514053;
constexpr uint32_t kSystemSaveImageVersion = 21;
constexpr size_t kSaveBufferOffset = 351969;
constexpr size_t kSaveBufferSize = 162052;
constexpr size_t kMessageOptionOffset = 514021;
constexpr size_t kNetworkBlockOffset = 79585;

// The save buffer: the player record, the seven save blocks, the stored training settings, the
// lesson result area and the win-demo flag table, followed by a 4-byte check.
class CSaveDataBuffer {
public:
    CSaveDataBuffer();
    // Frees an earlier buffer and builds a new one (162,052 bytes); returns 1.
    int Build();
    void Release() { data_.clear(); }
    [[nodiscard]] uint32_t GetSize() const { return uint32_t(data_.size()); }
    [[nodiscard]] const uint8_t* GetData() const { return data_.empty() ? nullptr : data_.data(); }

private:
    std::vector<uint8_t> data_;
};

// The 4-byte check over bytes 0..length-5: the length taken to 16 bits, then the 16-bit sum,
// each low byte first.
void ComputeSaveBufferCheck(const uint8_t* data, size_t length, uint8_t (&check)[4]);
int VerifySaveBufferCheck(const uint8_t* data, size_t length, const uint8_t (&stored)[4]);

// Imports a save buffer: 0 when it is null or shorter than 162,052 bytes (nothing imported).
// Otherwise the pieces go into memory, the save blocks are tested again (a block copy that fails
// keeps what the block's file holds), and the result is -1 when the buffer's check does not verify,
// 0 when it does; the pieces stay imported either way.
int ImportSaveImage(const uint8_t* buffer, size_t length);

// The two story-message options kept at the end of the image.
class MessageOptionRecord {
public:
    static constexpr size_t kSize = 32;
    static constexpr uint32_t kMagic = 0xFDB97531;
    size_t Save(uint8_t* out) const;
    // Takes the options only when the record is well-formed; otherwise the defaults. Returns 32.
    size_t Load(const uint8_t* in);
    void Reset() { option0_ = 1; option1_ = 0; }
    [[nodiscard]] int32_t GetOption0() const { return option0_; }
    [[nodiscard]] int32_t GetOption1() const { return option1_; }
    void SetOption0(int32_t value) { option0_ = value; }
    void SetOption1(int32_t value) { option1_ = value; }
    [[nodiscard]] bool IsOption0Zero() const { return option0_ == 0; }
    [[nodiscard]] bool IsOption1One() const { return option1_ == 1; }

private:
    int32_t option0_ = 1;
    int32_t option1_ = 0;
};
MessageOptionRecord& GetMessageOptionRecord();

// Fills a 514,053-byte image from memory. A language number of 9 or more is packed as it is and
// then set to 0 in memory.
void PackSystemSaveImage(std::span<uint8_t, kSystemSaveImageSize> image);
// Restores memory from an image whose header has passed CheckSystemSaveImage.
void UnpackSystemSaveImage(std::span<const uint8_t, kSystemSaveImageSize> image, size_t settingLength);
inline void UnpackSystemSaveImage139(std::span<const uint8_t, kSystemSaveImageSize> image)
{
    UnpackSystemSaveImage(image, 139);
}

// Why an image read from a file is refused; kOk when it may be unpacked.
enum class SaveImageProblem { kOk, kWrongSize, kWrongTag, kWrongSizeWord, kWrongVersion };
// Tests the read bytes before anything is unpacked: the size, one of the two tags, the size word
// and a version 0..21. The save buffer's check is not among them: a buffer that fails it is still
// imported (see ImportSaveImage).
SaveImageProblem CheckSystemSaveImage(std::span<const uint8_t> bytes);
// Whether the save buffer's check in an image verifies.
[[nodiscard]] bool SaveBufferVerifies(std::span<const uint8_t, kSystemSaveImageSize> image);
const char* DescribeSaveImageProblem(SaveImageProblem problem);

// The boot-logo marker of the header: 2 once a boot has been completed, after which the logo
// sequence may be cut short at once. Setting it marks the system save data changed, so the next
// save keeps it for the following starts.
constexpr size_t kBootLogoMarkerOffset = 57;
constexpr uint32_t kBootLogoSkippable = 2;
[[nodiscard]] bool IsBootLogoSkippable();
void SetBootLogoSkippable();

// The lesson result area and the win-demo flag table the save buffer carries, until their
// screens keep them.
std::array<uint8_t, 65536>& GetTutorialResultArea();
std::array<uint8_t, 6400>& GetWinDemoBitTable();

// The header of the next save: size word, local save time (year, month, day of week, day, hour,
// minute, second, milliseconds) and the point wallet.
void StampSystemSaveHeader();

// Copies the local player record's block into side 0 or 1's record.
void CopyLocalPlayerRecordToSide(int side);
