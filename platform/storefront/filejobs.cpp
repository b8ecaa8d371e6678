/*
 * Runs load, save and existence checks to their end on the calling thread and leaves the outcome
 * in state words. The entry points return 0 whatever happens, so a caller learns of a failure from
 * GetFileJobState or GetFileExistenceState. The state record belongs to the current online
 * context, and a new job overwrites the path and state of the one before.
 */
#include "platform/storefront/filejobs.h"

#include "librariesandsdks/dxtools/files/dxfile.h"
#include "platform/storefront/onlinecontext.h"

namespace {

FileJobState& Job()
{
    return GetOnlineContext().fileJob.Get([] { return new FileJobState(); });
}

}  // namespace

int32_t LoadFileJob(const char* path, void* buffer, uint32_t size)
{
    FileJobState& job = Job();
    job.jobState = kFileJobStarted;
    job.path = path ? path : "";
    job.buffer = buffer;
    job.size = size;
    CDxFile file;
    if (!file.OpenRead(job.path.c_str())) {
        file.Close();
        job.jobState = kFileJobCannotOpen;
        return 0;
    }
    job.jobState = kFileJobReading;
    job.jobState = file.Read(buffer, size, size) ? kFileJobDone : kFileJobFailed;
    file.Close();
    return 0;
}

int32_t SaveFileJob(uint32_t size, const char* path, const void* buffer)
{
    FileJobState& job = Job();
    job.jobState = kFileJobStarted;
    job.path = path ? path : "";
    job.buffer = const_cast<void*>(buffer);
    job.size = size;
    CDxFile file;
    if (!file.OpenWrite(job.path.c_str())) {
        // Reported as a failure: a save that never happened must not read as a completed one.
        job.jobState = kFileJobFailed;
        return 0;
    }
    job.jobState = kFileJobWriting;
    // A null buffer never reaches Write and counts as an unwritten save.
    const bool written = buffer != nullptr && file.Write(buffer, size);
    if (!written && !job.ignoreShortWrite) {
        job.jobState = kFileJobFailed;
    } else {
        job.jobState = kFileJobDone;
        // The permission covers one save that gets as far as writing; a file that cannot be opened
        // returns earlier and leaves it set.
        job.ignoreShortWrite = 0;
    }
    file.Close();
    return 0;
}

int32_t CheckFileJob(const char* path)
{
    FileJobState& job = Job();
    job.jobState = kFileJobStarted;
    job.existence = kFileChecking;
    job.path = path ? path : "";
    // The answer goes to its own word, which loads and saves do not touch.
    job.existence = FileExists(job.path.c_str()) ? kFileExists : kFileMissing;
    return 0;
}

int32_t GetFileJobState() { return Job().jobState; }
int32_t GetFileExistenceState() { return Job().existence; }
void SetFileJobState(int32_t state) { Job().jobState = state; }
void ClearFileExistenceState() { Job().existence = kFileIdle; }
void SetIgnoreShortWrite() { Job().ignoreShortWrite = 1; }
