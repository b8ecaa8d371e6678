/*
 * Builds the paths of a character's data, script and command files from a name, a variant and a
 * number. The paths start from BuildCharaFolderPath, which gives variant 999 a folder of its own,
 * and the three script builders share BuildNumberedPath. No file is opened, so a returned path may
 * name one that does not exist.
 */
#include "code/scene/matchprep/charafilenames.h"

#include <cstdio>

#include "code/loadcharaset/btlcharatbl.h"

namespace {

// The format takes two strings and, if it needs one, an integer; a result over 511 characters is
// cut.
std::string CharaPathFormat(const char* format, const std::string& a, const std::string& b, int32_t n = 0)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str(), n);
    return buffer;
}

// The three script files share one naming rule; `kind` is "sc", "mv" or "cmd".
std::string BuildNumberedPath(const char* kind, const char* name, int32_t variant, int32_t number)
{
    const std::string n = name ? name : "";
    const std::string folder = BuildCharaFolderPath(variant, name);
    const std::string k = kind;
    if (variant == 999) return CharaPathFormat(("%s/%s_" + k + ".txt").c_str(), folder, n);
    // The kind is spliced into the format first: "mv" with name "a" and number 3 gives
    // ./data/a/a_mv_3.txt.
    if (variant == 9 && number > 0) return CharaPathFormat(("%s/%s_" + k + "_%d.txt").c_str(), folder, n, number);
    if (variant == 9) return CharaPathFormat(("%s/%s_" + k + "_9.txt").c_str(), folder, n);
    return CharaPathFormat(("%s/%s_" + k + "_0.txt").c_str(), folder, n);
}

}  // namespace

std::string CharaShortName(int32_t chara)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    const BTL_CHARA_ENTRY* e = chara >= 0 ? GetBtlCharaTable().GetValid(uint32_t(chara)) : nullptr;
    return e ? e->name_short : std::string();
}

std::string BuildCharaFolderPath(int32_t variant, const char* name)
{
    return CharaPathFormat("%s/%s", variant == 999 ? "./data/_talk" : "./data", name ? name : "");
}

std::string BuildStatusScriptPath(const char* name, int32_t variant, int32_t number) { return BuildNumberedPath("sc", name, variant, number); }
std::string BuildMoveListPath(const char* name, int32_t variant, int32_t number) { return BuildNumberedPath("mv", name, variant, number); }
std::string BuildCommandListPath(const char* name, int32_t variant, int32_t number) { return BuildNumberedPath("cmd", name, variant, number); }

// Unlike the script paths, which fall back to the _0 file, a variant not listed here gives an
// empty string.
std::string BuildComFilePath(const char* name, int32_t variant, int32_t number)
{
    const std::string n = name ? name : "";
    const std::string folder = BuildCharaFolderPath(variant, name);
    switch (variant) {
    case 0: return CharaPathFormat("%s/%s_com_0.txt", folder, n);
    case 9: return number > 0 ? CharaPathFormat("%s/%s_com_%d.txt", folder, n, number) : CharaPathFormat("%s/%s_com_9.txt", folder, n);
    case 100: return CharaPathFormat("%s/%s_com_ranking_0.txt", folder, n);
    case 999: return CharaPathFormat("%s/%s_com.txt", folder, n);
    default: return {};
    }
}

std::string BuildCharaDataPath(int32_t charaIndex, int32_t variant, int32_t number, std::string* folder)
{
    std::string name;
    // For variant 999 the index is a number and not a table entry: 7 gives npc007. Otherwise an
    // index without a short name returns an empty path and leaves folder untouched.
    if (variant == 999) {
        char npc[32];
        std::snprintf(npc, sizeof npc, "npc%03d", charaIndex);
        name = npc;
    } else {
        name = CharaShortName(charaIndex);
        if (name.empty()) return {};
    }
    const std::string dir = BuildCharaFolderPath(variant, name.c_str());
    if (folder) *folder = dir;
    std::string path = dir + "/" + name;
    if (variant == 0) path += "_0.txt";
    else if (variant == 9) path += number > 0 ? "_" + std::to_string(number) + ".txt" : "_9.txt";
    else if (variant == 999) path += ".txt";
    return path;
}
