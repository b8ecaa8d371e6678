/*
 * Runs each online operation on its own worker thread while the caller polls for the end and reads
 * a result code. Start prepares the response and launches the worker; Abort and Finish only raise
 * a cancel flag and drop the caller's handle, and the thread is joined later, by the next launch
 * or on destruction. The flags shared with the worker are atomic. The request set owns its
 * requests and forwards calls to them by index.
 */
#include "platform/storefront/npwebapi.h"

#include <chrono>
#include <mutex>

#include "platform/storefront/onlinecontext.h"

namespace {

std::mutex g_lostMutex;
std::function<void()> g_npWebApiConnectionLost;

void ReportConnectionLost() {
    std::function<void()> handler;
    {
        std::lock_guard lock(g_lostMutex);
        // The copy lets the handler run outside the lock, so it may install another handler
        // without deadlocking on this mutex.
        handler = g_npWebApiConnectionLost;
    }
    if (handler) handler();
}

}  // namespace

void NpWebApiSetConnectionLostHandler(std::function<void()> handler) {
    std::lock_guard lock(g_lostMutex);
    g_npWebApiConnectionLost = std::move(handler);
}

CNpCppWebApiBase::~CNpCppWebApiBase() {
    StopWorker();
    parameter_ = 0;
    result_ = kNpResultRunning;
}

void CNpCppWebApiBase::StopWorker() {
    // The cancel must come before the join, or the join would last until the awaited condition
    // came true. A second call finds nothing to join.
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    handle_ = false;
    done_ = true;
}

bool CNpCppWebApiBase::Start(uintptr_t parameter) {
    result_ = kNpResultRunning;
    if (parameter == 0) {
        result_ = kNpResultNotStarted;
        return false;
    }
    // Stored before Prepare so that an override can already read it through Parameter().
    parameter_ = parameter;
    if (!Prepare()) {
        result_ = kNpResultNotStarted;
        return false;
    }
    // The handle stays set after the worker ends, so another run needs Abort or Finish first.
    if (!handle_) {
        // A worker let go by Abort or Finish was cancelled; it ends at its next wait.
        if (worker_.joinable()) worker_.join();
        // Reset only after the join: the old worker still reads the cancel and sets done_ on its
        // way out. Clearing done_ after the launch could erase a quick worker's end and leave Poll
        // true.
        cancel_ = false;
        done_ = false;
        handle_ = true;
        // The worker works for the user whose context started it.
        worker_ = StartOnlineThread([this] { RunWorker(); });
    }
    return true;
}

void CNpCppWebApiBase::RunWorker() {
    Execute();
    done_ = true;
}

bool CNpCppWebApiBase::Poll() {
    if (!handle_) return false;
    return !done_.load();
}

void CNpCppWebApiBase::Cancel() {
    cancel_ = true;
    ReleaseHandle();
}

void CNpCppWebApiBase::ReleaseHandle() {
    // Closing the handle does not wait: the worker runs on until its wait sees the cancel.
    handle_ = false;
}

// Replaces even a finished result with -2. The handle is released again in case an override of
// Cancel does not do it.
void CNpCppWebApiBase::Abort() {
    Cancel();
    ReleaseHandle();
    result_ = kNpResultAborted;
}

void CNpCppWebApiBase::Finish() {
    Abort();
    ReleaseResponse();
    ReleaseHandle();
    parameter_ = 0;
    result_ = kNpResultRunning;
}

bool CNpCppWebApiBase::WaitUntil(const std::function<bool()>& condition) {
    while (!condition()) {
        // Checked after the condition, so a condition that already holds wins over a cancel.
        if (cancel_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool CNpCppWebApiBase::SetResultFromError(int64_t errorCode, int32_t defaultResult) {
    struct Mapping {
        uint32_t code;
        int32_t result;
    };
    static constexpr Mapping kMappings[] = {
        {0x82230402u, 1},     {0x8222F404u, 2},     {0x8222F407u, 3},     {0x82221402u, -9984},
        {0x82221430u, -9985}, {0x82221429u, -9986}, {0x82221407u, -9987}, {0x8222100Du, -9988},
        {0x8222109Du, -9989}, {0x8222A09Du, -9989}, {0x8222F09Du, -9989}, {0x8223009Du, -9989},
    };
    if (errorCode == -4) {
        // Stored before the report, so the handler already finds -9990 in the request.
        result_ = -9990;
        ReportConnectionLost();
        return true;
    }
    if (errorCode == -3 || errorCode == -2) {
        result_ = kNpResultAborted;
        return true;
    }
    // Codes arrive as unsigned words or as their signed 32-bit form; both map alike.
    for (const Mapping& m : kMappings) {
        // The cast keeps the low 32 bits: 0xFFFFFFFF8222109D, the sign-extended form, becomes
        // 0x8222109D and maps to -9989.
        if (static_cast<uint32_t>(errorCode) == m.code) {
            result_ = m.result;
            return true;
        }
    }
    result_ = defaultResult;
    return false;
}

void CNpWebApiRequestSet::Reset(uintptr_t param) {
    // Goes first because it clears the parameter. The owner tag is cleared too, so set it after
    // Reset and before Create, which copies it.
    ReleaseAll();
    ownerTag = 0;
    parameter = param;
}

void CNpWebApiRequestSet::ReleaseAll() {
    for (int i = 0; i < kEntries; ++i) Release(i);
    parameter = 0;
}

const CNpWebApiRequestSet::Entry* CNpWebApiRequestSet::At(int index) const {
    if (index < 0 || index >= kEntries) return nullptr;
    return &entries_[index];
}

int CNpWebApiRequestSet::Create(int index, int kind, const std::function<CNpCppWebApiBase*()>& make) {
    // A bad index gives the same -1000 as a used entry, and make is not called in either case.
    // Otherwise the set owns the new request, which must not be null.
    if (index < 0 || index >= kEntries || entries_[index].request) return kOccupied;
    CNpCppWebApiBase* request = make();
    request->ownerTag = ownerTag;
    entries_[index] = {kind, request};
    return 0;
}

bool CNpWebApiRequestSet::Start(int index) {
    const Entry* e = At(index);
    return e && e->request && e->request->Start(parameter);
}

bool CNpWebApiRequestSet::Poll(int index) {
    const Entry* e = At(index);
    return e && e->request && e->request->Poll();
}

void CNpWebApiRequestSet::Abort(int index) {
    const Entry* e = At(index);
    if (e && e->request) e->request->Abort();
}

int32_t CNpWebApiRequestSet::GetResult(int index) const {
    const Entry* e = At(index);
    // An empty entry reads as -1, the same as a running request; Poll tells them apart.
    return e && e->request ? e->request->Result() : kNpResultRunning;
}

void CNpWebApiRequestSet::Release(int index) {
    if (index < 0 || index >= kEntries || !entries_[index].request) return;
    // Finish cancels without waiting; the delete then joins the worker, so this call can block
    // until its wait notices the cancel.
    entries_[index].request->Finish();
    delete entries_[index].request;
    entries_[index] = {};
}

int CNpWebApiRequestSet::GetKind(int index) const {
    const Entry* e = At(index);
    return e ? e->kind : 0;
}

CNpCppWebApiBase* CNpWebApiRequestSet::GetRequest(int index) const {
    const Entry* e = At(index);
    return e ? e->request : nullptr;
}
