/*
 * Turns the rows of the message file into one global table of copied texts, so the table keeps no
 * pointers into the file buffer. A load reads the file into the global buffer and hands it to the
 * parser, which splits it in place. A category row opens a category, and the rows after it become
 * its messages. Rows without room and texts that are too long are counted and reported at the end.
 */
#include "code/scene/networkmenucs/resources/tables/netmessagetable.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"

namespace {

constexpr const char* kMessageCsvPath = "grpdat/Network/csv/message.csv";
// The data files are Shift-JIS.
constexpr int kMessageCodePage = 0;

NetworkMessageTable g_messageTable;
// The file stays in memory until the next load.
CNetworkCsvBuffer g_messageBuffer;

// Copies at most 64 bytes, never splitting a two-byte character; true when the text was cut.
bool CopyMessageText(char (&out)[kNetworkMessageTextBytes + 1], const char* text)
{
    size_t n = 0;
    const size_t length = std::strlen(text);
    while (n < length) {
        // A lead byte and its trail byte move as one step, so the cut falls between characters:
        // after 63 single bytes a two-byte character would reach 65, so it is left out and 63
        // bytes are kept.
        const size_t step = (IsLeadByte(uint8_t(text[n]), kMessageCodePage) != 0 && n + 1 < length) ? 2 : 1;
        if (n + step > size_t(kNetworkMessageTextBytes)) break;
        n += step;
    }
    std::memcpy(out, text, n);
    out[n] = '\0';
    return n < length;
}

// The category name when the cell is "%CATEGORY%name"; null otherwise. Percent signs count only
// as single-byte characters.
const char* MessageCategoryName(const char* cell)
{
    enum { kSearching, kKeyword } state = kSearching;
    std::string keyword;
    const char* p = cell;
    while (*p != '\0') {
        const bool lead = IsLeadByte(uint8_t(*p), kMessageCodePage) != 0 && p[1] != '\0';
        const size_t step = lead ? 2 : 1;
        if (!lead && *p == '%') {
            if (state == kSearching) {
                state = kKeyword;
            } else {
                // The second percent sign decides: the keyword must be exactly CATEGORY, and the
                // returned name points into the cell. A message such as "50% off" has one sign and
                // ends at the null below.
                return keyword == "CATEGORY" ? p + 1 : nullptr;
            }
        } else if (state == kKeyword) {
            keyword.append(p, step);
        }
        p += step;
    }
    return nullptr;
}

}  // namespace

NetworkMessageTable& GetNetworkMessageTable()
{
    return g_messageTable;
}

void ClearNetworkMessageTable()
{
    g_messageTable = NetworkMessageTable{};
}

void ParseNetworkMessages(NetworkMessageTable& table, char* text, uint32_t size)
{
    table = NetworkMessageTable{};
    CCsvRowList rows(text, size);
    NetworkMessageCategory* current = nullptr;
    int32_t dropped = 0, cut = 0;
    for (size_t r = 0; r < rows.GetRowCount(); ++r) {
        const char* cell0 = rows.GetCell(0, r);
        // The first row without a cell 0 ends the parse; rows after it are neither read nor
        // counted as dropped.
        if (cell0 == nullptr) break;
        const char* cell1 = rows.GetCell(1, r);
        // -1 marks a row without a second cell; a cell that does not start with a number gives 0
        // through atoi, not -1.
        const int32_t sound = cell1 != nullptr ? int32_t(std::atoi(cell1)) : -1;
        if (const char* name = MessageCategoryName(cell0)) {
            if (table.categoryCount >= kNetworkMessageCategories) {
                // Messages of a category with no room are dropped with it.
                current = nullptr;
                // The category row counts too: a 33rd category with 3 messages adds 4 to the
                // count.
                ++dropped;
                continue;
            }
            current = &table.categories[size_t(table.categoryCount++)];
            cut += CopyMessageText(current->name, name) ? 1 : 0;
            continue;
        }
        if (current == nullptr || current->messageCount >= kNetworkMessagesPerCategory) {
            ++dropped;
            continue;
        }
        NetworkMessageRecord& message = current->messages[size_t(current->messageCount++)];
        cut += CopyMessageText(message.text, cell0) ? 1 : 0;
        message.sound = sound;
    }
    if (dropped > 0) LogDataError("ParseNetworkMessages", __LINE__, "%s: %d rows without room in the table dropped", kMessageCsvPath, int(dropped));
    if (cut > 0) LogDataError("ParseNetworkMessages", __LINE__, "%s: %d texts cut to %d bytes", kMessageCsvPath, int(cut), int(kNetworkMessageTextBytes));
}

bool LoadNetworkMessageCsv()
{
    ClearNetworkMessageTable();
    if (!g_messageBuffer.Read(kMessageCsvPath)) return false;
    ParseNetworkMessages(g_messageTable, g_messageBuffer.Text(), g_messageBuffer.Size());
    return true;
}
