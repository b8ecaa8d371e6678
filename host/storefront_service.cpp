#include "host/storefront_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <deque>
#include <limits>
#include <list>
#include <map>
#include <thread>

#include "host/storefront_wire.h"

extern char** environ;

namespace host::store {

namespace {

constexpr uint8_t kHelloRegister = 1;
constexpr uint8_t kHelloLogin = 2;
constexpr uint8_t kFrameRequest = 1;
constexpr uint8_t kFrameReply = 2;
constexpr uint8_t kFrameEvent = 3;
constexpr const char* kTokenFile = "service.token";
// What may wait to be written to one client: past it the client is taken not to read its
// connection, which is closed, so that neither the service's memory nor another client waits on it.
constexpr size_t kMaxWaitingBytesPerConnection = 16u * 1024u * 1024u;

// Makes the folder when missing and sets it to owner-only whatever its mode was.
bool MakePrivateFolder(const std::string& folder)
{
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::chmod(folder.c_str(), 0700) == 0;
}

// Writes the file owner read and write only, replacing it whole.
bool WritePrivateFile(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".new";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written && std::rename(temp.c_str(), path.c_str()) == 0;
}

bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size)
{
    auto* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// The frame of a body: its 32-bit little-endian length, then the body.
std::vector<uint8_t> FrameOf(const std::vector<uint8_t>& body)
{
    const uint32_t n = uint32_t(body.size());
    const uint8_t length[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    std::vector<uint8_t> frame(length, length + 4);
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

bool WriteFrame(int fd, const std::vector<uint8_t>& body)
{
    const std::vector<uint8_t> frame = FrameOf(body);
    return WriteAll(fd, frame.data(), frame.size());
}

enum class FrameStatus { Ok, Closed, Bad };

FrameStatus StorefrontReadFrame(int fd, std::vector<uint8_t>* body)
{
    uint8_t length[4];
    if (!ReadAll(fd, length, 4)) return FrameStatus::Closed;
    const uint32_t n = uint32_t(length[0]) | uint32_t(length[1]) << 8 | uint32_t(length[2]) << 16 | uint32_t(length[3]) << 24;
    if (n == 0 || n > kMaxFrameBytes) return FrameStatus::Bad;
    body->resize(n);
    return ReadAll(fd, body->data(), n) ? FrameStatus::Ok : FrameStatus::Closed;
}

int ConnectLoopback(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Service

namespace {

using Clock = std::chrono::steady_clock;

// A user name in a registration is 1 to kMaxUserNameBytes bytes; a secret and the service's token
// are NewSecretText's 64 hexadecimal digits.
constexpr uint32_t kMaxUserNameBytes = 64;
constexpr uint32_t kSecretTextBytes = 64;
// The longest hello, a registration: kind, name and token (a login is shorter). Before its hello
// a connection may announce no longer frame, so a stranger makes the service hold no more.
constexpr uint32_t kMaxHelloBytes = 1 + 4 + kMaxUserNameBytes + 4 + kSecretTextBytes;
// Descriptors the service keeps for itself (standard streams, the listening socket, the database
// with its log, the files it writes); of the rest of its descriptor limit, connections take half.
constexpr size_t kOwnDescriptors = 32;
// Clients that may wait to be accepted while the service is busy.
constexpr int kListenBacklog = 128;
// Connections accepted in one round, so that a flood of new ones never holds up the served ones.
constexpr int kAcceptsPerRound = 64;
// How long accepting pauses after it failed for want of descriptors or memory.
constexpr auto kAcceptPause = std::chrono::milliseconds(200);
// Refused connections are logged at most this often, with their count.
constexpr auto kRefusalLogInterval = std::chrono::seconds(1);
// Bytes read from one connection in a round.
constexpr size_t kReadChunkBytes = 64 * 1024;

// Milliseconds from now to the time, rounded up (a poll never wakes just before it), for poll.
int MsUntil(Clock::time_point when, Clock::time_point now)
{
    if (when <= now) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count() + 1;
    return int(std::min<int64_t>(ms, std::numeric_limits<int>::max()));
}

// The earlier of two poll timeouts, where -1 is none.
int EarlierTimeout(int a, int b)
{
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

// Accept failures that belong to the one connection that failed: the next may succeed.
bool FailedConnectionOnly(int error)
{
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH: return true;
    default: return false;
    }
}

}  // namespace

// One thread serves every connection: it waits in poll on all of them, reads each frame as its
// bytes arrive, runs a request once its frame is whole, and writes what waits for a client as the
// client takes it. The hub runs one request at a time anyway, so a thread per connection would
// only hold memory and task ids; an idle client costs a descriptor and a few bytes.
struct Service::Impl {
    ServiceOptions options;
    Hub hub;
    int listenFd = -1;
    // Wakes the serving thread: written by Stop, and when another thread queued an event.
    int wakeFd = -1;
    uint16_t port = 0;
    // Proves a registration comes from the service's owner: kept in a file only the owner reads.
    std::string token;
    std::atomic<bool> stopping{false};
    std::thread loop;
    std::mutex mutex;
    std::condition_variable stopped;
    // Connections served at once; past it a new one is closed at once.
    size_t maxConnections = 0;

    struct Connection {
        int fd = -1;
        // The hub's session once the client logged in; 0 before.
        uint32_t session = 0;
        // A connection without a session is closed then.
        Clock::time_point helloDeadline;
        // The frame being read: its length field, then its body as it arrives.
        uint8_t lengthBytes[4] = {};
        size_t lengthRead = 0;
        uint32_t length = 0;
        std::vector<uint8_t> frame;
        // Replies and events waiting for the client. Events are queued by whichever thread runs the
        // hub, while the hub is locked, so they never wait on the client.
        std::mutex outboxMutex;
        std::deque<std::vector<uint8_t>> outbox;
        size_t outboxBytes = 0;
        size_t frontWritten = 0;
        // The answer to a hello that ends the connection is queued: it closes once that is written.
        bool lastQueued = false;
        // The client is gone or took too little of what waits: closed at once, nothing is queued.
        bool broken = false;
    };
    std::list<Connection> connections;
    // After accepting failed for want of descriptors or memory, accepting waits until then.
    Clock::time_point acceptPausedUntil{};
    bool acceptFailing = false;
    size_t refusedUnlogged = 0;
    Clock::time_point lastRefusalLog{};
    uint8_t chunk[kReadChunkBytes];

    explicit Impl(ServiceOptions o) : options(std::move(o)), hub([&] {
        HubOptions h = options.hub;
        h.manualClock = false;
        return h;
    }()) {}

    enum class Place { kBack, kFront, kFinal };
    // Queues one frame for the client (kFinal: the connection closes once it is written); false
    // when the connection is ending, or ends now because its client has left too much unread.
    bool Queue(Connection& c, std::vector<uint8_t> frame, Place place);
    bool QueueBody(Connection& c, uint8_t type, const std::vector<uint8_t>& bytes);
    void Wake() const;
    void Serve();
    void Accept(Clock::time_point now);
    void NoteRefused(Clock::time_point now);
    // Reads what arrived; false when the connection is to close now.
    bool Read(Connection& c);
    bool Write(Connection& c);
    bool OnHello(Connection& c);
    bool OnRequest(Connection& c);
    std::list<Connection>::iterator Close(std::list<Connection>::iterator it);
};

Service::Service(ServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Service::~Service()
{
    Stop();
}

Hub& Service::GetHub()
{
    return impl_->hub;
}

uint16_t Service::Port() const
{
    return impl_->port;
}

bool Service::Start()
{
    Impl& s = *impl_;
    if (!MakePrivateFolder(s.options.folder) || !MakePrivateFolder(s.options.folder + "/users")) {
        std::fprintf(stderr, "storefront service: cannot make %s private to its user\n", s.options.folder.c_str());
        return false;
    }
    std::string why;
    if (!s.hub.OpenStore(s.options.folder, &why)) {
        std::fprintf(stderr, "storefront service: %s\n", why.c_str());
        return false;
    }
    s.token = NewSecretText();
    if (!WritePrivateFile(s.options.folder + "/" + kTokenFile, s.token + "\n")) {
        std::fprintf(stderr, "storefront service: cannot write its token\n");
        return false;
    }
    s.maxConnections = s.options.maxConnections;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        const size_t spare = files.rlim_cur > kOwnDescriptors ? size_t(files.rlim_cur - kOwnDescriptors) / 2 : 0;
        if (spare < s.maxConnections) {
            std::fprintf(stderr, "storefront service: %zu connections at once at most, for a limit of %llu descriptors\n",
                         spare, static_cast<unsigned long long>(files.rlim_cur));
            s.maxConnections = spare;
        }
    }
    s.maxConnections = std::max<size_t>(s.maxConnections, 1);
    s.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s.wakeFd < 0 || s.listenFd < 0) return false;
    const int one = 1;
    ::setsockopt(s.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(s.options.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(s.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s.listenFd, kListenBacklog) != 0 ||
        ::getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(s.listenFd);
        s.listenFd = -1;
        return false;
    }
    s.port = ntohs(address.sin_port);
    // The loop runs before the port is published: a program that reads the port meets a service
    // that is whole, its serving thread included.
    s.loop = std::thread([&s] { s.Serve(); });
    // Only the owner's programs read the port, as they read the token: owner read and write only.
    if (!WritePrivateFile(s.options.folder + "/service.port", std::to_string(s.port) + "\n")) {
        std::fprintf(stderr, "storefront service: cannot write its port\n");
    }
    return true;
}

void Service::Wait()
{
    std::unique_lock lock(impl_->mutex);
    impl_->stopped.wait(lock, [&] { return impl_->stopping.load(); });
}

void Service::Stop()
{
    Impl& s = *impl_;
    {
        std::lock_guard guard(s.mutex);
        s.stopping = true;
    }
    s.stopped.notify_all();
    if (s.wakeFd >= 0) s.Wake();
    if (s.loop.joinable()) s.loop.join();
    if (s.listenFd >= 0) {
        ::close(s.listenFd);
        s.listenFd = -1;
        std::remove((s.options.folder + "/service.port").c_str());
    }
    if (s.wakeFd >= 0) {
        ::close(s.wakeFd);
        s.wakeFd = -1;
    }
}

void Service::Impl::Wake() const
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
}

bool Service::Impl::Queue(Connection& c, std::vector<uint8_t> frame, Place place)
{
    std::lock_guard guard(c.outboxMutex);
    if (c.broken || c.lastQueued) return false;
    if (c.outboxBytes + frame.size() > kMaxWaitingBytesPerConnection) {
        std::fprintf(stderr, "storefront service: a client left %zu bytes unread, connection closed\n", c.outboxBytes);
        c.broken = true;
        c.outbox.clear();
        c.outboxBytes = 0;
        c.frontWritten = 0;
        return false;
    }
    c.outboxBytes += frame.size();
    if (place == Place::kFront) {
        c.outbox.push_front(std::move(frame));
    } else {
        c.outbox.push_back(std::move(frame));
    }
    c.lastQueued = place == Place::kFinal;
    return true;
}

bool Service::Impl::QueueBody(Connection& c, uint8_t type, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> body;
    body.push_back(type);
    body.insert(body.end(), bytes.begin(), bytes.end());
    return Queue(c, FrameOf(body), Place::kBack);
}

void Service::Impl::Serve()
{
    std::vector<pollfd> polled;
    while (!stopping) {
        const Clock::time_point now = Clock::now();
        const bool accepting = now >= acceptPausedUntil;
        int timeout = accepting ? -1 : MsUntil(acceptPausedUntil, now);
        polled.clear();
        polled.push_back({wakeFd, POLLIN, 0});
        // A negative descriptor is skipped by poll: the listening socket while accepting pauses.
        polled.push_back({accepting ? listenFd : -1, POLLIN, 0});
        for (Connection& c : connections) {
            short events = POLLIN;
            {
                std::lock_guard guard(c.outboxMutex);
                if (c.lastQueued || c.broken) events = 0;
                if (!c.outbox.empty()) events |= POLLOUT;
                if (c.broken) timeout = 0;
            }
            polled.push_back({c.fd, events, 0});
            if (c.session == 0) timeout = EarlierTimeout(timeout, MsUntil(c.helloDeadline, now));
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "storefront service: poll failed: %s\n", std::strerror(errno));
            std::this_thread::sleep_for(kAcceptPause);
            continue;
        }
        if (polled[0].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd, &count, sizeof count);
        }
        // Connections first: a client that left frees its place before new clients are taken.
        const Clock::time_point after = Clock::now();
        size_t withoutHello = 0;
        size_t index = 2;
        for (auto it = connections.begin(); it != connections.end(); ++index) {
            Connection& c = *it;
            const short events = polled[index].events;
            const short happened = polled[index].revents;
            bool open = (happened & POLLNVAL) == 0;
            if (open && (events & POLLIN) && (happened & (POLLIN | POLLHUP | POLLERR))) open = Read(c);
            // What waits is written at once: a reply to what was just read needs no second round.
            if (open) open = Write(c);
            bool answered = false;
            {
                std::lock_guard guard(c.outboxMutex);
                answered = c.lastQueued;
                if (c.broken || (c.lastQueued && c.outbox.empty())) open = false;
            }
            // The deadline also ends a connection whose client does not take the answer to its hello.
            if (open && c.session == 0 && after >= c.helloDeadline) {
                withoutHello += answered ? 0 : 1;
                open = false;
            }
            it = open ? std::next(it) : Close(it);
        }
        if (withoutHello > 0) {
            std::fprintf(stderr, "storefront service: %zu connections sent no hello within %u ms, closed\n",
                         withoutHello, options.helloTimeoutMs);
        }
        if (polled[1].fd >= 0 && polled[1].revents != 0) Accept(after);
    }
    for (auto it = connections.begin(); it != connections.end();) it = Close(it);
}

void Service::Impl::Accept(Clock::time_point now)
{
    for (int i = 0; i < kAcceptsPerRound; ++i) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (FailedConnectionOnly(errno)) continue;
            // Out of descriptors or memory (or a broken socket): the client still waits in the
            // queue, so accepting again at once would fail again. Accepting pauses while the
            // connections are served, and a client that leaves gives its descriptor back.
            if (!acceptFailing) {
                std::fprintf(stderr, "storefront service: cannot accept a connection (%s); trying again every %lld ms\n",
                             std::strerror(errno), static_cast<long long>(kAcceptPause.count()));
            }
            acceptFailing = true;
            acceptPausedUntil = now + kAcceptPause;
            return;
        }
        if (acceptFailing) {
            std::fprintf(stderr, "storefront service: accepting connections again\n");
            acceptFailing = false;
        }
        if (connections.size() >= maxConnections) {
            ::close(fd);
            NoteRefused(now);
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Connection& c = connections.emplace_back();
        c.fd = fd;
        c.helloDeadline = now + std::chrono::milliseconds(options.helloTimeoutMs);
    }
}

void Service::Impl::NoteRefused(Clock::time_point now)
{
    ++refusedUnlogged;
    if (now - lastRefusalLog < kRefusalLogInterval) return;
    std::fprintf(stderr, "storefront service: %zu connections refused: %zu at once is the most\n", refusedUnlogged,
                 maxConnections);
    refusedUnlogged = 0;
    lastRefusalLog = now;
}

std::list<Service::Impl::Connection>::iterator Service::Impl::Close(std::list<Connection>::iterator it)
{
    const bool wasLoggedIn = it->session != 0;
    // The session ends first: after Logout no event is queued for this connection.
    if (wasLoggedIn) hub.Logout(it->session, true);
    ::close(it->fd);
    it = connections.erase(it);
    if (wasLoggedIn && options.exitWhenIdle &&
        std::none_of(connections.begin(), connections.end(), [](const Connection& c) { return c.session != 0; })) {
        {
            std::lock_guard guard(mutex);
            stopping = true;
        }
        stopped.notify_all();
    }
    return it;
}

bool Service::Impl::Read(Connection& c)
{
    const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    if (n <= 0) return false;  // the client left
    size_t at = 0;
    while (at < size_t(n)) {
        if (c.lengthRead < 4) {
            const size_t take = std::min(4 - c.lengthRead, size_t(n) - at);
            std::memcpy(c.lengthBytes + c.lengthRead, chunk + at, take);
            at += take;
            c.lengthRead += take;
            if (c.lengthRead < 4) break;
            const uint8_t* b = c.lengthBytes;
            c.length = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
            const uint32_t most = c.session != 0 ? kMaxFrameBytes : kMaxHelloBytes;
            if (c.length == 0 || c.length > most) {
                std::fprintf(stderr, "storefront service: a frame of %u bytes %s, connection closed\n", c.length,
                             c.session != 0 ? "is too long" : "is no hello");
                return false;
            }
            continue;
        }
        // The body grows only as its bytes arrive: an announced length costs nothing by itself.
        const size_t take = std::min(size_t(c.length) - c.frame.size(), size_t(n) - at);
        c.frame.insert(c.frame.end(), chunk + at, chunk + at + take);
        at += take;
        if (c.frame.size() < c.length) break;
        const bool loggedIn = c.session != 0;
        if (!(loggedIn ? OnRequest(c) : OnHello(c))) return false;
        c.lengthRead = 0;
        c.frame.clear();
        if (c.frame.capacity() > kReadChunkBytes) std::vector<uint8_t>().swap(c.frame);
        // After a hello answered for good, nothing more of the client is read.
        std::lock_guard guard(c.outboxMutex);
        if (c.lastQueued || c.broken) return true;
    }
    return true;
}

bool Service::Impl::Write(Connection& c)
{
    std::lock_guard guard(c.outboxMutex);
    while (!c.outbox.empty()) {
        const std::vector<uint8_t>& front = c.outbox.front();
        const ssize_t n = ::send(c.fd, front.data() + c.frontWritten, front.size() - c.frontWritten, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
        if (n <= 0) {
            c.broken = true;
            return false;
        }
        c.frontWritten += size_t(n);
        if (c.frontWritten < front.size()) return true;
        c.outboxBytes -= front.size();
        c.outbox.pop_front();
        c.frontWritten = 0;
    }
    return true;
}

bool Service::Impl::OnHello(Connection& c)
{
    WireReader r(c.frame);
    const uint8_t kind = r.u8();
    WireWriter w;
    // An answer that ends the connection once the client has it.
    auto answer = [&] {
        Queue(c, FrameOf(w.take()), Place::kFinal);
        return true;
    };
    if (kind == kHelloRegister) {
        const std::string name = r.text();
        const std::string token = r.text();
        if (!r.ok() || !r.atEnd() || name.empty() || name.size() > kMaxUserNameBytes) {
            std::fprintf(stderr, "storefront service: malformed registration, connection closed\n");
            return false;
        }
        // Only the service's owner, who can read the token file, makes users.
        if (!SameText(token, this->token)) {
            std::fprintf(stderr, "storefront service: registration without the service's token refused\n");
            w.u8(0).u64(0).text("registration needs the service's token");
            return answer();
        }
        const Hub::Credentials credentials = hub.RegisterUser(name);
        if (credentials.id == 0) {
            std::fprintf(stderr, "storefront service: registration refused: the service has its most users\n");
            w.u8(0).u64(0).text("the service has its most users");
            return answer();
        }
        w.u8(1).u64(credentials.id).text(credentials.secret);
        return answer();
    }
    const StoreId id = r.u64();
    const std::string secret = r.text();
    if (kind != kHelloLogin || !r.ok() || !r.atEnd()) {
        std::fprintf(stderr, "storefront service: malformed hello, connection closed\n");
        return false;
    }
    std::string why;
    // The connection outlives the session: Close ends the session before it drops the connection.
    // An event may come from another thread that runs the hub: the serving thread is woken to write
    // it (or to close the connection it overfilled).
    const uint32_t session = hub.Login(id, secret, [this, &c](const Event& e) {
        QueueBody(c, kFrameEvent, EncodeEvent(e));
        Wake();
    }, &why);
    if (session == 0) {
        std::fprintf(stderr, "storefront service: login of %llu refused: %s\n", static_cast<unsigned long long>(id), why.c_str());
        w.u8(0).text(why);
        return answer();
    }
    c.session = session;
    w.u8(1).text(hub.UserName(id)).u32(options.hub.appId);
    // The welcome goes first, before any event that the session got since its login.
    Queue(c, FrameOf(w.take()), Place::kFront);
    return true;
}

bool Service::Impl::OnRequest(Connection& c)
{
    const std::vector<uint8_t>& frame = c.frame;
    if (frame.size() < 5 || frame[0] != kFrameRequest) {
        std::fprintf(stderr, "storefront service: malformed frame, connection closed\n");
        return false;
    }
    const std::vector<uint8_t> request(frame.begin() + 5, frame.end());
    std::vector<uint8_t> reply;
    if (!hub.Handle(c.session, request, &reply)) {
        std::fprintf(stderr, "storefront service: malformed request, connection closed\n");
        return false;
    }
    std::vector<uint8_t> body(frame.begin() + 1, frame.begin() + 5);  // the request's sequence
    body.insert(body.end(), reply.begin(), reply.end());
    return QueueBody(c, kFrameReply, body);
}

// ---------------------------------------------------------------------------------------------
// Client side

namespace {

class SocketTransport : public Transport {
public:
    explicit SocketTransport(int fd) : fd_(fd) {}
    ~SocketTransport() override
    {
        ::shutdown(fd_, SHUT_RDWR);
        if (reader_.joinable()) reader_.join();
        ::close(fd_);
    }
    void StartReader(std::shared_ptr<std::atomic<Client*>> target)
    {
        reader_ = std::thread([this, target] {
            std::vector<uint8_t> frame;
            while (StorefrontReadFrame(fd_, &frame) == FrameStatus::Ok) {
                if (frame[0] == kFrameEvent) {
                    if (auto e = DecodeEvent(frame.data() + 1, frame.size() - 1)) {
                        if (Client* client = target->load()) client->PostEvent(std::move(*e));
                    }
                } else if (frame[0] == kFrameReply && frame.size() >= 5) {
                    const uint32_t seq = uint32_t(frame[1]) | uint32_t(frame[2]) << 8 | uint32_t(frame[3]) << 16 | uint32_t(frame[4]) << 24;
                    std::lock_guard guard(mutex_);
                    replies_[seq].assign(frame.begin() + 5, frame.end());
                    arrived_.notify_all();
                }
            }
            std::lock_guard guard(mutex_);
            closed_ = true;
            arrived_.notify_all();
        });
    }
    bool Call(const std::vector<uint8_t>& request, std::vector<uint8_t>* reply) override
    {
        uint32_t seq = 0;
        {
            std::lock_guard guard(mutex_);
            if (closed_) return false;
            seq = nextSeq_++;
        }
        std::vector<uint8_t> body{kFrameRequest, uint8_t(seq), uint8_t(seq >> 8), uint8_t(seq >> 16), uint8_t(seq >> 24)};
        body.insert(body.end(), request.begin(), request.end());
        {
            std::lock_guard guard(writeMutex_);
            if (!WriteFrame(fd_, body)) return false;
        }
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return closed_ || replies_.count(seq); });
        auto it = replies_.find(seq);
        if (it == replies_.end()) return false;
        *reply = std::move(it->second);
        replies_.erase(it);
        return true;
    }

private:
    int fd_;
    std::thread reader_;
    std::mutex writeMutex_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<uint32_t, std::vector<uint8_t>> replies_;
    uint32_t nextSeq_ = 1;
    bool closed_ = false;
};

bool Register(uint16_t port, const std::string& folder, const std::string& name, StoreId* id, std::string* secret)
{
    const int fd = ConnectLoopback(port);
    if (fd < 0) return false;
    WireWriter w;
    w.u8(kHelloRegister).text(name).text(ReadServiceToken(folder));
    std::vector<uint8_t> frame;
    const bool ok = WriteFrame(fd, w.take()) && StorefrontReadFrame(fd, &frame) == FrameStatus::Ok;
    ::close(fd);
    if (!ok) return false;
    WireReader r(frame);
    const bool accepted = r.u8() != 0;
    *id = r.u64();
    *secret = r.text();
    return accepted && r.ok();
}

}  // namespace

std::string UserFileName(const std::string& userName)
{
    std::string out;
    for (unsigned char c : userName) {
        if (std::isalnum(c) || c == '-' || c == '_') {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::unique_ptr<Client> ConnectToServiceAs(uint16_t port, StoreId id, const std::string& secret, std::string* why)
{
    const int fd = ConnectLoopback(port);
    if (fd < 0) {
        if (why) *why = "no service on the port";
        return nullptr;
    }
    WireWriter w;
    w.u8(kHelloLogin).u64(id).text(secret);
    std::vector<uint8_t> frame;
    if (!WriteFrame(fd, w.take()) || StorefrontReadFrame(fd, &frame) != FrameStatus::Ok) {
        ::close(fd);
        if (why) *why = "the service closed the connection";
        return nullptr;
    }
    WireReader r(frame);
    if (r.u8() == 0) {
        if (why) *why = r.text();
        ::close(fd);
        return nullptr;
    }
    std::string name = r.text();
    const uint32_t appId = r.u32();
    auto transport = std::make_unique<SocketTransport>(fd);
    auto target = std::make_shared<std::atomic<Client*>>(nullptr);
    transport->StartReader(target);
    auto client = std::make_unique<Client>(std::move(transport), id, std::move(name), appId);
    target->store(client.get());
    return client;
}

std::unique_ptr<Client> ConnectToService(uint16_t port, const std::string& folder, const std::string& userName,
                                         std::string* why)
{
    ::mkdir(folder.c_str(), 0700);
    const std::string usersFolder = folder + "/users";
    ::mkdir(usersFolder.c_str(), 0700);
    const std::string path = usersFolder + "/" + UserFileName(userName) + ".cred";
    StoreId id = 0;
    std::string secret;
    {
        std::ifstream in(path);
        in >> id >> secret;
        if (!in) id = 0;
    }
    if (id == 0) {
        if (!Register(port, folder, userName, &id, &secret)) {
            if (why) *why = "registration failed";
            return nullptr;
        }
        // The secret proves the user: readable by its owner only.
        const int fd = ::open((path + ".new").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const std::string text = std::to_string(id) + " " + secret + "\n";
            const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
            ::close(fd);
            if (written) std::rename((path + ".new").c_str(), path.c_str());
        }
    }
    return ConnectToServiceAs(port, id, secret, why);
}

std::string ReadServiceToken(const std::string& folder)
{
    std::ifstream in(folder + "/" + kTokenFile);
    std::string token;
    in >> token;
    return token;
}

uint16_t ReadServicePort(const std::string& folder)
{
    std::ifstream in(folder + "/service.port");
    unsigned port = 0;
    in >> port;
    return in && port > 0 && port < 65536 ? uint16_t(port) : 0;
}

std::unique_ptr<Client> ConnectOrStartService(const std::string& folder, const std::string& userName,
                                              const std::string& programPath, const std::string& achievementsFile,
                                              std::string* why)
{
    if (const uint16_t port = ReadServicePort(folder)) {
        if (auto client = ConnectToService(port, folder, userName, why)) return client;
    }
    std::remove((folder + "/service.port").c_str());
    ::mkdir(folder.c_str(), 0700);
    std::vector<std::string> args = {programPath, "--folder", folder, "--exit-when-idle"};
    if (!achievementsFile.empty()) {
        args.push_back("--achievements");
        args.push_back(achievementsFile);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, programPath.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        if (why) *why = "cannot start " + programPath;
        return nullptr;
    }
    for (int i = 0; i < 100; ++i) {
        if (const uint16_t port = ReadServicePort(folder)) return ConnectToService(port, folder, userName, why);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (why) *why = "the service did not start";
    return nullptr;
}

}  // namespace host::store

namespace host::store {

std::string DefaultServiceProgram()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "zv_storeservice";
    std::string self(path, size_t(n));
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "zv_storeservice";
}

}  // namespace host::store
