// The network log of the match layer: time-stamped text lines and the input words of every
// synchronised frame, kept while the log is open and written out (through the asynchronous write
// queue) when it closes. The game opens it when started with "-netlog" on its command line.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/files/eventlog.h"

class CNetworkLog {
public:
    // Starts a log whose lines go to `path` and whose frame keys go to `path` + ".keys".
    void Open(const std::string& path);
    // Queues the lines and keys for writing and ends the log.
    void Close();
    [[nodiscard]] bool IsOpen() const;
    // A line: the "[yy.mm.dd hh:mm:ss]" prefix when time stamps are on, then the formatted text.
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The input words of one synchronised frame.
    void RecordKeys(const int32_t (&words)[4]);
    // Empties the text kept so far.
    void Clear();
    void SetTimeStamps(bool on) { timeStamps_ = on; }
    // The lines kept since the log was opened or cleared.
    [[nodiscard]] std::vector<std::string> GetLines() const { return lines_.Snapshot(); }
    [[nodiscard]] size_t GetKeyCount() const { return keys_.GetCount(); }
    // Waits until what Close queued is written.
    void WaitWritten();

private:
    mutable std::mutex lock_;
    bool open_ = false;
    bool timeStamps_ = true;
    std::string path_;
    std::string text_;
    CStackLog<std::string> lines_;
    CKeySyncLog keys_;
};

CNetworkLog& GetNetworkLog();
