/*
 * Gives the online code a single-packet read, a named mutex made on demand, a worker-thread holder
 * and file jobs that finish before they return. The file jobs share one FileJobState in the
 * current online context: each job overwrites it, and callers learn the outcome through the
 * getters, because the job functions return 0 on success and failure alike. The thread holder and
 * its worker share a counted block, and whichever lets go last deletes it.
 */
#include "platform/storefront/onlinehelpers.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "host/storefront_client.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "platform/storefront/onlinecontext.h"

namespace {

FileJobState& Job()
{
    return GetOnlineContext().fileJob.Get([] { return new FileJobState(); });
}

}  // namespace

uint32_t ReadP2PPacketRaw(void* buffer, uint32_t capacity, uint64_t* sender)
{
    host::store::Client* client = GetStorefrontClient();
    uint32_t size = 0;
    if (client == nullptr || buffer == nullptr || !client->IsP2PPacketAvailable(&size, 0)) return 0;
    uint64_t from = 0;
    if (!client->ReadP2PPacket(buffer, capacity, &size, &from, 0)) {
        // The size separates an oversized packet from other failures: 1000 bytes against a
        // capacity of 64 is logged, while another failed read returns 0 without a log line.
        if (size > capacity) {
            LogDataError("ReadP2PPacketRaw", __LINE__, "packet of %u bytes from %llu dropped (buffer %u)", size,
                         static_cast<unsigned long long>(from), capacity);
        }
        return 0;
    }
    if (sender) *sender = from;
    // An empty packet also returns 0, but unlike a failed read it has stored its sender.
    return size;
}

bool CMutexHolder::Create()
{
    // A second call keeps the mutex already made and still returns true.
    if (mutex_ == nullptr) {
        mutex_ = new CNamedMutex;
        mutex_->Create();
    }
    return true;
}

bool CMutexHolder::Lock()
{
    if (mutex_ == nullptr) return false;
    mutex_->Lock();
    return true;
}

bool CMutexHolder::Unlock()
{
    if (mutex_ == nullptr) return false;
    mutex_->Unlock();
    return true;
}

void CMutexHolder::Destroy()
{
    if (mutex_ == nullptr) return;
    mutex_->Unlock();
    mutex_->Close();
    delete mutex_;
    // With the pointer null, a second Destroy does nothing, and Lock and Unlock return false until
    // Create runs again.
    mutex_ = nullptr;
}

// The thread and its running flag outlive a detached holder: the thread owns them with it.
struct CThreadHolder::Shared {
    std::thread thread;
    std::atomic<bool> running{true};
    std::atomic<int> owners{2};
};

CThreadHolder::~CThreadHolder()
{
    // A holder going away waits for a thread still running, so the thread never outlives what it
    // works on.
    if (shared_ && shared_->thread.joinable()) shared_->thread.join();
    if (shared_ && --shared_->owners == 0) delete shared_;
    shared_ = nullptr;
}

bool CThreadHolder::Start(std::function<void()> routine)
{
    if (shared_) {
        // Once joined, the old worker has given up its share, so the decrement below goes from 1
        // to 0 and frees the old block.
        if (shared_->thread.joinable()) shared_->thread.join();
        if (--shared_->owners == 0) delete shared_;
    }
    shared_ = new Shared;
    done = 0;
    Shared* shared = shared_;
    // Looked up on the starting thread and bound inside the worker, so the routine works with the
    // context of whoever called Start.
    OnlineContext* context = &GetOnlineContext();
    shared->thread = std::thread([shared, context, routine = std::move(routine)] {
        OnlineContextBinding binding(*context);
        routine();
        // The flag must fall before the share is given up, since the block may be gone after the
        // next line.
        shared->running = false;
        if (--shared->owners == 0) delete shared;
    });
    return true;
}

bool CThreadHolder::IsRunning() const
{
    return shared_ && shared_->running;
}

void CThreadHolder::End()
{
    // The callback runs on each End, before the thread is joined or let go, and even when no
    // thread is held.
    if (endCallback_) endCallback_(endUser_);
    if (shared_ == nullptr || done) return;
    // The detached flag is read here, not in Start, so it may still be changed while the routine
    // runs.
    if (detached) {
        shared_->thread.detach();
    } else if (shared_->thread.joinable()) {
        shared_->thread.join();
    }
    if (--shared_->owners == 0) delete shared_;
    shared_ = nullptr;
    done = 1;
}

void CThreadHolder::Wait()
{
    // Wait leaves done at 0, since only End sets it, and returns at once for a detached holder.
    if (shared_ == nullptr || detached) return;
    if (shared_->thread.joinable()) shared_->thread.join();
    if (--shared_->owners == 0) delete shared_;
    shared_ = nullptr;
}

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
    // A null buffer counts as a failed write, and Write is then not called.
    const bool written = buffer != nullptr && file.Write(buffer, size);
    if (!written && !job.ignoreShortWrite) {
        job.jobState = kFileJobFailed;
    } else {
        job.jobState = kFileJobDone;
        // The permission is used up by a save that ends in kFileJobDone; a file that cannot be
        // opened leaves it set for the next save.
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
    // The answer goes to the existence word only; the job state stays at kFileJobStarted.
    job.existence = FileExists(job.path.c_str()) ? kFileExists : kFileMissing;
    return 0;
}

// A fresh FileJobState also reads 0, the value of kFileJobDone, so the state tells something only
// after a job has run.
int32_t GetFileJobState() { return Job().jobState; }
int32_t GetFileExistenceState() { return Job().existence; }
void SetFileJobState(int32_t state) { Job().jobState = state; }
void ClearFileExistenceState() { Job().existence = kFileIdle; }
void SetIgnoreShortWrite() { Job().ignoreShortWrite = 1; }
