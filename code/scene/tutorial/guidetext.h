// Rich lesson text: bitmap-font text with colour changes ("\c"), line breaks ("\n"), automatic
// word wrap with a line-start rule, replace words ("<word>"), command notation ("\@...@"), image
// glyphs ("\sf" and three digits) and framed key labels ("\w...\w"). Used by the lesson talk,
// overlay and menu.
#pragma once

#include <cstdint>

// The line height of guide texts (28; the lesson menu's list uses 24 while it draws).
int32_t& GuideTextLineHeight();
// Draws the text (colour 0: only measures) and returns the sum of the advances of its
// characters and command notation over all lines. A wrap width below 1 disables wrapping.
// Brightness 255 keeps the colours; other values scale their red, green and blue.
int32_t DrawGuideText(int32_t x, int32_t y, int32_t wrapWidth, const char* text, uint32_t colour, uint32_t second,
                      int32_t brightness, int32_t layer);
// A menu's help line: the guide text at (x, y) wrapped at wrapWidth, squeezed horizontally to
// fit when it is wider than `fit` pixels (110000 / width percent for a fit of 1,100).
void DrawGuideTextFitted(int32_t x, int32_t y, int32_t wrapWidth, int32_t fit, const char* text, uint32_t colour, int32_t layer);
// A system string for the lesson texts: "" where the table has none.
const char* LessonSysString(int32_t id);
