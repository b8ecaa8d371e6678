#include "tools/sample_netmenu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/pixelcanvas.h"
#include "tools/sample_shapes.h"
#include "tools/sampledata.h"

namespace {

constexpr const char* kNetMenuCsv = "grpdat/Network/csv/";

std::string NetMenuNumbered(const char* pattern, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// A one-text-per-row table of `rows` rows: the given rows' texts, every other row `filler` (a word
// of the table's own screen, so that no row a screen reads shows a number instead of words).
std::string NetMenuRows(int rows, const std::vector<std::pair<int, const char*>>& fixed, const char* filler)
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        std::string cell = filler;
        for (const auto& [row, value] : fixed)
            if (row == r) cell = value;
        text += cell + "\r\n";
    }
    return text;
}

// One setting: its caption and its option labels.
struct NetMenuSetting {
    const char* caption;
    std::vector<const char*> options;
};

// A setting table: each row the setting's caption and its option labels, unlisted rows a caption
// of their own.
std::string NetMenuSettingRows(int rows, const std::map<int, NetMenuSetting>& settings)
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        const auto found = settings.find(r);
        if (found == settings.end()) {
            text += "Room rule\r\n";
            continue;
        }
        text += found->second.caption;
        for (const char* option : found->second.options) text += std::string(",") + option;
        text += "\r\n";
    }
    return text;
}

// The description panel's texts: per row of the information table, the sentence of the setting
// its menu item shows, then one sentence per option saying what it does (cell 0 for the setting
// itself, cell k for option k). `settingOfRow` names the setting row of each table row a menu item
// reads; row 0 is the start row's, the others say what any rule does.
std::string NetMenuSettingHelpRows(int rows, const std::map<int, int>& settingOfRow,
                                   const std::map<int, NetMenuSetting>& settings, const char* startHelp)
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        const auto row = settingOfRow.find(r);
        const auto found = row == settingOfRow.end() ? settings.end() : settings.find(row->second);
        if (r == 0 || found == settings.end()) {
            text += std::string(r == 0 ? startHelp : "Sets a rule of the room.") + "\r\n";
            continue;
        }
        std::string what = found->second.caption;
        what[0] = char(std::tolower(static_cast<unsigned char>(what[0])));
        text += "Sets the " + what + ".";
        for (const char* option : found->second.options)
            text += std::string(",") + found->second.caption + ": " + option + ".";
        text += "\r\n";
    }
    return text;
}

const std::vector<const char*> kClasses = {"Any class", "Class 1", "Class 2", "Class 3", "Class 4", "Class 5",
                                           "Class 6",   "Class 7", "Class 8", "Class 9", "Class 10"};

// The room creation rows: row 0 the start row, 2 the room name, 14 the comment, the rest the rules
// with their options (row 16 the rounds to win, row 13 the round time).
const std::map<int, NetMenuSetting>& CreateSettings()
{
    static const std::map<int, NetMenuSetting> kRows = {
        {0, {"Create the room", {}}},
        {1, {"Room", {}}},
        {2, {"Room name", {}}},
        {3, {"Members", {"2 players", "3 players", "4 players", "5 players", "6 players", "7 players", "8 players", "9 players"}}},
        {4, {"Room kind", {"Open", "Friends"}}},
        {5, {"Connection", {"Any line", "Fair or better", "Good or better", "Very good or better", "Best only"}}},
        {6, {"Open to", {"Everyone", "Friends only"}}},
        {7, {"Lowest class", kClasses}},
        {8, {"Highest class", kClasses}},
        {9, {"Spectators", {"Allowed", "Not allowed"}}},
        {10, {"Stage", {"Random", "Stage 1", "Stage 2", "Stage 3", "Stage 4", "Stage 5", "Stage 6", "Stage 7", "Stage 8"}}},
        {11, {"Region", {"Anywhere", "Asia", "Americas", "Europe", "Oceania"}}},
        {12, {"Health", {"Low", "Normal", "High"}}},
        {13, {"Round time", {"45 seconds", "60 seconds", "99 seconds", "No limit"}}},
        {14, {"Comment", {}}},
        {15, {"Room rules", {}}},
        {16, {"Rounds to win", {"1 round", "2 rounds", "3 rounds"}}},
        {17, {"Owner", {}}},
        {18, {"Members now", {}}},
        {19, {"Opened", {}}},
    };
    return kRows;
}

// The room search rows: row 0 the start row, 6 the keyword, 9 the rounds to win, the rest the
// conditions.
const std::map<int, NetMenuSetting>& SearchSettings()
{
    static const std::map<int, NetMenuSetting> kRows = {
        {0, {"Start the search", {}}},
        {1, {"Connection", {"Any line", "Fair or better", "Good or better", "Best only"}}},
        {2, {"Members", {"Any size", "2 players", "3 to 4 players", "5 to 6 players", "7 to 9 players"}}},
        {3, {"Class", {"Any class", "Beginners", "Intermediate", "Advanced", "Experts"}}},
        {4, {"Open to", {"Everyone", "Friends only"}}},
        {5, {"Region", {"Anywhere", "Asia", "Americas", "Europe"}}},
        {6, {"Keyword", {}}},
        {7, {"Owner", {}}},
        {8, {"Room name", {}}},
        {9, {"Rounds to win", {"Any", "1 round", "2 rounds", "3 rounds"}}},
        {10, {"Spectators", {"Allowed", "Not allowed"}}},
        {11, {"Platform", {"Any platform", "Desktop", "Laptop", "Handheld"}}},
        {12, {"Rooms shown", {"All rooms", "Rooms with a free seat"}}},
        {13, {"Sort", {"By connection", "By members"}}},
    };
    return kRows;
}

// The found rooms' rule captions and value labels, rows 0-10 (row 1 its labels in the order of the
// connection grades, row 10 the platforms).
const std::map<int, NetMenuSetting>& RoomListSettings()
{
    static const std::map<int, NetMenuSetting> kRows = {
        {0, {"Members", {"2 players", "3 players", "4 players", "5 players", "6 players", "7 players", "8 players", "9 players"}}},
        {1, {"Connection", {"Any line", "Best only", "Very good or better", "Good or better", "Fair or better"}}},
        {2, {"Open to", {"Everyone", "Friends only"}}},
        {3, {"Lowest class", kClasses}},
        {4, {"Highest class", kClasses}},
        {5, {"Spectators", {"Allowed", "Not allowed"}}},
        {6, {"Stage", {"Random", "Stage 1", "Stage 2", "Stage 3", "Stage 4", "Stage 5", "Stage 6", "Stage 7", "Stage 8"}}},
        {7, {"Region", {"Anywhere", "Asia", "Americas", "Europe", "Oceania"}}},
        {8, {"Health", {"Low", "Normal", "High"}}},
        {9, {"Round time", {"45 seconds", "60 seconds", "99 seconds", "No limit"}}},
        {10, {"Platform", {"Desktop", "Laptop", "Handheld"}}},
    };
    return kRows;
}

// A sheet of 32-pixel cells, each cell a framed square in a colour of its number.
PixelCanvas NetMenuIconCanvas(int width, int height, uint32_t base)
{
    PixelCanvas c(width, height, 0);
    for (int y = 0; y + 32 <= height; y += 32)
        for (int x = 0; x + 32 <= width; x += 32) {
            const uint32_t n = uint32_t((y / 32) * (width / 32) + x / 32);
            c.Fill(x + 2, y + 2, 28, 28, 0xFF000000u | ((base + n * 0x00151B07u) & 0x00FFFFFFu));
            c.Fill(x + 10, y + 10, 12, 12, 0xFFFFFFFFu);
        }
    return c;
}

std::vector<uint8_t> NetMenuIconSheet(int width, int height, uint32_t base)
{
    return NetMenuIconCanvas(width, height, base).Tga();
}

// The rank match's setting menu: ten rows of 16 cells, the label then the options (row 7 unused).
std::string RankMatchSettingRows()
{
    const std::vector<std::vector<std::string>> rows = {
        {"START SEARCH"},
        {"OPPONENT AREA", "ANYWHERE", "NEARBY", "CLOSE"},
        {"SAME REGION ONLY", "OFF", "ON"},
        {"LOWEST CLASS", "CLASS 1", "CLASS 2", "CLASS 3", "CLASS 4", "CLASS 5", "CLASS 6", "CLASS 7", "CLASS 8", "CLASS 9", "TOP CLASS"},
        {"HIGHEST CLASS", "CLASS 1", "CLASS 2", "CLASS 3", "CLASS 4", "CLASS 5", "CLASS 6", "CLASS 7", "CLASS 8", "CLASS 9", "TOP CLASS"},
        {"CONNECTION", "ANY", "FAIR", "GOOD", "BETTER", "BEST"},
        {"AVOID LAST OPPONENT", "OFF", "ON"},
        {""},
        {"BATTLE RULES", "STANDARD", "QUICK"},
        {""},
    };
    std::string text;
    for (const auto& row : rows) {
        for (size_t cell = 0; cell < 16; ++cell) {
            if (cell > 0) text += ",";
            if (cell < row.size()) text += row[cell];
        }
        text += "\r\n";
    }
    return text;
}

void AddNetMenuTextTables(CSampleDataBuilder& data)
{
    const auto add = [&](const char* file, const std::string& text) { data.AddLooseText(std::string(kNetMenuCsv) + file, text); };
    add("root_menu.csv", NetMenuRows(14, {{0, "RANK MATCH"}, {1, "PLAYER MATCH"}, {2, "REPLAYS"}, {3, "CASUAL MATCH"},
                                         {4, "FREE PLAY"}, {5, "RANKINGS"}, {6, "REPLAY LISTS"}, {7, "LEAVE"},
                                         {8, "ROOM"}, {9, "PROFILE"}, {10, "MUSIC"}, {11, "REPLAY BOARD"},
                                         {12, "ONLINE"}, {13, "BACK"}},
                                     "ONLINE"));
    // The top menu's help texts by entry (the replays' and the replay lists' entries swapped).
    add("root_menu_info.csv", NetMenuRows(8, {{0, "Fight an opponent of any class; the result does not count."},
                                               {1, "Fight for rank points against players of your class."},
                                               {2, "Create a room or find one, and fight with friends."},
                                               {3, "Choose a fighter and practise while you wait."},
                                               {4, "See the rankings of all players."},
                                               {5, "See the lists of shared replays."},
                                               {6, "Watch the replays you saved."},
                                               {7, "Leave the online menu."}},
                                          ""));
    add("rank_match.csv", NetMenuRows(45,
                                              {{4, "RANK MATCH"}, {15, "MATCHES"}, {16, "WINS"}, {17, "RANK"}, {18, "POINTS"},
                                               {19, "/"}, {25, "FOUND "}, {26, " ROOMS"}, {27, "MEMBERS"}, {28, "AUTO SEARCH"}, {29, "ROOM LIST"}, {30, "WAITING BATTLE"},
                                               {31, "AN OPPONENT HAS BEEN FOUND"}, {32, "FIGHT"}, {33, "DECLINE"},
                                               {34, "LET ANOTHER MEMBER FIGHT"}, {37, "EVERY CHARACTER"}},
                                      "RANK MATCH"));
    add("rank_match_setting_menu.csv", RankMatchSettingRows());
    add("player_match_root_menu.csv", NetMenuRows(6, {{0, "PLAYER MATCH"}, {1, "PLAYER MATCH"}, {2, "JOIN A ROOM"},
                                                        {3, "Search for rooms"}, {4, "Create a room"},
                                                        {5, "Join a friend's room"}},
                                                    ""));
    add("player_match_search_setting.csv", NetMenuSettingRows(14, SearchSettings()));
    add("player_match_create_setting.csv", NetMenuSettingRows(20, CreateSettings()));
    add("tournament.csv", "Tournament\r\n");
    // Rows 0-6 name the ranking categories, 7-16 the replay lists; 95 the all-characters sort.
    add("ranking.csv", NetMenuRows(117,
                                           {{0, "SCORE RANKING"}, {1, "WIN RECORD"}, {2, "WIN RECORD (SEASON)"},
                                            {3, "TALLY RANKING"}, {4, "TOTAL SCORE"}, {5, "PLAY TIME"},
                                            {6, "TALLY BY CHARACTER"}, {7, "NEW REPLAYS"}, {8, "REPLAYS"},
                                            {9, "POPULAR REPLAYS"}, {10, "RANK MATCH REPLAYS"}, {11, "PLAYER MATCH REPLAYS"},
                                            {12, "TOP PLAYER REPLAYS"}, {13, "FRIENDS' REPLAYS"}, {14, "MY REPLAYS"},
                                            {15, "FAVOURITE REPLAYS"}, {16, "RECOMMENDED REPLAYS"},
                                            {95, "ALL CHARACTERS"},
                                            {40, "SAVE THE REPLAY"}, {41, "WATCH THE REPLAY"}, {42, "BACK"},
                                            {43, "%DPAD_V% Choose  %OK% Decide  %SQUARE% Show the player mark  %CANCEL% Back"},
                                            {44, "%DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
                                            {45, "MATCH RECORD"}, {46, "PLAYERS"}, {47, "WIN RATE"}, {48, "BEST STREAK"},
                                            {52, "%"}, {53, "MATCHES PLAYED"}, {55, "CHARACTER"}, {56, "OPPONENTS"},
                                            {60, "SORT: "}, {61, "POINTS"}, {62, "MATCHES"}, {63, "WINS"},
                                            {64, "WIN RATE"}, {65, "BEST STREAK"}, {66, "The profile could not be read."},
                                            {67, "Reading the profile..."}, {73, "BATTLE ACTIVITY"},
                                            {71, "SPECIAL"}, {81, "VS"}, {82, "START: SEARCH CONDITIONS"}, {83, "PLAYER 1"},
                                            {84, "PLAYER 2"}, {96, "TOTAL"},
                                            {97, "PLAYER MATCHES"}, {98, "RANK MATCHES"}, {99, "CASUAL MATCHES"},
                                            {100, "CHARACTER"}, {101, "AVATAR"}, {102, "MOST PLAYED"},
                                            {103, "Comment: "}, {104, "SEARCH CONDITIONS"},
                                            {105, "MATCHES"}, {106, "DATE"}, {107, "CHARACTER"}, {108, "RESULT"},
                                            {109, "ANY"}, {110, "LAST 100"}, {111, "LAST 10"}, {112, "LAST 1"},
                                            {113, "THIS MONTH"}, {114, "TODAY"}, {115, "WINS"}, {116, "LOSSES"}},
                                   "RANKING"));
    add("player_list.csv", NetMenuRows(15, {{0, "PLAYERS"}, {1, "NAME"}, {2, "CLASS"}, {3, "POINTS"}, {4, "MATCHES"},
                                           {5, "WINS"}, {6, "LINE"}, {7, "LAST MATCH"}, {8, "CHARACTER"}, {9, "RESULT"},
                                           {10, "RECORD"}, {11, "No matches recorded yet."}, {12, "W"}, {13, "L"},
                                           {14, "D"}},
                                       "PLAYERS"));
    add("number.csv", NetMenuRows(12, {{0, "1st"}, {1, "2nd"}, {2, "3rd"}, {3, "4th"}, {4, "5th"}, {5, "6th"},
                                      {6, "7th"}, {7, "8th"}, {8, "9th"}, {9, "10th"}, {10, "11th"}, {11, "12th"}},
                                  ""));
    // A character of a player's name that the menus' fonts cannot draw is shown as "*".
    add("player_name.csv", NetMenuRows(64, {}, "*"));
    add("training_wait.csv", NetMenuRows(6, {{0, "TRAINING"}, {1, "Waiting for the room's owner."},
                                             {2, "The match starts when the owner is ready."},
                                             {3, "%START% Leave the training"}, {4, "The owner has started a match."},
                                             {5, "The training has ended."}},
                                         "Waiting for the opponent"));
    add("ime.csv", NetMenuRows(4, {{0, "Enter the room name"}, {1, "Enter a comment"}, {2, "Enter a keyword"}, {3, "Enter a message"}}, ""));
    add("platform.csv", NetMenuRows(5, {{0, "Any platform"}, {1, "Desktop"}, {2, "Laptop"}, {3, "Handheld"}, {4, "Other"}}, ""));
    add("id_mapper.csv", NetMenuRows(2, {{0, "Player ID"}, {1, "Room ID"}}, ""));
    // Menu-info files: the options of each setting in its row, or one text per row.
    // The battle's top line: the pairs (searching in the background for rank and casual matches,
    // waiting in a room) with their short forms.
    add("battle.csv", NetMenuRows(9, {{0, "ONLINE BATTLE"}, {1, "BATTLE"}, {2, "Spectating"},
                                       {3, "Searching for a rank match"}, {4, "Searching"},
                                       {5, "Waiting in the room"}, {6, "Waiting"},
                                       {7, "Searching for a casual match"}, {8, "Searching"}},
                                  ""));
    add("rank_match_setting_menu_info.csv",
        "Starts the search with these conditions.,Searches until an opponent is found.\r\n"
        "Sets how far away your opponent may be.,Anywhere.,Nearby only.,Close by only.\r\n"
        "Sets whether only your region is searched.,Every region.,Your region only.\r\n"
        "Sets the lowest class of your opponent.,Class 1 and up.,Class 2 and up.,Class 3 and up.,Class 4 and up.,Class 5 and up.,Class 6 and up.,Class 7 and up.,Class 8 and up.,Class 9 and up.,The top class only.\r\n"
        "Sets the highest class of your opponent.,Up to class 1.,Up to class 2.,Up to class 3.,Up to class 4.,Up to class 5.,Up to class 6.,Up to class 7.,Up to class 8.,Up to class 9.,Up to the top class.\r\n"
        "Sets the line your opponent needs.,Any line.,Fair or better.,Good or better.,Better or best.,Best only.\r\n"
        "Sets whether the last opponent is avoided.,Any opponent.,Never the last one.\r\n"
        "Sets a rule of the match.\r\n"
        "Sets the battle rules.,The standard rules.,Shorter rounds.\r\n");
    add("rank_match_search_mode_info.csv", NetMenuRows(3, {{0, "Find an opponent automatically."},
                                                          {1, "Choose an opponent from a list of rooms."},
                                                          {2, "Wait in your own room for a challenger."}},
                                                      ""));
    add("player_match_root_menu_info.csv", NetMenuRows(3, {{0, "Find a room that matches your conditions."},
                                                          {1, "Open a room with rules of your own."},
                                                          {2, "Join the room a friend invited you to."}},
                                                      ""));
    // The information tables by the menus' items: the search menu's items 0-7 read rows 0-7 and
    // item 8 row 9; the creation menu's items 0-3 rows 0-3 and items 4-13 rows 5-14.
    add("player_match_search_menu_info.csv",
        NetMenuSettingHelpRows(10, {{1, 12}, {2, 6}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {9, 9}}, SearchSettings(),
                               "Starts the search with these conditions."));
    add("player_match_create_menu_info.csv",
        NetMenuSettingHelpRows(15, {{1, 2}, {2, 14}, {3, 3}, {5, 5}, {6, 6}, {7, 11}, {8, 7}, {9, 16}, {10, 8},
                                    {11, 12}, {12, 13}, {13, 9}, {14, 10}},
                               CreateSettings(), "Creates the room with these rules."));
    add("player_match_room_list_setting.csv", NetMenuSettingRows(11, RoomListSettings()));
}

void AddNetMenuMessages(CSampleDataBuilder& data)
{
    data.AddLooseText(std::string(kNetMenuCsv) + "message.csv",
                      "%CATEGORY%Greetings,\r\n"
                      "Hello!,\r\n"
                      "Good game!,3\r\n"
                      "%CATEGORY%Replies,\r\n"
                      "Thank you.,\r\n"
                      "One more?,\r\n");
    // Every list has the interface sounds; list 0 the chat chimes of the messages.
    for (int n = 0; n < 32; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "%schat_se/chat_se_%02d.csv", kNetMenuCsv, n);
        data.AddLooseText(path, n == 0 ? "1,Se/chat_chime01\r\n2,Se/chat_chime02\r\n3,Se/chat_chime03\r\n"
                                       : "1,Se/chat_chime01\r\n");
    }
}

void AddNetMenuSheets(CSampleDataBuilder& data)
{
    const auto sheet = [&](const std::string& name, int w, int h, uint32_t base) { data.AddLoose(name + ".tga", NetMenuIconSheet(w, h, base)); };
    sheet("grpdat/Network/network_icon00", 256, 512, 0x203040u);
    // The new icons: 32-pixel cells, and the page dots of the ranking lists (16 x 16 at (48, 128)
    // for a page, at (64, 128) for the page shown).
    PixelCanvas icons = NetMenuIconCanvas(256, 256, 0x304060u);
    icons.Fill(48, 128, 32, 16, 0);
    icons.Disc(55, 135, 6, 0xFF8890A0u);
    icons.Disc(71, 135, 7, 0xFFFFE860u);
    // The replay list's marks: a padlock for a protected replay (32 x 32 at (128, 96)) and the
    // winner's badge (48 x 24 at (80, 128)).
    icons.Fill(128, 96, 32, 32, 0);
    icons.Disc(144, 108, 8, 0xFFFFD040u);
    icons.Disc(144, 108, 4, 0);
    icons.Fill(134, 110, 20, 14, 0xFFFFD040u);
    icons.Fill(142, 114, 4, 6, 0xFF604000u);
    icons.Fill(80, 128, 48, 24, 0xFFC02020u);
    icons.Text(84, 131, 18, "WIN", 0xFFFFFFFFu, 40);
    // The room list's member-count mark: two heads and shoulders (32 x 32 at (160, 96)).
    icons.Fill(160, 96, 32, 32, 0);
    icons.Disc(170, 106, 5, 0xFFE0E8F0u);
    icons.Disc(182, 106, 5, 0xFFB0C0D0u);
    icons.Fill(163, 114, 14, 10, 0xFFE0E8F0u);
    icons.Fill(177, 114, 12, 10, 0xFFB0C0D0u);
    // The room messages' sound mark: a speaker (32 x 32 at (192, 96)).
    icons.Fill(192, 96, 32, 32, 0);
    icons.Fill(198, 106, 8, 12, 0xFFE0E8F0u);
    icons.Fill(206, 102, 6, 20, 0xFFE0E8F0u);
    icons.Disc(217, 112, 3, 0xFFE0E8F0u);
    data.AddLoose("grpdat/Network/new/network_icon00.tga", icons.Tga());
    // Rank icons: 40 cells, grades 0-9 of four steps, 8 a row.
    sheet("grpdat/Network/new/network_icon01", 256, 160, 0x806020u);
    sheet("grpdat/Network/new/network_icon02", 256, 128, 0x406080u);
    sheet("grpdat/Network/new/network_icon03", 256, 128, 0x604080u);
    // The list strip: 32-pixel cells, in its right half the 256 x 32 labels of the player match's
    // two sub-menu entries (create a room, search for rooms), and in its lower half the top menu's
    // eight item cells (240 x 32, by icon cell 102-109): an icon and the mode's name.
    PixelCanvas list = NetMenuIconCanvas(512, 512, 0x204020u);
    list.Fill(0, 256, 512, 256, 0);
    const char* const kSubMenuLabels[2] = {"Create a room", "Search for rooms"};
    for (int entry = 0; entry < 2; ++entry) {
        list.Fill(256, 32 * entry, 256, 32, 0xC0203048u);
        list.Text(268, 32 * entry + 5, 20, kSubMenuLabels[entry], 0xFFFFFFFFu, 236);
    }
    const char* const kItemNames[8] = {"RANK MATCH", "PLAYER MATCH", "CASUAL MATCH", "FREE PLAY",
                                       "RANKINGS",   "SAVED REPLAYS", "REPLAY BOARD", "LEAVE"};
    const uint32_t kItemColours[8] = {0xFFE04040u, 0xFF40A0E0u, 0xFF60C060u, 0xFFE0C040u,
                                      0xFFC060E0u, 0xFF40C0C0u, 0xFFE08040u, 0xFF909090u};
    // The replay information's marker over the highlighted player (side 1 above, side 2 below)
    // and its versus picture.
    list.Fill(256, 64, 256, 192, 0);
    for (int side = 0; side < 2; ++side) {
        const int y = 64 + 64 * side;
        list.Fill(256, y + 8, 128, 40, side == 0 ? 0xE0C03030u : 0xE03050C0u);
        list.Fill(312, y + 48, 16, 12, side == 0 ? 0xE0C03030u : 0xE03050C0u);
        list.Text(270, y + 14, 26, side == 0 ? "1P HERE" : "2P HERE", 0xFFFFFFFFu, 110);
    }
    list.Text(392, 78, 60, "VS", 0xFFFFD040u, 84);
    for (int item = 0; item < 8; ++item) {
        const int y = 256 + 32 * item;
        list.Fill(4, y + 4, 24, 24, 0xFFFFFFFFu);
        list.Fill(6, y + 6, 20, 20, kItemColours[item]);
        list.Text(38, y + 5, 20, kItemNames[item], 0xFFFFFFFFu, 200);
    }
    data.AddLoose("grpdat/Network/new/network_list00.tga", list.Tga());
    sheet("grpdat/Network/new/network_icon_fpslevel_steam", 64, 64, 0x20A040u);
    sheet("grpdat/Network/network_stage_sam00", 512, 256, 0x405060u);
    for (int n = 0; n < 3; ++n) sheet("grpdat/Network/room_chip/room0" + std::to_string(n), 128, 64, 0x506070u + uint32_t(n) * 0x101010u);
    // The room members' icons: 25 cells of 80 x 80, six a row.
    sheet("grpdat/Network/network_table00", 512, 512, 0x605040u);
    // The fighters' plates: 192 x 64, side 0 and 1, then both again ready.
    sheet("grpdat/Network/new/room_icon00", 256, 256, 0x306050u);
    // The replay list's background behind its rows and its filter strip across the top.
    data.AddLoose("grpdat/Network/new/replay00.pat",
                  ShapeFile({{"replay_listbg000", 0, -440, -200, 880, 500, 0x80101828u},
                             {"header_replay100", 0, -640, -300, 1280, 40, 0xC0203040u}}));
    // The window animations: the searching banner's spinner (turning while the search runs, grey
    // when it stopped) and the ready flash, a disc that grows and fades.
    std::vector<Shape> window = {{"Searching", 0, -200, -60, 400, 120, 0xE0102030u}};
    for (int i = 0; i < 4; ++i) {
        window.push_back({NetMenuNumbered("network_search%03d", i), 1, 12, 4 * i - 6, 24, 24, 0xFFFFFFFFu});
        window.push_back({NetMenuNumbered("network_search%03d", 100 + i), 1, 12, 0, 24, 24, 0xFF808080u});
    }
    for (int i = 0; i < 3; ++i)
        window.push_back({NetMenuNumbered("network_ef_ready%03d", i), 1, 0, 0, 60 + 30 * i, 60 + 30 * i,
                          (uint32_t(0xF0 - 0x50 * i) << 24) | 0xFFE800u});
    data.AddLoose("grpdat/Network/new/network_win00", ShapeFile(window));
}

// A 16 x 16 dot face as an 8-bit indexed BMP: a grey-scale palette and a face of index rings
// (bottom row first, as the format stores it).
std::vector<uint8_t> NetMenuDotFaceBmp(int side)
{
    constexpr int kSize = 16, kPixels = 1078;
    std::vector<uint8_t> bytes(kPixels + kSize * kSize, 0);
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, uint32_t(bytes.size()));
    put32(10, kPixels);
    put32(14, 40);
    put32(18, kSize);
    put32(22, kSize);
    bytes[26] = 1;
    bytes[28] = 8;
    for (int e = 0; e < 256; ++e)
        for (int c = 0; c < 3; ++c) bytes[54 + 4 * size_t(e) + size_t(c)] = uint8_t(e);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int ring = std::max(std::abs(2 * x - 15), std::abs(2 * y - 15)) / 2;
            bytes[kPixels + size_t(kSize - 1 - y) * kSize + size_t(x)] = uint8_t(ring * 30 + side * 8);
        }
    return bytes;
}

// The battle activity rows: label, value format, and row 2's alternate label.
std::string NetMenuBattleActivityRows()
{
    static const char* const kRows[30][2] = {
        {"Last match", ""}, {"Character", ""}, {"Last 10 results", ""}, {"Matches", "%NUM%"},
        {"Wins", "%NUM%"}, {"Rounds", "%NUM%"}, {"Rounds won", "%NUM%"}, {"Best score", "%NUM%"},
        {"Best combo", "%NUM% hits"}, {"Perfect rounds", "%NUM%"}, {"Time-outs", "%NUM%"},
        {"Special moves", "%NUM%"}, {"Super moves", "%NUM%"}, {"Throws", "%NUM%"}, {"Throw rate", "%NUM%%%"},
        {"Guards", "%NUM%"}, {"Guard rate", "%NUM%%%"}, {"Counters", "%NUM%"}, {"Counter rate", "%NUM%%%"},
        {"Damage dealt", "%NUM%"}, {"Damage a match", "%NUM%"}, {"Combos", "%NUM%"}, {"Combo rate", "%NUM%"},
        {"Damage taken", "%NUM%"}, {"Taken a match", "%NUM%"}, {"Bursts", "%NUM%"}, {"Bursts hit", "%NUM%"},
        {"Burst share", "%NUM%%%"}, {"Reversals", "%NUM%"}, {"Reversal rate", "%NUM%"}};
    std::string text;
    for (int r = 0; r < 30; ++r)
        text += std::string(kRows[r][0]) + "," + kRows[r][1] + (r == 2 ? ",Last 10 (ranked)" : ",") + "\r\n";
    return text;
}

void AddNetMenuCharacterResources(CSampleDataBuilder& data)
{
    data.AddLoose("grpdat/Network/dot_face/face_chr000_1p.bmp", NetMenuDotFaceBmp(1));
    data.AddLoose("grpdat/Network/dot_face/face_chr000_2p.bmp", NetMenuDotFaceBmp(2));
    // The profile picture of character 0: a framed 64 x 96 silhouette.
    PixelCanvas picture(64, 96, 0xFF203040u);
    picture.Fill(2, 2, 60, 92, 0xFF4070A0u);
    picture.Fill(22, 10, 20, 20, 0xFFE0C090u);
    picture.Fill(14, 32, 36, 56, 0xFFC03030u);
    data.AddLoose("grpdat/Network/new/prof_chr/prof_chr000.tga", picture.Tga());
    data.AddLooseText("grpdat/Network/new/avater/AvaterDrawPriorityOffset.csv", "0\r\n1\r\n0\r\n");
    data.AddLooseText(std::string(kNetMenuCsv) + "battle_activity.csv", NetMenuBattleActivityRows());
}

// The online menu's own small tables: key-guide labels, the in-room extra menu, the member
// removal texts and the web-API rows (activity texts, two limits in seconds, two slot names).
void AddNetMenuCsvTables(CSampleDataBuilder& data)
{
    // The room windows' key guides: 12 the room menu, 13 and 14 the member list (viewing, removing;
    // 20 and 21 their other layout), 17 the room's message window, 19 the room menu's other layout.
    data.AddLooseText("grpdat/Network/csv/old_key.csv",
                      NetMenuRows(22,
                                  {{12, "%DPAD_V% Choose  %OK% Decide  %CANCEL% Close the menu"},
                                   {13, "%DPAD_V% Choose  %OK% Profile  %CANCEL% Back"},
                                   {14, "%DPAD_V% Choose  %OK% Remove from the room  %CANCEL% Back"},
                                   {17, "%OK% Close"},
                                   {19, "%DPAD_V% Choose  %OK% Decide  %CANCEL% Close the menu"},
                                   {20, "%DPAD_V% Choose  %OK% Profile  %CANCEL% Back"},
                                   {21, "%DPAD_V% Choose  %OK% Remove from the room  %CANCEL% Back"}},
                                  "%DPAD_V% Choose  %OK% Decide  %CANCEL% Back"));
    // The room menu's items by text row (3 the owner's leave item, 4 the others').
    data.AddLooseText("grpdat/Network/csv/extra_menu.csv",
                      NetMenuRows(14,
                                  {{0, "Members"}, {1, "Invite a friend"}, {2, "Remove a member"}, {3, "Close the room"},
                                   {4, "Leave the room"}, {5, "Room rules"}, {6, "Change the rules"}, {7, "Music"},
                                   {8, "Button settings"}, {9, "Profile"}, {10, "Leave your seat"}, {11, "Messages"},
                                   {12, "Training"}, {13, "Keyboard settings"}},
                                  ""));
    data.AddLooseText("grpdat/Network/csv/kick.csv",
                      "The host removed you from the room.\r\nYou can join another room.\r\n\r\nRemove member\r\n"
                      "Remove \r\n from the room?\r\n");
    data.AddLooseText("grpdat/Network/WebApi/WebApi.csv",
                      "activity\r\nsession\r\nroom\r\nPlaying online\r\nIn a room\r\nWatching a match\r\n"
                      "2678400\r\n86400\r\nplayer1\r\nplayer2\r\n");
    data.AddLooseText("grpdat/Network/csv/netowrk_boot_read.csv", "Ready\r\n");
}


// A full-screen picture centred on the animation's position.
Shape FullScreenShape(const std::string& name, uint32_t colour)
{
    return {name, 0, -640, -360, 1280, 720, colour};
}

// The main-menu background pictures 0-9 that the online menus show behind their windows: one per
// sample character (0) and the random ones (1-9), each its own colour.
void AddNetMenuBackgrounds(CSampleDataBuilder& data)
{
    for (int n = 0; n <= 9; ++n)
        data.AddLoose(NetMenuNumbered("grpdat/MenuCommon/menu_bg%02d.pat", n),
                      ShapeFile({FullScreenShape("menu_bg100", 0xFF182030u + uint32_t(n) * 0x0A0604u)}));
}

// The sample character's illustration: its first and second expression, the changes between them,
// the entrance and the exit, as discs of one colour growing and shrinking on the left.
void AddNetMenuIllustrations(CSampleDataBuilder& data)
{
    std::vector<Shape> shapes;
    const int kFrames[] = {0, 1, 2, 100, 111, 112, 301, 302, 400, 411, 412};
    for (int frame : kFrames) {
        const int size = frame >= 300 ? 220 + (frame % 100) * 60 : frame >= 100 ? 360 : 320;
        shapes.push_back({NetMenuNumbered("face_net%03d", frame), 1, 260 - 640, 420 - 360, size, size + 140, 0xE0C08060u});
    }
    data.AddLoose("grpdat/Network/new/net_chr/net_chr000.pat", ShapeFile(shapes));
}

}  // namespace

// The key-guide lines of the online menus' help bar and windows: row n is the line of help message
// n's screen; rows without a screen of their own name the keys every list takes.
std::string OnlineMenuKeyGuideRows()
{
    constexpr const char* kList = "%DPAD_V% Choose  %OK% Decide  %CANCEL% Back";
    return NetMenuRows(96,
                       {{0, "%DPAD_V% Choose  %OK% Decide  %CANCEL% Back to the online menu"},
                        {1, "%DPAD_V% Choose  %OK% Decide  %START% Music  %SQUARE% Replay board  %CANCEL% Leave"},
                        {2, "%DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
                        {8, "%DPAD_V% Choose  %OK% Decide  %CANCEL% Back  %L1%%R1% Change the tab"},
                        {9, "%DPAD_V% Choose  %DPAD_H% Change  %OK% Decide  %START% Search  %CANCEL% Back"},
                        {10, "%DPAD_V% Choose  %DPAD_H% Change  %OK% Decide  %START% Create the room  %CANCEL% Back"},
                        // The formatted messages: "<row>" + the menu number + "<next row>".
                        {16, "Menu number "}, {17, "  %DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
                        {18, "Menu number "}, {19, "  %DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
                        {21, "Menu number "}, {22, "  %DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
                        {28, "Menu number "}, {29, "  %DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
                        {30, "Menu number "}, {31, "  %DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
                        {32, "Menu number "}, {33, "  %DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
                        {34, "Menu number "}, {35, "  %DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
                        {66, "Menu number "}, {67, "  %DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
                        {71, "Menu number "}, {72, "  %DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
                        {79, "%OK% Decide  %CANCEL% Back"},
                        {80, "No opponent was found."},
                        {81, "The search was stopped."},
                        {82, "Take a fighter's seat for the next match?"},
                        {83, "The room's owner asks you to take the owner's place."},
                        {84, "Searching for an opponent"},
                        {85, "%OK% Go to the match"},
                        {86, "Searching in the background"},
                        {87, "%OK% Yes  %CANCEL% No"},
                        {88, "%OK% Close"},
                        {89, "Hold %START% to leave the series"},
                        {90, "The search has ended."},
                        {91, "Upload this replay to the replay board?"},
                        {92, "Time left"},
                        {93, "Upload"},
                        {94, "Do not upload"},
                        {95, "%DPAD_V% Choose  %OK% Decide  %CANCEL% Do not upload"}},
                       kList);
}

// The player match's texts: captions of its lists and windows, the seat and member status words,
// the result marks, the page counter and the notices of the room.
std::string OnlineMenuPlayerMatchRows()
{
    return NetMenuRows(65,
                       {{0, "PLAYER MATCH"}, {1, "ROOM"}, {2, "ROOM NAME"}, {3, "COMMENT"}, {4, "OWNER"}, {5, "MEMBERS"},
                        {6, "PLAYER MATCH"}, {7, "ROOM SEARCH"}, {8, "CREATE A ROOM"}, {9, "ROOM LIST"},
                        {10, "ROOM RULES"}, {11, "ROOM RULES"}, {12, "CHANGE THE RULES"},
                        {13, "Searching for rooms..."}, {14, "No room was found."}, {15, "Joining the room..."},
                        {16, "Creating the room..."}, {17, "Leaving the room..."}, {18, "The room is full."},
                        {19, "The room has closed."}, {20, "Leave the room?"}, {21, "Leave your seat?"},
                        {22, "Sending the new rules..."}, {23, "The rules have changed."},
                        {24, "Waiting for the owner"}, {25, "Training"}, {26, "Watching"}, {27, "Next match"},
                        {28, "Waiting in line"}, {29, "Seat"}, {30, "Closed"}, {31, "Free seat"}, {32, "VS"},
                        {33, "Opened"}, {34, "----/--/-- --:--:--"}, {35, "Members"}, {36, "Spectators"},
                        {37, "Messages"}, {38, "Profile"}, {39, "Remove from the room"},
                        {40, "Fighting"}, {41, "Ready"}, {42, "Waiting"}, {43, "Watching"}, {44, "Training"},
                        {45, "Away"}, {46, "Leaving"},
                        {47, "FIGHTER ENTRY"}, {48, "Your opponent has left."}, {49, "Take the seat?"},
                        {50, "Waiting for the other fighter"}, {51, "OWNER REQUEST"}, {52, "(a message)"},
                        {53, "Room owner"}, {54, "RULES"}, {55, "Other rules: default"}, {56, "WIN"}, {57, "LOSE"},
                        {58, "PAGE "}, {59, "/"}, {60, ""}, {61, "Invite a friend"}, {62, "Music"},
                        {63, "Settings"}, {64, "Back"}},
                       "Player match");
}

std::vector<Shape> OnlineMenuAnimationShapes()
{
    std::vector<Shape> shapes;
    // The slide show of twelve pictures and the room background.
    for (int n = 0; n < 12; ++n)
        shapes.push_back(FullScreenShape(NetMenuNumbered("network_bg_%03d", n), 0xFF102040u + uint32_t(n) * 0x060A02u));
    shapes.push_back(FullScreenShape("room_bg00", 0xFF202818u));
    // The room screen: the member list window at the left, the room information band over the
    // floor and its help strip, the floor's line and the floor itself, pulsing over twelve frames.
    shapes.push_back({"room_memlist00", 0, -620, -260, 420, 560, 0xD0102028u});
    shapes.push_back({"room_info00", 0, -180, -330, 800, 110, 0xD0182838u});
    shapes.push_back({"room_info01", 0, -480, 285, 1100, 36, 0xC0101820u});
    shapes.push_back({"room_line00", 0, -180, 40, 820, 4, 0xFFA0B0C0u});
    for (int n = 0; n < 12; ++n)
        shapes.push_back({NetMenuNumbered("room_floor_%03d", n), 0, -180, 44, 820, 230,
                          0x90203028u + uint32_t(n % 6) * 0x00020202u});
    // The room information panel's window on the right of the room lists.
    shapes.push_back({"network_roominfo000", 0, 250, -250, 380, 500, 0xC0182430u});
    // The ranking lists' caption windows: the category window behind the caption and its arrows
    // (placed at 640, 100), the sort window around the sort caption and its L1/R1 hints (placed at
    // 640, 360) and the replay lists' sort window around the sort icon (placed at 640, 100).
    shapes.push_back({"network_ranking000", 0, -260, -24, 520, 44, 0xB0182838u});
    shapes.push_back({"header_filter002", 0, 282, -340, 334, 38, 0xB0182838u});
    shapes.push_back({"network_replay000", 0, -212, -34, 424, 44, 0xB0182838u});
    // The player information window over the middle of the screen, and the line under each of its
    // section headers.
    shapes.push_back({"network_playerinfo000", 0, -480, -270, 960, 540, 0xC0101820u});
    shapes.push_back({"network_playerinfo100", 0, 0, 0, 470, 2, 0xFFFFE800u});
    // The header bands: a list background band and, per screen, its title strip; frames 000-002
    // unfold, 100 stays, 101-102 and 111-112 fold.
    const char* kBands[] = {"network_listbg%03d", "network_header%03d", "submenu_listbg%03d"};
    const char* kTitles[] = {"header_casual%03d", "header_rank%03d",    "header_play_m%03d", "header_play_s%03d",
                             "header_ranking%03d", "header_replay%03d", "header_board%03d"};
    const int kFrames[] = {0, 1, 2, 100, 101, 102, 111, 112};
    for (const char* band : kBands)
        for (int frame : kFrames) {
            const int height = frame < 100 ? 30 * (frame + 1) : frame == 100 ? 120 : 60;
            shapes.push_back({NetMenuNumbered(band, frame), 0, -640, -360 + 40, 1280, height, 0xB0101820u});
        }
    for (const char* title : kTitles)
        for (int frame : kFrames)
            shapes.push_back({NetMenuNumbered(title, frame), 0, -600, -360 + 60, frame < 100 ? 120 * (frame + 1) : 360, 40,
                              0xFFE0E0F0u});
    // The panel flashes: the versus flash (a burst at 100-105, a slow pulse at 0-5) and the
    // slide-in and slide-out sweeps.
    for (int i = 0; i < 6; ++i) {
        shapes.push_back({NetMenuNumbered("network_ef_vs%03d", 100 + i), 1, 0, 0, 200 + 80 * i, 200 + 80 * i,
                          (uint32_t(0xF0 - 0x20 * i) << 24) | 0xFFF0C0u});
        shapes.push_back({NetMenuNumbered("network_ef_vs%03d", i), 1, 0, 0, 300 + 20 * (i % 3), 300 + 20 * (i % 3), 0x60FFF0C0u});
    }
    for (int i = 0; i < 5; ++i) {
        shapes.push_back({NetMenuNumbered("network_ef_in%03d", i), 0, -240 + 60 * i, -40, 120, 80, 0xA0FFFFFFu});
        shapes.push_back({NetMenuNumbered("network_ef_out%03d", i), 0, 60 * i, -40, 120, 80, 0xA0FFFFFFu});
    }
    // The win and lose marks over a fighter seat: a disc growing over frames 0-4, fading at 5.
    for (int i = 0; i < 6; ++i) {
        const int size = i < 5 ? 40 + 20 * i : 100;
        const uint32_t alpha = i < 5 ? 0xE0u : 0x60u;
        shapes.push_back({NetMenuNumbered("network_ef_win%03d", i), 1, 0, 0, size, size, (alpha << 24) | 0xFFD040u});
        shapes.push_back({NetMenuNumbered("network_ef_lose%03d", i), 1, 0, 0, size, size, (alpha << 24) | 0x6080C0u});
    }
    return shapes;
}

void AddNetworkMenuSampleData(CSampleDataBuilder& data)
{
    AddNetMenuCsvTables(data);
    AddNetMenuBackgrounds(data);
    AddNetMenuIllustrations(data);
    AddNetMenuTextTables(data);
    AddNetMenuMessages(data);
    AddNetMenuSheets(data);
    AddNetMenuCharacterResources(data);
}
