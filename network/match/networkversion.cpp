#include "network/match/networkversion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "code/toolfunc/wordfilter.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

// The version of the program's network data: one file the program ships, the same for every match.
namespace {
int32_t g_version = -1;
std::string g_text;
}  // namespace

void LoadNetworkVersion()
{
    ReleaseNetworkVersion();
    CDxFile file;
    if (!file.OpenRead("grpdat/Network/csv/ver.csv")) return;
    const uint32_t size = file.GetSize();
    g_text.assign(size, '\0');
    if (size && !file.Read(g_text.data(), size, size)) {
        g_text.clear();
        return;
    }
    // The first field: up to the first comma or line end.
    const size_t end = g_text.find_first_of(",\r\n");
    const std::string first = g_text.substr(0, end);
    if (first.empty()) return;
    g_version = int32_t(std::atoi(first.c_str()));
}

void ReleaseNetworkVersion()
{
    g_text.clear();
    g_version = -1;
}

int32_t GetNetworkVersion()
{
    return g_version;
}

bool CopyFilteredName(char (&destination)[64], const char* text)
{
    if (text == nullptr) return false;
    const size_t length = strnlen(text, sizeof destination);
    if (length >= sizeof destination) return false;
    // Banned words are masked in the copy only; the masked text keeps the length of the original.
    std::string masked(text, length);
    std::vector<int> wordIds;
    GetWordFilter().CensorText(masked, wordIds);
    const size_t kept = std::min(masked.size(), sizeof destination - 1);
    std::memcpy(destination, masked.data(), kept);
    destination[kept] = '\0';
    return true;
}
