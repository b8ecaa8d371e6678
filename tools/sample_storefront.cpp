/*
 * Adds two small text files to the sample data: forty achievement ids, 000 to 039, one a line
 * under a heading, and a one-value network version.
 */
#include "tools/sample_storefront.h"

#include <cstdio>
#include <string>

void AddStorefrontSampleData(CSampleDataBuilder& data)
{
    std::string list = "# achievements of the sample title: 000 is unlocked once all others are\n";
    for (int trophy = 0; trophy < 40; ++trophy) {
        // Three digits, newline and terminator need five bytes.
        char name[8];
        std::snprintf(name, sizeof name, "%03d\n", trophy);
        list += name;
    }
    data.AddLooseText("storefront/achievements.txt", list);
    // The network version peers compare before they meet: one value.
    data.AddLooseText("grpdat/Network/csv/ver.csv", "1\r\n");
}
