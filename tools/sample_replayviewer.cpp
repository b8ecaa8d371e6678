/*
 * Builds the replay viewer's text table from a sparse map of numbered lines and hands it to the
 * sample data builder as one loose text file. A line's position in the file is its number, so gaps
 * are written out as empty lines.
 */
#include "tools/sample_replayviewer.h"

#include <map>
#include <string>

#include "tools/sampledata.h"

namespace {

// Lines by number; the lines between are empty, so the numbers keep their meaning.
const std::map<int, const char*> kViewerLines = {
    {0, "Up/Down: choose   A: information   B: back"},
    {1, "LB/RB: filter   Y: protect   Back: delete   X: winner   RT: kind"},
    {2, "No replays are kept."},
    {3, "ALL REPLAYS"},
    {4, "PROTECTED"},
    {5, "Delete this replay?"},
    {6, "No more replays can be protected."},
    {7, "A protected replay cannot be deleted."},
    {8, "VS"},
    {10, "Some replays were saved by a newer version of the game. The viewer closes."},
    {11, "Leave the replay viewer?"},
    {12, "This replay needs the online services. Connect?"},
    {18, "This replay was saved by an older version of the game. Play it anyway?"},
    {19, "PLAYER"},
    {20, "RANK MATCH"},
    {21, "LOBBY MATCH"},
    {22, "OTHER"},
    {23, "PLAYER 1"},
    {24, "PLAYER 2"},
    {25, "VS"},
    {26, "DATE"},
    {27, "NO."},
    {28, "PLAYER 1"},
    {29, "PLAYER 2"},
    {30, "RANK"},
};

}  // namespace

void AddReplayViewerSampleData(CSampleDataBuilder& data)
{
    std::string text;
    // The bound is the highest key in the map; an entry numbered above 30 is dropped unless it is
    // raised too.
    for (int line = 0; line <= 30; ++line) {
        const auto it = kViewerLines.find(line);
        if (it != kViewerLines.end()) text += it->second;
        // Added for missing numbers too: 9 has no entry, yet its bare line break keeps 10 in
        // place.
        text += "\r\n";
    }
    data.AddLooseText("System/str_jp/SceneReplayText.csv", text);
}
