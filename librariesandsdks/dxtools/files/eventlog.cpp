/*
 * Produces the program's log output and writes byte blocks to files in the background. EventLog
 * builds a stamped line and writes it to its open file under a lock; LogDataError sends a message
 * there and to stderr. CAsyncWriteLog starts a thread for each queued block and chains the
 * threads, so joining the last one waits for them all. CKeySyncLog gathers records in memory and
 * hands them to such a queue as bytes. The Base64 functions stand apart and share no state.
 */
#include "librariesandsdks/dxtools/files/eventlog.h"

#include <algorithm>
#include <cstdio>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

namespace {

constexpr size_t kMaxFormattedPart = 65535;

// vsnprintf returns the length the full text would have had, so it is clipped to what the buffer
// holds: a text of 70000 characters gives 65535. A formatting error gives an empty string.
std::string VFormat(const char* format, va_list args)
{
    char buffer[kMaxFormattedPart + 1];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) return {};
    return std::string(buffer, size_t(n) < kMaxFormattedPart ? size_t(n) : kMaxFormattedPart);
}

std::string OriginAndMessage(const char* function, int line, const char* format, va_list args)
{
    std::string text = "[" + std::string(function ? function : "") + ":" + std::to_string(line) + "]";
    text += VFormat(format, args);
    // The limit covers origin and message together: behind "[f:12]" a message of 65535 characters
    // loses its last 6. The timestamp and line end are added on top.
    if (text.size() > kMaxFormattedPart) text.resize(kMaxFormattedPart);
    return text;
}

std::string Timestamp(const host::LocalTime& t)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%04d/%02d/%02d %02d:%02d:%02d.%03d]", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, t.millisecond);
    return stamp;
}

} // namespace

std::string FormatEventLogLine(const host::LocalTime& time, const char* function, int line,
                               const char* message)
{
    return Timestamp(time) + "[" + (function ? function : "") + ":" + std::to_string(line) + "]" +
           (message ? message : "") + "\r\n";
}

bool EventLog::Open(const char* path)
{
    std::lock_guard guard(lock_);
    name_ = path ? path : "";
    return file_.Create(name_);
}

void EventLog::Close()
{
    std::lock_guard guard(lock_);
    file_.Close();
}

bool EventLog::IsOpen() const
{
    std::lock_guard guard(lock_);
    return file_.IsOpen();
}

void EventLog::Write(const char* function, int line, const char* format, ...)
{
    // A closed log returns before the cost of formatting. The lock is not held while the text is
    // built, so other threads can write meanwhile.
    if (!IsOpen()) return;
    va_list args;
    va_start(args, format);
    const std::string text = Timestamp(host::GetLocalTime()) + OriginAndMessage(function, line, format, args) + "\r\n";
    va_end(args);
    // One write per line, so lines from different threads never interleave within a line.
    std::lock_guard guard(lock_);
    file_.Write(text.data(), text.size());
}

EventLog& GetEventLog()
{
    static EventLog log;
    return log;
}

void LogDataError(const char* function, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = VFormat(format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", message.c_str());
    // The finished message goes through "%s", because a percent sign in it would otherwise be
    // taken as a format of its own.
    GetEventLog().Write(function, line, "%s", message.c_str());
}

// Takes ownership of the request and deletes it; the job record stays with the queue. The file is
// written before the wait for the previous thread, so queued writes may overlap, and only their
// completion follows queue order. Returns 0 even when the open or write failed.
int AsyncWriteFileJob(AsyncWriteRequest* request)
{
    if (!request) return 0;
    CDxFile file;
    if (file.OpenWrite(request->path.c_str()) && !request->buffer.empty())
        file.Write(request->buffer.data(), uint32_t(request->buffer.size()));
    file.Close();
    AsyncWriteJobRecord* job = request->job;
    delete request;
    if (job) {
        if (job->thread.joinable() && !job->done) {
            // A job running on the very thread its record names cannot wait for itself: it lets
            // the thread go instead of deadlocking.
            if (job->detached || job->thread.get_id() == std::this_thread::get_id()) job->thread.detach();
            else job->thread.join();
        }
        job->done = true;
    }
    return 0;
}

CAsyncWriteLog::~CAsyncWriteLog()
{
    Reset();
}

void CAsyncWriteLog::Queue(std::string path, std::vector<uint8_t> bytes)
{
    std::lock_guard guard(lock_);
    // A finished job has already joined or detached the thread in its record, so erasing the
    // record destroys no joinable thread, which would end the program.
    std::erase_if(jobs_, [](const std::unique_ptr<AsyncWriteJobRecord>& job) { return job->done.load(); });
    auto job = std::make_unique<AsyncWriteJobRecord>();
    job->thread = std::move(last_);  // the job waits for the write queued before it
    // The job gets a raw pointer to its record. The record lives on the heap, so the pointer stays
    // valid when jobs_ grows or moves its elements.
    auto* request = new AsyncWriteRequest{std::move(path), std::move(bytes), job.get()};
    last_ = std::thread(AsyncWriteFileJob, request);
    jobs_.push_back(std::move(job));
}

void CAsyncWriteLog::Reset()
{
    // Holding the lock while waiting cannot deadlock, since the jobs never take it; it keeps new
    // writes out until the records are cleared.
    std::lock_guard guard(lock_);
    // The last job has waited for every one before it.
    if (last_.joinable()) last_.join();
    jobs_.clear();
}

size_t CAsyncWriteLog::GetQueuedCount() const
{
    std::lock_guard guard(lock_);
    // A job that has written its file but still waits for an earlier one is counted too.
    return size_t(std::count_if(jobs_.begin(), jobs_.end(),
                                [](const std::unique_ptr<AsyncWriteJobRecord>& job) { return !job->done.load(); }));
}

CAsyncWriteLog& GetAsyncWriteLog()
{
    static CAsyncWriteLog log;
    return log;
}

void CKeySyncLog::Release()
{
    std::lock_guard guard(lock_);
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<CKeySyncLogButtonData>().swap(records_);
}

void CKeySyncLog::Push(const CKeySyncLogButtonData& record)
{
    std::lock_guard guard(lock_);
    records_.push_back(record);
}

size_t CKeySyncLog::GetCount() const
{
    std::lock_guard guard(lock_);
    return records_.size();
}

void CKeySyncLog::WriteOut(const std::string& path)
{
    std::vector<uint8_t> bytes;
    {
        std::lock_guard guard(lock_);
        // The buffer is sized by the struct but filled word by word in little-endian order, so the
        // record must consist of its 32-bit words alone. The lock is dropped before queuing, and
        // the emptied list means a record is written out once.
        bytes.resize(records_.size() * sizeof(CKeySyncLogButtonData));
        uint8_t* at = bytes.data();
        for (const CKeySyncLogButtonData& record : records_) {
            for (const uint32_t word : record.words) {
                bytes::StoreU32LE(at, word);
                at += 4;
            }
        }
        std::vector<CKeySyncLogButtonData>().swap(records_);
    }
    writes_.Queue(path, std::move(bytes));
}

namespace {
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint8_t Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return uint8_t(c - 'A');
    if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 26);
    if (c >= '0' && c <= '9') return uint8_t(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0; // "=" and characters outside the alphabet
}
} // namespace

// Three bytes become four characters, so the text needs 4 for each started group of three plus a
// NUL. The single byte 0x4D gives the values 19 and 16 and then padding: "TQ==". Empty input
// writes just the NUL.
void Base64Encode(const uint8_t* data, char* text, size_t length, size_t* textLength)
{
    size_t out = 0;
    for (size_t i = 0; i < length; i += 3) {
        const size_t left = length - i;
        const uint32_t group = (uint32_t(data[i]) << 16) | (left > 1 ? uint32_t(data[i + 1]) << 8 : 0) |
                               (left > 2 ? uint32_t(data[i + 2]) : 0);
        text[out++] = kBase64Alphabet[(group >> 18) & 63];
        text[out++] = kBase64Alphabet[(group >> 12) & 63];
        text[out++] = left > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        text[out++] = left > 2 ? kBase64Alphabet[group & 63] : '=';
    }
    text[out] = 0;
    if (textLength) *textLength = out;
}

// Padding decodes as zero bytes and is counted: "TQ==" returns 3 with 0x4D, 0, 0. An incomplete
// last group is ignored.
size_t Base64Decode(const char* text, uint8_t* data, size_t capacity)
{
    size_t out = 0;
    if (!text || !data || capacity == 0) return 0;
    for (size_t i = 0;; i += 4) {
        // The tests run left to right and stop at the first NUL, so nothing behind the end of the
        // text is read.
        if (!text[i] || !text[i + 1] || !text[i + 2] || !text[i + 3]) break;
        // With a capacity of 7 a second group still fits (7 - 3 = 4); with 6 decoding stops after
        // the first.
        if (capacity - out < 4) break; // three bytes and the closing NUL
        const uint8_t a = Base64Value(text[i]), b = Base64Value(text[i + 1]);
        const uint8_t c = Base64Value(text[i + 2]), d = Base64Value(text[i + 3]);
        data[out++] = uint8_t((a << 2) | (b >> 4));
        data[out++] = uint8_t((b << 4) | (c >> 2));
        data[out++] = uint8_t((c << 6) | d);
    }
    data[out] = 0;
    return out;
}
