/*
 * Gathers text lines and input words in memory while the log is open and hands them to the writers
 * on Close. The text is held twice: text_ is the file's content with line ends, lines_ the
 * separate lines for reading back. lock_ covers open_, path_ and text_.
 */
#include "network/match/networklog.h"

#include <cstdarg>
#include <cstdio>

#include "host/file.h"

void CNetworkLog::Open(const std::string& path)
{
    // Queues a log that is still open under its old path before path_ changes. It must run before
    // the lock is taken, because Close locks the same non-recursive mutex.
    Close();
    std::lock_guard guard(lock_);
    path_ = path;
    text_.clear();
    lines_.Clear();
    keys_.Release();
    open_ = true;
}

void CNetworkLog::Close()
{
    std::string text;
    std::string path;
    {
        std::lock_guard guard(lock_);
        if (!open_) return;
        // Clearing the flag under the lock makes a second Close return early, so nothing is queued
        // twice.
        open_ = false;
        text.swap(text_);
        path = path_;
    }
    lines_.ReleaseAndClear();
    GetAsyncWriteLog().Queue(path, std::vector<uint8_t>(text.begin(), text.end()));
    keys_.WriteOut(path + ".keys");
}

bool CNetworkLog::IsOpen() const
{
    std::lock_guard guard(lock_);
    return open_;
}

void CNetworkLog::Write(const char* format, ...)
{
    if (!IsOpen()) return;
    // Longer messages are cut to 1023 characters plus the terminator.
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::string line;
    if (timeStamps_) {
        const host::LocalTime t = host::GetLocalTime();
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "[%02d.%02d.%02d %02d:%02d:%02d]", t.year % 100, t.month, t.day, t.hour,
                      t.minute, t.second);
        line = stamp;
    }
    line += message;
    {
        std::lock_guard guard(lock_);
        // Checked again because another thread may have closed the log while the line was being
        // formatted.
        if (!open_) return;
        text_ += line;
        text_ += "\r\n";
    }
    lines_.Push(std::move(line));
}

void CNetworkLog::RecordKeys(const int32_t (&words)[4])
{
    if (!IsOpen()) return;
    CKeySyncLogButtonData record;
    for (int i = 0; i < 4; ++i) record.words[i] = uint32_t(words[i]);
    keys_.Push(record);
}

void CNetworkLog::Clear()
{
    std::lock_guard guard(lock_);
    text_.clear();
    lines_.Clear();
}

void CNetworkLog::WaitWritten()
{
    // The text and the keys go out through separate writers, so both are waited for.
    GetAsyncWriteLog().Reset();
    keys_.WaitWritten();
}

CNetworkLog& GetNetworkLog()
{
    static CNetworkLog log;
    return log;
}
