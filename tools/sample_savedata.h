// Sample data of the save and load flow: the texts of its message windows.
#pragma once

class CSampleDataBuilder;

void AddSaveDataSampleData(CSampleDataBuilder& data);
