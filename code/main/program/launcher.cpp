// The launcher program: run in the data folder before the game (scripts/play --launcher); its exit
// status tells whether the game is to start (0 after OK).
#include "code/main/launcher.h"

int main()
{
    return RunLauncher();
}
