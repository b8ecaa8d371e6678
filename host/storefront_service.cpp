#include "host/storefront_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <deque>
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

struct Service::Impl {
    ServiceOptions options;
    Hub hub;
    int listenFd = -1;
    uint16_t port = 0;
    // Proves a registration comes from the service's owner: kept in a file only the owner reads.
    std::string token;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    std::mutex mutex;
    std::condition_variable stopped;
    // One client's connection: a thread reads its requests, and a writer thread writes what waits
    // for it (replies and events), so that a client slow to read holds up no one else.
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::thread writer;
        std::mutex outboxMutex;
        std::condition_variable outboxReady;
        std::deque<std::vector<uint8_t>> outbox;
        size_t outboxBytes = 0;
        bool closing = false;
        std::atomic<bool> done{false};

        // Queues one frame; false when the connection is closing, or is closed now because its
        // client has left too much unread.
        bool Queue(std::vector<uint8_t> frame);
        void WriteQueued();
        // Ends the writer and the connection; what still waits is dropped.
        void FinishWriting();
    };
    std::list<Connection> connections;
    bool everConnected = false;

    explicit Impl(ServiceOptions o) : options(std::move(o)), hub([&] {
        HubOptions h = options.hub;
        h.manualClock = false;
        return h;
    }()) {}

    void Serve(Connection& c);
    void Reap(bool all);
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
    s.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s.listenFd < 0) return false;
    const int one = 1;
    ::setsockopt(s.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(s.options.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(s.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s.listenFd, 16) != 0 ||
        ::getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(s.listenFd);
        s.listenFd = -1;
        return false;
    }
    s.port = ntohs(address.sin_port);
    {
        const std::string path = s.options.folder + "/service.port";
        std::ofstream(path + ".new") << s.port << "\n";
        std::rename((path + ".new").c_str(), path.c_str());
    }
    s.acceptThread = std::thread([&s] {
        while (!s.stopping) {
            pollfd p{s.listenFd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                std::lock_guard guard(s.mutex);
                s.Reap(false);
                if (s.options.exitWhenIdle && s.everConnected && s.connections.empty()) {
                    s.stopping = true;
                    s.stopped.notify_all();
                }
                continue;
            }
            const int fd = ::accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            std::lock_guard guard(s.mutex);
            s.everConnected = true;
            Impl::Connection& c = s.connections.emplace_back();
            c.fd = fd;
            c.thread = std::thread([&s, &c] { s.Serve(c); });
        }
    });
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
    s.stopping = true;
    s.stopped.notify_all();
    if (s.acceptThread.joinable()) s.acceptThread.join();
    std::lock_guard guard(s.mutex);
    s.Reap(true);
    if (s.listenFd >= 0) {
        ::close(s.listenFd);
        s.listenFd = -1;
        std::remove((s.options.folder + "/service.port").c_str());
    }
}

bool Service::Impl::Connection::Queue(std::vector<uint8_t> frame)
{
    std::lock_guard guard(outboxMutex);
    if (closing) return false;
    if (outboxBytes + frame.size() > kMaxWaitingBytesPerConnection) {
        std::fprintf(stderr, "storefront service: a client left %zu bytes unread, connection closed\n", outboxBytes);
        closing = true;
        outbox.clear();
        outboxBytes = 0;
        ::shutdown(fd, SHUT_RDWR);
        outboxReady.notify_all();
        return false;
    }
    outboxBytes += frame.size();
    outbox.push_back(std::move(frame));
    outboxReady.notify_all();
    return true;
}

void Service::Impl::Connection::WriteQueued()
{
    for (;;) {
        std::vector<uint8_t> frame;
        {
            std::unique_lock lock(outboxMutex);
            outboxReady.wait(lock, [&] { return closing || !outbox.empty(); });
            if (outbox.empty()) return;
            frame = std::move(outbox.front());
            outbox.pop_front();
            outboxBytes -= frame.size();
        }
        if (!WriteAll(fd, frame.data(), frame.size())) {
            std::lock_guard guard(outboxMutex);
            closing = true;
            outbox.clear();
            outboxBytes = 0;
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

void Service::Impl::Connection::FinishWriting()
{
    {
        // The session is over: what still waits is for no one, and a writer held up by a client
        // that reads nothing more is let go.
        std::lock_guard guard(outboxMutex);
        closing = true;
        outbox.clear();
        outboxBytes = 0;
        ::shutdown(fd, SHUT_RDWR);
        outboxReady.notify_all();
    }
    if (writer.joinable()) writer.join();
}

void Service::Impl::Reap(bool all)
{
    for (auto it = connections.begin(); it != connections.end();) {
        if (all && !it->done) ::shutdown(it->fd, SHUT_RDWR);
        if (all || it->done) {
            if (it->thread.joinable()) it->thread.join();
            ::close(it->fd);
            it = connections.erase(it);
        } else {
            ++it;
        }
    }
}

void Service::Impl::Serve(Connection& c)
{
    // Replies and events wait in the connection's outbox: an event is queued while the hub is
    // locked, so it must never wait on the client.
    auto send = [&c](uint8_t type, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> body;
        body.push_back(type);
        body.insert(body.end(), bytes.begin(), bytes.end());
        return c.Queue(FrameOf(body));
    };
    std::vector<uint8_t> frame;
    uint32_t session = 0;
    // Hello: register or log in.
    if (StorefrontReadFrame(c.fd, &frame) != FrameStatus::Ok) {
        c.done = true;
        return;
    }
    {
        WireReader r(frame);
        const uint8_t kind = r.u8();
        WireWriter w;
        if (kind == kHelloRegister) {
            const std::string name = r.text();
            const std::string token = r.text();
            if (!r.ok() || !r.atEnd() || name.empty() || name.size() > 64) {
                std::fprintf(stderr, "storefront service: malformed registration, connection closed\n");
                c.done = true;
                return;
            }
            // Only the service's owner, who can read the token file, makes users.
            if (!SameText(token, this->token)) {
                std::fprintf(stderr, "storefront service: registration without the service's token refused\n");
                w.u8(0).u64(0).text("registration needs the service's token");
                WriteFrame(c.fd, w.take());
                c.done = true;
                return;
            }
            const Hub::Credentials credentials = hub.RegisterUser(name);
            if (credentials.id == 0) {
                std::fprintf(stderr, "storefront service: registration refused: the service has its most users\n");
                w.u8(0).u64(0).text("the service has its most users");
                WriteFrame(c.fd, w.take());
                c.done = true;
                return;
            }
            w.u8(1).u64(credentials.id).text(credentials.secret);
            WriteFrame(c.fd, w.take());
            c.done = true;
            return;
        }
        const StoreId id = r.u64();
        const std::string secret = r.text();
        if (kind != kHelloLogin || !r.ok() || !r.atEnd()) {
            std::fprintf(stderr, "storefront service: malformed hello, connection closed\n");
            c.done = true;
            return;
        }
        std::string why;
        session = hub.Login(id, secret, [send](const Event& e) { send(kFrameEvent, EncodeEvent(e)); }, &why);
        if (session == 0) {
            std::fprintf(stderr, "storefront service: login of %llu refused: %s\n", static_cast<unsigned long long>(id), why.c_str());
            w.u8(0).text(why);
            WriteFrame(c.fd, w.take());
            c.done = true;
            return;
        }
        w.u8(1).text(hub.UserName(id)).u32(options.hub.appId);
        // The welcome goes first, before any event that the session got since its login.
        {
            std::lock_guard guard(c.outboxMutex);
            std::vector<uint8_t> welcome = FrameOf(w.take());
            c.outboxBytes += welcome.size();
            c.outbox.push_front(std::move(welcome));
        }
        c.writer = std::thread([&c] { c.WriteQueued(); });
    }
    bool lost = true;
    for (;;) {
        const FrameStatus status = StorefrontReadFrame(c.fd, &frame);
        if (status == FrameStatus::Closed) break;
        if (status == FrameStatus::Bad || frame.size() < 5 || frame[0] != kFrameRequest) {
            std::fprintf(stderr, "storefront service: malformed frame, connection closed\n");
            break;
        }
        const std::vector<uint8_t> request(frame.begin() + 5, frame.end());
        std::vector<uint8_t> reply;
        const bool ok = hub.Handle(session, request, &reply);
        if (!ok) {
            std::fprintf(stderr, "storefront service: malformed request, connection closed\n");
            break;
        }
        std::vector<uint8_t> body(frame.begin() + 1, frame.begin() + 5);  // the request's sequence
        body.insert(body.end(), reply.begin(), reply.end());
        if (!send(kFrameReply, body)) break;
    }
    hub.Logout(session, lost);
    c.FinishWriting();
    c.done = true;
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
