/*
 * Holds the tool-mode flag and the run-state record for the whole process, and turns the command
 * line into a request. Parsing only reports what the text asks for; it neither sets the flag nor
 * creates the record, which have their own functions.
 */
#include "code/main/apprunstate.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
std::atomic<int32_t> g_toolMode{0};
CAppRunState* g_runState = nullptr;
}  // namespace

int32_t GetToolMode()
{
    return g_toolMode.load();
}

void SetToolMode()
{
    g_toolMode = 1;
}

void ClearToolMode()
{
    g_toolMode = 0;
}

void CreateAppRunState(int32_t toolMode)
{
    // Lets a second call replace the record without a leak; deleting null does nothing.
    delete g_runState;
    g_runState = new CAppRunState;
    g_runState->hold = static_cast<uint8_t>(toolMode != 0 ? 1 : 0);
}

void DeleteAppRunState()
{
    delete g_runState;
    g_runState = nullptr;
}

CAppRunState* GetAppRunState()
{
    return g_runState;
}

bool IsAppHold()
{
    return g_runState != nullptr && g_runState->hold != 0;
}

CommandLineRequest ParseCommandLine(const char* commandLine)
{
    CommandLineRequest request;
    if (commandLine == nullptr) {
        return request;
    }
    std::vector<std::string> tokens;
    const char* start = commandLine;
    for (const char* p = commandLine;; ++p) {
        // The ending NUL closes the last token too, so an empty line gives one empty token.
        if (*p == ' ' || *p == '\0') {
            tokens.emplace_back(start, static_cast<size_t>(p - start));
            if (*p == '\0') {
                break;
            }
            start = p + 1;
        }
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "+connect_lobby") {
            if (i + 1 < tokens.size()) {
                unsigned long long id = 0;
                if (std::sscanf(tokens[i + 1].c_str(), "%llu", &id) == 1) {
                    request.lobbyId = id;
                }
            }
            // Ends the search even when no id was read: "+connect_lobby abc +connect_lobby 7"
            // leaves the id at 0.
            break;
        }
    }
    request.networkLog = std::find(tokens.begin(), tokens.end(), "-netlog") != tokens.end();
    request.toolMode = std::strncmp(commandLine, "/T", 2) == 0;
    return request;
}

std::string JoinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    return line;
}
