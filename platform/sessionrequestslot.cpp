/*
 * Holds one request at a time and ends the old one before a new one takes its place.
 * BeginPreparation starts a worker; when WorkerDone is true the owner calls StopWorker and
 * MarkPreparationFinished, and later requests skip the worker until ResetPreparation.
 */
#include "platform/sessionrequestslot.h"

void CSessionRequestSlot::Hold(int32_t kind, std::unique_ptr<CNpCppWebApiBase> request)
{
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
    // Assigning over a joinable std::thread terminates the program, so a worker not yet joined is
    // left as it is.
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
