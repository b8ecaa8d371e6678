#include "code/savedata/saveblock.h"

#include "host/atomicfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

void FillCheckPattern(uint8_t (&pattern)[kCheckPatternSize])
{
    for (size_t i = 0; i < kCheckPatternSize; ++i) pattern[i] = uint8_t((i * 7) ^ 0xFF);
}

bool HasCheckPattern(const uint8_t (&pattern)[kCheckPatternSize])
{
    return pattern[0] == 0xFF && pattern[1] == 0xF8;
}

int ClampSettingRange(uint32_t& word, uint32_t low, uint32_t high, uint32_t defaultValue, bool force)
{
    if (word < low || word > high) {
        word = defaultValue;
        return 0;
    }
    if (force) word = defaultValue;
    return 1;
}

int ClampPercent(uint32_t& word, uint32_t defaultValue, bool force)
{
    return ClampSettingRange(word, 0, 100, defaultValue, force);
}

int CSaveDataBlock::AttachAndCheck()
{
    fileDescription_.SetPath(FilePath());
    fileDescription_.SetSize(FileSize());
    const bool readNow = !IsAttached();
    if (readNow) {
        host::RemoveLeftoverTemporaryFile(FilePath());
        Attach(&fileDescription_);
    }
    const FileState state = GetFileState();
    const bool damagedFile = readNow && (state == FileState::kWrongSize || state == FileState::kReadFailed);
    if (IsAttached() && !damagedFile && CheckRecord()) {
        RepairRecord();
        return 1;
    }
    if (!readNow && IsAttached()) {
        // A copy put into an attached block (the system save image's) failed its test: the block
        // goes back to what its file holds, and the file is left as it is.
        if (GetFileImage().empty() || !DecodeImage(GetFileImage())) ResetRecord();
        LogDataError("CSaveDataBlock::AttachAndCheck", __LINE__, "stored copy of %s refused: the file's contents kept",
                     FilePath());
        return 0;
    }
    ResetRecord();
    if (readNow && state != FileState::kMissing) {
        // The stored file goes aside before the defaults replace it; when it cannot, it stays
        // where it is, untouched for this run: the block is left detached so no write reaches it.
        const auto kept = host::KeepDamagedFile(FilePath());
        if (!kept) {
            attached_ = 0;
            LogDataError("CSaveDataBlock::AttachAndCheck", __LINE__,
                         "damaged save file %s: defaults taken, the file could not be kept aside", FilePath());
            return 0;
        }
        LogDataError("CSaveDataBlock::AttachAndCheck", __LINE__, "damaged save file %s: defaults taken, kept as %s",
                     FilePath(), kept->c_str());
    }
    Write();
    return 0;
}
