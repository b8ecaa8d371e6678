/*
 * Moves a save record between memory and its file. Attaching first writes out a block that is
 * still attached, then binds the new description and reads; detaching and releasing write back.
 * The file form works on a whole encoded image: it takes a file only at the exact expected size,
 * and it remembers the bytes last read or written so that a refused copy can be undone from them.
 */
#include "code/savedata/saveaccess.h"

#include <cstring>

#include "host/atomicfile.h"
#include "host/file.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

// Creates every folder above the file a game path names, so that the first write of a block
// makes "./winsave".
void MakeFoldersAbove(const std::string& path)
{
    auto parts = host::SplitDataPath(path);
    if (!parts) return;
    std::string folder;
    // Stops before the last part, the file name: for parts a, b and c.dat it makes a, then a/b,
    // parents first.
    for (size_t i = 0; i + 1 < parts->size(); ++i) {
        folder += (i ? "/" : "") + (*parts)[i];
        if (host::GetPathKind(folder) == host::PathKind::Missing) host::CreateOneDirectory(folder);
    }
}

}  // namespace

void CSaveDataAccessDat_Win::SetPath(const char* path)
{
    std::memset(path_, 0, sizeof(path_));
    // Copies at most 63 characters, so the last byte stays 0 from the memset and ends a longer
    // path.
    if (path != nullptr) std::strncpy(path_, path, kPathCapacity - 1);
}

int CSaveDataAccess::Attach(CSaveDataAccessDat* description)
{
    // Must come before description_ changes, or the old record would be written to the new path.
    Detach();
    description_ = description;
    if (Read() != 0) attached_ = 1;
    return 1;
}

void CSaveDataAccess::Detach()
{
    if (attached_ != 0) Write();
}

void CSaveDataAccess::Release()
{
    if (attached_ != 0) Write();
    attached_ = 0;
}

std::vector<uint8_t> CSaveDataAccess_Win::EncodeImage() const
{
    std::vector<uint8_t> bytes(FileSize());
    Encode(bytes);
    return bytes;
}

bool CSaveDataAccess_Win::DecodeImage(std::span<const uint8_t> bytes)
{
    if (bytes.size() != FileSize()) return false;
    Decode(bytes);
    return true;
}

int CSaveDataAccess_Win::Read()
{
    if (description_ == nullptr) return 1;
    const std::string path = description_->GetPath();
    CDxFile file;
    if (!file.OpenRead(path.c_str())) {
        fileState_ = FileState::kMissing;
        return 1;
    }
    const uint32_t size = description_->GetSize();
    if (file.GetSize() != size || size != FileSize()) {
        fileState_ = FileState::kWrongSize;
        return 1;
    }
    std::vector<uint8_t> bytes(size);
    if (!file.Read(bytes.data(), size, size) || file.GetBytesDone() != size) {
        fileState_ = FileState::kReadFailed;
        return 1;
    }
    Decode(bytes);
    fileImage_ = std::move(bytes);
    fileState_ = FileState::kRead;
    return 1;
}

int CSaveDataAccess_Win::Write()
{
    if (description_ == nullptr) return 0;
    const std::string path = description_->GetPath();
    if (description_->GetSize() != FileSize()) return 0;
    std::vector<uint8_t> bytes = EncodeImage();
    MakeFoldersAbove(path);
    std::string problem;
    if (!host::ReplaceFileAtomically(path, bytes, &problem)) {
        LogDataError("CSaveDataAccess_Win::Write", __LINE__, "save file not written: %s (%s)", path.c_str(),
                     problem.c_str());
        return 0;
    }
    // Taken only after the replace succeeded, so a failed write leaves the image matching the old
    // file.
    fileImage_ = std::move(bytes);
    return 1;
}
