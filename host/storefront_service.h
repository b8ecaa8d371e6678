// The local storefront service: one hub behind a loopback TCP port, serving the users of several
// processes on this machine. Users, achievements, cloud files, leaderboards and shared files stay
// in its folder across restarts; lobbies live in memory, and a member whose connection ends leaves
// them. Frames are a 32-bit little-endian length and that many bytes, at most kMaxFrameBytes once
// logged in, and before that no longer than the longest hello; a malformed frame closes that
// connection and is logged. The service serves a bounded number of connections at once, on one
// thread, and closes a connection that sends no hello in time.
//
// A client logs in with its user's id and secret, kept in the folder's "users" subfolder (owner
// read and write only) by the user name; a user without one registers first, which takes the
// service's token from "<folder>/service.token" (owner read and write only): only the service's
// owner makes users. The service keeps only a salted digest of each secret.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"

namespace host::store {

struct ServiceOptions {
    std::string folder;
    // 0: any free port. The chosen port is written to "<folder>/service.port".
    uint16_t port = 0;
    HubOptions hub;
    // Ends the service when its last logged-in client leaves (the game's own service).
    bool exitWhenIdle = false;
    // Connections served at once; past it a new one is closed at once (logged). Never more than
    // half the descriptors that the process may open beyond the service's own.
    size_t maxConnections = 128;
    // A connection that has not logged in (or sent its registration) by then is closed.
    uint32_t helloTimeoutMs = 5000;
};

class Service {
public:
    explicit Service(ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds the port and starts serving; false when that fails.
    bool Start();
    [[nodiscard]] uint16_t Port() const;
    // Blocks until the service stops (Stop, or idle when asked to end then).
    void Wait();
    void Stop();
    Hub& GetHub();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Connects to the service on the loopback port as the named user, registering the user and keeping
// its credentials in the folder when it has none. Null on failure; why says what failed.
std::unique_ptr<Client> ConnectToService(uint16_t port, const std::string& folder, const std::string& userName,
                                         std::string* why);
// Connects with explicit credentials (no file is read or written).
std::unique_ptr<Client> ConnectToServiceAs(uint16_t port, StoreId id, const std::string& secret, std::string* why);

// The registration token that the service of the folder keeps there (owner read only); empty
// when none can be read.
std::string ReadServiceToken(const std::string& folder);

// The port that the service of the folder wrote, 0 when none.
uint16_t ReadServicePort(const std::string& folder);

// Connects to the folder's service, starting the service program (found next to this program, or
// at the given path) when none answers. Null on failure.
std::unique_ptr<Client> ConnectOrStartService(const std::string& folder, const std::string& userName,
                                              const std::string& programPath, const std::string& achievementsFile,
                                              std::string* why);

// A user name as a file name: letters, digits, "-" and "_" kept, every other byte as "%XX".
std::string UserFileName(const std::string& userName);

}  // namespace host::store

namespace host::store {
// The service program beside the running program.
std::string DefaultServiceProgram();
}  // namespace host::store
