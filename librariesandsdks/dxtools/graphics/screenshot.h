// Screenshots: a request (Print Screen) makes the frame save its finished screen as
// "./ScreenShot/<8-digit number>.bmp" under the lowest free number.
#pragma once

#include <cstddef>
#include <cstdint>

struct D3DTEX_ST;

// 0 none, 1 one screenshot at the end of this frame, 2 one at the end of every frame.
void RequestScreenshot();
void SetScreenshotRequest(int32_t value);
bool IsScreenshotRequested();
// Writes the path of the next screenshot; false (buffer unchanged) when the folder is missing
// and cannot be made, or the buffer is too small.
bool MakeScreenshotPath(char* buffer, size_t size);
// Saves the screen texture (the back buffer for null) while a request is set; true when a save
// was attempted.
bool SaveScreenshot(D3DTEX_ST* texture);
