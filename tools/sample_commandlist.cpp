#include "tools/sample_commandlist.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fntbuilder.h"
#include "tools/sampledata.h"

namespace {

constexpr const char* kDefinitions =
    "// Move-list palette and texts of the sample data.\r\n"
    "[color]\r\n"
    "00=FFFFFF\r\n01=FF8000\r\n02=40C0FF\r\n03=FFE040\r\n04=80FF80\r\n"
    "[data]\r\n"
    "MOVE=Move\r\nWALK=Walk\r\nWALK_CMD=@6*\r\nBACK=Back step\r\nBACK_CMD=@44*\r\n"
    "JUMP=Jump\r\nJUMP_CMD=@8*\r\nGUARD=Guard\r\nGUARD_CMD=@4*\r\nGUARD_INFO=Hold back against an attack.\r\n"
    "THROW=Throw\r\nTHROW_CMD=@6C*/ncloses\r\n"
    "[sample]\r\n"
    "PUNCH=Punch\r\nPUNCH_CMD=@A*\r\nPUNCH_INFO=A quick jab.\r\n";

constexpr const char* kNames = "[sample]\r\nNAME=Sample Fighter\r\n";

constexpr const char* kBasic =
    "CmdList <- [\n"
    "  { type = -100, color = 1 },\n"
    "  { type = 1, text = \"/WALK\", cmd = \"/WALK_CMD\", info = \"\" },\n"
    "  { type = 1, text = \"/BACK\", cmd = \"/BACK_CMD\" },\n"
    "  { type = 1, text = \"/JUMP\", cmd = \"/JUMP_CMD\" },\n"
    "  { type = -100, color = 0 },\n"
    "  { type = 1, text = \"/GUARD\", cmd = \"/GUARD_CMD\", info = \"/GUARD_INFO\" },\n"
    "  { type = 1, text = \"/THROW\", cmd = \"/THROW_CMD\" },\n"
    "];\n";

// Every markup of the move texts: palette colours, icon runs with buttons and wide labels, line
// breaks, tabs, spaces, ruby, a slash, framed labels and an image-font glyph.
constexpr const char* kSample =
    "CmdList <- [\n"
    "  { type = 1, text = \"/PUNCH\", cmd = \"/PUNCH_CMD\", info = \"/PUNCH_INFO\" },\n"
    "  { type = 1, text = \"/NAME\", cmd = \"/x02\", info = \"/NAME\" },\n"
    "  { type = -100, color = 2 },\n"
    "  { type = 1, text = \"/MOVE\", cmd = \"@236A*\" },\n"
    "  { type = 1, text = \"/MOVE\", cmd = \"@214B*/t@S*\" },\n"
    "  { type = 1, text = \"/MOVE\", cmd = \"*3@623C**0 /s2(air)\" },\n"
    "  { type = -100, color = 0xFFFF4040 },\n"
    "  { type = 1, text = \"/MOVE\", cmd = \"@41236D*/nfollow-up @Z*\" },\n"
    "  { type = 1, text = \"/MOVE\", cmd = \"/<Rush|run>/lpress @E*\" },\n"
    "  { type = 1, text = \"/MOVE\", cmd = \"/x03/x04/x05\" },\n"
    "  { type = 1, text = \"/MOVE\", cmd = \"/sf001 @F*\" },\n"
    "  { type = 1, text = \"/MOVE\", cmd = \"@2*@2*@T*\" },\n"
    "  { type = 1, text = \"/MOVE\", cmd = \"@632146A*\", info = \"/PUNCH_INFO\" },\n"
    "  { type = 1, text = \"/MOVE\", cmd = \"@X*/x00\" },\n"
    "];\n";

// 25 x 25 cells: directions 0-9 in the first row, buttons A-F in the second.
std::vector<uint8_t> MonitorSheet()
{
    constexpr int kWidth = 256, kHeight = 256;
    std::vector<uint32_t> pixels(size_t(kWidth * kHeight), 0);
    auto fill = [&](int x0, int y0, int x1, int y1, uint32_t colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) pixels[size_t(y * kWidth + x)] = colour;
    };
    auto cell = [&](int cx, int cy, uint32_t colour) { fill(cx + 2, cy + 2, cx + 23, cy + 23, colour); };
    // Direction icons: codes 0-9 on the first row, the online display's codes from 10 on the second.
    for (int i = 0; i < 10; ++i) cell(25 * i, 0, 0xFF3070C0u + uint32_t(i * 0x000C0000));
    for (int i = 0; i < 6; ++i) cell(25 * i, 25, 0xFFC05030u + uint32_t(i * 0x00000C00));
    // Button combinations, 64 x 25 each: one lit square per held button of the four.
    for (int bits = 0; bits < 16; ++bits) {
        const int cx = (bits & 3) * 64, cy = 50 + ((bits >> 2) & 3) * 25;
        for (int b = 0; b < 4; ++b) {
            const uint32_t colour = (bits >> b) & 1 ? 0xFFE0E040u : 0xFF404040u;
            fill(cx + 2 + 15 * b, cy + 6, cx + 15 + 15 * b, cy + 19, colour);
        }
    }
    // Digits 0-9, 16 x 20 each at y 152: as many bars as the digit's value plus one.
    for (int d = 0; d < 10; ++d) {
        for (int bar = 0; bar <= d; ++bar) fill(d * 16 + 2, 152 + 1 + bar * 2, d * 16 + 14, 152 + 2 + bar * 2, 0xFFFFFFFFu);
    }
    return WriteTga32(kWidth, kHeight, pixels);
}

} // namespace

void AddCommandListSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("grpdat/command/cmddef.ini", kDefinitions);
    data.AddLooseText("grpdat/command/cmddef_name.ini", kNames);
    data.AddLooseText("grpdat/command/cmd_basic.txt", kBasic);
    data.AddLooseText("grpdat/command/cmd_sample.txt", kSample);
    data.AddLoose("grpdat/System/monitor.tga", MonitorSheet());
}
