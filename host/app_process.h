// Starting a program as a child process with its own working folder and environment additions,
// collecting its standard error and exit code: used by tests that run the built game.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct ProcessOptions {
    std::string program;
    std::vector<std::string> arguments;
    std::string workingDirectory;
    std::vector<std::pair<std::string, std::string>> environment;  // added to the parent's
    uint32_t timeoutMs = 30000;
};

struct ProcessResult {
    bool started = false;
    bool timedOut = false;   // the child was killed after the time-out
    int32_t exitCode = -1;   // 0-255; -1 when it did not end normally
    std::string standardError;
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const ProcessOptions& options);
    // Waits for the end (killing the child after the options' time-out) and returns the result.
    ProcessResult Wait();
    // Sends a signal (SIGTERM, SIGHUP...) to the running child; false when it is not running.
    bool Signal(int signalNumber);
    // Takes what the child has written to standard error since the last call, without waiting,
    // into `soFar` (all of it from the start); Wait's result holds it too. A child that writes much
    // while the test waits for another never blocks on a full pipe. False once the child has closed
    // its standard error (it has ended).
    bool ReadStandardError(std::string* soFar);

private:
    // Reads what is there within `waitMs` into the collected text; false at the end of the pipe.
    bool ReadErrorPipe(int waitMs);

    int pid_ = -1;
    int errorPipe_ = -1;
    bool errorOpen_ = false;
    std::string errorText_;
    uint32_t timeoutMs_ = 0;
};

ProcessResult RunProcess(const ProcessOptions& options);

}  // namespace host
