#include "host/storefront_service.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "host/storefront_ops.h"
#include "host/storefront_wire.h"

extern char** environ;

using namespace host::store;

namespace {

// Runs the service program in its own process on a free port of its choosing, with further
// arguments, and with a descriptor limit of its own when one is given.
class ServiceProcess {
public:
    explicit ServiceProcess(const std::string& folder, std::vector<std::string> arguments = {}, rlim_t descriptors = 0)
    {
        const char* binary = std::getenv("ZV_BINARY_DIR");
        const std::string program = std::string(binary ? binary : ".") + "/zv_storeservice";
        std::remove((folder + "/service.port").c_str());
        std::vector<std::string> args = {program, "--folder", folder};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe after a fork of a process with threads. The output goes to
            // /dev/null, so that a service left behind by a crashed test never holds the test
            // runner's output pipe open.
            const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (quiet >= 0) {
                ::dup2(quiet, 1);
                ::dup2(quiet, 2);
            }
            if (descriptors != 0) {
                const rlimit limit{descriptors, descriptors};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
            ::execve(program.c_str(), argv.data(), environ);
            ::_exit(127);
        }
        if (pid_ < 0) pid_ = 0;
        for (int i = 0; i < 200 && pid_ && port_ == 0; ++i) {
            port_ = ReadServicePort(folder);
            if (!port_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~ServiceProcess() { Kill(); }
    void Kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    [[nodiscard]] uint16_t Port() const { return port_; }
    [[nodiscard]] pid_t Pid() const { return pid_; }
    // True once the program has ended by itself.
    bool Ended()
    {
        if (pid_ <= 0 || ::waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
        pid_ = 0;
        return true;
    }

private:
    pid_t pid_ = 0;
    uint16_t port_ = 0;
};

std::string TempFolder(const char* name)
{
    const auto path = std::filesystem::temp_directory_path() / (std::string("zvstore_") + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string();
}

// Pumps until the condition holds or a second has passed.
template <class Condition>
bool PumpUntil(Client& client, Condition condition)
{
    for (int i = 0; i < 200; ++i) {
        client.RunCallbacks();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

TEST(StorefrontService, LobbyPacketsAndRefusedImpostor)
{
    const std::string folder = TempFolder("lobby");
    ServiceProcess service(folder);
    ASSERT_NE(service.Port(), 0);
    std::string why;
    auto a = ConnectToService(service.Port(), folder, "alice", &why);
    ASSERT_TRUE(a) << why;
    auto b = ConnectToService(service.Port(), folder, "bob", &why);
    ASSERT_TRUE(b) << why;
    EXPECT_EQ(a->GetFriendPersonaName(b->GetSteamID()), "bob");

    // Claiming alice's id without her secret, or a second session for her, is refused.
    EXPECT_FALSE(ConnectToServiceAs(service.Port(), a->GetSteamID(), "0123", &why));
    EXPECT_FALSE(ConnectToService(service.Port(), folder, "alice", &why));

    StoreId lobby = 0;
    a->SetCallResult(a->CreateLobby(2, 2), [&](const Event& e) { lobby = e.id[0]; });
    ASSERT_TRUE(PumpUntil(*a, [&] { return lobby != 0; }));
    ASSERT_TRUE(a->SetLobbyData(lobby, "RoomPropertyKey_OwnerId", std::to_string(a->GetSteamID())));
    LobbyFilter filter;
    filter.kind = LobbyFilter::kNumber;
    filter.key = "RoomPropertyKey_OwnerId";
    filter.number = int64_t(a->GetSteamID());
    bool listed = false;
    b->SetCallResult(b->RequestLobbyList({filter}, 5), [&](const Event& e) { listed = e.value[0] == 1; });
    ASSERT_TRUE(PumpUntil(*b, [&] { return listed; }));
    EXPECT_EQ(b->GetLobbyByIndex(0), lobby);
    int entered = 0;
    b->SetCallResult(b->JoinLobby(lobby), [&](const Event& e) { entered = e.result; });
    ASSERT_TRUE(PumpUntil(*b, [&] { return entered == 1; }));

    const uint8_t ping[2] = {1, 2};
    ASSERT_TRUE(a->SendP2PPacket(b->GetSteamID(), ping, 2, kUnreliable, 0));
    uint32_t size = 0;
    ASSERT_TRUE(PumpUntil(*b, [&] { return b->IsP2PPacketAvailable(&size, 0); }));
    uint8_t buffer[4];
    StoreId sender = 0;
    ASSERT_TRUE(b->ReadP2PPacket(buffer, 4, &size, &sender, 0));
    EXPECT_EQ(sender, a->GetSteamID());
    ASSERT_TRUE(b->SendP2PPacket(sender, buffer, size, kReliable, 1));
    ASSERT_TRUE(PumpUntil(*a, [&] { return a->IsP2PPacketAvailable(&size, 1); }));
    ASSERT_TRUE(a->ReadP2PPacket(buffer, 4, &size, &sender, 1));
    EXPECT_EQ(sender, b->GetSteamID());
    EXPECT_EQ(buffer[1], 2);
}

TEST(StorefrontService, KilledClientLeavesTheLobby)
{
    const std::string folder = TempFolder("killed");
    ServiceProcess service(folder);
    ASSERT_NE(service.Port(), 0);
    std::string why;
    auto owner = ConnectToService(service.Port(), folder, "owner", &why);
    ASSERT_TRUE(owner) << why;
    StoreId lobby = 0;
    owner->SetCallResult(owner->CreateLobby(2, 4), [&](const Event& e) { lobby = e.id[0]; });
    ASSERT_TRUE(PumpUntil(*owner, [&] { return lobby != 0; }));

    // The member runs in a process of its own: it joins, reports, and is killed.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* binary = std::getenv("ZV_BINARY_DIR");
    const std::string program = std::string(binary ? binary : ".") + "/zv_store_peer";
    std::vector<std::string> args = {program, std::to_string(service.Port()), folder, "member", std::to_string(lobby)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char said[16] = {};
    ssize_t got = 0;
    while (got < 7) {
        const ssize_t n = ::read(out[0], said + got, sizeof said - 1 - size_t(got));
        if (n <= 0) break;
        got += n;
    }
    ::close(out[0]);
    ASSERT_STREQ(said, "joined\n");
    EXPECT_EQ(owner->GetLobbyMembers(lobby).size(), 2u);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    int64_t state = 0;
    owner->RegisterCallback(kLobbyChatUpdate, [&](const Event& e) { state = e.value[0]; });
    ASSERT_TRUE(PumpUntil(*owner, [&] { return state == kChatMemberDisconnected; }));
    EXPECT_EQ(owner->GetLobbyMembers(lobby).size(), 1u);
}

TEST(StorefrontService, CloudBoardAndAchievementSurviveARestart)
{
    const std::string folder = TempFolder("restart");
    std::ofstream(folder + "/achievements.txt") << "000\n001\n";
    StoreId self = 0;
    {
        ServiceProcess service(folder);
        ASSERT_NE(service.Port(), 0);
        std::string why;
        auto a = ConnectToService(service.Port(), folder, "alice", &why);
        ASSERT_TRUE(a) << why;
        self = a->GetSteamID();
        ASSERT_TRUE(a->FileWrite("profile.bin", "PROFILE", 7));
        bool stats = false;
        a->RegisterCallback(kUserStatsReceived, [&](const Event&) { stats = true; });
        a->RequestCurrentStats();
        ASSERT_TRUE(PumpUntil(*a, [&] { return stats; }));
        ASSERT_TRUE(a->SetAchievement("001"));
        ASSERT_TRUE(a->StoreStats());
        uint64_t board = 0;
        a->SetCallResult(a->FindOrCreateLeaderboard("wins", 2, 1), [&](const Event& e) { board = e.id[0]; });
        ASSERT_TRUE(PumpUntil(*a, [&] { return board != 0; }));
        bool uploaded = false;
        a->SetCallResult(a->UploadLeaderboardScore(board, kKeepBest, 42, {}), [&](const Event&) { uploaded = true; });
        ASSERT_TRUE(PumpUntil(*a, [&] { return uploaded; }));
        service.Kill();
    }
    ServiceProcess service(folder);
    ASSERT_NE(service.Port(), 0);
    std::string why;
    auto a = ConnectToService(service.Port(), folder, "alice", &why);
    ASSERT_TRUE(a) << why;
    EXPECT_EQ(a->GetSteamID(), self);
    auto file = a->FileRead("profile.bin");
    ASSERT_TRUE(file);
    EXPECT_EQ(std::string(file->begin(), file->end()), "PROFILE");
    bool stats = false;
    a->RegisterCallback(kUserStatsReceived, [&](const Event&) { stats = true; });
    a->RequestCurrentStats();
    ASSERT_TRUE(PumpUntil(*a, [&] { return stats; }));
    bool achieved = false;
    EXPECT_TRUE(a->GetAchievement("001", &achieved));
    EXPECT_TRUE(achieved);
    uint64_t board = 0;
    a->SetCallResult(a->FindLeaderboard("wins"), [&](const Event& e) { board = e.id[0]; });
    ASSERT_TRUE(PumpUntil(*a, [&] { return board != 0; }));
    EXPECT_EQ(a->GetLeaderboardEntryCount(board), 1);

}

// The store of earlier versions: magic, CRC-32 of the body, then users, boards and shared files.
void WriteOldStoreFile(const std::string& path)
{
    WireWriter w;
    w.u32(0);                                              // users
    w.u32(1).text("wins").i32(2).i32(1).u32(1);            // one board, one entry
    w.u64(MakeUserId(77)).i32(900).u64(0).u32(0);
    w.u32(0).u64(1);                                       // shared files, next handle
    const std::vector<uint8_t> body = w.take();
    const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
    std::ofstream out(path, std::ios::binary);
    out.write("ZVSTORE1", 8);
    const char crcBytes[4] = {char(crc), char(crc >> 8), char(crc >> 16), char(crc >> 24)};
    out.write(crcBytes, 4);
    out.write(reinterpret_cast<const char*>(body.data()), std::streamsize(body.size()));
}

TEST(StorefrontService, AnOldStoreFileIsImportedOnceIntoAPrivateDatabase)
{
    const std::string folder = TempFolder("import");
    ::chmod(folder.c_str(), 0755);
    WriteOldStoreFile(folder + "/store.dat");
    for (int start = 0; start < 2; ++start) {
        ServiceProcess service(folder);
        ASSERT_NE(service.Port(), 0);
        std::string why;
        auto a = ConnectToService(service.Port(), folder, "alice", &why);
        ASSERT_TRUE(a) << why;
        uint64_t board = 0;
        a->SetCallResult(a->FindLeaderboard("wins"), [&](const Event& e) { board = e.id[0]; });
        ASSERT_TRUE(PumpUntil(*a, [&] { return board != 0; }));
        EXPECT_EQ(a->GetLeaderboardEntryCount(board), 1) << "start " << start;
        EXPECT_FALSE(std::filesystem::exists(folder + "/store.dat"));
        EXPECT_TRUE(std::filesystem::exists(folder + "/store.dat.imported"));
    }
    struct Case {
        const char* name;
        unsigned mode;
    };
    const Case cases[] = {{"", 0700}, {"/users", 0700}, {"/store.db", 0600}, {"/store.db-wal", 0600},
                          {"/service.token", 0600}};
    for (const Case& c : cases) {
        struct stat st {};
        if (::stat((folder + c.name).c_str(), &st) != 0) {
            ADD_FAILURE() << c.name << " missing";
            continue;
        }
        EXPECT_EQ(st.st_mode & 0777, c.mode) << c.name;
    }
}

TEST(StorefrontService, RegistrationNeedsTheServicesToken)
{
    const std::string folder = TempFolder("token");
    ServiceProcess service(folder);
    ASSERT_NE(service.Port(), 0);
    const std::string token = ReadServiceToken(folder);
    ASSERT_EQ(token.size(), 64u);
    std::string why;
    {
        std::ofstream(folder + "/service.token") << "0000\n";  // a stranger who guesses
    }
    EXPECT_FALSE(ConnectToService(service.Port(), folder, "mallory", &why));
    EXPECT_EQ(why, "registration failed");
    {
        std::ofstream(folder + "/service.token") << token << "\n";
    }
    auto a = ConnectToService(service.Port(), folder, "alice", &why);
    EXPECT_TRUE(a) << why;
}

TEST(StorefrontService, AServiceKilledBetweenTwoChangesKeepsTheFirst)
{
    const std::string folder = TempFolder("killed");
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string first = "first" + std::to_string(attempt);
        const std::string second = "second" + std::to_string(attempt);
        bool secondTaken = false;
        {
            ServiceProcess service(folder);
            ASSERT_NE(service.Port(), 0);
            std::string why;
            auto a = ConnectToService(service.Port(), folder, "alice", &why);
            ASSERT_TRUE(a) << why;
            ASSERT_TRUE(a->FileWrite(first, "ONE", 3));
            // The second change races the kill: it lands whole or not at all.
            std::thread killer([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(200 * attempt));
                service.Kill();
            });
            std::vector<uint8_t> big(512 * 1024, uint8_t(attempt));
            secondTaken = a->FileWrite(second, big.data(), uint32_t(big.size()));
            killer.join();
        }
        ServiceProcess service(folder);
        ASSERT_NE(service.Port(), 0) << "the database opens after the kill";
        std::string why;
        auto a = ConnectToService(service.Port(), folder, "alice", &why);
        ASSERT_TRUE(a) << why;
        EXPECT_TRUE(a->FileRead(first)) << attempt;
        if (secondTaken) {
            EXPECT_TRUE(a->FileRead(second)) << "a change the service answered is kept";
        }
        if (auto data = a->FileRead(second)) {
            EXPECT_EQ(data->size(), 512u * 1024u) << "never half a change";
        }
    }
}

TEST(StorefrontService, UserNamesBecomeSafeFileNames)
{
    EXPECT_EQ(UserFileName("Ann_1-b"), "Ann_1-b");
    EXPECT_EQ(UserFileName("../x"), "%2E%2E%2Fx");
}

namespace {

// The most memory the process has held so far (its peak resident set), in KiB; 0 when unknown.
size_t PeakResidentKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return size_t(std::strtoull(line.c_str() + 6, nullptr, 10));
    }
    return 0;
}

// A length-prefixed frame of the service's protocol.
std::vector<uint8_t> ServiceFrame(const std::vector<uint8_t>& body)
{
    WireWriter w;
    w.u32(uint32_t(body.size()));
    std::vector<uint8_t> frame = w.take();
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

}  // namespace

// A client sends 100,000 packets of 1,000 bytes to one that never reads them: the service keeps
// only the latest (its per-recipient bound), so its memory stays far below the 100 MB sent.
TEST(StorefrontService, AFloodOfPacketsToAClientThatNeverReadsKeepsTheServicesMemoryBounded)
{
    const std::string folder = TempFolder("flood");
    ServiceProcess service(folder);
    ASSERT_NE(service.Port(), 0);
    std::string why;
    auto a = ConnectToService(service.Port(), folder, "alice", &why);
    ASSERT_TRUE(a) << why;
    auto b = ConnectToService(service.Port(), folder, "bob", &why);
    ASSERT_TRUE(b) << why;
    const size_t before = PeakResidentKiB(service.Pid());
    ASSERT_GT(before, 0u);
    std::vector<uint8_t> packet(1000, 7);
    for (uint32_t i = 0; i < 100000; ++i) {
        std::memcpy(packet.data(), &i, sizeof i);
        ASSERT_TRUE(a->SendP2PPacket(b->GetSteamID(), packet.data(), uint32_t(packet.size()), kUnreliable, 0)) << i;
    }
    const size_t grown = PeakResidentKiB(service.Pid()) - before;
    EXPECT_LT(grown, 48u * 1024u) << "KiB: the queue for bob holds at most 16 MiB";
    uint32_t size = 0;
    StoreId sender = 0;
    uint32_t last = 0;
    while (b->ReadP2PPacket(packet.data(), uint32_t(packet.size()), &size, &sender, 0)) std::memcpy(&last, packet.data(), 4);
    EXPECT_EQ(last, 99999u) << "the latest packets are the ones kept";
}

// A client that sends requests and never reads its connection: what waits for it grows to the
// service's bound, and the service then closes that connection. Meanwhile, and after, the other
// clients are served (an event for the silent client never holds up the service).
TEST(StorefrontService, AClientThatNeverReadsIsClosedAndHoldsUpNoOne)
{
    const std::string folder = TempFolder("silent");
    ServiceProcess service(folder);
    ASSERT_NE(service.Port(), 0);
    std::string why;
    StoreId id = 0;
    std::string secret;
    {
        auto registered = ConnectToService(service.Port(), folder, "silent", &why);
        ASSERT_TRUE(registered) << why;
        std::ifstream(folder + "/users/silent.cred") >> id >> secret;
    }
    auto a = ConnectToService(service.Port(), folder, "alice", &why);
    ASSERT_TRUE(a) << why;

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(service.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Sends the bytes unless the service stops taking them for two seconds; false once the
    // connection is gone.
    auto sendAll = [fd](const std::vector<uint8_t>& bytes) {
        const uint8_t* p = bytes.data();
        size_t left = bytes.size();
        while (left > 0) {
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, 2000) <= 0) return true;
            const ssize_t n = ::send(fd, p, left, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            p += size_t(n);
            left -= size_t(n);
        }
        return true;
    };
    WireWriter hello;
    hello.u8(2).u64(id).text(secret);  // log in
    ASSERT_TRUE(sendAll(ServiceFrame(hello.take())));
    // Each request asks for the user's statistics: a reply and an event wait for the client.
    std::vector<uint8_t> requests;
    for (uint32_t seq = 1; seq <= 1000; ++seq) {
        WireWriter w;
        w.u8(1).u32(seq).u32(uint32_t(Op::RequestCurrentStats));
        const std::vector<uint8_t> frame = ServiceFrame(w.take());
        requests.insert(requests.end(), frame.begin(), frame.end());
    }
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int batch = 0; batch < 2000 && !closed && std::chrono::steady_clock::now() < deadline; ++batch) {
        closed = !sendAll(requests);
    }
    // Meanwhile alice is served.
    auto call = std::async(std::launch::async, [&] { return a->FileWrite("note", "hello", 5); });
    const bool served = call.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!served) service.Kill();  // lets the hung call end
    EXPECT_TRUE(served) << "another client's request waits on the silent one";
    EXPECT_TRUE(call.get());
    // The silent client's connection ends once what waits for it passes the bound.
    std::vector<uint8_t> sink(1 << 16);
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0) continue;
        const ssize_t n = ::recv(fd, sink.data(), sink.size(), 0);
        if (n <= 0) closed = true;
    }
    ::close(fd);
    EXPECT_TRUE(closed);
    EXPECT_LT(PeakResidentKiB(service.Pid()), size_t(256 * 1024));
}

namespace {

// What the service process holds: open descriptors, threads, and the CPU time it used in clock ticks.
struct ProcessUse {
    size_t descriptors = 0;
    size_t threads = 0;
    uint64_t cpuTicks = 0;
    int lowestFreeDescriptor = 0;
};

ProcessUse UseOf(pid_t pid)
{
    ProcessUse use;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::set<int> open;
    for (const auto& entry : std::filesystem::directory_iterator(proc + "/fd")) {
        open.insert(std::atoi(entry.path().filename().c_str()));
    }
    use.descriptors = open.size();
    while (open.count(use.lowestFreeDescriptor)) ++use.lowestFreeDescriptor;
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0) use.threads = size_t(std::strtoull(line.c_str() + 8, nullptr, 10));
    }
    // The fields after the program's name: state is the first, user and system time the 12th and 13th.
    std::ifstream stat(proc + "/stat");
    std::string text;
    std::getline(stat, text);
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i >= 12) use.cpuTicks += std::strtoull(field.c_str(), nullptr, 10);
    }
    return use;
}

// Checks the condition until it holds; the bound only ends a hang.
template <class Condition>
bool Eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Client sockets connected to the service, closed when the set goes.
struct Sockets {
    std::vector<int> fds;
    ~Sockets() { CloseAll(); }
    void CloseAll()
    {
        for (int fd : fds) ::close(fd);
        fds.clear();
    }
    bool Dial(uint16_t port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        fds.push_back(fd);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // The sockets whose connection the service has closed.
    [[nodiscard]] size_t ClosedByService() const
    {
        size_t closed = 0;
        for (int fd : fds) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 0) <= 0) continue;
            uint8_t byte = 0;
            const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
            closed += n == 0 || (n < 0 && errno != EAGAIN);
        }
        return closed;
    }
};

// The CPU time the service uses while nothing is asked of it, over a second: a service that
// retries a failing accept at once spins a whole core, one that waits uses next to nothing.
uint64_t IdleTicksOverASecond(pid_t pid)
{
    const uint64_t before = UseOf(pid).cpuTicks;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return UseOf(pid).cpuTicks - before;
}

// Registers and logs in a new user, as a client does at start; false when that does not end
// within a generous bound (the service is wedged), or fails.
bool RegisterAndLogIn(ServiceProcess& service, const std::string& folder, const std::string& user, std::string* why)
{
    auto call = std::async(std::launch::async, [&] { return ConnectToService(service.Port(), folder, user, why) != nullptr; });
    if (call.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        service.Kill();  // lets the hung call end
        call.get();
        *why = "the service did not answer";
        return false;
    }
    return call.get();
}

}  // namespace

// A flood of idle connections. The service serves as many as its own limit (half of what its
// descriptors allow beyond its own) and closes the rest at once; when it runs out of descriptors
// it waits instead of spinning; clients that leave are closed meanwhile; once the flood ends it
// serves a new client at once and holds what it held before.
TEST(StorefrontService, AFloodOfIdleConnectionsNeverWedgesTheService)
{
    const std::string folder = TempFolder("idleflood");
    // 64 descriptors: (64 - 32) / 2 connections at once. The hello deadline is far away, so idle
    // connections stay until their clients leave.
    constexpr size_t kServed = 16;
    constexpr uint64_t kMostIdleTicks = 20;  // a fifth of a core
    ServiceProcess service(folder, {"--hello-timeout-ms", "600000"}, 64);
    ASSERT_NE(service.Port(), 0);
    const ProcessUse idle = UseOf(service.Pid());

    Sockets flood;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(flood.Dial(service.Port())) << i;
    ASSERT_TRUE(Eventually([&] { return flood.ClosedByService() == flood.fds.size() - kServed; }));
    EXPECT_EQ(UseOf(service.Pid()).descriptors, idle.descriptors + kServed);
    EXPECT_EQ(UseOf(service.Pid()).threads, idle.threads) << "no thread per connection";
    EXPECT_LT(IdleTicksOverASecond(service.Pid()), kMostIdleTicks);
    flood.CloseAll();
    std::string why;
    EXPECT_TRUE(RegisterAndLogIn(service, folder, "alice", &why)) << why;
    EXPECT_TRUE(Eventually([&] { return UseOf(service.Pid()).descriptors == idle.descriptors; }));

    // The flood again; then the service may open no further descriptor, and more clients wait.
    for (size_t i = 0; i < kServed; ++i) ASSERT_TRUE(flood.Dial(service.Port())) << i;
    ASSERT_TRUE(Eventually([&] { return UseOf(service.Pid()).descriptors == idle.descriptors + kServed; }));
    const ProcessUse full = UseOf(service.Pid());
    const rlimit none{rlim_t(full.lowestFreeDescriptor), 64};
    ASSERT_EQ(::prlimit(service.Pid(), RLIMIT_NOFILE, &none, nullptr), 0);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(flood.Dial(service.Port())) << i;
    EXPECT_LT(IdleTicksOverASecond(service.Pid()), kMostIdleTicks) << "a failing accept is not retried at once";
    flood.CloseAll();
    // The clients that left are closed, those that waited are taken and closed in turn.
    EXPECT_TRUE(Eventually([&] { return UseOf(service.Pid()).descriptors == idle.descriptors; }));
    EXPECT_TRUE(RegisterAndLogIn(service, folder, "bob", &why)) << why;
    EXPECT_TRUE(Eventually([&] { return UseOf(service.Pid()).descriptors == idle.descriptors; }));
    EXPECT_EQ(UseOf(service.Pid()).threads, idle.threads);
}

// Connections that announce a hello and never send it: one that announces more than the longest
// hello is closed at once, one that announces a hello is closed at its deadline; what they
// announced is never allocated, so a hundred of them cost the service next to no memory.
TEST(StorefrontService, AnnouncedHellosCostNoMemoryAndEndAtTheirDeadline)
{
    const std::string folder = TempFolder("hellos");
    ServiceProcess service(folder, {"--hello-timeout-ms", "300"}, 1024);
    ASSERT_NE(service.Port(), 0);
    const size_t before = PeakResidentKiB(service.Pid());
    ASSERT_GT(before, 0u);
    // A registration with the longest name: kind, name and the token, each text with its length.
    constexpr uint32_t kLongestHello = 1 + 4 + 64 + 4 + 64;
    Sockets hellos;
    for (uint32_t i = 0; i < 100; ++i) {
        ASSERT_TRUE(hellos.Dial(service.Port())) << i;
        WireWriter w;
        w.u32(i % 2 ? kLongestHello : kMaxFrameBytes).u8(1).u32(64);
        const std::vector<uint8_t> start = w.take();
        ASSERT_EQ(::send(hellos.fds.back(), start.data(), start.size(), MSG_NOSIGNAL), ssize_t(start.size()));
    }
    ASSERT_TRUE(Eventually([&] { return hellos.ClosedByService() == hellos.fds.size(); }));
    EXPECT_LT(PeakResidentKiB(service.Pid()) - before, 4u * 1024u) << "KiB";
    hellos.CloseAll();
    std::string why;
    EXPECT_TRUE(RegisterAndLogIn(service, folder, "alice", &why)) << why;
}

// The game's own service ends when its last logged-in client leaves, not when a registration
// ends before the login that follows it.
TEST(StorefrontService, TheGamesServiceEndsWhenItsLastClientLeaves)
{
    const std::string folder = TempFolder("exitidle");
    ServiceProcess service(folder, {"--exit-when-idle"});
    ASSERT_NE(service.Port(), 0);
    std::string why;
    auto a = ConnectToService(service.Port(), folder, "alice", &why);
    ASSERT_TRUE(a) << why;
    auto b = ConnectToService(service.Port(), folder, "bob", &why);
    ASSERT_TRUE(b) << why;
    a.reset();
    EXPECT_TRUE(b->FileWrite("note", "x", 1)) << "served while a client is left";
    b.reset();
    EXPECT_TRUE(Eventually([&] { return service.Ended(); }));
}
