// Sample text data of the sample data folder: the bitmap fonts of Japanese and English, the grid
// fonts, and the language, system-message, replace-word and word-filter tables.
#pragma once

class CSampleDataBuilder;

void AddTextSampleData(CSampleDataBuilder& data);
