// The program: the data folder is the working directory; the arguments form the command line.
#include <string>

#include "code/main/apprunstate.h"
#include "code/main/winmain.h"
#include "code/sceneproc/system/debugview.h"

int main(int argc, char** argv)
{
    const std::string commandLine = JoinCommandLine(argc, argv);
    InitDebugViewSettings();
    const int32_t result = WinMain(commandLine.c_str());
    ReleaseDebugViewSettings();
    return result;
}
