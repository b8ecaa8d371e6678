/*
 * Hands movie events and the restart, at the BGM volume, on.
 */
#include "librariesandsdks/gamelibrary/sound.h"

void ProcessMovieEvents()
{
    PumpMovieEvents();
}

void ReopenMovieAfterReset()
{
    RestartMovie(GetBgmVolumeValue());
}
