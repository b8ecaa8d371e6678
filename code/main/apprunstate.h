// The running program's state: the product title, the tool-mode flag, the run-state record
// (hold, quit-request and movie-playing flags) and the command line's requests.
#pragma once

#include <cstdint>
#include <string>

// The product title: name of the single-instance lock, the window class and the caption.
constexpr const char* kProductTitle = "ZARVENHOLD";

// Tool mode (the command line begins with "/T"): no game data, technique table, fonts, model
// shader or first scene; the frame skips the scene switch and the play-time count.
int32_t GetToolMode();
void SetToolMode();
// Back to 0 (a new run in the same process, tests).
void ClearToolMode();

struct CAppRunState {
    uint8_t hold = 0;
    int32_t reserved = 0;
    uint8_t quitRequest = 0;
    int32_t moviePlaying = 0;
};

// Made at start-up (hold = tool-mode flag), deleted at shut-down.
void CreateAppRunState(int32_t toolMode);
void DeleteAppRunState();
// Null outside start-up and shut-down.
CAppRunState* GetAppRunState();
bool IsAppHold();

struct CommandLineRequest {
    uint64_t lobbyId = 0;   // "+connect_lobby <id>"; 0 = none
    bool toolMode = false;  // the command line begins with "/T"
    bool networkLog = false;  // a "-netlog" token: the network log is kept while the game runs
};

// Splits the command line at every single blank (two blanks in a row give an empty token); the
// first "+connect_lobby" token followed by a token gives the lobby id, read as "%llu"; a "-netlog"
// token anywhere opens the network log.
CommandLineRequest ParseCommandLine(const char* commandLine);

// Joins program arguments with single blanks, the way the command line reached the program.
std::string JoinCommandLine(int argc, const char* const* argv);
