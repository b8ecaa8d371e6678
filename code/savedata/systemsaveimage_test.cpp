/*
 * Exercises the save image from packing to unpacking by changing live state or single image bytes
 * and comparing what comes back. The save objects are shared by the whole process, so the fixture
 * resets them before each test; a typical test then packs them, alters or resets something,
 * unpacks and reads the objects again. Many byte offsets are plain numbers, so a shift in the
 * image layout makes tests fail. The network record and the training settings are also tested on
 * their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "code/playerresult/playerunlocks.h"
#include "code/savedata/savedata.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "platform/cloud/saveio.h"
#include "code/playerresult/playerresult.h"
#include "tools/saveimagewriter.h"

namespace {

using Image = std::vector<uint8_t>;
// The extent is fixed and not compared with image.size(), so the vector must already hold
// kSystemSaveImageSize bytes.
std::span<uint8_t, kSystemSaveImageSize> View(Image& image) { return std::span<uint8_t, kSystemSaveImageSize>(image.data(), kSystemSaveImageSize); }

// Gives each test reset save state and a way to pack it. Without the reset and the release, values
// would carry over between tests.
class SystemSaveImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSystemSaveData();
        // ResetSystemSaveData does not give the training settings their defaults, so this is done
        // separately.
        GetTrainingSetting().SetDefaults();
    }
    void TearDown() override { GetSaveDataSet().ReleaseAll(); }

    Image Packed()
    {
        // The 0xCC fill exposes bytes that packing leaves unwritten, above all where a test
        // expects zero.
        Image image(kSystemSaveImageSize, 0xCC);
        PackSystemSaveImage(View(image));
        return image;
    }
    // Rewrites the save buffer's check after a test changed a byte of it.
    static void Recheck(Image& image)
    {
        uint8_t check[4];
        ComputeSaveBufferCheck(image.data() + kSaveBufferOffset, kSaveBufferSize, check);
        std::memcpy(image.data() + kSaveBufferOffset + kSaveBufferSize - 4, check, 4);
    }

    TempDataFolder folder_;
};

}  // namespace

TEST_F(SystemSaveImage, AnImageAfterTheResetCarriesItsHeaderRecordAndCheck)
{
    Image image = Packed();
    EXPECT_EQ(std::memcmp(image.data(), "ZVHOR-SaveData \0", 16), 0);
    EXPECT_EQ(bytes::LoadU32LE(image.data() + 16), 21u);
    EXPECT_EQ(bytes::LoadU32LE(image.data() + 24), 0x1234u);
    EXPECT_EQ(bytes::LoadU32LE(image.data() + 28), 514053u);
    // The bytes of kMagic, high byte first; the header words above are stored low byte first.
    const uint8_t marker[4] = {0xFD, 0xB9, 0x75, 0x31};
    EXPECT_EQ(std::memcmp(image.data() + 514021, marker, 4), 0);
    EXPECT_EQ(bytes::LoadU32BE(image.data() + 514021 + 8), 1u);   // message option 0
    EXPECT_EQ(bytes::LoadU32BE(image.data() + 514021 + 12), 0u);  // message option 1
    EXPECT_EQ(bytes::LoadU32BE(image.data() + 79585), 0xE03D21EAu);
    // First byte of the zero area; the next line tests its last, 94247 + 257722 - 1 = 351968.
    EXPECT_EQ(image[94247], 0);
    EXPECT_EQ(image[351968], 0);  // the zero area is written whole
    const uint8_t* buffer = image.data() + 351969;
    EXPECT_EQ(buffer[162048], 0x04);
    EXPECT_EQ(buffer[162049], 0x79);
    uint8_t stored[4];
    std::memcpy(stored, buffer + 162048, 4);
    EXPECT_EQ(VerifySaveBufferCheck(buffer, 162052, stored), 1);
    // The game-setting block sits at 16,384 of the buffer with its head word and pattern.
    EXPECT_EQ(bytes::LoadU32LE(buffer + 16384 + 4), 0xFFF00000u);
    EXPECT_EQ(buffer[16384 + 68], 0xFF);
    EXPECT_EQ(bytes::LoadU32LE(buffer + 89600), 2u);  // training tag
    EXPECT_EQ(CheckSystemSaveImage(image), SaveImageProblem::kOk);
}

// The reset gives the local player's card the default info lines (the kinds of the three-byte
// setting) without parameters, whatever the record showed before.
TEST_F(SystemSaveImage, TheResetGivesTheLocalCardItsDefaultInfoLines)
{
    CPlayerResult& record = GetLocalPlayerResult();
    // Kind 3 is none of the defaults 1, 10 and 6, so each line has to change.
    for (int32_t k = 0; k < 3; ++k) record.SetInfoLineKind(k, 3);
    record.infoLineParams[1][2] = 77;
    ResetSystemSaveData();
    EXPECT_EQ(record.GetInfoLineKind(0), 1);
    EXPECT_EQ(record.GetInfoLineKind(1), 10);
    EXPECT_EQ(record.GetInfoLineKind(2), 6);
    EXPECT_EQ(record.infoLineParams[1][2], 0);
}

TEST_F(SystemSaveImage, TheCheckIsTheLengthAndTheSixteenBitSum)
{
    // The last four bytes stand where a check would lie and must not count; with them the sum
    // would be 0x431.
    const uint8_t data[8] = {0x10, 0xF0, 0x22, 0x01, 0xAA, 0xBB, 0xCC, 0xDD};
    uint8_t check[4];
    ComputeSaveBufferCheck(data, sizeof(data), check);
    const uint8_t expected[4] = {0x08, 0x00, 0x23, 0x01};  // 0x10 + 0xF0 + 0x22 + 0x01 = 0x123
    EXPECT_EQ(std::memcmp(check, expected, 4), 0);
    // Both halves overflow here: the length is stored as 70000 - 65536 = 4464, and the sum 69996 *
    // 255 = 17848980 as 23188.
    std::vector<uint8_t> big(70000, 0xFF);
    ComputeSaveBufferCheck(big.data(), big.size(), check);
    EXPECT_EQ(bytes::LoadU16LE(check), uint16_t(70000));
    EXPECT_EQ(bytes::LoadU16LE(check + 2), uint16_t((69996u * 0xFFu) & 0xFFFF));
}

TEST_F(SystemSaveImage, ReadImagesAreTestedBeforeAnythingIsUnpacked)
{
    const Image good = Packed();
    // Each row changes one byte of a good image. An X in byte 2 matches neither tag, a 0 in byte
    // 28 turns the size word from 514053 into 514048, and 22 is one above the newest version. The
    // last row shows that the save buffer is not tested here.
    const struct {
        const char* name;
        size_t offset;
        uint8_t value;
        SaveImageProblem problem;
    } cases[] = {
        {"tag", 2, 'X', SaveImageProblem::kWrongTag},
        {"size word", 28, 0, SaveImageProblem::kWrongSizeWord},
        {"version 22", 16, 22, SaveImageProblem::kWrongVersion},
        {"a byte of the save buffer (imported, see below)", 351969 + 500, 0x5A, SaveImageProblem::kOk},
    };
    for (const auto& c : cases) {
        Image image = good;
        image[c.offset] = c.value;
        EXPECT_EQ(CheckSystemSaveImage(image), c.problem) << c.name;
    }
    Image intact = good, flipped = good;
    // Flipping the lowest bit moves the sum by exactly one, so the stored check can no longer
    // match.
    flipped[351969 + 500] ^= 0x01;
    EXPECT_TRUE(SaveBufferVerifies(View(intact)));
    EXPECT_FALSE(SaveBufferVerifies(View(flipped)));
    Image old = good;
    std::memcpy(old.data(), "ZVHst-SaveData ", 16);
    EXPECT_EQ(CheckSystemSaveImage(old), SaveImageProblem::kOk);
    EXPECT_EQ(CheckSystemSaveImage(std::span<const uint8_t>(good.data(), 1000)), SaveImageProblem::kWrongSize);
}

TEST_F(SystemSaveImage, UnpackingRestoresMemoryAndRaisesOlderVersions)
{
    CSystemSaveData& data = GetSystemSaveData();
    // These values have to survive the reset below by way of the image. By default replay option 2
    // is 0, message option 0 is 1 and the training level is 2.
    data.SetReplayOption(2, 1);
    data.SetSingleByte(7);
    data.SetGalleryFlag(1, 4000);
    data.CountG1(5);
    GetSaveDataNetwork().SetOnlineMode(3);
    GetMessageOptionRecord().SetOption0(0);
    GetTrainingSetting()[TRAINING_SETTING::kComLevel] = 5;
    Image image = Packed();

    ResetSystemSaveData();
    GetTrainingSetting().SetDefaults();
    UnpackSystemSaveImage139(View(image));
    EXPECT_EQ(data.GetReplayOption(2), 1);
    EXPECT_EQ(data.GetSingleByte(), 7);
    EXPECT_EQ(data.GetGalleryFlag(1, 4000), 1);
    EXPECT_EQ(data.GetG1(5), 1u);
    EXPECT_EQ(GetSaveDataNetwork().GetOnlineMode(), 3);
    EXPECT_EQ(GetMessageOptionRecord().GetOption0(), 0);
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kComLevel], 5);

    // Version 19: the pieces after the network block take their defaults; the version becomes 21.
    bytes::StoreU32LE(image.data() + 16, 19);
    // The image still holds the packed values, but 19 is below both limits, 20 for the options and
    // flags and 21 for the single byte, so defaults are set instead.
    UnpackSystemSaveImage139(View(image));
    EXPECT_EQ(data.GetReplayOption(2), 0);
    EXPECT_EQ(data.GetSingleByte(), 0);
    EXPECT_EQ(data.GetGalleryFlag(1, 4000), 0);
    EXPECT_EQ(data.GetFlag(CSystemSaveData::FlagTable::StageSelection, 90), 1);
    // Only the word in memory is raised. The image still says 19, so the next unpacking takes the
    // old path again.
    EXPECT_EQ(data.Word(16), 21u);

    // A message option of 2 gives both defaults.
    bytes::StoreU32BE(image.data() + 514021 + 8, 2);
    // The message record is read at every version, and one option outside 0 and 1 drops both.
    UnpackSystemSaveImage139(View(image));
    EXPECT_EQ(GetMessageOptionRecord().GetOption0(), 1);
    EXPECT_EQ(GetMessageOptionRecord().GetOption1(), 0);
}

TEST_F(SystemSaveImage, ALanguageOutsideTheListIsPackedAsItIsAndReadsZeroAfterwards)
{
    // Byte 4 of the setting record is the language, and 9 is the first number refused. Packing
    // copies the 12 before correcting memory; unpacking brings it back and then sets it to 0.
    GetSystemSaveData().bytes[61 + 4] = 12;
    Image image = Packed();
    EXPECT_EQ(image[61 + 4], 12);
    EXPECT_EQ(GetSystemSettingData().GetLanguage(), 0);
    UnpackSystemSaveImage139(View(image));
    EXPECT_EQ(GetSystemSettingData().GetLanguage(), 0);
}

TEST_F(SystemSaveImage, ImportTakesWholeBuffersAndReportsAFailedCheck)
{
    GetSaveDataSet().AttachAll();
    const uint8_t small[100] = {};
    const auto before = GetSaveDataSet().gameSetting.EncodeImage();
    EXPECT_EQ(ImportSaveImage(small, sizeof(small)), 0);
    // 200000 bytes would be enough, so only the null pointer can cause this refusal.
    EXPECT_EQ(ImportSaveImage(nullptr, 200000), 0);

    GetSaveDataSet().gameSetting.record.difficulty = 4;
    // Three numbers tell the sources apart: 4 is packed, 1 is left in memory and 3 is patched into
    // the buffer. Reading 3 shows that the import took the buffer's copy.
    Image image = Packed();
    GetSaveDataSet().gameSetting.record.difficulty = 1;
    image[351969 + 16384 + 8] = 3;  // difficulty 3 in the buffer's copy, check left stale
    // The pieces are taken (each has its own test); the stale check shows only in the result.
    EXPECT_EQ(ImportSaveImage(image.data() + 351969, 162052), -1);
    EXPECT_EQ(GetSaveDataSet().gameSetting.record.difficulty, 3u);
    GetSaveDataSet().gameSetting.record.difficulty = 1;
    Recheck(image);
    EXPECT_EQ(ImportSaveImage(image.data() + 351969, 162052), 0);
    EXPECT_EQ(GetSaveDataSet().gameSetting.record.difficulty, 3u);
    (void)before;
}

TEST_F(SystemSaveImage, AFailingBlockCopyKeepsWhatItsFileHoldsAndWritesNothing)
{
    CSaveDataSet& set = GetSaveDataSet();
    set.AttachAll();
    set.gameSetting.record.difficulty = 4;
    // Puts difficulty 4 into the block's own file, which the import falls back on when the
    // buffer's copy is refused.
    ASSERT_EQ(set.gameSetting.Write(), 1);
    const std::string before = folder_.Read("winsave/_save_gamesetting.dat");
    Image image = Packed();
    bytes::StoreU32LE(image.data() + 351969 + 16384 + 52, 9);  // "GameSpeed" 9
    // With a matching check the import returns 0, so the refusal comes from the block's own test
    // and not from the whole buffer's.
    Recheck(image);
    set.gameSetting.record.difficulty = 0;
    EXPECT_EQ(ImportSaveImage(image.data() + 351969, 162052), 0);
    EXPECT_EQ(set.gameSetting.record.difficulty, 4u);  // the file's contents
    EXPECT_EQ(folder_.Read("winsave/_save_gamesetting.dat"), before);
    EXPECT_FALSE(folder_.Exists("winsave/_save_gamesetting.dat.damaged"));
}

TEST_F(SystemSaveImage, NetworkRecordsAreValidatedAndReadByVersion)
{
    CSaveDataNetwork network;
    network.SetListValue(CSaveDataNetwork::kListB, 3, 7);
    network.MarkListStored(CSaveDataNetwork::kListB, 3);
    network.SetText(1, 1, "lobby", 5);
    network.SetListEValue(0, -2);
    network.SetLastChara(1, 1, 12);
    network.SetCharaWord(0, 1, 31, 0x53);
    network.SetOnlineMode(2);
    network.SetSwitch5(false);
    std::vector<uint8_t> record(CSaveDataNetwork::kRecordSize);
    EXPECT_EQ(network.Save(record.data()), 10240u);
    EXPECT_EQ(bytes::LoadU32BE(record.data()), 0xE03D21EAu);
    EXPECT_EQ(std::memcmp(record.data() + 5948, "lobby", 5), 0);  // lang 1 text 1
    EXPECT_EQ(record[10079], 2);

    CSaveDataNetwork loaded;
    EXPECT_EQ(loaded.Load(21, record.data()), 10240u);
    EXPECT_TRUE(loaded == network);  // round trip at version 21
    EXPECT_EQ(loaded.GetListEValue(0), -2);

    // Version 5: one byte later from lang 1 on, no online mode byte.
    std::vector<uint8_t> old(record.size(), 0);
    std::memcpy(old.data(), record.data(), 5948);
    // Moves 10079 - 5948 = 4131 bytes up by one. They now reach through byte 10079, where the
    // current layout has the online mode, so the extra byte and the missing one cancel out and the
    // last 160 bytes stay at 10080.
    std::memcpy(old.data() + 5949, record.data() + 5948, 10079 - 5948);
    std::memcpy(old.data() + 10080, record.data() + 10080, 160);
    loaded.Load(5, old.data());
    uint8_t text[128];
    ASSERT_TRUE(loaded.GetText(1, 1, text));
    EXPECT_EQ(std::memcmp(text, "lobby", 5), 0);
    // The load at version 21 had set this to 2, so the 0 shows that a record without the byte
    // clears it.
    EXPECT_EQ(loaded.GetOnlineMode(), 0);
    EXPECT_EQ(loaded.GetLastChara(1, 1), 12);
    EXPECT_EQ(loaded.GetCharaWord(0, 1, 31), 0x53u);

    // Each row overwrites four bytes of a good record, high byte first, and kept tells whether the
    // record is then accepted. The list C value puts 7 into byte 460 and zeros into the next
    // three.
    const struct {
        const char* name;
        size_t offset;
        uint32_t value;
        bool kept;
    } cases[] = {
        {"list E -2", 877, uint32_t(-2), true},
        {"list E -3", 877, uint32_t(-3), false},
        {"list B -5", 172 + 4 * 3, uint32_t(-5), false},
        {"list C flag 7", 460, 0x07000000, true},
        {"magic", 0, 0x12345678, false},
        {"reserved word", 4, 1, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = record;
        bytes::StoreU32BE(bad.data() + c.offset, c.value);
        CSaveDataNetwork result;
        result.Load(21, bad.data());
        // A refused record is dropped whole: this entry falls from 7 to 0 even when the bad word
        // lies elsewhere.
        EXPECT_EQ(result.GetListValue(CSaveDataNetwork::kListB, 3), c.kept ? 7 : 0) << c.name;
        ASSERT_TRUE(result.GetText(1, 1, text));
        EXPECT_EQ(text[0], c.kept ? 'l' : 0) << c.name << ": texts go with the reset";
    }
}

TEST_F(SystemSaveImage, TrainingSettingsDefaultsAndValidity)
{
    TRAINING_SETTING& training = GetTrainingSetting();
    training[TRAINING_SETTING::kCharaChoice0] = 7;
    training[TRAINING_SETTING::kStageChoice] = 3;
    training[TRAINING_SETTING::kComLevel] = 4;
    training.SetDefaults();
    EXPECT_EQ(training[TRAINING_SETTING::kFrameDisplay], 1);
    EXPECT_EQ(training[TRAINING_SETTING::kDamageDisplay], 1);
    EXPECT_EQ(training[TRAINING_SETTING::kInputDisplay], 1);
    EXPECT_EQ(training[TRAINING_SETTING::kDummyStatusDisplay], 1);
    EXPECT_EQ(training[TRAINING_SETTING::kComLevel], 2);
    EXPECT_EQ(training[TRAINING_SETTING::kRecoveryPreset], -1);
    EXPECT_EQ(training[TRAINING_SETTING::kCharaChoice0], 7);  // not reset
    EXPECT_EQ(training[TRAINING_SETTING::kStageChoice], 3);

    // Tag 1 comes with the full size 512, and size 256 with the current tag 2, so each header word
    // is refused by itself.
    for (const auto& [tag, size] : {std::pair{1, 512}, std::pair{2, 256}}) {
        training[TRAINING_SETTING::kComLevel] = 4;
        uint8_t stored[512];
        training.SaveStored(stored);
        bytes::StoreU32LE(stored, uint32_t(tag));
        bytes::StoreU32LE(stored + 4, uint32_t(size));
        training.ImportStored(stored);
        EXPECT_EQ(training[TRAINING_SETTING::kComLevel], 2) << tag << "/" << size;
        EXPECT_TRUE(training.IsValid());
        EXPECT_EQ(training[TRAINING_SETTING::kCharaChoice0], 7);
    }

    TrainingSettingStore& store = GetTrainingSettingStore();
    store.cursorMemory = {5, 6, 7, 8};
    store.runtime = {1, 2, 3};
    std::strcpy(store.recoveryMoveNames[0].data(), "Rising Cut");
    // Clears the runtime values and all cursor entries but the first, and leaves the move names.
    TRAINING_SETTING::ResetAll();
    EXPECT_EQ(store.cursorMemory, (std::array<int32_t, 4>{5, 0, 0, 0}));
    EXPECT_EQ(store.runtime, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_STREQ(store.recoveryMoveNames[0].data(), "Rising Cut");
}

TEST_F(SystemSaveImage, OlderImagesWithTheOtherTagLoad)
{
    std::vector<uint8_t> image = BuildSystemSaveImage(5, "ZVHst-SaveData ");
    image[61 + 4] = 3;                       // language
    image[79585 + 10079] = 7;                // version 5 has no online mode byte: this is list A2
    image[89825 + 4421] = 9;                 // the single byte, not in version 5
    EXPECT_EQ(CheckSystemSaveImage(image), SaveImageProblem::kOk);
    // A non-zero mode beforehand, so the 0 expected below has to come from loading the old record.
    GetSaveDataNetwork().SetOnlineMode(4);
    UnpackSystemSaveImage139(View(image));
    EXPECT_EQ(GetSystemSaveData().Word(16), 21u);
    EXPECT_EQ(GetSystemSettingData().GetLanguage(), 3);
    EXPECT_EQ(GetSaveDataNetwork().GetOnlineMode(), 0);
    EXPECT_EQ(GetSystemSaveData().GetSingleByte(), 0);
    // Below version 20 no flags are read, so this 1 comes from ResetSelectionFlags.
    EXPECT_EQ(GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::CharaFlags, 0), 1);  // defaults
    EXPECT_EQ(GetMessageOptionRecord().GetOption0(), 1);

    // The same byte, 89825 + 4421 = 94246, is read once the version is 21.
    image = BuildSystemSaveImage(21);
    image[89825 + 4421] = 9;
    UnpackSystemSaveImage139(View(image));
    EXPECT_EQ(GetSystemSaveData().GetSingleByte(), 9);
}
