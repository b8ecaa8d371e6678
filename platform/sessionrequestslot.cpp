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

void CSessionRequestSlot::StartPreparation()
{
    jobWords_[0] = 0;
    if (worker_.joinable()) return;
    workerDone_ = false;
    worker_ = std::thread([this] {
        jobWords_[1] = 0;
        workerDone_ = true;
    });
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
