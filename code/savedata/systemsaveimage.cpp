/*
 * Turns the game's save state into one fixed-size image and back. The state lives in the objects
 * behind the Get functions, which packing reads and unpacking writes. PackSystemSaveImage copies
 * the header, setting and progress bytes, lets the network and message records write themselves,
 * and takes the rest from CSaveDataBuffer::Build; UnpackSystemSaveImage follows the same order and
 * hands the buffer part to ImportSaveImage. CheckSystemSaveImage has to pass before unpacking, and
 * StampSystemSaveHeader has to run before packing for its time to reach the image.
 */
#include "code/savedata/systemsaveimage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "code/playerresult/playerresult.h"
#include "code/playerresult/playerunlocks.h"
#include "code/playerresult/pointwallet.h"
#include "code/playerresult/customcolours.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/savedata.h"
#include "code/savedata/savedatanetwork.h"
#include "code/savedata/trainingsetting.h"
#include "host/file.h"
#include "base/bytestream.h"

namespace {

constexpr size_t kHeaderSize = 61;
constexpr size_t kSaveDataHead = 79585;   // header .. unlock word pair, copied as they lie
// Follows the network record, 79585 + 10240. Then come 5 bytes of replay options, 320 of flags and
// 4,096 of high gallery flags, which lead to the single byte at 94246.
constexpr size_t kReplayOptionsAt = 89825;
constexpr size_t kFlagsAt = 89830;
constexpr size_t kHighFlagsAt = 90150;
constexpr size_t kSingleByteAt = 94246;
constexpr size_t kZeroAreaAt = 94247;
constexpr size_t kZeroAreaSize = 257722;
constexpr size_t kPlayerRecordSize = 16384;
constexpr size_t kWordTableAt = 7168;
constexpr char kTag[16] = "ZVHOR-SaveData ";
constexpr char kOldTag[16] = "ZVHst-SaveData ";

// Where the pieces of the save buffer lie.
constexpr size_t kBlockAt[] = {16384, 16896, 20992, 21504, 22016, 88576, 89088};
constexpr size_t kTrainingAt = 89600;
// The last pieces touch each other: 90112 + 65536 = 155648, and 155648 + 6400 = 162048, where the
// check starts. Enlarging either array would overwrite its neighbour.
constexpr size_t kTutorialAt = 90112;
constexpr size_t kWinDemoAt = 155648;
constexpr size_t kCheckAt = 162048;

// The seven blocks in the order of the save buffer.
std::array<CSaveDataBlock*, 7> BufferBlocks()
{
    // The order must match kBlockAt entry by entry, because Build and ImportSaveImage pair the two
    // lists by index.
    CSaveDataSet& set = GetSaveDataSet();
    return {&set.gameSetting, &set.gameSettingEx, &set.scoreRank, &set.vsWinRank,
            &set.charaResult, &set.soundSetting,  &set.playTime};
}

uint16_t DayOfWeek(int year, int month, int day)
{
    // Sakamoto's method: 0 = Sunday.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    // January and February count as part of the year before, which puts a leap day at the end of
    // the counted year.
    if (month < 3) year -= 1;
    return uint16_t((year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7);
}

}  // namespace

// ---- Save buffer ----------------------------------------------------------------------------------

CSaveDataBuffer::CSaveDataBuffer()
{
    // A function-local static is initialised once per run, so only the first buffer constructed
    // resets the local player's record.
    static const bool recordReady = [] {
        GetLocalPlayerResult().Reset();
        return true;
    }();
    (void)recordReady;
}

// Starts from zeros, so gaps between the pieces add nothing to the sum, and writes the check last
// because it covers everything before it.
int CSaveDataBuffer::Build()
{
    data_.assign(kSaveBufferSize, 0);
    CalcLocalPlayerCheckWord();
    std::memcpy(data_.data(), GetLocalPlayerResult().block.data(), kPlayerRecordSize);
    const auto blocks = BufferBlocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const std::vector<uint8_t> image = blocks[i]->EncodeImage();
        std::memcpy(data_.data() + kBlockAt[i], image.data(), image.size());
    }
    TRAINING_SETTING& training = GetTrainingSetting();
    // Called on the live settings and not on a copy, so whatever it corrects is corrected in the
    // running game too.
    training.MakeValid();
    training.SaveStored(std::span<uint8_t, TRAINING_SETTING::kStoredSize>(data_.data() + kTrainingAt, TRAINING_SETTING::kStoredSize));
    std::memcpy(data_.data() + kTutorialAt, GetTutorialResultArea().data(), GetTutorialResultArea().size());
    std::memcpy(data_.data() + kWinDemoAt, GetWinDemoBitTable().data(), GetWinDemoBitTable().size());
    uint8_t check[4];
    ComputeSaveBufferCheck(data_.data(), data_.size(), check);
    std::memcpy(data_.data() + kCheckAt, check, 4);
    return 1;
}

void ComputeSaveBufferCheck(const uint8_t* data, size_t length, uint8_t (&check)[4])
{
    uint16_t sum = 0;
    // The bound i + 4 < length leaves out the four check bytes and also holds for lengths below 4,
    // where length - 4 would wrap round.
    for (size_t i = 0; i + 4 < length; ++i) sum = uint16_t(sum + data[i]);
    // Only the low 16 bits fit: 162052 is 0x27904, so a save buffer stores 04 79.
    bytes::StoreU16LE(check, uint16_t(length));
    bytes::StoreU16LE(check + 2, sum);
}

int VerifySaveBufferCheck(const uint8_t* data, size_t length, const uint8_t (&stored)[4])
{
    if (data == nullptr || length < 4) return 0;
    uint8_t check[4];
    ComputeSaveBufferCheck(data, length, check);
    return std::memcmp(check, stored, 4) == 0 ? 1 : 0;
}

int ImportSaveImage(const uint8_t* buffer, size_t length)
{
    if (buffer == nullptr || length < kSaveBufferSize) return 0;
    CPlayerResult& record = GetLocalPlayerResult();
    std::memcpy(record.block.data(), buffer, kPlayerRecordSize);
    // The colour records are a separate object and have to be refilled from the record's new
    // bytes, or they would keep their old values.
    GetCustomColorRecords().UnpackFrom(record.block.data() + kWordTableAt);

    const auto blocks = BufferBlocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The block is encoded here only to learn the size of its image; the encoded bytes are
        // dropped.
        blocks[i]->DecodeImage(std::span<const uint8_t>(buffer + kBlockAt[i], blocks[i]->EncodeImage().size()));
    }
    CSaveDataSet& set = GetSaveDataSet();
    set.AttachSettingBlocks();
    set.AttachRecordBlocks();
    set.AttachSoundBlock();

    GetTrainingSetting().ImportStored(
        std::span<const uint8_t, TRAINING_SETTING::kStoredSize>(buffer + kTrainingAt, TRAINING_SETTING::kStoredSize));
    std::memcpy(GetTutorialResultArea().data(), buffer + kTutorialAt, GetTutorialResultArea().size());
    std::memcpy(GetWinDemoBitTable().data(), buffer + kWinDemoAt, GetWinDemoBitTable().size());
    // The check is tested last and decides only the result: every piece has its own test above (the
    // blocks their patterns, the training settings their validation), so one bad byte costs no
    // more than the piece it lies in.
    uint8_t stored[4];
    std::memcpy(stored, buffer + kCheckAt, 4);
    return VerifySaveBufferCheck(buffer, kSaveBufferSize, stored) != 0 ? 0 : -1;
}

// ---- Message options ------------------------------------------------------------------------------

size_t MessageOptionRecord::Save(uint8_t* out) const
{
    // Also zeroes the word at byte 4, without which Load would refuse the record.
    std::memset(out, 0, kSize);
    bytes::StoreU32BE(out, kMagic);
    bytes::StoreU32BE(out + 8, uint32_t(option0_));
    bytes::StoreU32BE(out + 12, uint32_t(option1_));
    return kSize;
}

size_t MessageOptionRecord::Load(const uint8_t* in)
{
    const uint32_t magic = bytes::LoadU32BE(in);
    const uint32_t zero = bytes::LoadU32BE(in + 4);
    const int32_t option0 = int32_t(bytes::LoadU32BE(in + 8));
    const int32_t option1 = int32_t(bytes::LoadU32BE(in + 12));
    // Both options are tested before either is stored, so one bad value costs both: a stored 2 and
    // 1 loads as the defaults 1 and 0.
    if (magic == kMagic && zero == 0 && (option0 == 0 || option0 == 1) && (option1 == 0 || option1 == 1)) {
        option0_ = option0;
        option1_ = option1;
    } else {
        Reset();
    }
    return kSize;
}

MessageOptionRecord& GetMessageOptionRecord()
{
    static MessageOptionRecord record;
    return record;
}

// ---- Packing --------------------------------------------------------------------------------------

void PackSystemSaveImage(std::span<uint8_t, kSystemSaveImageSize> image)
{
    CSystemSaveData& data = GetSystemSaveData();
    // Copied before the language is corrected, so a language of 12 goes out as 12 while memory
    // ends up with 0.
    std::memcpy(image.data(), data.bytes.data(), kHeaderSize + kSystemSettingSize);
    CSystemSettingData& settings = GetSystemSettingData();
    if (settings.GetLanguage() >= 9) settings.SetLanguage(0);
    std::memcpy(image.data() + 200, data.bytes.data() + 200, kSaveDataHead - 200);
    GetSaveDataNetwork().Save(image.data() + kNetworkBlockOffset);
    // Replay options, selection flags, the two high gallery tables and the single byte lie in
    // memory and in the image in the same order.
    std::memcpy(image.data() + kReplayOptionsAt, data.bytes.data() + CSystemSaveData::kReplayOptions,
                kSystemSaveDataSize - CSystemSaveData::kReplayOptions);
    std::memset(image.data() + kZeroAreaAt, 0, kZeroAreaSize);
    CSaveDataBuffer buffer;
    // Should the built buffer have another size, this area stays zero and fails its check on
    // reading, since the length part would have to be 04 79.
    std::memset(image.data() + kSaveBufferOffset, 0, kSaveBufferSize);
    if (buffer.Build() == 1 && buffer.GetSize() == kSaveBufferSize) {
        std::memcpy(image.data() + kSaveBufferOffset, buffer.GetData(), kSaveBufferSize);
    }
    GetMessageOptionRecord().Save(image.data() + kMessageOptionOffset);
}

// Reads the pieces in image order, with the version from the header deciding which ones are taken.
// settingLength limits the setting record; bytes between that limit and offset 200 keep what
// memory held.
void UnpackSystemSaveImage(std::span<const uint8_t, kSystemSaveImageSize> image, size_t settingLength)
{
    CSystemSaveData& data = GetSystemSaveData();
    std::memcpy(data.bytes.data(), image.data(), kHeaderSize);
    const uint32_t version = data.Word(16);
    if (version > kSystemSaveImageVersion) return;
    const size_t length = std::min(settingLength, kSystemSettingSize);
    std::memset(data.bytes.data() + kSystemSettingOffset, 0, length);
    std::memcpy(data.bytes.data() + kSystemSettingOffset, image.data() + kSystemSettingOffset, length);
    std::memcpy(data.bytes.data() + 200, image.data() + 200, kSaveDataHead - 200);
    // Load returns how many bytes the record took, and the pieces after it are found from that
    // count.
    const size_t consumed = GetSaveDataNetwork().Load(version, image.data() + kNetworkBlockOffset);
    const uint8_t* piece = image.data() + kNetworkBlockOffset + consumed;
    if (version >= 20) {
        std::memcpy(data.bytes.data() + CSystemSaveData::kReplayOptions, piece, 5);
        std::memcpy(data.bytes.data() + CSystemSaveData::kCharaFlags, piece + 5, 320);
        std::memcpy(data.bytes.data() + CSystemSaveData::kF1High, piece + 325, 4096);
    } else {
        data.ClearReplayOptions();
        data.ResetSelectionFlags();
        data.ClearGalleryHighFlags();
    }
    // 4421 is 5 + 320 + 4096, the pieces read above. A version 20 image has those but not this
    // byte, so it gets 0.
    data.SetSingleByte(version >= 21 ? piece[4421] : 0);
    // The result is dropped, so an image with a failing buffer check still loads;
    // SaveBufferVerifies answers that question separately.
    ImportSaveImage(image.data() + kSaveBufferOffset, kSaveBufferSize);
    GetMessageOptionRecord().Load(image.data() + kMessageOptionOffset);
    // Packing writes the current layout but copies this word from memory, so an old number left
    // here would make the next load skip pieces that are present.
    if (version < kSystemSaveImageVersion) data.SetWord(16, kSystemSaveImageVersion);
    // A language outside the list never stays in memory: the game would index its tables with it.
    CSystemSettingData& settings = GetSystemSettingData();
    if (settings.GetLanguage() >= 9) settings.SetLanguage(0);
}

SaveImageProblem CheckSystemSaveImage(std::span<const uint8_t> bytes)
{
    // Comes first, because the reads below need those bytes to exist.
    if (bytes.size() != kSystemSaveImageSize) return SaveImageProblem::kWrongSize;
    if (std::memcmp(bytes.data(), kTag, 16) != 0 && std::memcmp(bytes.data(), kOldTag, 16) != 0)
        return SaveImageProblem::kWrongTag;
    if (bytes::LoadU32LE(bytes.data() + 28) != kSystemSaveImageSize) return SaveImageProblem::kWrongSizeWord;
    if (bytes::LoadU32LE(bytes.data() + 16) > kSystemSaveImageVersion) return SaveImageProblem::kWrongVersion;
    return SaveImageProblem::kOk;
}

bool SaveBufferVerifies(std::span<const uint8_t, kSystemSaveImageSize> image)
{
    uint8_t stored[4];
    std::memcpy(stored, image.data() + kSaveBufferOffset + kCheckAt, 4);
    return VerifySaveBufferCheck(image.data() + kSaveBufferOffset, kSaveBufferSize, stored) != 0;
}

const char* DescribeSaveImageProblem(SaveImageProblem problem)
{
    switch (problem) {
    case SaveImageProblem::kOk: return "valid";
    case SaveImageProblem::kWrongSize: return "the file does not have the image's size";
    case SaveImageProblem::kWrongTag: return "the tag is not a save data tag";
    case SaveImageProblem::kWrongSizeWord: return "the size word is wrong";
    case SaveImageProblem::kWrongVersion: return "the version is newer than this program";
    }
    return "unknown";
}

bool IsBootLogoSkippable()
{
    // The marker fills bytes 57 to 60, the end of the 61-byte header, so it travels with the
    // header copy. ResetSystemSaveData zeroes it.
    return GetSystemSaveData().Word(kBootLogoMarkerOffset) == kBootLogoSkippable;
}

void SetBootLogoSkippable()
{
    CSystemSaveData& data = GetSystemSaveData();
    if (data.Word(kBootLogoMarkerOffset) == kBootLogoSkippable) return;
    data.SetWord(kBootLogoMarkerOffset, kBootLogoSkippable);
    SetSystemDataChanged(1);
}

std::array<uint8_t, 65536>& GetTutorialResultArea()
{
    static std::array<uint8_t, 65536> area{};
    return area;
}

std::array<uint8_t, 6400>& GetWinDemoBitTable()
{
    static std::array<uint8_t, 6400> table{};
    return table;
}

void CopyLocalPlayerRecordToSide(int side)
{
    if (side != 0 && side != 1) return;
    GetSidePlayerResult(side).block = GetLocalPlayerResult().block;
}

// ---- Reset ----------------------------------------------------------------------------------------

void ResetSystemSaveData()
{
    std::fputs("qbn network savedata underconstruction\n", stdout);
    CSystemSaveData& data = GetSystemSaveData();
    // Wipes header, settings and progress bytes together, so the tag, the words and the defaults
    // have to be written afterwards.
    std::memset(data.bytes.data(), 0, kSaveDataHead);
    std::memcpy(data.bytes.data(), kTag, sizeof(kTag));
    data.SetWord(16, kSystemSaveImageVersion);
    data.SetWord(20, 0);
    data.SetWord(24, 0x1234);
    data.SetWord(28, kSystemSaveImageSize);
    GetSystemSettingData().ResetAll();
    data.ClearReplayOptions();
    data.ResetSelectionFlags();
    data.ClearGalleryHighFlags();
    data.ClearSingleByte();
    data.ResetProgressDefaults();
    // The local player's card shows the default info lines: the kinds of the three-byte setting,
    // no parameters.
    CPlayerResult& record = GetLocalPlayerResult();
    static constexpr uint8_t kDefaultInfoLines[3] = {1, 10, 6};
    for (int32_t k = 0; k < 3; ++k) record.SetInfoLineKind(k, kDefaultInfoLines[k]);
    std::memset(record.infoLineParams, 0, sizeof record.infoLineParams);
    GetMessageOptionRecord().Reset();
    GetSaveDataNetwork().Reset();
    std::fputs("CSaveDataBuffer omit\n", stdout);
    // Runs last so that a read buffer of full image size receives the finished reset state; a null
    // or differently sized buffer is left alone.
    if (std::vector<uint8_t>* buffer = GetSaveLoadReadBuffer(); buffer != nullptr && buffer->size() == kSystemSaveImageSize) {
        PackSystemSaveImage(std::span<uint8_t, kSystemSaveImageSize>(buffer->data(), kSystemSaveImageSize));
    }
}

void StampSystemSaveHeader()
{
    CSystemSaveData& data = GetSystemSaveData();
    data.SetWord(28, kSystemSaveImageSize);
    const host::LocalTime now = host::GetLocalTime();
    const uint16_t words[8] = {uint16_t(now.year),   uint16_t(now.month),  DayOfWeek(now.year, now.month, now.day),
                               uint16_t(now.day),    uint16_t(now.hour),   uint16_t(now.minute),
                               uint16_t(now.second), uint16_t(now.millisecond)};
    // The eight words fill bytes 36 to 51: for i = 2 the day of the week goes to bytes 40 and 41.
    // The wallet follows at 52.
    for (size_t i = 0; i < 8; ++i) bytes::StoreU16LE(data.bytes.data() + 36 + 2 * i, words[i]);
    data.SetWord(52, GetPointWallet());
}
