// Writer of save block files for tests and tools, built from the block layouts alone: a block's
// default file bytes, word edits at byte offsets, and writing the file under "winsave" of a data
// folder. It shares no code with the game's save layer, so a reader and this writer cannot share
// one misreading of the layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SaveBlockKind { PlayTime, GameSetting, ScoreRank, VsWinRank, CharaResult, GameSettingEx, SoundSetting };

struct SaveBlockLayout {
    const char* fileName;  // under "winsave"
    uint32_t fileSize;
    uint32_t patternAt;
};
const SaveBlockLayout& GetSaveBlockLayout(SaveBlockKind kind);

// The file bytes of a block holding its defaults.
std::vector<uint8_t> BuildDefaultSaveBlock(SaveBlockKind kind);
// Little-endian word at a byte offset (ignored past the end).
void SetSaveBlockWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
uint32_t GetSaveBlockWord(const std::vector<uint8_t>& bytes, size_t offset);
// Writes the bytes as the block's file under "<folder>/winsave" (made when missing).
bool WriteSaveBlockFile(const std::string& folder, SaveBlockKind kind, const std::vector<uint8_t>& bytes);
