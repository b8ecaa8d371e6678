// One running copy per user: a lock file named after the program's title, held with flock for the
// life of the process, and a Unix socket beside it through which a second copy asks the first to
// bring its window to the front. Both live in $XDG_RUNTIME_DIR, or in /tmp under a name that
// carries the user id.
#pragma once

#include <string>

namespace host {

enum class InstanceLockResult {
    kFirst,           // this process holds the lock now
    kAlreadyRunning,  // another process holds it
    kUnavailable,     // the lock file cannot be made; the program runs without the check
};

// Takes the lock for the title. The first copy also starts listening for activation requests.
InstanceLockResult AcquireInstanceLock(const char* title);

// Second copy: asks the copy that holds the lock to bring its window to the front. False when
// nobody answered.
bool RequestActivation(const char* title);

// First copy: true once for each activation request that arrived since the last call (polled by
// the message pump, which then raises the main window).
bool TakeActivationRequest();

// Gives the lock up and closes the socket (a new run in the same process, tests). The lock is
// otherwise held until the process ends.
void ReleaseInstanceLock();

// Folder of the lock file and the socket.
std::string InstanceLockFolder();

}  // namespace host
