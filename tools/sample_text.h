// Sample text data of the sample data folder: the bitmap fonts of Japanese and English, the grid
// fonts, the inline image glyphs, and the language, system-message, replace-word and word-filter
// tables.
#pragma once

class CSampleDataBuilder;

void AddTextSampleData(CSampleDataBuilder& data);
// The inline image glyph sets alone: their table and one page per cell size.
void AddImageGlyphSampleData(CSampleDataBuilder& data);
