/*
 * Edits ini text as a list of lines: the file is read whole, each change is applied to the lines
 * in memory, and the joined result goes to ReplaceFile once. Each change sees the lines as the
 * ones before it left them, so their order matters. A single write is a batch of one.
 */
#include "host/fileprofile.h"

#include <string>
#include <string_view>
#include <vector>

#include "host/asciicase.h"
#include "host/file.h"

namespace host {
namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The section name of a "[name]" line, or nullopt for other lines.
bool SectionName(std::string_view line, std::string_view& name)
{
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return false;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    // Text after the closing bracket is ignored, so "[ One ] x" names the section "One".
    name = Trim(line.substr(1, close - 1));
    return true;
}

bool KeyOfLine(std::string_view line, std::string_view& key)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    return true;
}

// A missing file succeeds with no lines and is then edited like an empty one. Other open or read
// failures return false, so the caller stops before replacing contents it could not read.
bool ReadLines(std::string_view path, std::vector<std::string>& lines)
{
    File file;
    if (!file.OpenRead(path)) return GetPathKind(path) == PathKind::Missing; // a new file
    const int64_t size = file.Size();
    if (size < 0) return false;
    std::string text(size_t(size), '\0');
    if (size > 0 && file.ReadAt(0, text.data(), text.size()) != size) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // The CR is dropped here because CR LF is added to each line on writing; lines that ended
        // in LF alone come out with CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

// One change applied to the lines of the file; false when it changed nothing (a deletion of
// what is not there).
bool ApplyProfileValue(std::vector<std::string>& lines, const ProfileValue& change)
{
    const char* section = change.section;
    const char* key = change.key;
    const char* value = change.value;
    // Find the section: its header line and the line after its last line.
    size_t header = lines.size(), end = lines.size();
    // The first header that matches wins, and the next header of whatever name ends the section.
    // For "[A]", "x=1", "[B]" and section A, header is 0 and end is 2; for the last section end
    // stays lines.size().
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (!SectionName(lines[i], name)) continue;
        if (header != lines.size()) {
            end = i;
            break;
        }
        if (EqualsIgnoringAsciiCase(name, section)) header = i;
    }
    if (header == lines.size()) {
        if (!key || !value) return false; // nothing to delete
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::string(key) + "=" + value);
    } else if (!key) {
        lines.erase(lines.begin() + std::ptrdiff_t(header), lines.begin() + std::ptrdiff_t(end));
    } else {
        // Here found == end means no such key. lastUsed starts at the header, so a key added to an
        // empty section lands right below it. With "[Two]", "y=2" and a blank line at 0 to 2, a
        // new key goes in at 2, before the blank line.
        size_t found = end, lastUsed = header;
        for (size_t i = header + 1; i < end; ++i) {
            if (!Trim(lines[i]).empty()) lastUsed = i;
            std::string_view lineKey;
            if (found == end && KeyOfLine(lines[i], lineKey) && EqualsIgnoringAsciiCase(lineKey, key)) found = i;
        }
        if (found != end) {
            // The whole line is rebuilt, so the key takes the caller's letter case. Only the first
            // line with this key is changed or deleted.
            if (value) lines[found] = std::string(key) + "=" + value;
            else lines.erase(lines.begin() + std::ptrdiff_t(found));
        } else if (value) {
            lines.insert(lines.begin() + std::ptrdiff_t(lastUsed + 1), std::string(key) + "=" + value);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

ReplaceResult WriteProfileStrings(const char* path, std::span<const ProfileValue> values)
{
    if (!path) return ReplaceResult::Failed;
    const bool link = IsSymbolicLink(path);
    if (!link && GetPathKind(path) == PathKind::Directory) return ReplaceResult::NotAFile;
    std::vector<std::string> lines;
    // A link may point outside the data folder: its target is neither read nor written.
    if (!link && !ReadLines(path, lines)) return ReplaceResult::Failed;
    bool changed = false;
    for (const ProfileValue& change : values) {
        if (change.section && ApplyProfileValue(lines, change)) changed = true;
    }
    // A link goes on to ReplaceFile even when no change took effect.
    if (!changed && !link) return ReplaceResult::Replaced; // nothing to write
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return ReplaceFile(path, text);
}

bool WriteProfileString(const char* section, const char* key, const char* value, const char* path)
{
    if (!section) return false;
    const ProfileValue change{section, key, value};
    const ReplaceResult result = WriteProfileStrings(path, std::span(&change, 1));
    return result == ReplaceResult::Replaced || result == ReplaceResult::ReplacedLink;
}

} // namespace host
