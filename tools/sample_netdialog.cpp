/*
 * Produces the sample text tables and window graphics of the online screens and hands them to the
 * data builder as loose files. One function turns the numbered messages into a dialog table with a
 * row for every number from 0 to 193, and writes a table of 25 key guides beside it. The other
 * joins the online menu's shapes with the match window's frames in one animation file and adds the
 * texts that go with them. In the dialog table a message is found by its row's position, so rows
 * must not be skipped or reordered. The two functions do not depend on each other's order.
 */
#include "tools/sample_netdialog.h"

#include "tools/sample_netmenu.h"
#include "tools/sample_shapes.h"

#include <map>
#include <string>

namespace {

// One dialog message, with its members in the order of the columns they are written to. It holds
// bare pointers and copies no text, so whatever they point to must live as long as the row is
// used.
struct Row {
    const char* type;
    // Chosen apart from the type: rows 14 and 15 have the type eDlgType_NoMenu and still name
    // KEY_TEXT_CANCEL.
    const char* key;
    const char* first;
    // Empty for a message of one line; the column is still written, so the row then ends in a
    // comma.
    const char* second;
};

// The messages of the connect flow and the ones the online screens open by number; every other
// row is a plain notice with its number, so no number opens an empty window.
const std::map<int, Row>& NetDialogRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The entries need not be in numeric order, as 26 after 191 shows, because the map
    // sorts them. A number listed twice would keep only one of its entries, without an error. Some
    // numbers carry the same text, such as 18 and 186 or 24 and 187; each needs its own entry
    // because the lookup goes by number alone, so a change of wording has to be made in both.
    static const std::map<int, Row> rows = {
        {1, {"eDlgType_Ok", "KEY_TEXT_OK", "Could not sign in to the online service.", "Please try again later."}},
        {2, {"eDlgType_Ok", "KEY_TEXT_OK", "The sign-in could not be started.", ""}},
        {3, {"eDlgType_Ok", "KEY_TEXT_OK", "The online service did not answer.", "Check the connection and try again."}},
        {4, {"eDlgType_Ok", "KEY_TEXT_OK", "The sign-in failed.", ""}},
        {7, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "The connection to the online service was lost.", "Returning..."}},
        {9, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Connecting to the online service...", ""}},
        {10, {"eDlgType_Ok", "KEY_TEXT_OK", "Could not connect to the online service.", ""}},
        {12, {"eDlgType_Ok", "KEY_TEXT_OK", "Your online data could not be read.", ""}},
        {13, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Connecting to the room...", ""}},
        // The searches' waits: the search itself closes them, the cancel button stops it.
        {14, {"eDlgType_NoMenu", "KEY_TEXT_CANCEL", "Looking for an opponent...", ""}},
        {15, {"eDlgType_NoMenu", "KEY_TEXT_CANCEL", "Searching again...", ""}},
        {17, {"eDlgType_Ok", "KEY_TEXT_OK", "The search has stopped.", ""}},
        {18, {"eDlgType_Ok", "KEY_TEXT_OK", "No opponent could be found.", ""}},
        {19, {"eDlgType_Ok", "KEY_TEXT_OK", "The opponent declined the match.", ""}},
        {20, {"eDlgType_Ok", "KEY_TEXT_OK", "The match was called off while it was being set up.", ""}},
        {21, {"eDlgType_Ok", "KEY_TEXT_OK", "The opponent's match has ended.", ""}},
        {22, {"eDlgType_Ok", "KEY_TEXT_OK", "No opponent came while you were waiting.", ""}},
        {24, {"eDlgType_Ok", "KEY_TEXT_OK", "The opponent did not answer in time.", ""}},
        {25, {"eDlgType_Ok", "KEY_TEXT_OK", "The match could not be started.", ""}},
        {54, {"eDlgType_Ok", "KEY_TEXT_OK", "Looking for another opponent.", ""}},
        {55, {"eDlgType_Ok", "KEY_TEXT_OK", "Going back to the match settings.", ""}},
        {56, {"eDlgType_Ok", "KEY_TEXT_OK", "Going back to waiting for a challenger.", ""}},
        {57, {"eDlgType_Ok", "KEY_TEXT_OK", "The host of the match has left.", ""}},
        {58, {"eDlgType_Ok", "KEY_TEXT_OK", "The connection to the opponent was lost.", ""}},
        {59, {"eDlgType_Ok", "KEY_TEXT_OK", "The match could not go on.", ""}},
        {65, {"eDlgType_Ok", "KEY_TEXT_OK", "The ranking could not be read.", ""}},
        {74, {"eDlgType_Ok", "KEY_TEXT_OK", "The result could not be sent to the ranking.", ""}},
        {75, {"eDlgType_Ok", "KEY_TEXT_OK", "This is your own seat.", ""}},
        {77, {"eDlgType_Ok", "KEY_TEXT_OK", "No room was found.", ""}},
        {78, {"eDlgType_Ok", "KEY_TEXT_OK", "No room matches the search.", ""}},
        {79, {"eDlgType_Ok", "KEY_TEXT_OK", "The other players have not answered yet.", "Try again in a moment."}},
        {81, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Checking the connection to the room...", ""}},
        {82, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Checking the rooms that were found...", ""}},
        {83, {"eDlgType_Ok", "KEY_TEXT_OK", "The connection to this room is too weak to join.", ""}},
        {84, {"eDlgType_Ok", "KEY_TEXT_OK", "The room did not answer.", ""}},
        {85, {"eDlgType_Ok", "KEY_TEXT_OK", "The room did not let you in.", ""}},
        {95, {"eDlgType_Ok", "KEY_TEXT_OK", "Enter a name.", ""}},
        {96, {"eDlgType_Ok", "KEY_TEXT_OK", "This name cannot be used.", ""}},
        {103, {"eDlgType_Ok", "KEY_TEXT_OK", "The room's match has ended.", ""}},
        {104, {"eDlgType_Ok", "KEY_TEXT_OK", "Could not join the room.", ""}},
        {106, {"eDlgType_YesNo", "KEY_TEXT_OK", "Leave your seat for training?", ""}},
        {117, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Uploading the replay...", ""}},
        {151, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Sending the room settings...", ""}},
        {152, {"eDlgType_Ok", "KEY_TEXT_OK", "The room settings could not be changed.", ""}},
        {153, {"eDlgType_Ok", "KEY_TEXT_OK", "The room settings could not be changed.", "Their data was not accepted."}},
        {154, {"eDlgType_Ok", "KEY_TEXT_OK", "The room settings could not be changed.", "The room would not take them."}},
        {163, {"eDlgType_YesNo", "KEY_TEXT_OK", "Hand the room over?", ""}},
        {164, {"eDlgType_YesNo", "KEY_TEXT_OK", "Leave the room?", ""}},
        {166, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Reading your online data...", ""}},
        {177, {"eDlgType_Ok", "KEY_TEXT_OK", "The other player's connection was lost.", ""}},
        {183, {"eDlgType_Ok", "KEY_TEXT_OK", "The connection to this room is too weak for a rank match.", ""}},
        {184, {"eDlgType_Ok", "KEY_TEXT_OK", "The room did not let you in.", ""}},
        {186, {"eDlgType_Ok", "KEY_TEXT_OK", "No opponent could be found.", ""}},
        {187, {"eDlgType_Ok", "KEY_TEXT_OK", "The opponent did not answer in time.", ""}},
        {188, {"eDlgType_Ok", "KEY_TEXT_OK", "The host of the match has left.", ""}},
        {189, {"eDlgType_Ok", "KEY_TEXT_OK", "The connection to the opponent was lost.", ""}},
        {191, {"eDlgType_Ok", "KEY_TEXT_OK", "A connection error stopped the search.", ""}},
        // The player match's waits: the cancel button stops each of them.
        {26, {"eDlgType_NoMenu", "KEY_TEXT_SEARCH_NO_HIT", "Searching for rooms...", ""}},
        {28, {"eDlgType_NoMenu", "KEY_TEXT_CANCEL", "Creating your room...", ""}},
        {29, {"eDlgType_NoMenu", "KEY_TEXT_CANCEL", "Joining the room...", ""}},
        {45, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "The match was stopped: a fighter has left the room.", ""}},
        {48, {"eDlgType_Ok", "KEY_TEXT_OK", "Your opponent has left the match.", "Leaving the room."}},
        {66, {"eDlgType_Ok", "KEY_TEXT_OK", "The connection to the other player was lost.", "Returning to the title screen."}},
        {67, {"eDlgType_Ok", "KEY_TEXT_OK", "You were signed out of the online service.", "Returning to the title screen."}},
        {68, {"eDlgType_Ok", "KEY_TEXT_OK", "The online service reported an error.", "Returning to the title screen."}},
        {69, {"eDlgType_Ok", "KEY_TEXT_OK", "The connection to the online service was lost.", "Returning to the title screen."}},
        {70, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Looking for your rank...", ""}},
        {71, {"eDlgType_Ok", "KEY_TEXT_OK", "You are not on this ranking yet.", ""}},
        // Leaving a room from its menu: the owner's room closes with it.
        {72, {"eDlgType_YesNo", "KEY_TEXT_OK", "Close your room and leave it?", ""}},
        {73, {"eDlgType_YesNo", "KEY_TEXT_OK", "Leave this room?", ""}},
        {80, {"eDlgType_Ok", "KEY_TEXT_OK", "An invitation is waiting.", "Press a button on the pad you play with."}},
        {87, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Signing in...", ""}},
        {88, {"eDlgType_Ok", "KEY_TEXT_OK", "This account cannot use online play.", ""}},
        {105, {"eDlgType_YesNo", "KEY_TEXT_OK", "Leave the online service?", ""}},
        {109, {"eDlgType_YesNo", "KEY_TEXT_OK", "Download this replay?", ""}},
        {110, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Downloading the replay...", ""}},
        {112, {"eDlgType_Ok", "KEY_TEXT_OK", "The replay could not be downloaded.", ""}},
        {113, {"eDlgType_YesNo", "KEY_TEXT_OK", "This replay was made by another version.", "Open it anyway?"}},
        {122, {"eDlgType_OkCancel", "KEY_TEXT_MOVE_ON", "Keep waiting for an opponent?", ""}},
        {124, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Saving your online profile...", ""}},
        {128, {"eDlgType_Ok", "KEY_TEXT_OK", "Your online profile could not be saved.", "Returning to the title screen."}},
        {165, {"eDlgType_YesNo", "KEY_TEXT_OK", "Your online profile could not be saved.", "Try again?"}},
        {167, {"eDlgType_Cancel", "KEY_TEXT_CANCEL", "Rank matches are not available now.", ""}},
        {168, {"eDlgType_Cancel", "KEY_TEXT_CANCEL", "Player matches are not available now.", ""}},
        {181, {"eDlgType_NoMenu", "KEY_TEXT_NONE", "Looking for your replay...", ""}},
        {182, {"eDlgType_Ok", "KEY_TEXT_OK", "You have no replay on this list yet.", ""}},
        // The room list's "no rooms" question: Start searches again, yes hosts, no leaves.
        {185, {"eDlgType_YesNo", "KEY_TEXT_OK", "No rooms were found (Start: search again).", "Host a room of your own?"}},
        {190, {"eDlgType_Cancel", "KEY_TEXT_CANCEL", "Casual matches are not available now.", ""}},
        {192, {"eDlgType_Ok", "KEY_TEXT_OK", "Cloud storage is switched off for this account.", "Switch it on to play online."}},
        {193, {"eDlgType_Ok", "KEY_TEXT_OK", "The cloud storage refused the request.", ""}},
    };
    return rows;
}

}  // namespace

// Builds each table as one string and hands it over when it is complete. The only thing kept
// between calls is the message map, which is not changed here.
void AddNetworkDialogSampleData(CSampleDataBuilder& data)
{
    std::string table;
    // Writes a row for every number, with or without an entry, since one left out would move all
    // later messages up by one. The limit is one above the highest entry, 193; a message with a
    // higher number needs the limit raised too, or it never reaches the file.
    for (int number = 0; number < 194; ++number) {
        const auto found = NetDialogRows().find(number);
        // Declared in the loop body because the fallback row points into this string, which has to
        // last until the row has been written below.
        const std::string fallback = "Network notice " + std::to_string(number) + ".";
        // Number 5 has no entry, so it becomes "0,eDlgType_Ok,KEY_TEXT_OK,Network notice 5.," with
        // an empty last column. Number 3 has one and keeps both of its lines.
        const Row row = found != NetDialogRows().end() ? found->second
                                              : Row{"eDlgType_Ok", "KEY_TEXT_OK", fallback.c_str(), ""};
        // The first piece is made a std::string because two character pointers cannot be added.
        // The texts go in without quotes or escapes, so a comma or line break inside a message
        // would split it into further columns or rows.
        table += std::string("0,") + row.type + "," + row.key + "," + row.first + "," + row.second + "\r\n";
    }
    data.AddLooseText("grpdat/Network/csv/dialog.csv", table);

    // The empty entries hold places: seven of them keep "Cancel: Stop searching" at index 15, and
    // eight more fill the table up to 25. The size is fixed, so taking an entry out without
    // lowering it would leave a null pointer at the end, which the loop below would turn into a
    // std::string, and that is undefined. Replace a text in its place rather than inserting or
    // removing one.
    static const char* const kKeys[25] = {
        "Confirm: Next", "Up/Down: Select", "Left/Right: Select", "Left/Right: Board", "Confirm: OK",
        "Cancel: Back",  "Confirm: Room",   "Left/Right: Page",  "", "", "", "", "", "", "",
        "Cancel: Stop searching", "Searching...", "", "", "", "", "", "", "", ""};
    std::string keys;
    // An empty entry still writes its line end, so the file always has 25 lines and line position
    // equals array index.
    for (const char* key : kKeys) keys += std::string(key) + "\r\n";
    data.AddLooseText("grpdat/Network/csv/dialog_key.csv", keys);
}

// Adds the match window, the spectator's texts and the menu's own tables in one go. The shapes and
// the rows for the key guide and the player match come from the online menu's functions and are
// passed on without changes to their content.
void AddMatchOverlaySampleData(CSampleDataBuilder& data)
{
    // The window: a dark panel with a light edge; the first pattern (never shown) an empty frame.
    std::vector<Shape> online = OnlineMenuAnimationShapes();
    // Both window frames go behind the menu's shapes, so those keep their positions in the list,
    // and the empty frame has to come before the visible one.
    online.push_back({"network_matchwin000", 0, 0, 0, 4, 4, 0x00000000u});
    online.push_back({"network_matchwin001", 0, 0, 0, 420, 64, 0xD0202838u});
    // Menu and window share this one file, which is why the two sets of shapes are joined before
    // it is written.
    data.AddLoose("grpdat/Network/new/network00.pat", ShapeFile(online));
    data.AddLooseText("grpdat/Network/csv/key.csv", OnlineMenuKeyGuideRows());
    // The room spectator's overlay: guides A (inputs and reservation), B (inputs) and C
    // (reservation), then the reservation notice for on and off.
    data.AddLooseText("grpdat/Network/csv/watch_mode.csv",
                      "%SQUARE% Input display  %TRIANGLE% Guide  %R1% Replay reservation\r\n"
                      "%SQUARE% Input display  %TRIANGLE% Guide\r\n"
                      "%TRIANGLE% Guide  %R1% Replay reservation\r\n"
                      "The replay of this match will be saved.\r\n"
                      "The replay of this match will not be saved.\r\n");
    data.AddLooseText("grpdat/Network/csv/player_match.csv", OnlineMenuPlayerMatchRows());
}
