// Loader threads: screens load their resources on a worker while the game thread keeps drawing the
// now-loading animation. Every loader derives from CSceneResourceThread, a one-shot thread wrapper
// started again for every visit of its screen: Start, poll IsRunning once per frame, read the
// result word its Run left (1 = success), then Join.
//
// The module records the loader started last (the current loader) for the quit path, and keeps a
// registry of every loader whose thread has not been joined yet, so that shut-down waits for all
// of them, not only for the last one started.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class CSceneResourceThread {
public:
    static constexpr int32_t kTag = 1111;

    CSceneResourceThread() = default;
    // Joins: a loader can be destroyed at any time, at the cost of waiting for its thread. A
    // subclass with members its Run uses joins in its own destructor first.
    virtual ~CSceneResourceThread();
    CSceneResourceThread(const CSceneResourceThread&) = delete;
    CSceneResourceThread& operator=(const CSceneResourceThread&) = delete;

    // Joins a previous run, then starts Run on a new thread: 1 when the thread was created; 0 (the
    // result word -1, the object idle) when it could not be.
    int Start();
    // 1 while the thread has not ended; 0 for an object never started or already joined.
    [[nodiscard]] int IsRunning() const;
    // Waits for the thread's end and releases it; clears the current-loader record whichever
    // object it names.
    int Join();
    void JoinAndReset();
    // Waits for the end without releasing the thread.
    void Wait();

    [[nodiscard]] int32_t GetResult() const { return result_.load(); }
    [[nodiscard]] int32_t GetThreadIdWord() const { return threadId_; }
    [[nodiscard]] bool HasThread() const { return thread_.joinable(); }

    // Marks scene teardown and waits for the current loader (shut-down, before the scenes are
    // released).
    static void JoinTracked();

protected:
    // Runs on the worker; by convention stores 1 with SetResult on success.
    virtual int Run() = 0;
    void SetResult(int32_t value) { result_.store(value); }

private:
    std::thread thread_;
    std::atomic<int32_t> result_{0};
    std::atomic<bool> finished_{false};
    int32_t threadId_ = 0;
};

// The loader started last; null after any join.
[[nodiscard]] CSceneResourceThread* GetCurrentSceneLoader();
// Joins the current loader when there is one; 1.
int JoinCurrentSceneLoader();
// Joins every loader whose thread was started and not joined yet (shut-down).
void JoinAllSceneLoaders();
// How many loaders have a thread that was not joined yet.
[[nodiscard]] int CountLiveSceneLoaders();
// Makes the next Start of any loader fail as a thread creation failure does.
void FailNextLoaderStart();

// A loader that runs one function; its result is the result word.
class CSceneJobThread : public CSceneResourceThread {
public:
    using Job = int32_t (*)();
    explicit CSceneJobThread(Job job = nullptr) : job_(job) {}
    ~CSceneJobThread() override { Join(); }
    void SetJob(Job job) { job_ = job; }

protected:
    int Run() override;

private:
    Job job_;
};

// True once shut-down has begun to tear the scenes down; a loader still running then leaves the
// scene state it would reset alone.
[[nodiscard]] bool IsSceneTeardownBegun();
void MarkSceneTeardown();
