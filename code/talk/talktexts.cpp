/*
 * Reads the texts of a talk from CSV files into plain string members. The load methods empty their
 * target first, so a missing file leaves no text of an earlier talk. The shared texts go into a
 * second array, which TakeLoadedBackLog later moves over the one in use; the notices and the
 * talk's own table are written in place.
 */
#include "code/talk/talktexts.h"

#include <cstdlib>
#include <span>

#include "code/savedata/systemsavedata.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/formats/stringgetutility.h"
#include "librariesandsdks/dxtools/system/memallocator.h"

namespace {

constexpr const char* kNoticeTextPath = "System/str_jp/GetWindow.csv";
constexpr const char* kBackLogTextPath = "System/str_jp/BackLog.csv";

int32_t CodePage() { return CsvLanguageFromConfigured(GetCurrentLanguage()); }

// The script path with its extension replaced.
std::string WithExtension(const std::string& path, const char* extension)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    // A dot counts as an extension only after the last slash: "abc/talk_05.txt" becomes
    // "abc/talk_05.csv", while "a.b/talk" becomes "a.b/talk.csv".
    const size_t stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size();
    return path.substr(0, stem) + extension;
}

}  // namespace

void CTalkTexts::Clear()
{
    for (std::string& text : backLog) text.clear();
    for (std::string& text : loadedBackLog_) text.clear();
    for (std::string& text : notices) text.clear();
    table.clear();
}

void CTalkTexts::LoadNotices()
{
    for (std::string& text : notices) text.clear();
    CCsvTable csv;
    if (!csv.Open(kNoticeTextPath)) return;
    for (size_t i = 0; i < notices.size(); ++i) {
        // The notices are the first three cells of the first row.
        const char* cell = csv.GetCell(i, 0);
        if (cell != nullptr) notices[i] = cell;
    }
}

void CTalkTexts::LoadTable(const std::string& scriptPath)
{
    table.clear();
    CCsvTable csv;
    if (!csv.Open(WithExtension(scriptPath, ".csv").c_str())) return;
    for (size_t row = 0; row < csv.GetRowCount() && table.size() < size_t(kMaxTableRows); ++row) {
        const char* id = csv.GetCell(0, row);
        const char* textA = csv.GetCell(1, row);
        const char* textB = csv.GetCell(2, row);
        // The first row that lacks one of its three cells ends the table, and rows after it are
        // not read.
        if (id == nullptr || textA == nullptr || textB == nullptr) break;
        table.push_back({int32_t(std::strtol(id, nullptr, 10)), textA, textB});
    }
}

void CTalkTexts::LoadBackLog()
{
    for (std::string& text : loadedBackLog_) text.clear();
    CFileAllocMemoyData file;
    if (!file.LoadFile(kBackLogTextPath)) return;
    // The first cells of the file in order; a line end or an empty cell takes a place with no text.
    const char* data = reinterpret_cast<const char*>(file.GetData());
    // Both reading calls below work from this one position, so the cells are taken in file order.
    uint32_t position = 0;
    char cell[1024];
    for (std::string& text : loadedBackLog_) {
        const int result = lib::ReadCsvField(CodePage(), data, position, file.GetSize(), std::span<char>(cell));
        // The remaining places stay empty, as they were cleared above.
        if (result == 2) break;
        if (result == 0) text = cell;
        else lib::SkipCsvLine(CodePage(), data, position, file.GetSize());
    }
}

bool CTalkTexts::GetSecondLine(int32_t key, std::string& out) const
{
    bool found = false;
    for (const TableRow& row : table) {
        // The search goes on after a match, so of two rows with id 7 the later one supplies the
        // text.
        if (row.id != key) continue;
        out = row.textB;
        found = true;
    }
    return found;
}
