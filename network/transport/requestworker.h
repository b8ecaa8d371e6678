// The network layer's one background worker for queued requests: a first-in, first-out queue of
// request records and at most one worker thread at a time. The per-frame network update steps it:
// when the running worker has ended, the oldest record leaves the queue and a new worker starts for
// the next one. Nothing in this system queues a record, so the worker's body returns at once; the
// online layer tests whether the queue is empty and clears it.
#pragma once

#include <cstdint>

struct RequestRecord {
    uint32_t words[3] = {};
};

constexpr int kRequestQueueCapacity = 128;

// The worker's state: no worker, or a worker started (until the step after it ended joins it).
enum class RequestWorkerState : int32_t { kIdle = 0, kStarted = 1 };
[[nodiscard]] RequestWorkerState GetRequestWorkerState();
[[nodiscard]] uint32_t GetRequestQueueCount();
[[nodiscard]] RequestRecord GetQueuedRequest(int index);
// Appends a record under the queue mutex; false when the queue is full.
bool QueueRequest(const RequestRecord& record);

void StartRequestWorker();
// The per-frame step.
void StepRequestWorker();
// Ends the worker (it ends through its stop flag; a wait over 2 s is logged) and empties the queue.
void StopRequestWorker();
void ClearRequestQueue();
