/*
 * Runs a program through fork and execv with its standard error on a pipe, and gathers that text
 * and the exit code. Start creates the pipe and the child; Wait then alternates between draining
 * the pipe and checking for the child's end, so a child that writes a lot is not stuck on a full
 * pipe. ReadStandardError shares the same buffer and may be called between the two. Wait resets
 * the object, and the destructor kills and reaps a child that was never waited for.
 */
#include "host/app_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace host {

namespace {

// A descriptor that polls readable once the child has ended; -1 where the kernel offers none.
int OpenEndDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Waits at most `waitMs` for the child's end: at once when it ends within them (with the
// descriptor), else the whole time.
void AwaitEnd(int endDescriptor, int waitMs)
{
    if (endDescriptor >= 0) {
        pollfd descriptor{endDescriptor, POLLIN, 0};
        poll(&descriptor, 1, waitMs);
        return;
    }
    usleep(static_cast<useconds_t>(waitMs) * 1000);
}

}  // namespace

ChildProcess::~ChildProcess()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (errorPipe_ >= 0) {
        close(errorPipe_);
    }
}

bool ChildProcess::Start(const ProcessOptions& options)
{
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the new program. The copy that dup2 makes on
    // standard error does not inherit the flag, so that one survives.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return false;
    }
    std::vector<std::string> argumentStrings;
    argumentStrings.push_back(options.program);
    argumentStrings.insert(argumentStrings.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentStrings) {
        // The pointers lead into argumentStrings, which must be complete by now: a later push_back
        // could move the strings.
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
            // _exit skips the exit handlers and buffered output copied from the parent. Start has
            // already succeeded there, so a failed chdir or execv shows up only as exit code 127.
            _exit(127);
        }
        for (const auto& [name, value] : options.environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        execv(options.program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held a write end, the pipe would never report its end.
    close(pipeFds[1]);
    pid_ = pid;
    errorPipe_ = pipeFds[0];
    errorOpen_ = true;
    errorText_.clear();
    timeoutMs_ = options.timeoutMs;
    return true;
}

bool ChildProcess::ReadErrorPipe(int waitMs)
{
    if (!errorOpen_) return false;
    pollfd descriptor{errorPipe_, POLLIN, 0};
    while (poll(&descriptor, 1, waitMs) > 0) {
        char buffer[4096];
        const ssize_t count = read(errorPipe_, buffer, sizeof(buffer));
        if (count <= 0) {
            errorOpen_ = false;
            return false;
        }
        errorText_.append(buffer, static_cast<size_t>(count));
        // Only the first poll waits; later rounds just take what is already there.
        waitMs = 0;
    }
    return true;
}

bool ChildProcess::ReadStandardError(std::string* soFar)
{
    const bool open = ReadErrorPipe(0);
    if (soFar != nullptr) *soFar = errorText_;
    return open;
}

bool ChildProcess::Signal(int signalNumber)
{
    // The check on pid_ matters because kill with -1 would signal every process the caller may
    // reach.
    return pid_ > 0 && kill(pid_, signalNumber) == 0;
}

ProcessResult ChildProcess::Wait()
{
    ProcessResult result;
    if (pid_ <= 0) {
        return result;
    }
    result.started = true;
    // The time-out counts from this call, not from Start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    // Once the child has closed its standard error it is ending: the wait then returns when it
    // has ended, not after a fixed pause.
    const int endDescriptor = OpenEndDescriptor(pid_);
    int status = 0;
    for (;;) {
        if (!ReadErrorPipe(10)) {
            // With the pipe at its end, reading no longer pauses the loop, so this wait keeps it
            // from spinning.
            AwaitEnd(endDescriptor, 10);
        }
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            result.timedOut = true;
            break;
        }
    }
    if (endDescriptor >= 0) {
        close(endDescriptor);
    }
    // What the child wrote just before it ended.
    char buffer[4096];
    ssize_t count;
    while (errorOpen_ && (count = read(errorPipe_, buffer, sizeof(buffer))) > 0) {
        errorText_.append(buffer, static_cast<size_t>(count));
    }
    result.standardError = std::move(errorText_);
    errorText_.clear();
    errorOpen_ = false;
    // The child has been reaped and its number may be reused, so the destructor must not signal
    // it.
    pid_ = -1;
    close(errorPipe_);
    errorPipe_ = -1;
    if (!result.timedOut && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

ProcessResult RunProcess(const ProcessOptions& options)
{
    ChildProcess child;
    if (!child.Start(options)) {
        return ProcessResult{};
    }
    return child.Wait();
}

}  // namespace host
