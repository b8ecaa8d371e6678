/*
 * Runs a list of jobs once on a worker thread. Run stores one result per job, 0 for a null one,
 * and sets finished_ last, so whoever sees that flag may read the results.
 */
#include "code/scene/frontend/wakeupthread.h"

#include <utility>

CWakeupResourceThread::CWakeupResourceThread(std::vector<Job> jobs) : jobs_(std::move(jobs)) {}

CWakeupResourceThread::~CWakeupResourceThread()
{
    Join();
}

bool CWakeupResourceThread::Start()
{
    if (started_.exchange(true)) {
        return false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void CWakeupResourceThread::Join()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CWakeupResourceThread::Run()
{
    results_.clear();
    for (const Job job : jobs_) {
        results_.push_back(job != nullptr ? job() : 0);
    }
    finished_ = true;
}
