// Logs of the application core: the event log (timestamped lines naming the function and source
// line that wrote them, appended to a log file and flushed at once), the stack log, the queue of
// asynchronous file writes, the key-sync log and the base64 coder of the match layer's payloads.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/file.h"

// One event-log line: "[YYYY/MM/DD hh:mm:ss.mmm][function:line]message" + CR LF.
std::string FormatEventLogLine(const host::LocalTime& time, const char* function, int line,
                               const char* message);

class EventLog {
public:
    // Opens (creates or truncates) the log file under the data folder. No file is open by default,
    // and then every line is discarded.
    bool Open(const char* path);
    void Close();
    [[nodiscard]] bool IsOpen() const;
    // Writes one line when the file is open; formats nothing otherwise.
    void Write(const char* function, int line, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

private:
    mutable std::mutex lock_;
    host::File file_;
    std::string name_;
};

EventLog& GetEventLog();

// Writes an event-log line and the same message on stderr: used where outside data (an archive
// index, a WAVE header, a compressed block) is refused, so the refusal is never silent.
void LogDataError(const char* function, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// A vector of its owner's entries guarded by a lock.
template <class Entry>
class CStackLog {
public:
    void Push(Entry entry)
    {
        std::lock_guard guard(lock_);
        entries_.push_back(std::move(entry));
    }
    void Release()
    {
        std::lock_guard guard(lock_);
        std::vector<Entry>().swap(entries_);
    }
    void Clear()
    {
        std::lock_guard guard(lock_);
        entries_.clear();
    }
    void ReleaseAndClear()
    {
        Release();
        Clear();
    }
    std::vector<Entry> Snapshot() const
    {
        std::lock_guard guard(lock_);
        return entries_;
    }

private:
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
};

// Tracks one asynchronous write job.
struct AsyncWriteJobRecord {
    std::atomic<bool> done{false};
    bool detached = false;
    std::thread thread;
};

// One asynchronous write: the buffer's bytes go to the path (under the data folder).
struct AsyncWriteRequest {
    std::string path;
    std::vector<uint8_t> buffer;
    AsyncWriteJobRecord* job = nullptr;
};

// Writes the request's buffer to its file through the file layer; an uncreatable file is skipped.
// Ends the job record: a detached job's thread, or the thread running this routine, is let go;
// another one's is joined. Returns 0.
int AsyncWriteFileJob(AsyncWriteRequest* request);

// The queue of pending asynchronous file writes. Each queued write runs AsyncWriteFileJob on a
// thread of its own whose job record names the thread of the write queued before it, so each job
// ends after its predecessor and the writes of one queue finish in the order they were queued.
class CAsyncWriteLog {
public:
    ~CAsyncWriteLog();
    // Starts writing the bytes to the file (under the data folder).
    void Queue(std::string path, std::vector<uint8_t> bytes);
    // Waits for every queued write to end, then empties the queue.
    void Reset();
    // Writes queued and not yet ended.
    [[nodiscard]] size_t GetQueuedCount() const;

private:
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<AsyncWriteJobRecord>> jobs_;
    std::thread last_;
};

CAsyncWriteLog& GetAsyncWriteLog();

// The keys of one synchronised frame: the four input words the frame ran with.
struct CKeySyncLogButtonData {
    uint32_t words[4] = {};
};

// The key-sync log: the input words of every synchronised frame, written out as one file of
// little-endian words (four per frame) through its own write queue.
class CKeySyncLog {
public:
    void Release();
    void Push(const CKeySyncLogButtonData& record);
    [[nodiscard]] size_t GetCount() const;
    // Queues the records as a file and empties the log.
    void WriteOut(const std::string& path);
    // Waits for the written files.
    void WaitWritten() { writes_.Reset(); }

private:
    mutable std::mutex lock_;
    std::vector<CKeySyncLogButtonData> records_;
    uint32_t word_ = 0;
    CAsyncWriteLog writes_;
};

// Base64 (RFC 4648 alphabet). The text needs 4 * ceil(length / 3) + 1 bytes; it is NUL-ended.
void Base64Encode(const uint8_t* data, char* text, size_t length, size_t* textLength);
// Decodes groups of four characters until a NUL (a NUL inside a group ends the decoding too);
// returns the bytes written (three per group, "=" groups included) and writes a NUL after them.
// Output never passes `capacity` bytes (the NUL included); decoding stops where it would.
size_t Base64Decode(const char* text, uint8_t* data, size_t capacity);
