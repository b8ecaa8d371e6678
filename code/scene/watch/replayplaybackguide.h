// The texts of the replay playback overlay: the viewer's button guide (two key-guide lines) and,
// during a takeover, the "get ready" and "taking over" notes. The bars and the elapsed time are
// drawn by the battle's playback overlay.
#pragma once

#include <string>

// The guide's lines as key-guide text; the second is empty while the battle's pause screen is up.
void BuildReplayGuideLines(std::string& first, std::string& second);
// Draws the takeover notes, or the guide while it is shown.
void DrawReplayPlaybackTexts();
