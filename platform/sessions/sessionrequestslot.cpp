/*
 * Keeps one web request and its kind for a session manager, runs a preparation thread ahead of the
 * first request, and tracks the current session, the one left last and a waiting leave. Leaving
 * moves the current session into the last one, and the outcome is then polled through the held
 * request. Closing and resetting both drop that request.
 */
#include "platform/sessions/sessionrequestslot.h"

#include <cstring>

void CSessionRequestSlot::Hold(int32_t kind, std::unique_ptr<CNpCppWebApiBase> request)
{
    // Must come before kind_ is set, because Drop() puts kind_ back to 0.
    Drop();
    kind_ = kind;
    request_ = std::move(request);
}

void CSessionRequestSlot::Drop(bool keepKind)
{
    if (request_) {
        request_->Finish();
        request_.reset();
    }
    if (!keepKind) kind_ = 0;
}

bool CSessionRequestSlot::BeginPreparation()
{
    if (workerFinished_) return true;
    jobWords_[0] = 0;
    // A thread that has ended but was not joined is still joinable, so repeated calls do not start
    // a second one.
    if (worker_.joinable()) return false;
    workerDone_ = false;
    worker_ = std::thread([this] {
        jobWords_[1] = 0;
        workerDone_ = true;
    });
    return false;
}

int32_t CSessionRequestSlot::StartHeld(bool kindAccepted, int32_t user, int32_t startFailure)
{
    if (!kindAccepted) return -999;
    if (!request_) return -995;
    return request_->Start(uintptr_t(user)) ? 0 : startFailure;
}

void CSessionRequestSlot::MarkPreparationFinished()
{
    workerFinished_ = true;
    jobWords_[0] = -1;
}

void CSessionRequestSlot::StopWorker()
{
    if (worker_.joinable()) worker_.join();
}

void CSessionRequestSlot::ClearJobWords()
{
    for (int32_t& w : jobWords_) w = -1;
}

void CSessionRequestSlot::ResetPreparation()
{
    workerFinished_ = false;
    ClearJobWords();
}

bool CSessionMembership::PutOffLeave(bool idle)
{
    // Tested before idle, so a leave that already waits is reported as put off even when nothing
    // runs.
    if (leavePending) return true;
    if (idle) return false;
    leavePending = true;
    return true;
}

bool CSessionMembership::TakeWaitingLeave(bool idle)
{
    if (!idle || !leavePending) return false;
    leavePending = false;
    return true;
}

void CSessionMembership::KeepAsLast()
{
    std::memcpy(lastSessionId, sessionId, sizeof lastSessionId);
    lastOwner = owner;
    std::memset(sessionId, 0, sizeof sessionId);
    owner = 0;
    std::memset(parameterBlock, 0, sizeof parameterBlock);
}

std::optional<bool> CSessionMembership::LeaveFailed()
{
    CNpCppWebApiBase* leave = held.Get();
    if (leave && leave->Poll()) return std::nullopt;
    const int32_t result = leave ? leave->Result() : 0;
    // A result of -5 gives true; -9988 gives false, and so does 0, which also stands for no held
    // request.
    return result < 0 && result != -9988;
}

void CSessionMembership::Close(bool keepLast)
{
    leavePending = false;
    // Joined before ClearJobWords(), because the worker writes jobWords_[1] too.
    held.StopWorker();
    held.Drop();
    std::memset(parameterBlock, 0, sizeof parameterBlock);
    held.ClearJobWords();
    owner = 0;
    std::memset(sessionId, 0, sizeof sessionId);
    if (!keepLast) ClearLast();
}

void CSessionMembership::ClearLast()
{
    lastOwner = 0;
    std::memset(lastSessionId, 0, sizeof lastSessionId);
}

void CSessionMembership::Reset()
{
    held.ResetPreparation();
    std::memset(parameterBlock, 0, sizeof parameterBlock);
    owner = lastOwner = 0;
    std::memset(sessionId, 0, sizeof sessionId);
    std::memset(lastSessionId, 0, sizeof lastSessionId);
    leavePending = false;
    held.Drop();
}
