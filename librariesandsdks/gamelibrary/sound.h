// Sound as the application core brings it up and down: the sound device, the music, the
// sound-effect lists and the movie query. Without a device the program runs silent.
#pragma once

#include <cstdint>

#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/dxtools/sound/dshowtool.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

// Movie events posted to the window (completion, user abort), taken without waiting.
void ProcessMovieEvents();
// After a device reset: re-opens a movie marked for it at its position and resumes it.
void ReopenMovieAfterReset();
