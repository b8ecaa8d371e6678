// The web-API request base: one request object per online operation, its lifecycle (Start, Poll,
// Abort, Finish), the worker thread that runs its work, the result codes callers read, the mapping
// of service error codes to result codes, and the request set that holds up to eight requests of
// one service.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// Result codes of a finished request.
enum : int32_t {
    kNpResultRunning = -1,
    kNpResultAborted = -2,
    kNpResultNotStarted = -10000,
    kNpResultSuccess = 0,
    kNpResultCancelled = 4,
    kNpResultCloudOffApp = -9981,
    kNpResultCloudOffAccount = -9982,
    kNpResultTooLarge = -9991,
    kNpResultNotFound = -9993,
    kNpResultNoJobSlot = -9994,
    kNpResultNoCloudSlot = -9997,
    kNpResultRefused = -9999,
};

// The service's "no free job slot" code; passed with the request's default result.
constexpr uint32_t kNpErrorNoJobSlot = 0x8055070Eu;

// Called when a request reports a lost connection (error -4); the network hub installs its
// handler, which turns its online bit into the connection-lost bit.
void NpWebApiSetConnectionLostHandler(std::function<void()> handler);

class CNpCppWebApiBase {
public:
    CNpCppWebApiBase() = default;
    CNpCppWebApiBase(const CNpCppWebApiBase&) = delete;
    CNpCppWebApiBase& operator=(const CNpCppWebApiBase&) = delete;
    // Derived classes call StopWorker() in their own destructor before their fields go away.
    virtual ~CNpCppWebApiBase();

    bool Start(uintptr_t parameter);
    // True while the worker runs.
    bool Poll();
    void Abort();
    void Finish();
    // Maps a service error code to a result; false when the default was stored.
    bool SetResultFromError(int64_t errorCode, int32_t defaultResult);

    int32_t Result() const { return result_.load(); }
    uintptr_t Parameter() const { return parameter_; }
    int32_t ownerTag = 0;

protected:
    // Checks the parameters and allocates the response; false keeps the request from starting.
    virtual bool Prepare() = 0;
    virtual void ReleaseResponse() = 0;
    // Lets go of the worker: raises the cancel that every wait of Execute checks.
    virtual void Cancel();
    virtual int Execute() = 0;

    void SetResult(int32_t result) { result_.store(result); }
    bool Cancelled() const { return cancel_.load(); }
    // Waits in 10 ms steps until the condition holds; false when the request was cancelled first.
    bool WaitUntil(const std::function<bool()>& condition);
    // Cancels and waits for the worker to leave Execute; safe to call more than once.
    void StopWorker();

private:
    void ReleaseHandle();
    void RunWorker();

    uintptr_t parameter_ = 0;
    std::atomic<int32_t> result_{kNpResultRunning};
    // The handle the caller sees: cleared by Abort and Finish, which do not wait.
    bool handle_ = false;
    std::atomic<bool> done_{true};
    std::atomic<bool> cancel_{false};
    // The thread itself stays joinable until the destructor or the next Start, so the request
    // outlives every worker that runs on it.
    std::thread worker_;
};

// Holder of up to eight requests of one service.
class CNpWebApiRequestSet {
public:
    static constexpr int kEntries = 8;
    static constexpr int kOccupied = -1000;

    ~CNpWebApiRequestSet() { ReleaseAll(); }

    void Reset(uintptr_t parameter);
    void ReleaseAll();
    // Stores a newly made request of a kind at an index: -1000 when the entry is in use.
    int Create(int index, int kind, const std::function<CNpCppWebApiBase*()>& make);
    bool Start(int index);
    bool Poll(int index);
    void Abort(int index);
    int32_t GetResult(int index) const;
    void Release(int index);
    int GetKind(int index) const;
    CNpCppWebApiBase* GetRequest(int index) const;

    uintptr_t parameter = 0;
    int32_t ownerTag = 0;

private:
    struct Entry {
        int kind = 0;
        CNpCppWebApiBase* request = nullptr;
    };
    const Entry* At(int index) const;
    Entry entries_[kEntries];
};
