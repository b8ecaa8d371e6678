// Sample data of the front end: the title script and its logo, the main menu's item table, help
// text, label strip, arrow, background and cursor animation sets, the navigator's pictures and
// voices, and the splash picture.
#pragma once

#include <cstdint>
#include <vector>

class CSampleDataBuilder;

void AddFrontEndSampleData(CSampleDataBuilder& data);
// A label strip picture: `rows` rows of two 256 x 32 cells (top-level, sub-item), each a plate
// with a light stripe standing for the text.
std::vector<uint8_t> LabelStrip(int rows);
// "grpdat/System/cursor_ef00.pat": every cursor the screens name (the lists' left and right bars,
// the gallery's, the single-player list's, the sound test's) and the message dialogs' styles.
std::vector<uint8_t> SystemCursorAnimationFile();
