/*
 * Builds the option scene's sample texts and the strip of category captions, and hands them to the
 * data builder. Two sparse maps hold captions and help lines by row number; OptionTextTable and
 * OptionHelpTable turn them into dense tables, one line per number, so that a line's position is
 * its number. The category help and the library notices are plain arrays written in order.
 * AddOptionSampleData is the entry point, and the text it adds uses "\r\n" line ends throughout.
 * The constant maps and arrays are read but not changed, so the helpers do not depend on the order
 * they are called in.
 */
#include "tools/sample_options.h"

#include <map>
#include <string>

#include "tools/sample_frontend.h"
#include "tools/sampledata.h"

namespace {

// Option text rows by number; rows not listed are empty lines.
const std::map<int, const char*> kOptionRows = {
    {0, "Reset to defaults"},
    {1, "Back"},
    {2, "Accept"},
    {5, "Auto save,Off,On"},
    {6, "Save now"},
    {10, "Versus screen names,Off,On"},
    {11, "Versus screen records,Off,On"},
    {12, "Difficulty,Easiest,Easy,Normal,Hard,Hardest"},
    {13, "Rounds (single),1,2,3"},
    {14, "Rounds (versus),1,2,3"},
    {15, "Timer speed (single),Slowest,Slow,Normal,Fast,Fastest"},
    {16, "Timer speed (versus),Slowest,Slow,Normal,Fast,Fastest"},
    {17, "Hold to pause,Off,On"},
    {18, "Select time,10 s,20 s,30 s,40 s,50 s"},
    {19, "Network notices,Off,On"},
    {20, "Handicap,0,1,2,3,4,5,6,7,8,9,10"},
    {21, "Music volume"},
    {22, "Effect volume"},
    {23, "Voice volume"},
    {26, "Light,Medium,Heavy,Special,Light+Medium,Light+Special,Medium+Heavy,Light+Medium+Heavy,All four,Taunt,"
         "(none),Defaults,Exit,Shoulder L,Shoulder R,Button test"},
    {27, "To join,press Start,-,on a free controller.,To join,press Start,-,on a controller no panel uses."},
    {28, "Controller ,"},
    {29, "Message speed,Slow,Normal"},
    {30, "Auto message,Off,On"},
    {31, "SYSTEM,System options"},
    {32, "GAME,Game options"},
    {33, "REPLAY,Replay options"},
    {35, "VERSUS PLAYER,Before the match"},
    {36, "VERSUS COMPUTER,Before the match"},
    {37, "WATCH,Before the match"},
    {38, "Sound"},
    {39, "DISPLAY,Screen options"},
    {40, "Controller buttons"},
    {41, "Messages"},
    {42, "Memory episodes"},
    {43, "%DPAD_V% Choose  %OK% Decide  %CANCEL% Back"},
    {44, "%DPAD_V% Choose  %DPAD_H% Change  %CANCEL% Back"},
    {46, "%DPAD_V% Choose  %DPAD_H% Change  %START% Start  %CANCEL% Back"},
    {47, "%DPAD_V% Choose  Press a button to set it  %DPAD_H% hold to clear  %START% Leave"},
    {48, "%DPAD_V% Scroll  %DPAD_H% Page  %CANCEL% Back"},
    {49, "Language,Japanese,English,Chinese (traditional),Chinese (simplified),Korean,French,German,Italian,Spanish"},
    {50, "Vertical sync,Off,On"},
    {51, "Save offline replays,Ask,Always"},
    {52, "Save ranked replays,Ask,Always"},
    {53, "Save player replays,Ask,Always"},
    {54, "Save room replays,Ask,Always"},
    {55, "Save watched replays,Ask,Always"},
    {56, "Start in,Title,Main menu,Training,Online"},
    {57, "Key guide,Auto,Pad,Keyboard"},
    {58, "Keyboard ,P"},
    {60, "Keyboard keys"},
    {62, "Resolution"},
    {63, "Screen mode,Window,Full screen,Borderless"},
    {65, "Second keyboard player,Off,On"},
    {66, "%DPAD_V% Choose  %OK% Set a key  %SELECT% Clear  %START% Leave"},
    {67, "Press the key to use.,Keys without a name cannot be used."},
    {68, "Anti-aliasing,Off,Low,High"},
    {69, "Button icons,Letters,Shapes"},
    {70, "Brightness,1,2,3,4,5,6,7,8,9,10"},
    {71, "Aspect ratio,16:9,16:10,4:3,Stretch"},
    {72, "Character detail,Normal,High"},
    {73, "%DPAD_ON% Choose  %OK% Set a key  %SELECT% Clear  %START% Leave"},
};

// One help line per category, in an order of its own that differs from the caption strip's in
// AddOptionSampleData. The sound line is number 1 here, while the "Sound" caption is row 2 of the
// strip; "Back to the main menu." is number 9 here and "Back" is row 7 there. An index for one
// list therefore cannot be used for the other. The lines are written by position, so inserting one
// moves the numbers of those after it.
const char* const kCategoryHelp[] = {
    "Language and saving.",        "Music, effect and voice volumes.", "Window and screen settings.",
    "Buttons of each controller.", "Rules of the game.",               "Keyboard battle keys.",
    "Keyboard menu keys.",         "When replays are saved.",          "Notices of the libraries used.",
    "Back to the main menu.",
};

// Walks the numbers from 0 to the highest key and writes one line for each, so that line n of the
// result holds row n. Row 2 gives "Accept", rows 3 and 4 are not in the map and give "-", and row
// 5 gives the auto save line. Commas inside a row go out as they are, so a comma added to a
// caption would add a field to its row.
std::string OptionTextTable()
{
    std::string text;
    // The map is sorted by key, so its last entry has the highest number, here 73, which makes 74
    // lines. A row added with a higher number lengthens the table without a change here. The map
    // must hold at least one entry, since rbegin of an empty map cannot be dereferenced.
    const int last = kOptionRows.rbegin()->first;
    for (int row = 0; row <= last; ++row) {
        // The map is const, so operator[] is not available; find also tells a missing number from
        // a listed one.
        const auto it = kOptionRows.find(row);
        // An empty row would end a help table; here a placeholder caption keeps the row numbers.
        text += it != kOptionRows.end() ? it->second : "-";
        // The line end is written for placeholder rows too; without it the following captions
        // would move up by one number.
        text += "\r\n";
    }
    return text;
}

// Help lines by number, as the pages' rows name them; a number no row names keeps a plain line, so
// that no empty line ends the table early.
const std::map<int, const char*> kHelpRows = {
    {2, "Save by itself whenever something changed."},
    {3, "Save the system data now."},
    {6, "Show the players' names on the versus screen."},
    {7, "Show the players' records on the versus screen."},
    {8, "Wait for the screen's refresh before each picture."},
    {9, "The language of every text."},
    {10, "Put the system settings back to their defaults."},
    {11, "Back to the option list."},
    {12, "%DPAD_H% The music's volume."},
    {13, "%DPAD_H% The sound effects' volume."},
    {14, "%DPAD_H% The voices' volume."},
    {16, "Put these settings back to their defaults."},
    {17, "Back to the option list."},
    {19, "Put the screen settings back to their defaults."},
    {20, "Back to the option list."},
    {21, "How strongly the computer plays."},
    {22, "Rounds to win in single play."},
    {23, "Rounds to win in versus play."},
    {24, "How fast the round timer runs in single play."},
    {25, "How fast the round timer runs in versus play."},
    {26, "Pause only while the pause button is held."},
    {27, "The time to choose a character."},
    {28, "Show the notices of the online services."},
    {29, "A handicap for the match."},
    {30, "Put the rules back to their defaults."},
    {31, "Back to the previous screen."},
    {32, "%START% Start with these settings."},
    {33, "When the replays of offline matches are saved."},
    {34, "When the replays of ranked matches are saved."},
    {35, "When the replays of player matches are saved."},
    {36, "When the replays of room matches are saved."},
    {37, "When the replays of watched matches are saved."},
    {38, "Music, effect and voice volumes."},
    {39, "The buttons of each controller."},
    {40, "How the story's messages are shown."},
    {41, "Replay this character's memory episodes."},
    {42, "How fast the messages appear."},
    {43, "Turn the message pages by themselves."},
    {44, "Put the message settings back to their defaults."},
    {45, "Back to the previous screen."},
    {46, "The screen the game starts in."},
    {54, "Which button pictures the key guides show."},
    {59, "The size of the picture."},
    {60, "A window or the whole screen."},
    {62, "A second player at the keyboard."},
    {65, "Smooth the edges of the stage."},
    {66, "Letters or shapes on the button pictures."},
    {67, "How bright the picture is."},
    {68, "The shape of the picture."},
    {69, "More detail on the fighters."},
    {70, "The keys of the keyboard players."},
};

std::string OptionHelpTable()
{
    std::string text;
    // The bound is one more than the highest key of kHelpRows, 70. It does not follow the map: a
    // help line added as number 71 is left out of the table until this bound is raised to 72.
    for (int n = 0; n < 71; ++n) {
        const auto it = kHelpRows.find(n);
        // The filler fits a row whose value changes with left and right, so a number without its
        // own text still shows something usable. Both branches are C strings, so nothing is copied
        // before the append.
        text += it != kHelpRows.end() ? it->second : "%DPAD_H% changes the value.";
        text += "\r\n";
    }
    return text;
}

// Notices of the libraries the program uses, one display line per row.
std::string LicenseText()
{
    // The array's order is the display order, and each entry becomes one row. Nothing here wraps
    // text, so a long sentence has to be split by hand, as the Ogg Vorbis notice is over two
    // entries.
    const char* const lines[] = {
        "This program uses the following libraries.",
        "",
        "zlib - general purpose compression library",
        "(C) Jean-loup Gailly and Mark Adler.",
        "This software is provided 'as-is' without any express or implied warranty.",
        "",
        "Ogg Vorbis audio decoding libraries",
        "(C) Xiph.Org Foundation. Redistribution and use in source and binary forms are permitted",
        "under the BSD-style licence distributed with the libraries.",
        "",
        "The script engine is this program's own implementation of its scripting language.",
    };
    std::string text;
    // The conversion to std::string is needed because two C strings cannot be joined with +. The
    // range loop takes its length from the array, so a new notice line needs no count changed.
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

}  // namespace

// Adds four text tables and one picture. The texts are built anew on each call, and the paths are
// those the files get in the sample data.
void AddOptionSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("System/str_jp/OptionCSText.csv", OptionTextTable());
    // The category list's buttons: one label row per category picture (rows 0 to 10), in the order
    // the list takes its pictures (row 3 is unused).
    data.AddLoose("grpdat/MainMenuCS/option_list00.tga", LabelStrip({"System", "Game", "Sound", "", "Controllers", "Replays", "Licences",
                                                                 "Back", "Battle keys", "Menu keys", "Screen"}));
    // The two help files have similar names but different contents: OptionCSHelp.csv holds the
    // lines numbered by kHelpRows, OptionCSHelpText.csv the category lines of kCategoryHelp.
    data.AddLooseText("System/str_jp/OptionCSHelp.csv", OptionHelpTable());
    std::string help;
    // Lines are joined in array order without numbers, so the position in kCategoryHelp is what
    // identifies a category here.
    for (const char* line : kCategoryHelp) help += std::string(line) + "\r\n";
    data.AddLooseText("System/str_jp/OptionCSHelpText.csv", help);
    data.AddLooseText("System/str_jp/LicenseTxt.csv", LicenseText());
}
