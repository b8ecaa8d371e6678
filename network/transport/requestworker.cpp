/*
 * Takes queued records one at a time, each with a background worker that the calling thread
 * starts, polls and joins. StepRequestWorker drives this: an idle step with records waiting starts
 * a worker, and a later step that finds it ended joins it, drops the front record and starts the
 * next. The mutex guards the records and their count, but the thread object is used without it, so
 * start, step and stop belong on one thread.
 */
#include "network/transport/requestworker.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/storefront/onlinecontext.h"

namespace {

struct RequestQueue {
    std::mutex mutex;
    uint32_t count = 0;
    RequestRecord records[kRequestQueueCapacity];
    std::thread worker;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    RequestWorkerState state = RequestWorkerState::kIdle;
};

// The network layer's one worker and its queue, shared by every request the program makes.
RequestQueue& Queue()
{
    static RequestQueue queue;
    return queue;
}

// The queued records stand for no work in this system: the body ends at once (or as soon as it
// is told to stop).
void WorkerBody(RequestQueue* queue)
{
    queue->running = false;
}

// Joins the worker; the body ends through the stop flag, so a long wait means a fault worth a line.
void JoinWorker(RequestQueue& queue)
{
    if (!queue.worker.joinable()) return;
    queue.stop = true;
    const auto start = std::chrono::steady_clock::now();
    queue.worker.join();
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited > std::chrono::seconds(2)) {
        OutputDebugText("request worker: join took " +
                        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()) +
                        " ms");
    }
    queue.stop = false;
}

void DropOldestLocked(RequestQueue& queue)
{
    // ClearRequestQueue can empty the queue while a worker is still to be joined; without this
    // test the count would wrap below zero.
    if (queue.count == 0) return;
    for (uint32_t i = 1; i < queue.count; ++i) queue.records[i - 1] = queue.records[i];
    queue.records[queue.count - 1] = RequestRecord{};
    --queue.count;
}

}  // namespace

RequestWorkerState GetRequestWorkerState() { return Queue().state; }

uint32_t GetRequestQueueCount()
{
    RequestQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    return queue.count;
}

RequestRecord GetQueuedRequest(int index)
{
    RequestQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    // Places past the count read as zeroed records, since dropping and clearing reset them.
    if (index < 0 || index >= kRequestQueueCapacity) return {};
    return queue.records[index];
}

bool QueueRequest(const RequestRecord& record)
{
    RequestQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    if (queue.count >= kRequestQueueCapacity) return false;
    queue.records[queue.count++] = record;
    return true;
}

void StartRequestWorker()
{
    RequestQueue& queue = Queue();
    if (queue.worker.joinable()) return;
    // This is set before the thread starts; set afterwards, it could overwrite the body's false
    // and the step would wait for good.
    queue.running = true;
    queue.worker = StartOnlineThread([&queue] { WorkerBody(&queue); });
    queue.state = RequestWorkerState::kStarted;
}

void StepRequestWorker()
{
    RequestQueue& queue = Queue();
    if (queue.state == RequestWorkerState::kStarted) {
        if (queue.running) return;
        JoinWorker(queue);
        queue.state = RequestWorkerState::kIdle;
        bool more = false;
        {
            std::lock_guard lock(queue.mutex);
            // The record stayed in front while its worker ran and took up capacity until now. With
            // two queued, the count goes 2, 1, 0 over two workers.
            DropOldestLocked(queue);
            more = queue.count != 0;
        }
        if (more) StartRequestWorker();
        return;
    }
    if (GetRequestQueueCount() != 0) StartRequestWorker();
}

void StopRequestWorker()
{
    RequestQueue& queue = Queue();
    // The join comes first so that ClearRequestQueue finds no joinable thread and sets the state
    // to idle.
    JoinWorker(queue);
    ClearRequestQueue();
}

void ClearRequestQueue()
{
    RequestQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    queue.state = queue.worker.joinable() ? queue.state : RequestWorkerState::kIdle;
    queue.count = 0;
    for (RequestRecord& record : queue.records) record = RequestRecord{};
}
