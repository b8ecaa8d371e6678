// Sample data of the front end: the title script and its logo, the main menu's item table, help
// text, label strip, arrow, background and cursor animation sets, the navigator's pictures and
// voices, and the splash picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSampleDataBuilder;

void AddFrontEndSampleData(CSampleDataBuilder& data);
// A label strip picture: one row of two 256 x 32 cells (top-level, sub-item) per label, each a
// plate with the label's words in the system font (a light stripe where there is no font).
std::vector<uint8_t> LabelStrip(const std::vector<std::string>& labels);
// "grpdat/System/cursor_ef00.pat": every cursor the screens name (the lists' left and right bars,
// the gallery's, the single-player list's, the sound test's) and the message dialogs' styles.
std::vector<uint8_t> SystemCursorAnimationFile();
