// The music player's lock: a loader thread that stops, drops or opens the music stream holds it,
// and so does the frame's music step, so the stream is never changed under a step that uses it.
#pragma once

#include <mutex>

std::mutex& GetMusicPlayerLock();
