// Sample data of the front end: the title script and its logo, the main menu's item table, help
// text, label strip, arrow, background and cursor animation sets, the navigator's pictures and
// voices, and the splash picture.
#pragma once

class CSampleDataBuilder;

void AddFrontEndSampleData(CSampleDataBuilder& data);
