#include "tools/sample_bgselect.h"

#include "tools/sampledata.h"

namespace {

// Sections 00-05 with a gap at 03; section 02 has no "num" and plays track 1; section 04 carries
// a name too wide for the 500-pixel row, so the panel scrolls it.
constexpr const char* kBgmSelect =
    "// The tracks the stage and BGM select panel offers.\r\n"
    "[00]\r\nname = Opening_Theme\r\nnum = 2\r\n"
    "[01]\r\nname = Versus_Plains\r\nnum = 3\r\n"
    "[02]\r\nname = First_Light\r\n"
    "[04]\r\nname = A_Very_Long_Track_Name_That_Keeps_Going_Past_The_Right_Edge_Of_The_Row\r\nnum = 4\r\n"
    "[05]\r\nname = Night_Market\r\nnum = 5\r\n";

// Row 0: the help lines of a fixed panel, a cancellable panel, two unused texts and the online one.
constexpr const char* kHelpText =
    "%DPAD%Select %OK%Decide %X%Random pool,"
    "%DPAD%Select %OK%Decide %CANCEL%Back %X%Random pool,"
    "unused,unused,"
    "%DPAD%Select %OK%Decide\r\n";

// The sample character (number 0): three parts over its palette indices with swatches and guide
// points, and eight default custom colours.
constexpr const char* kColorEditInfo =
    "// Colour-edit information of the sample characters.\r\n"
    "coloreditinfo <- {\r\n"
    "  chara00_default = {\r\n"
    "    color00 = [0, 1, 2, 3, 0, 0, 0, 0],\r\n"
    "    color01 = [1, 0, 1, 0, 0, 0, 0, 0],\r\n"
    "    color02 = [2, 3, 0, 1, 0, 0, 0, 0],\r\n"
    "    color03 = [3, 3, 3, 2, 0, 0, 0, 0],\r\n"
    "    color04 = [4, 5, 6, 7, 0, 0, 0, 0],\r\n"
    "    color05 = [5, 4, 7, 6, 0, 0, 0, 0],\r\n"
    "    color06 = [6, 1, 6, 1, 0, 0, 0, 0],\r\n"
    "    color07 = [7, 2, 5, 0, 0, 0, 0, 0],\r\n"
    "  },\r\n"
    "  chara00 = [\r\n"
    "    { ViewNo = [1], Position0 = [0, -120] },\r\n"
    "    { ViewNo = [2, 3], Position0 = [-10, -200, 12, -190], List = [2, 3, 4, 5] },\r\n"
    "    { ViewNo = [6], Position0 = [-20, -80], List_p0 = [6, 7, 8], List_p1 = [6, 7] },\r\n"
    "    { ViewNo = [9], Position0 = [0, -20, 10, -10], Position1 = [5, -40], List = [9, 10, 11] },\r\n"
    "  ],\r\n"
    "};\r\n";

}  // namespace

void AddBgSelectSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("grpdat/CSel/bgmselect.txt", kBgmSelect);
    data.AddLooseText("System/str_jp/BgSelectHelpText.csv", kHelpText);
    data.AddLooseText("grpdat/coloredit/coloreditinfo.txt", kColorEditInfo);
}
