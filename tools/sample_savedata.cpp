/*
 * Registers two message tables with the sample data builder, one for the save data and one for the
 * replay collection. Each is a single string whose rows are told apart only by their position,
 * counted from 0.
 */
#include "tools/sample_savedata.h"

#include "tools/sampledata.h"

// Adjacent literals join into one string, so each row must keep its own "\r\n": without it two
// messages merge and each later row moves up by one. New rows belong at the end for the same
// reason. In the replay table, rows without a message hold their own number as text, which makes
// counting easy: "5" and "6" follow rows 0 to 4, so "Loading the replay data..." is row 7, and the
// last row, after "20", is 21.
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
    // The replay collection's messages, one row each in the order the flow numbers them.
    data.AddLooseText("System/str_jp/SaveLoadReplayText.csv",
                      "Checking the replay data...\r\n"
                      "There is no replay data. Create it now?\r\n"
                      "The replay is not saved. Stop saving?\r\n"
                      "Saving the replay. Do not turn off the power.\r\n"
                      "The replay data could not be written. Write it anew?\r\n"
                      "5\r\n"
                      "6\r\n"
                      "Loading the replay data...\r\n"
                      "There is no replay data.\r\n"
                      "The replay data could not be read. Read it again?\r\n"
                      "10\r\n"
                      "This replay cannot be saved.\r\n"
                      "12\r\n"
                      "13\r\n"
                      "The replay was not saved.\r\n"
                      "15\r\n"
                      "16\r\n"
                      "17\r\n"
                      "18\r\n"
                      "Continue without replay data?\r\n"
                      "20\r\n"
                      "Creating the replay data...\r\n");
}
