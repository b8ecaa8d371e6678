// The wake-up scene's loader thread: runs its jobs in order on its own thread (job 0 is the
// game-data initialisation) while the game thread keeps showing the wake-up screen; the scene waits
// for the finished flag before it leaves.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class CWakeupResourceThread {
public:
    using Job = int32_t (*)();
    explicit CWakeupResourceThread(std::vector<Job> jobs);
    // Joins a thread still running: the data it fills must not be freed under it.
    ~CWakeupResourceThread();
    CWakeupResourceThread(const CWakeupResourceThread&) = delete;
    CWakeupResourceThread& operator=(const CWakeupResourceThread&) = delete;

    // Starts the thread once; false when it already ran or runs.
    bool Start();
    // Set when every job returned; the tables the jobs fill may be read from then on.
    [[nodiscard]] bool IsFinished() const { return finished_.load(); }
    // The result of each job, valid once finished.
    [[nodiscard]] const std::vector<int32_t>& GetResults() const { return results_; }
    void Join();

private:
    void Run();

    std::vector<Job> jobs_;
    std::vector<int32_t> results_;
    std::thread thread_;
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
};
