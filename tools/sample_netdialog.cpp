#include "tools/sample_netdialog.h"

#include <map>
#include <string>

namespace {

struct Row {
    const char* type;
    const char* key;
    const char* first;
    const char* second;
};

// The messages of the connect flow and the ones the online screens open by number; every other
// row is a plain notice with its number, so no number opens an empty window.
const std::map<int, Row>& Rows()
{
    static const std::map<int, Row> rows = {
        {1, {"eDlgType_Ok", "KEY_TEXT_OK", "Could not sign in to the online service.", "Please try again later."}},
        {2, {"eDlgType_Ok", "KEY_TEXT_OK", "The sign-in could not be started.", ""}},
        {3, {"eDlgType_Ok", "KEY_TEXT_OK", "The online service did not answer.", "Check the connection and try again."}},
        {4, {"eDlgType_Ok", "KEY_TEXT_OK", "The sign-in failed.", ""}},
        {7, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "The connection to the online service was lost.", "Returning..."}},
        {9, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Connecting to the online service...", ""}},
        {10, {"eDlgType_Ok", "KEY_TEXT_OK", "Could not connect to the online service.", ""}},
        {12, {"eDlgType_Ok", "KEY_TEXT_OK", "Your online data could not be read.", ""}},
        {87, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Signing in...", ""}},
        {88, {"eDlgType_Ok", "KEY_TEXT_OK", "This account cannot use online play.", ""}},
        {122, {"eDlgType_OkCancel", "KEY_TEXT_MOVE_ON", "Keep waiting for an opponent?", ""}},
        {192, {"eDlgType_Ok", "KEY_TEXT_OK", "Cloud storage is switched off for this account.", "Switch it on to play online."}},
        {193, {"eDlgType_Ok", "KEY_TEXT_OK", "The cloud storage refused the request.", ""}},
    };
    return rows;
}

}  // namespace

void AddNetworkDialogSampleData(CSampleDataBuilder& data)
{
    std::string table;
    for (int number = 0; number < 194; ++number) {
        const auto found = Rows().find(number);
        const std::string fallback = "Network notice " + std::to_string(number) + ".";
        const Row row = found != Rows().end() ? found->second
                                              : Row{"eDlgType_Ok", "KEY_TEXT_OK", fallback.c_str(), ""};
        table += std::string("0,") + row.type + "," + row.key + "," + row.first + "," + row.second + "\r\n";
    }
    data.AddLooseText("grpdat/Network/csv/dialog.csv", table);

    static const char* const kKeys[25] = {
        "Confirm: Next", "Up/Down: Select", "Left/Right: Select", "Left/Right: Board", "Confirm: OK",
        "Cancel: Back",  "Confirm: Room",   "Left/Right: Page",  "", "", "", "", "", "", "",
        "Cancel: Stop searching", "Searching...", "", "", "", "", "", "", "", ""};
    std::string keys;
    for (const char* key : kKeys) keys += std::string(key) + "\r\n";
    data.AddLooseText("grpdat/Network/csv/dialog_key.csv", keys);
}
