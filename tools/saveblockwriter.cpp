/*
 * Builds the bytes of save block files and writes them out. BuildDefaultSaveBlock takes sizes from
 * the layout table, lays down zeros and a tail pattern, then places the block's values with the
 * word and name setters. Callers can alter single words in the result before passing it to
 * WriteSaveBlockFile with the same kind.
 */
#include "tools/saveblockwriter.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr uint32_t kHeadWord = 0xFFF00000u;

// Rows must stay in the order of SaveBlockKind, whose value is the index. The third number is
// where the tail pattern starts, so a block's values have to end at or before it.
const SaveBlockLayout kLayouts[] = {
    {"_save_playtime.dat", 512, 24},       {"_save_gamesetting.dat", 512, 68},
    {"_save_scorerank.dat", 512, 248},     {"_save_vswinrank.dat", 512, 208},
    {"_save_chararesult.dat", 66560, 66056}, {"_save_gamesettingEx.dat", 4096, 4088},
    {"_save_soundsetting.dat", 512, 488},
};

// Copies no terminator and checks no bounds: it relies on the bytes after the name being zero
// already and on the name fitting its field.
void SetName(std::vector<uint8_t>& bytes, size_t offset, const char* name)
{
    for (size_t i = 0; name[i] != 0; ++i) bytes[offset + i] = uint8_t(name[i]);
}

}  // namespace

const SaveBlockLayout& GetSaveBlockLayout(SaveBlockKind kind)
{
    return kLayouts[static_cast<int>(kind)];
}

void SetSaveBlockWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    if (offset + 4 > bytes.size()) return;
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

uint32_t GetSaveBlockWord(const std::vector<uint8_t>& bytes, size_t offset)
{
    // An offset too near the end reads as 0, which a caller cannot tell from a stored zero.
    if (offset + 4 > bytes.size()) return 0;
    uint32_t value = 0;
    // The cast comes before the shift because a byte would otherwise be promoted to signed int,
    // and a high byte shifted by 24 could reach the sign bit.
    for (int i = 0; i < 4; ++i) value |= uint32_t(bytes[offset + size_t(i)]) << (8 * i);
    return value;
}

std::vector<uint8_t> BuildDefaultSaveBlock(SaveBlockKind kind)
{
    const SaveBlockLayout& layout = GetSaveBlockLayout(kind);
    std::vector<uint8_t> bytes(layout.fileSize, 0);
    // The tail begins FF, F8, F1, so it stands out from the zeroed part. It is written before the
    // values, which therefore win if they ever overlap.
    for (uint32_t i = layout.patternAt; i < layout.fileSize; ++i) bytes[i] = uint8_t(((i - layout.patternAt) * 7) ^ 0xFF);
    if (kind != SaveBlockKind::PlayTime) SetSaveBlockWord(bytes, 4, kHeadWord);
    switch (kind) {
    case SaveBlockKind::PlayTime: break;
    case SaveBlockKind::GameSetting: {
        // Difficulty, WinCount, WinCountVS, TimeSpeed, DamageLevel, CharaSelectTime, -, -, DemoSound.
        const uint32_t words[] = {2, 2, 2, 2, 2, 4, 0, 0, 1};
        for (size_t i = 0; i < std::size(words); ++i) SetSaveBlockWord(bytes, 8 + 4 * i, words[i]);
        break;
    }
    case SaveBlockKind::ScoreRank:
        // Scores fall from 1000000 in row 0 to 550000 in row 9. Ten rows of 24 bytes after the
        // 8-byte head end at 248, exactly where the pattern starts.
        for (uint32_t row = 0; row < 10; ++row) {
            const size_t at = 8 + 24 * row;
            SetSaveBlockWord(bytes, at, 1000000 - 50000 * row);
            SetName(bytes, at + 8, "ZVH");
            SetSaveBlockWord(bytes, at + 16, row);
        }
        break;
    case SaveBlockKind::VsWinRank:
        for (uint32_t row = 0; row < 10; ++row) {
            const size_t at = 8 + 20 * row;
            SetSaveBlockWord(bytes, at, 2);
            SetName(bytes, at + 4, "ZVH");
            SetSaveBlockWord(bytes, at + 12, row);
        }
        break;
    case SaveBlockKind::CharaResult:
        // A row is 8 bytes plus 64 records of 16, hence 1032. The 50 goes into the last word of
        // each record: the first lands at byte 28, the last at 66052, ending where the pattern
        // begins.
        for (uint32_t row = 0; row < 64; ++row) {
            for (uint32_t opponent = 0; opponent < 64; ++opponent)
                SetSaveBlockWord(bytes, 8 + 1032 * row + 8 + 16 * opponent + 12, 50);
        }
        break;
    case SaveBlockKind::GameSettingEx:
        SetSaveBlockWord(bytes, 8, 1);
        SetSaveBlockWord(bytes, 12, 4);
        SetSaveBlockWord(bytes, 16, 4);
        break;
    case SaveBlockKind::SoundSetting:
        SetSaveBlockWord(bytes, 8, 100);
        SetSaveBlockWord(bytes, 12, 100);
        for (size_t channel = 0; channel < 8; ++channel) SetSaveBlockWord(bytes, 16 + 4 * channel, 80);
        break;
    }
    return bytes;
}

bool WriteSaveBlockFile(const std::string& folder, SaveBlockKind kind, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path dir = std::filesystem::path(folder) / "winsave";
    std::error_code error;
    // The error is not examined here: without the directory the stream below fails to open and the
    // function returns false.
    std::filesystem::create_directories(dir, error);
    std::ofstream out(dir / GetSaveBlockLayout(kind).fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}
