/*
 * Reads an icon grid from a sectioned text file into a list of entries. Load scans the numbered
 * sections in order and hands those it finds to a local reader, which starts from the texts of the
 * entry before and overwrites what the section supplies. Numbers do not carry over; they return to
 * fixed defaults.
 */
#include "code/loadcharaset/selecticonlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "librariesandsdks/dxtools/files/inifile.h"

namespace {

// A value text: the rest of its line, up to a "//" comment, without trailing blanks.
std::string ValueText(const char* value)
{
    std::string text;
    for (const char* p = value; *p && *p != '\r' && *p != '\n'; ++p) {
        if (p[0] == '/' && p[1] == '/') break;
        text.push_back(*p);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

// A missing key leaves out untouched, which lets the previous entry's text carry over. Longer
// texts are cut to 31 bytes so the terminator fits.
void ReadText(CIniFile& ini, const char* section, const char* key, char (&out)[32])
{
    const char* value = ini.FindValue(section, key);
    if (!value) return;
    const std::string text = ValueText(value);
    const size_t n = std::min<size_t>(text.size(), sizeof out - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Text that is not a number gives 0 through atoi; the fallback serves a missing key.
void ReadNumber(CIniFile& ini, const char* section, const char* key, int32_t& out, int32_t fallback)
{
    const char* value = ini.FindValue(section, key);
    out = value ? std::atoi(ValueText(value).c_str()) : fallback;
}

}  // namespace

bool SELECT_ICON_LIST::Load(const char* path)
{
    // Cleared before the file is read, so a failed load leaves an empty list.
    entries_.clear();
    CIniFile ini;
    if (!ini.Load(path)) return false;
    // Texts carry over from one entry to the next when a section leaves them out.
    SELECT_ICON texts;
    auto readSection = [&](const char* section) {
        SELECT_ICON e = texts;
        ReadNumber(ini, section, "icon_animation_allpattern", e.icon_animation_allpattern, 5);
        ReadText(ini, section, "icon", e.icon);
        ReadText(ini, section, "hidden_icon", e.hidden_icon);
        ReadNumber(ini, section, "position_x", e.position_x, 0);
        ReadNumber(ini, section, "position_y", e.position_y, 0);
        ReadNumber(ini, section, "delay", e.delay, 0);
        ReadText(ini, section, "on_1p", e.on_1p);
        ReadText(ini, section, "on_2p", e.on_2p);
        ReadText(ini, section, "on_1p_2p", e.on_1p_2p);
        ReadNumber(ini, section, "cursor_left_icon", e.cursor_left_icon, 0);
        ReadNumber(ini, section, "cursor_right_icon", e.cursor_right_icon, 0);
        ReadNumber(ini, section, "cursor_up_icon", e.cursor_up_icon, 0);
        ReadNumber(ini, section, "cursor_down_icon", e.cursor_down_icon, 0);
        // This copies the numbers too, but readSection sets them anew for the next entry.
        texts = e;
        entries_.push_back(e);
    };
    // With 000, 001 and 099 present, n = 2 is missing, so 099 becomes the third entry and the scan
    // ends.
    for (int n = 0; n < 128; ++n) {
        char section[8];
        std::snprintf(section, sizeof section, "%03d", n);
        if (ini.FindSection(section)) {
            readSection(section);
        } else if (ini.FindSection("099")) {
            readSection("099");
            break;
        }
    }
    return true;
}
