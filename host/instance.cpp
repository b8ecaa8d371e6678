/*
 * Keeps one copy per user and title by holding flock on a lock file, and lets a later copy signal
 * the first through a Unix socket. AcquireInstanceLock takes the lock and then opens the socket; a
 * copy that finds the lock taken can call RequestActivation, while the holder polls
 * TakeActivationRequest. The descriptors and the socket path are process-wide state guarded by
 * g_mutex, with -1 meaning not open.
 */
#include "host/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace host {
namespace {

std::mutex g_mutex;
int g_lockFd = -1;
int g_listenFd = -1;
std::string g_socketPath;

std::string BasePath(const char* title)
{
    return InstanceLockFolder() + "/" + title;
}

bool FillSocketAddress(const std::string& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, so a path exactly as long as sun_path is
    // refused too.
    if (path.size() >= sizeof(address->sun_path)) {
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Runs with g_mutex and the file lock held. If the socket cannot be set up, g_listenFd stays -1:
// the copy keeps its lock but receives no requests.
void StartListening(const std::string& path)
{
    sockaddr_un address;
    if (!FillSocketAddress(path, &address)) {
        return;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    // We hold the lock, so a socket file left here belongs to a copy that has ended.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return;
    }
    chmod(path.c_str(), 0600);
    g_listenFd = fd;
    g_socketPath = path;
}

}  // namespace

std::string InstanceLockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return runtime;
    }
    return "/tmp/zv-" + std::to_string(static_cast<unsigned long>(getuid()));
}

InstanceLockResult AcquireInstanceLock(const char* title)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // A process that already holds a lock gets kFirst again, without looking at the title.
    if (g_lockFd >= 0) {
        return InstanceLockResult::kFirst;
    }
    const std::string folder = InstanceLockFolder();
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return InstanceLockResult::kUnavailable;
    }
    struct stat info;
    // The folder must be ours and private: never follow a folder another user made.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        return InstanceLockResult::kUnavailable;
    }
    const std::string base = BasePath(title);
    const int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return InstanceLockResult::kUnavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close, which may change it. EWOULDBLOCK means another open
        // descriptor holds the lock; other errors mean the check cannot be made.
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? InstanceLockResult::kAlreadyRunning : InstanceLockResult::kUnavailable;
    }
    g_lockFd = fd;
    StartListening(base + ".sock");
    return InstanceLockResult::kFirst;
}

bool RequestActivation(const char* title)
{
    sockaddr_un address;
    if (!FillSocketAddress(BasePath(title) + ".sock", &address)) {
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool sent = false;
    // The connection succeeds as soon as it is queued at the listener, so true means the request
    // was delivered, not that the holder has acted on it.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        const char request = 'A';
        sent = send(fd, &request, 1, MSG_NOSIGNAL) == 1;
    }
    close(fd);
    return sent;
}

bool TakeActivationRequest()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_listenFd < 0) {
        return false;
    }
    bool requested = false;
    // Empties the queue, so three waiting requests give a single true. The listening socket is
    // non-blocking, so accept4 fails instead of waiting once the queue is empty.
    for (;;) {
        const int client = accept4(g_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            break;
        }
        // Any connection of our own user is a request; what it sends does not matter.
        requested = true;
        close(client);
    }
    return requested;
}

void ReleaseInstanceLock()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The socket file goes while the lock is still held; in the other order a new holder could
    // already have made its own socket there and lose it to this unlink. The lock file stays on
    // disk, as closing its descriptor is what frees the lock.
    if (g_listenFd >= 0) {
        close(g_listenFd);
        g_listenFd = -1;
        unlink(g_socketPath.c_str());
        g_socketPath.clear();
    }
    if (g_lockFd >= 0) {
        close(g_lockFd);
        g_lockFd = -1;
    }
}

}  // namespace host
