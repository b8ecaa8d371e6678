// Small operations between the online and match layers and the host or the storefront: the raw
// peer-to-peer read on storefront channel 0 (the packet layer sends on its own), the emulated
// match-socket record, the mutex holder, the joinable worker-thread holder and the
// synchronous file jobs that the save-data flows poll.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/system/namedmutex.h"

namespace host {
struct Thread;
}

// Reads the next channel-0 packet into the buffer of the given capacity and stores its sender:
// the byte count, or 0 when nothing waits or the read failed. A packet larger than the capacity
// is dropped and logged.
uint32_t ReadP2PPacketRaw(void* buffer, uint32_t capacity, uint64_t* sender);

// The match socket of this platform is a record only: no operating-system socket exists.
struct CEmulatedMatchSocket {
    int32_t socket = -1;
    uint16_t localPort = 0;
    uint16_t secondPort = 0;

    int32_t Open(uint16_t port, uint16_t value)
    {
        localPort = port;
        secondPort = value;
        socket = 0;
        return 0;
    }
    int32_t Reopen() { return 0; }
    void Close() { socket = -1; }
    void Reset()
    {
        socket = -1;
        localPort = secondPort = 0;
    }
    void ClearSocket() { socket = 0; }
};

// A pointer to a heap mutex named after its holder, made on first use.
class CMutexHolder {
public:
    ~CMutexHolder() { Destroy(); }
    bool Create();
    bool Lock();
    bool Unlock();
    void Destroy();
    [[nodiscard]] bool Exists() const { return mutex_ != nullptr; }

private:
    CNamedMutex* mutex_ = nullptr;
};

// A worker thread with a done flag. A detached holder only lets the thread go when it ends;
// otherwise ending waits for it.
class CThreadHolder {
public:
    CThreadHolder() = default;
    ~CThreadHolder();
    CThreadHolder(const CThreadHolder&) = delete;
    CThreadHolder& operator=(const CThreadHolder&) = delete;

    bool Start(std::function<void()> routine);
    void End();
    void Wait();
    // True while the routine runs.
    [[nodiscard]] bool IsRunning() const;
    void SetEndCallback(std::function<void(uintptr_t)> callback, uintptr_t user)
    {
        endCallback_ = std::move(callback);
        endUser_ = user;
    }

    std::atomic<uint8_t> done{0};
    int32_t detached = 1;

private:
    struct Shared;
    Shared* shared_ = nullptr;
    std::function<void(uintptr_t)> endCallback_;
    uintptr_t endUser_ = 0;
};

// File jobs: one at a time, run on the calling thread; callers read the state words afterwards.
enum : int32_t {
    kFileJobDone = 0,
    kFileJobStarted = 1,
    kFileJobWriting = 2,
    kFileJobReading = 3,
    kFileJobCannotOpen = 7,
    kFileJobFailed = 8,
};
enum : int32_t { kFileIdle = 0, kFileChecking = 1, kFileExists = 6, kFileMissing = 7 };

struct FileJobState {
    int32_t jobState = 0;
    int32_t existence = 0;
    std::string path;
    void* buffer = nullptr;
    uint32_t size = 0;
    uint8_t ignoreShortWrite = 0;
};

int32_t LoadFileJob(const char* path, void* buffer, uint32_t size);
// A file that cannot be created ends in state 8, so the save flow sees the failure.
int32_t SaveFileJob(uint32_t size, const char* path, const void* buffer);
int32_t CheckFileJob(const char* path);
int32_t GetFileJobState();
int32_t GetFileExistenceState();
void SetFileJobState(int32_t state);
void ClearFileExistenceState();
void SetIgnoreShortWrite();
