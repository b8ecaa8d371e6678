// A storefront client in a process of its own, for the service tests: logs in as the named user,
// joins the lobby, says "joined" on its standard output and waits to be killed.
//   zv_store_peer PORT FOLDER USER LOBBY
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/storefront_service.h"

int main(int argc, char** argv)
{
    if (argc != 5) return 2;
    const auto port = uint16_t(std::atoi(argv[1]));
    auto client = host::store::ConnectToService(port, argv[2], argv[3], nullptr);
    if (!client) return 1;
    int entered = 0;
    client->SetCallResult(client->JoinLobby(std::strtoull(argv[4], nullptr, 10)),
                          [&](const host::store::Event& e) { entered = e.result; });
    for (int i = 0; i < 400 && entered == 0; ++i) {
        client->RunCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf(entered == 1 ? "joined\n" : "refused\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
