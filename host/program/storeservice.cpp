// The local storefront service program: serves the users of the game processes on this machine.
//   zv_storeservice --folder DIR [--port N] [--achievements FILE] [--app-id N] [--exit-when-idle]
//                   [--max-connections N] [--hello-timeout-ms N]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "host/storefront_service.h"

namespace {

host::store::Service* g_service = nullptr;

void OnSignal(int)
{
    // Stop is not signal-safe; ending the process is: the store file is written after each change.
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    host::store::ServiceOptions options;
    std::string achievements;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--folder") options.folder = next();
        else if (arg == "--port") options.port = uint16_t(std::atoi(next().c_str()));
        else if (arg == "--achievements") achievements = next();
        else if (arg == "--app-id") options.hub.appId = uint32_t(std::strtoul(next().c_str(), nullptr, 10));
        else if (arg == "--exit-when-idle") options.exitWhenIdle = true;
        else if (arg == "--max-connections") options.maxConnections = size_t(std::strtoul(next().c_str(), nullptr, 10));
        else if (arg == "--hello-timeout-ms") options.helloTimeoutMs = uint32_t(std::strtoul(next().c_str(), nullptr, 10));
        else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.folder.empty()) {
        std::fprintf(stderr,
                     "usage: %s --folder DIR [--port N] [--achievements FILE] [--app-id N] [--exit-when-idle]"
                     " [--max-connections N] [--hello-timeout-ms N]\n",
                     argv[0]);
        return 2;
    }
    if (achievements.empty()) achievements = options.folder + "/achievements.txt";
    std::ifstream list(achievements);
    for (std::string line; std::getline(list, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line[0] != '#') options.hub.achievements.push_back(line);
    }
    host::store::Service service(options);
    if (!service.Start()) {
        std::fprintf(stderr, "storefront service: cannot listen on port %u\n", unsigned(options.port));
        return 1;
    }
    g_service = &service;
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::printf("%u\n", unsigned(service.Port()));
    std::fflush(stdout);
    service.Wait();
    service.Stop();
    return 0;
}
