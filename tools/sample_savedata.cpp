#include "tools/sample_savedata.h"

#include "tools/sampledata.h"

void AddSaveDataSampleData(CSampleDataBuilder& data)
{
    // One row per message, in the order the flow numbers them (rows 0, 1, 2, 6, 7, 8 and 10 are
    // shown; the others stand in their places).
    data.AddLooseText("System/str_jp/SaveLoadText.csv",
                      "Checking the save data...\r\n"
                      "There is no save data. Create it now?\r\n"
                      "Saving. Do not turn off the power.\r\n"
                      "Saved.\r\n"
                      "Loaded.\r\n"
                      "Checked.\r\n"
                      "The save data could not be written. Try again?\r\n"
                      "Turn automatic saving off?\r\n"
                      "Loading the save data...\r\n"
                      "The save data is ready.\r\n"
                      "The save data could not be read. Read it again?\r\n");
}
