#include "platform/playersessionmanager.h"

#include <cstring>

CPlayerSessionManager::~CPlayerSessionManager()
{
    Finish(false);
    Reset();
}

void CPlayerSessionManager::DropRequest()
{
    if (request_) {
        request_->Finish();
        request_.reset();
    }
    kind_ = 0;
}

void CPlayerSessionManager::StopWorker()
{
    if (worker_.joinable()) worker_.join();
}

void CPlayerSessionManager::Reset()
{
    state_ = 0;
    user_ = 0;
    observer_ = nullptr;
    error_ = 0;
    workerFinished_ = false;
    for (int32_t& w : jobWords_) w = -1;
    std::memset(parameterBlock_, 0, sizeof parameterBlock_);
    owner_ = lastOwner_ = 0;
    std::memset(sessionId_, 0, sizeof sessionId_);
    std::memset(lastSessionId_, 0, sizeof lastSessionId_);
    leavePending_ = false;
    kind_ = 0;
    request_.reset();
}

bool CPlayerSessionManager::PrepareJoin()
{
    if (leavePending_) {
        error_ = -998;
        return false;
    }
    if (!IsIdle()) {
        error_ = -997;
        return false;
    }
    error_ = 0;
    lastOwner_ = 0;
    std::memset(lastSessionId_, 0, sizeof lastSessionId_);
    if (sessionId_[0] != 0) {
        FailWith(-996);
        return true;
    }
    DropRequest();
    kind_ = 2;
    request_ = std::make_unique<CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer>();
    return true;
}

CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer* CPlayerSessionManager::GetJoinRequest()
{
    return kind_ == 2 ? static_cast<CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer*>(request_.get()) : nullptr;
}

bool CPlayerSessionManager::StartJoin()
{
    if (leavePending_) {
        error_ = -998;
        return false;
    }
    if (!IsIdle()) {
        error_ = -997;
        return false;
    }
    error_ = 0;
    lastOwner_ = 0;
    std::memset(lastSessionId_, 0, sizeof lastSessionId_);
    if (sessionId_[0] != 0) FailWith(-996);
    else if (GetJoinRequest() == nullptr) FailWith(-995);
    else if (user_ == 0) FailWith(-994);
    else return StartRequest();
    return true;
}

bool CPlayerSessionManager::StartRequest()
{
    if (workerFinished_) {
        StartHeldRequest();
        return true;
    }
    jobWords_[0] = 0;
    if (!worker_.joinable()) {
        workerDone_ = false;
        // The worker only marks itself done: the request starts once it has.
        worker_ = std::thread([this] { workerDone_ = true; });
    }
    state_ = kPreparing;
    return true;
}

void CPlayerSessionManager::StartHeldRequest()
{
    if (kind_ != 2) {
        FailWith(-999);
        return;
    }
    if (!request_) {
        FailWith(-995);
        return;
    }
    if (!request_->Start(uintptr_t(user_))) {
        FailWith(-987);
        return;
    }
    state_ = kJoining;
}

bool CPlayerSessionManager::PrepareRead()
{
    if (leavePending_) {
        error_ = -998;
        return false;
    }
    if (!IsIdle()) {
        error_ = -997;
        return false;
    }
    DropRequest();
    kind_ = 3;
    request_ = std::make_unique<CNpCppWebApiSessionManagerGetPlayerSession>();
    return true;
}

CNpCppWebApiSessionManagerGetPlayerSession* CPlayerSessionManager::GetReadRequest()
{
    return kind_ == 3 ? static_cast<CNpCppWebApiSessionManagerGetPlayerSession*>(request_.get()) : nullptr;
}

bool CPlayerSessionManager::StartRead()
{
    if (leavePending_) {
        error_ = -998;
        return false;
    }
    if (!IsIdle()) {
        error_ = -997;
        return false;
    }
    error_ = 0;
    if (GetReadRequest() == nullptr) FailWith(-984);
    else if (user_ == 0) FailWith(-994);
    else if (!request_->Start(uintptr_t(user_))) FailWith(-983);
    else state_ = kReading;
    return true;
}

bool CPlayerSessionManager::StartLeave()
{
    if (leavePending_) return true;
    if (!IsIdle()) {
        leavePending_ = true;
        return true;
    }
    error_ = 0;
    if (sessionId_[0] == 0 || user_ == 0) {
        const int32_t code = sessionId_[0] == 0 ? -981 : -994;
        state_ = kLeft;
        Finish(false);
        error_ = code;
        return true;
    }
    DropRequest();
    auto leave = std::make_unique<CNpCppWebApiSessionManagerLeavePlayerSession>();
    leave->SetSessionId(sessionId_);
    kind_ = 4;
    request_ = std::move(leave);
    std::memcpy(lastSessionId_, sessionId_, sizeof lastSessionId_);
    lastOwner_ = owner_;
    std::memset(sessionId_, 0, sizeof sessionId_);
    owner_ = 0;
    std::memset(parameterBlock_, 0, sizeof parameterBlock_);
    request_->Start(uintptr_t(user_));
    state_ = kLeaving;
    return true;
}

void CPlayerSessionManager::Finish(bool keepLast)
{
    leavePending_ = false;
    StopWorker();
    DropRequest();
    std::memset(parameterBlock_, 0, sizeof parameterBlock_);
    for (int32_t& w : jobWords_) w = -1;
    owner_ = 0;
    std::memset(sessionId_, 0, sizeof sessionId_);
    if (!keepLast) {
        lastOwner_ = 0;
        std::memset(lastSessionId_, 0, sizeof lastSessionId_);
    }
}

bool CPlayerSessionManager::Poll()
{
    if (IsIdle() && leavePending_) {
        leavePending_ = false;
        StartLeave();
    }
    switch (state_) {
    case kPreparing:
        if (!workerDone_) return true;
        StopWorker();
        if (error_ != 0) {
            state_ = kFailed;
            return false;
        }
        workerFinished_ = true;
        jobWords_[0] = -1;
        StartHeldRequest();
        return true;
    case kJoining: {
        if (request_->Poll()) return true;
        const int32_t result = request_->Result();
        if (result < 0) {
            FailWith(-986);
        } else if (kind_ != 2) {
            FailWith(-999);
        } else {
            owner_ = 0;
            SetSessionIdText(sessionId_, GetJoinRequest()->SessionId(), false);
            if (user_ != 0) state_ = kJoined;
            else FailWith(-994);
        }
        DropRequest();
        return false;
    }
    case kJoined: state_ = kInSession; return true;
    case kReading: {
        if (request_->Poll()) return true;
        if (request_->Result() < 0) {
            FailWith(-982);
        } else {
            if (observer_) observer_->OnPlayerSessionRead(GetReadRequest());
            state_ = kRead;
        }
        DropRequest();
        return false;
    }
    case kLeaving: {
        if (request_ && request_->Poll()) return true;
        const int32_t result = request_ ? request_->Result() : 0;
        const bool failed = result < 0 && result != -9988;
        if (failed) error_ = -978;
        state_ = kLeft;
        Finish(failed);
        return false;
    }
    default: return false;
    }
}
