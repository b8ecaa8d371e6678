// The page of a talk as the player reads it: where it stands (the configuration's message place,
// or the narration place of the alternate layout), its speaker in the name plate, and its text
// rendered into the page texture and revealed cell by cell (a line of the system font each
// without a graphics device).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/talk/talkwindow.h"
#include "code/talk/talkmessagedraw.h"

class CTalkMessageKeyWaitMark;

class CTalkPage {
public:
    // Makes the page's 1280 x 512 texture once.
    void SetupTexture();
    // The alternate (narration) layout on or off, and the page's place with it.
    void SetAlternateLayout(bool on);
    // The page's place: the configuration's message position, or the narration place of the
    // alternate layout.
    void ApplyPosition();
    // The page's speaker, shown in the name plate at the left.
    void SetSpeakerName(const char* name);
    // No speaker and no lines (the texture stays).
    void ClearLines();
    // Renders the interpreter's page in its font runs: the configured font, and from a
    // "@FONT_SIZE_CHANGE@" on the large one until "@FONT_SIZE_RESTORE@".
    void Render(const CD3DXTalkMessageDraw& message);
    // The speaker and the characters revealed (times 100 of `total`), faded by the text fade
    // (0-100): the page texture, or the system font without one.
    void Draw(const CD3DXTalkMessageDraw& message, int32_t revealed, int32_t total, int32_t textFade);
    // The key-wait mark shown after the last character of the page's lines.
    void ShowKeyWaitMark(const std::vector<std::string>& lines, CTalkMessageKeyWaitMark& mark);

    std::string speakerName;
    // Where the page's first line is drawn.
    int32_t messageX = 0;
    int32_t messageY = 0;
    CTalkCharaName namePlate;
    // The page's text, rendered when the interpreter stops and revealed cell by cell.
    CTalkPageMessage messageTexture;
    bool alternateLayout = false;

private:
    void DrawTexture(int32_t revealed, int32_t total, int32_t textFade);
    void DrawSystemFontText(const CD3DXTalkMessageDraw& message, int32_t revealed);
};
