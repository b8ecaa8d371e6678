// The program: the data folder is the working directory; the arguments form the command line.
// With "--launcher" first, the launcher dialog runs before the game in this process, so the
// switches it sets are the ones the game reads; Cancel starts nothing.
#include <cstring>
#include <string>

#include "code/main/apprunstate.h"
#include "code/main/launcher.h"
#include "code/main/winmain.h"
#include "code/sceneproc/system/debugview.h"

int main(int argc, char** argv)
{
    InitDebugViewSettings();
    const bool launcher = argc > 1 && std::strcmp(argv[1], "--launcher") == 0;
    if (launcher) {
        const int32_t chosen = RunLauncher();
        if (chosen != 0) {
            ReleaseDebugViewSettings();
            return chosen == 1 ? 0 : chosen;
        }
    }
    const int skipped = launcher ? 1 : 0;
    const std::string commandLine = JoinCommandLine(argc - skipped, argv + skipped);
    const int32_t result = WinMain(commandLine.c_str());
    ReleaseDebugViewSettings();
    return result;
}
