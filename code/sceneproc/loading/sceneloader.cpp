/*
 * Runs scene loading on a std::thread that the rest of the program can poll, wait for or join.
 * Start joins the object's earlier thread, launches Run and enters the loader in a mutex-guarded
 * registry; Join takes it out again. g_current serves callers that want the most recently started
 * loader, while JoinAllSceneLoaders works through the registry. CSceneJobThread fills Run with a
 * stored job.
 */
#include "code/sceneproc/loading/sceneloader.h"

#include "code/btlfunc/world/battlebinding.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>
#include <vector>

namespace {
std::atomic<CSceneResourceThread*> g_current{nullptr};
std::atomic<bool> g_failNextStart{false};
// Written by the main thread at shut-down, read by a loader thread that may still run.
std::atomic<bool> g_sceneTeardown{false};

std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}
std::vector<CSceneResourceThread*>& Registry()
{
    static std::vector<CSceneResourceThread*> live;
    return live;
}
void Register(CSceneResourceThread* loader)
{
    const std::lock_guard<std::mutex> hold(RegistryLock());
    Registry().push_back(loader);
}
void Unregister(CSceneResourceThread* loader)
{
    const std::lock_guard<std::mutex> hold(RegistryLock());
    std::erase(Registry(), loader);
}
}  // namespace

CSceneResourceThread::~CSceneResourceThread()
{
    // Destroying a std::thread that is still joinable terminates the program.
    Join();
}

int CSceneResourceThread::Start()
{
    result_ = 0;
    // Must come first: assigning over a joinable thread would terminate, and Join clears threadId_
    // and g_current, which are set next.
    Join();
    threadId_ = kTag;
    g_current = this;
    // Cleared before the thread exists, or this write could wipe out the true set by a quick Run.
    finished_ = false;
    bool created = false;
    // exchange consumes the flag, so a requested failure hits one start only.
    if (!g_failNextStart.exchange(false)) {
        try {
            // A scene's loader builds the battle its starter runs.
            thread_ = std::thread(OnStartersBattle([this] {
                Run();
                finished_ = true;
            }));
            created = true;
        } catch (const std::system_error&) {
            created = false;
        }
    }
    if (created) {
        Register(this);
        return 1;
    }
    Join();
    result_ = -1;
    return 0;
}

int CSceneResourceThread::IsRunning() const
{
    // A thread that has finished stays joinable until joined, so both conditions are needed.
    return thread_.joinable() && !finished_.load() ? 1 : 0;
}

int CSceneResourceThread::Join()
{
    const bool had = thread_.joinable();
    if (had) {
        thread_.join();
        Unregister(this);
    }
    threadId_ = 0;
    g_current = nullptr;
    return had ? 1 : 0;
}

void CSceneResourceThread::JoinAndReset()
{
    Join();
    result_ = 0;
}

void CSceneResourceThread::Wait()
{
    // The thread stays held: only the end is awaited.
    while (thread_.joinable() && !finished_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CSceneResourceThread::JoinTracked()
{
    // Set before the join, so a loader still running can see it while the caller waits.
    MarkSceneTeardown();
    JoinCurrentSceneLoader();
}

CSceneResourceThread* GetCurrentSceneLoader()
{
    return g_current.load();
}

int JoinCurrentSceneLoader()
{
    if (CSceneResourceThread* loader = g_current.load()) loader->Join();
    return 1;
}

void JoinAllSceneLoaders()
{
    for (;;) {
        CSceneResourceThread* loader = nullptr;
        {
            const std::lock_guard<std::mutex> hold(RegistryLock());
            if (Registry().empty()) return;
            loader = Registry().front();
        }
        // Called with the lock released, because Join takes the same mutex in Unregister and would
        // deadlock. Each pass removes the front entry, which ends the loop.
        loader->Join();
    }
}

int CountLiveSceneLoaders()
{
    const std::lock_guard<std::mutex> hold(RegistryLock());
    return int(Registry().size());
}

void FailNextLoaderStart()
{
    g_failNextStart = true;
}

int CSceneJobThread::Run()
{
    // The job's value is kept through SetResult, with 0 for an empty job; Run's own return is 0
    // either way.
    SetResult(job_ ? job_() : 0);
    return 0;
}

void MarkSceneTeardown()
{
    g_sceneTeardown = true;
}

bool IsSceneTeardownBegun()
{
    return g_sceneTeardown;
}
