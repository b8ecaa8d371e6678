#include "tools/sample_boot.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fntbuilder.h"
#include "tools/sampledata.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// A logo: a coloured disc on a dark ground with a light band under it.
std::vector<uint8_t> Logo(uint32_t ground, uint32_t disc)
{
    std::vector<uint32_t> px(size_t(kWidth) * kHeight, ground);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int dx = x - kWidth / 2, dy = y - kHeight / 2 + 10;
            if (dx * dx + dy * dy < 50 * 50) px[size_t(y) * kWidth + x] = disc;
            if (y >= 140 && y < 148 && x >= 80 && x < 240) px[size_t(y) * kWidth + x] = 0xFFE0E0E0u;
        }
    return WriteTga32(kWidth, kHeight, px);
}

// Rows: (unused), picture, duration, cut-short frame, jump when cut short, "normal_se" element.
// The first logo moves on to the second when cut short; the second ends the sequence (65565).
constexpr const char* kTableRows =
    ",grpdat/BootLogo/logo00,180,90,1,168\r\n"
    ",grpdat/BootLogo/logo01,150,60,65565,-1\r\n"
    ",-1\r\n";

} // namespace

void AddBootSampleData(CSampleDataBuilder& data)
{
    data.AddLoose("grpdat/BootLogo/logo00.tga", Logo(0xFF101830u, 0xFF3080F0u));
    data.AddLoose("grpdat/BootLogo/logo01.tga", Logo(0xFF201010u, 0xFFF08030u));
    std::string table = "jp\r\n";
    table += kTableRows;
    table += "us\r\n";
    table += kTableRows;
    table += "-1\r\n";
    data.AddLooseText("grpdat/BootLogo/boot_logo.csv", table);
}
