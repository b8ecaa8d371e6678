#include "tools/sample_netmenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// A one-text-per-row table: row n reads "<caption> n", with the given rows replaced.
std::string NetMenuNumberedRows(const char* caption, int rows, const std::vector<std::pair<int, const char*>>& fixed = {})
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        std::string cell = std::string(caption) + " " + std::to_string(r);
        for (const auto& [row, value] : fixed)
            if (row == r) cell = value;
        text += cell + "\r\n";
    }
    return text;
}

// A setting table: each row the setting's name and its option values.
std::string NetMenuSettingRows(const char* caption, int rows, int cells)
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cells; ++c) {
            if (c > 0) text += ",";
            text += c == 0 ? std::string(caption) + " " + std::to_string(r) : "Option " + std::to_string(c);
        }
        text += "\r\n";
    }
    return text;
}

// A sheet of 32-pixel cells, each cell a framed square in a colour of its number.
std::vector<uint8_t> NetMenuIconSheet(int width, int height, uint32_t base)
{
    PixelCanvas c(width, height, 0);
    for (int y = 0; y + 32 <= height; y += 32)
        for (int x = 0; x + 32 <= width; x += 32) {
            const uint32_t n = uint32_t((y / 32) * (width / 32) + x / 32);
            c.Fill(x + 2, y + 2, 28, 28, 0xFF000000u | ((base + n * 0x00151B07u) & 0x00FFFFFFu));
            c.Fill(x + 10, y + 10, 12, 12, 0xFFFFFFFFu);
        }
    return c.Tga();
}

// The rank match's setting menu: ten rows of 16 cells, the label then the options (row 7 unused).
std::string RankMatchSettingRows()
{
    const std::vector<std::vector<std::string>> rows = {
        {"START SEARCH"},
        {"OPPONENT AREA", "ANYWHERE", "NEARBY", "CLOSE"},
        {"SAME REGION ONLY", "OFF", "ON"},
        {"LOWEST CLASS", "CLASS 1", "CLASS 2", "CLASS 3", "CLASS 4", "CLASS 5", "CLASS 6", "CLASS 7", "CLASS 8", "CLASS 9"},
        {"HIGHEST CLASS", "CLASS 1", "CLASS 2", "CLASS 3", "CLASS 4", "CLASS 5", "CLASS 6", "CLASS 7", "CLASS 8", "CLASS 9"},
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
    add("root_menu.csv", NetMenuNumberedRows("Menu", 14, {{0, "RANK MATCH"}, {1, "PLAYER MATCH"}, {2, "REPLAYS"}}));
    add("root_menu_info.csv", NetMenuNumberedRows("Menu help", 8));
    add("rank_match.csv", NetMenuNumberedRows("Rank match", 45,
                                              {{4, "RANK MATCH"}, {15, "MATCHES"}, {16, "WINS"}, {17, "RANK"}, {18, "POINTS"},
                                               {19, "/"}, {28, "AUTO SEARCH"}, {29, "ROOM LIST"}, {30, "WAITING BATTLE"},
                                               {31, "AN OPPONENT HAS BEEN FOUND"}, {32, "FIGHT"}, {33, "DECLINE"},
                                               {34, "LET ANOTHER MEMBER FIGHT"}}));
    add("rank_match_setting_menu.csv", RankMatchSettingRows());
    add("player_match_root_menu.csv", NetMenuNumberedRows("Player match menu", 6));
    add("player_match_search_setting.csv", NetMenuSettingRows("Search setting", 14, 5));
    add("player_match_create_setting.csv", NetMenuSettingRows("Room setting", 20, 12));
    add("tournament.csv", "Tournament\r\n");
    add("ranking.csv", NetMenuNumberedRows("Ranking", 117,
                                           {{45, "MATCH RECORD"}, {46, "PLAYERS"}, {47, "WIN RATE"}, {48, "BEST STREAK"},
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
                                            {113, "THIS MONTH"}, {114, "TODAY"}, {115, "WINS"}, {116, "LOSSES"}}));
    add("player_list.csv", NetMenuNumberedRows("Player list", 15, {{11, "No matches recorded yet."}, {12, "W"}, {13, "L"}, {14, "D"}}));
    add("number.csv", NetMenuNumberedRows("No.", 12));
    add("player_name.csv", NetMenuNumberedRows("?", 64));
    add("training_wait.csv", NetMenuNumberedRows("Waiting for the opponent", 6));
    add("ime.csv", NetMenuNumberedRows("Enter text", 4));
    add("platform.csv", NetMenuNumberedRows("Platform", 5));
    add("id_mapper.csv", NetMenuNumberedRows("ID", 2));
    // Menu-info files: the options of each setting in its row, or one text per row.
    add("battle.csv", NetMenuNumberedRows("Battle", 9));
    add("rank_match_setting_menu_info.csv", NetMenuSettingRows("Rank setting help", 9, 8));
    add("rank_match_search_mode_info.csv", NetMenuNumberedRows("Search mode", 3));
    add("player_match_root_menu_info.csv", NetMenuNumberedRows("Player match help", 3));
    add("player_match_search_menu_info.csv", NetMenuSettingRows("Search help", 10, 6));
    add("player_match_create_menu_info.csv", NetMenuSettingRows("Room help", 15, 12));
    add("player_match_room_list_setting.csv", NetMenuSettingRows("Room list", 11, 12));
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
    sheet("grpdat/Network/new/network_icon00", 256, 256, 0x304060u);
    // Rank icons: 40 cells, grades 0-9 of four steps, 8 a row.
    sheet("grpdat/Network/new/network_icon01", 256, 160, 0x806020u);
    sheet("grpdat/Network/new/network_icon02", 256, 128, 0x406080u);
    sheet("grpdat/Network/new/network_icon03", 256, 128, 0x604080u);
    sheet("grpdat/Network/new/network_list00", 512, 256, 0x204020u);
    sheet("grpdat/Network/new/network_icon_fpslevel_steam", 64, 64, 0x20A040u);
    sheet("grpdat/Network/network_stage_sam00", 512, 256, 0x405060u);
    for (int n = 0; n < 3; ++n) sheet("grpdat/Network/room_chip/room0" + std::to_string(n), 128, 64, 0x506070u + uint32_t(n) * 0x101010u);
    // The room members' icons: 25 cells of 80 x 80, six a row.
    sheet("grpdat/Network/network_table00", 512, 512, 0x605040u);
    // The fighters' plates: 192 x 64, side 0 and 1, then both again ready.
    sheet("grpdat/Network/new/room_icon00", 256, 256, 0x306050u);
    data.AddLoose("grpdat/Network/new/replay00.pat",
                  ShapeFile({{"Replay_Header", 0, 0, 0, 1280, 64, 0xE0203040u}, {"Replay_Filter", 0, 0, 0, 320, 40, 0xE0405060u}}));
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
    std::string keys;
    for (int i = 0; i < 22; ++i) keys += "Key label " + std::to_string(i) + "\r\n";
    data.AddLooseText("grpdat/Network/csv/old_key.csv", keys);
    std::string extra;
    for (int i = 0; i < 14; ++i) extra += "Room menu item " + std::to_string(i) + "\r\n";
    data.AddLooseText("grpdat/Network/csv/extra_menu.csv", extra);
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
