#include "librariesandsdks/gamelibrary/sound.h"

bool IsMoviePlaying()
{
    return false;
}

void ProcessMovieEvents() {}
void ReopenMovieAfterReset() {}
