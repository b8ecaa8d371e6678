// Sample data of the single-player menu: its text table "System/str_jp/SingleModeText.csv" (mode
// descriptions, key-guide words, the records panel's texts and labels).
#pragma once

class CSampleDataBuilder;

void AddSingleMenuSampleData(CSampleDataBuilder& data);
