#include "code/playerresult/announcechara.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "code/toolfunc/exstringlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

AnnounceCharaTable g_announceCharas;

void CopyCell(char* out, size_t size, const char* cell)
{
    std::snprintf(out, size, "%s", cell);
}

// Reads the number cell of a row into `out`; false when the row ends before it or it is empty.
bool ReadNumberCell(const CCsvStringTable& csv, size_t line, size_t column, int32_t& out)
{
    if (column >= csv.GetColumnCount(line)) return false;
    const char* cell = csv.GetCell(line, column);
    if (cell[0] == '\0') return false;
    out = int32_t(std::atoi(cell));
    return true;
}

// Letters, digits, '_' and '-' only.
bool IsPlainFolderName(const char* name)
{
    for (const char* c = name; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)) == 0 && *c != '_' && *c != '-') return false;
    return true;
}

}  // namespace

AnnounceCharaTable& GetAnnounceCharaTable()
{
    return g_announceCharas;
}

bool LoadAnnounceCharaList()
{
    AnnounceCharaTable& t = g_announceCharas;
    t = AnnounceCharaTable{};
    CCsvStringTable csv;
    if (!csv.Load("grpdat/Customize/AnnounceCharaList.csv")) return false;
    // Line 0 is the heading. A row cut short keeps the cells written before the cut but is not
    // counted, and ends the list.
    for (size_t line = 1; line < csv.GetRowCount() && t.count < AnnounceCharaTable::kRowCapacity; ++line) {
        if (csv.GetColumnCount(line) <= 1 && csv.GetCell(line, 0)[0] == '\0') break;
        AnnounceCharaRow& row = t.rows[size_t(t.count)];
        CopyCell(row.name, sizeof row.name, csv.GetCell(line, 0));
        if (!ReadNumberCell(csv, line, 1, row.picture) || !ReadNumberCell(csv, line, 2, row.kind)) break;
        CopyCell(row.folder, sizeof row.folder, csv.GetCell(line, 3));
        // The folder names a voice folder in a path: anything but a plain name plays nothing.
        if (!IsPlainFolderName(row.folder)) {
            LogDataError("AnnounceCharaList", __LINE__, "row %d: voice folder \"%s\" is not a plain name; no clips", int(t.count), row.folder);
            row.folder[0] = '\0';
        }
        if (!ReadNumberCell(csv, line, 4, row.slot) || !ReadNumberCell(csv, line, 5, row.voice)) break;
        ++t.count;
    }
    return t.count > 0;
}
