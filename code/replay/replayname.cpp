/*
 * A template becomes a replay file name here, and the name becomes a path that is not taken yet.
 * BuildReplayFileName picks the template and ExpandReplayNameTemplate walks it, handing each "<"
 * to ExpandReplayNameToken, which gets dates through FormatDateField. Character names are inserted
 * as they are, so SanitizeReplayFileName has to work on the expanded text. FreeReplayPath joins
 * folder and name unchecked and therefore needs a name already cleaned.
 */
#include "code/replay/replayname.h"

#include <array>
#include <cstdio>

#include "host/file.h"
#include "librariesandsdks/dxtools/files/inifile.h"

namespace {

int HostTimeField(int field)
{
    const host::LocalTime t = host::GetLocalTime();
    switch (field) {
    case 0: return t.year;
    case 1: return t.month;
    case 2: return t.day;
    case 3: return t.hour;
    case 4: return t.minute;
    default: return t.second;
    }
}

} // namespace

int ReadTimeField(const ReplayNameContext& context, int field)
{
    return context.readTime ? context.readTime(field) : HostTimeField(field);
}

std::string FormatDateField(const ReplayNameContext& context, int field)
{
    int value = ReadTimeField(context, field);
    if (field == 0) value %= 100;
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", value);
    return text;
}

void ExpandReplayNameToken(std::string_view text, const ReplayNameContext& context, std::string& out)
{
    struct Token {
        std::string_view text;
        int kind;  // 0 opponent, 1 side 1, 2 side 2, 3.. date field + 3, -1 nothing
    };
    // Matching is case-sensitive, which separates "<M>" (month) from "<m>" (minute). Since the
    // closing ">" belongs to each text, no token is a prefix of another and their order does not
    // matter.
    static constexpr std::array<Token, 12> kTokens{{
        {"<CPUNAME>", 0}, {"<PCNAME>", 0}, {"<1PNAME>", 1}, {"<2PNAME>", 2}, {"<Y>", 3}, {"<M>", 4},
        {"<D>", 5}, {"<H>", 6}, {"<m>", 7}, {"<S>", 8}, {"<NSUNAME>", -1}, {"<NDUNAME>", -1},
    }};
    for (const Token& t : kTokens) {
        if (text.substr(0, t.text.size()) != t.text) continue;
        switch (t.kind) {
        case 0: out += context.opponentName; break;
        case 1: out += context.side1Name; break;
        case 2: out += context.side2Name; break;
        case -1: break;
        // Kinds 3 to 8 map to date fields 0 to 5, so "<S>" with kind 8 reads field 5.
        default: out += FormatDateField(context, t.kind - 3); break;
        }
        return;
    }
}

std::string ExpandReplayNameTemplate(std::string_view templ, const ReplayNameContext& context)
{
    std::string out;
    size_t pos = 0;
    while (pos < templ.size()) {
        if (templ[pos] != '<') {
            out += templ[pos++];
            continue;
        }
        ExpandReplayNameToken(templ.substr(pos), context, out);
        // The skip does not depend on a match, so an unknown token disappears: "x<unknown>y" gives
        // "xy".
        const size_t close = templ.find('>', pos);
        if (close == std::string_view::npos) break;
        pos = close + 1;
    }
    return out;
}

int BuildReplayFileName(const char* iniPath, std::string& out, std::string_view defaultTemplate)
{
    // Set first, so every early return below leaves the complete default and never half of an
    // override.
    out.assign(defaultTemplate);
    CIniFile ini;
    if (!iniPath || !ini.Load(iniPath)) return 1;
    char name[256] = {};
    char ext[256] = {};
    if (ini.GetString("Header", "Name", name, sizeof(name)) == 0) return 1;
    if (ini.GetString("Header", "Ext", ext, sizeof(ext)) == 0) return 1;
    out = std::string(name) + ext;
    return 1;
}

std::string SanitizeReplayFileName(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        // Unsigned, so that bytes from 0x80 up, as in multi-byte characters, are not negative and
        // mistaken for control bytes.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) c = '_';
    }
    if (out.empty() || out == "." || out == "..") out = "_";
    return out;
}

std::string FreeReplayPath(std::string_view folder, std::string_view name)
{
    const std::string base = std::string(folder) + "/";
    std::string candidate = base + std::string(name);
    if (host::GetPathKind(candidate) == host::PathKind::Missing) return candidate;
    const size_t dot = name.rfind('.');
    // A dot in first place does not start an extension: ".rep" is all stem and becomes ".rep_2",
    // while "a.b.rep" becomes "a.b_2.rep".
    const std::string_view stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string_view ext = stem.size() == name.size() ? std::string_view() : name.substr(dot);
    // Counts from 2 because the plain name is the first. Nothing is created here, so repeated
    // calls give the same path until the file exists.
    for (int n = 2;; ++n) {
        candidate = base + std::string(stem) + "_" + std::to_string(n) + std::string(ext);
        if (host::GetPathKind(candidate) == host::PathKind::Missing) return candidate;
    }
}
