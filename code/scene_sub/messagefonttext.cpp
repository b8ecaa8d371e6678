/*
 * Draws a text through the key-guide font drawer with its button sheet, dropping null texts and
 * negative layers.
 */
#include "code/scene_sub/messagefonttext.h"

#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"

void DrawMessageFontText(int x, int y, const char* text, uint32_t colour, int layer, int xScale, int yScale)
{
    if (text == nullptr || layer < 0) return;
    DrawFontText(x, y, text, GetKeyGuideButtonSheet(), colour, layer + 1, 1, xScale, yScale, 0);
}
