/*
 * Loads the move lists in two passes over process-wide tables indexed by id.
 * LoadCommandDefinitions empties the tables, fills the palette, reads the script texts and builds
 * the key lists, but runs no script. ReloadCommandLists then runs the scripts, replaces the key
 * references in the entries, turns palette indices into colours and drops the key lists. Nothing
 * here locks the tables, so the first pass must have finished before the second starts. Forced
 * side characters stand apart from this and survive a new load.
 */
#include "code/sceneproc/battle/commandlist.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/sceneproc/modes/playrecords.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "code/toolfunc/exstringlist.h"
#include "librariesandsdks/dxtools/files/inifile.h"

namespace {

constexpr const char* kCommandFolder = "./grpdat/command";
constexpr const char* kDefinitionFile = "./grpdat/command/cmddef.ini";
constexpr const char* kNameFile = "./grpdat/command/cmddef_name.ini";
constexpr uint32_t kDefaultPaletteColour = 0x808080;
constexpr int32_t kFirstEntryColour = int32_t(0xFF787878u);

std::array<CmdListFile, kCommandListSlots> g_lists;
std::array<std::unique_ptr<CExStringKeyList>, kCommandListSlots> g_keyLists;
std::array<uint32_t, kCommandPaletteSize> g_palette{};
int32_t g_forcedSideCharacter[2] = {-1, -1};

bool ValidId(int32_t id) { return id >= 0 && id < kCommandListSlots; }

void ReadPalette(CIniFile& ini)
{
    if (!ini.HasSection("color")) return;
    // Keys run from "00" to "09"; a missing or empty value leaves the default that
    // LoadCommandDefinitions filled in before.
    for (int n = 0; n < kCommandPaletteSize; ++n) {
        char key[8];
        std::snprintf(key, sizeof key, "%02d", n);
        char value[32] = {};
        if (ini.GetString("color", key, value, int(sizeof value)) <= 0 || value[0] == '\0') continue;
        g_palette[size_t(n)] = ParseCommandPaletteValue(value);
    }
}

void ExpandField(CmdList_Word_base& entry, const char* (CmdList_Word_base::*get)() const,
                 void (CmdList_Word_base::*set)(const char*), const CExStringKeyList& keys)
{
    // The text being read lives inside the entry that the setter overwrites, so the result is
    // first built in a string of its own. A text without a leading slash expands to nothing and is
    // blanked here.
    std::string out;
    if (ExpandCommandKeys(out, (entry.*get)(), keys)) (entry.*set)(out.c_str());
}

} // namespace

void CmdListFile::Load(const char* path)
{
    Release();
    if (!path || !FileExists(path)) return;
    file = ReadWholeFile(path);
    size = file ? file->size : 0;
    // An empty file counts as no file, so Text() gives null for it.
    if (size == 0) file.reset();
}

void CmdListFile::Release()
{
    entries.clear();
    file.reset();
    size = 0;
}

void CmdListFile::SetText(const std::string& text)
{
    Release();
    if (text.empty()) return;
    WholeFile whole;
    whole.data = FileBytes(static_cast<uint8_t*>(std::malloc(text.size() + 2)));
    std::memcpy(whole.data.get(), text.data(), text.size());
    whole.data.get()[text.size()] = whole.data.get()[text.size() + 1] = 0;
    whole.size = uint32_t(text.size());
    size = whole.size;
    file = std::move(whole);
}

std::array<uint32_t, kCommandPaletteSize>& CommandPalette() { return g_palette; }

uint32_t ParseCommandPaletteValue(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    uint32_t value = 0;
    int shift = 0;
    // Walks back from the sixth character and moves the shift only for characters that exist, so a
    // short text is aligned to the right: "F80" gives 0x000F80. An unknown character still takes
    // up its four bits, so "12G4" gives 0x1204.
    for (int position = 5; position >= 0; --position) {
        if (size_t(position) >= length) continue;
        const char c = text[position];
        uint32_t nibble = 0;
        if (c >= '0' && c <= '9') nibble = uint32_t(c - '0');
        else if (c >= 'A' && c <= 'F') nibble = uint32_t(c - 'A' + 10);
        value |= nibble << shift;
        shift += 4;
    }
    return value;
}

uint32_t GetPaletteColour(int32_t index, uint32_t alpha)
{
    if (index < 0 || index >= kCommandPaletteSize) return 0;
    // The stored top byte is replaced: 0xFF8000 with alpha 0xFF gives 0xFFFF8000.
    return (g_palette[size_t(index)] & 0x00FFFFFFu) | (alpha << 24);
}

const char* GetCharaTableName(int32_t id)
{
    if (id < 0) return nullptr;
    const char* name = GetCharaShortName(uint32_t(id));
    // The name becomes part of a file name: a name that could reach another folder is not used.
    if (!name || std::strpbrk(name, "/\\:") || std::strstr(name, "..")) return nullptr;
    return name;
}

void FreeCommandViewLists()
{
    for (int32_t id = 0; id < kCommandListSlots; ++id) {
        g_lists[size_t(id)].Release();
        g_keyLists[size_t(id)].reset();
    }
}

CmdListFile* GetCommandList(int32_t id) { return ValidId(id) ? &g_lists[size_t(id)] : nullptr; }

const char* GetCommandInfo(int32_t id, int32_t index)
{
    const CmdListFile* list = GetCommandList(id);
    if (!list || index < 0 || size_t(index) >= list->entries.size() || !list->entries[size_t(index)]) return nullptr;
    return list->entries[size_t(index)]->GetInfo();
}

bool ExpandCommandKeys(std::string& out, const char* text, const CExStringKeyList& keys)
{
    if (!text) return false;
    out.clear();
    const std::string_view t(text);
    if (t.empty() || t[0] != '/') return true;
    // For "/A/B", start 1 finds the slash at 2 and takes "A"; start 3 finds none and takes the
    // rest, "B". A trailing slash leaves an empty last key, which is looked up too.
    size_t start = 1;
    for (;;) {
        const size_t end = t.find('/', start);
        const std::string_view key = t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out += keys.GetValue(key);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

void LoadCommandListFile(CmdListFile& record)
{
    if (!record.Text() || record.size == 0) return;
    // The VM lives only for this call, so the entries keep their own copies of its strings.
    CSquirrel vm(1024);
    // A script error leaves the list as it is (the VM reports the error through its print function).
    if (!vm.LoadBuffer(record.Text(), int32_t(record.size), "")) return;
    SQ_ObjectArray list(Sqrat::RootTable(vm.GetVM()).GetSlot("CmdList"));
    if (list.GetType() != OT_ARRAY) return;
    // The colour carries over from element to element: type -100 adds no entry but sets the colour
    // of the entries after it.
    int32_t colour = kFirstEntryColour;
    const int size = list.GetSize();
    for (int i = 0; i < size; ++i) {
        Sqrat::Object element;
        if (!list.GetAt(element, i)) continue;
        const int type = SqGetIntSlot(element, "type", 0);
        if (type == 1) {
            auto entry = std::make_unique<CmdList_Cmd>();
            entry->SetText(SqGetStdStringSlot(element, "text", "").c_str());
            entry->SetCommand(SqGetStdStringSlot(element, "cmd", "").c_str());
            entry->SetInfo(SqGetStdStringSlot(element, "info", "").c_str());
            entry->SetColour(colour);
            record.entries.push_back(std::move(entry));
        } else if (type == -100) {
            // A missing "color" gives 0, which ReloadCommandLists takes as palette index 0.
            colour = SqGetIntSlot(element, "color", 0);
        }
    }
}

bool LoadCommandDefinitions()
{
    FreeCommandViewLists();
    g_palette.fill(kDefaultPaletteColour);
    CIniFile definitions, names;
    const bool haveDefinitions = definitions.Load(kDefinitionFile);
    const bool haveNames = names.Load(kNameFile);
    if (haveDefinitions) ReadPalette(definitions);

    std::vector<std::pair<int32_t, std::string>> ids{{kCommandListBasicId, "basic"}};
    for (int32_t pos = 0; pos < GetCharaOrderCount(); ++pos) {
        const int32_t chara = GetCharaAtOrderPos(pos);
        // Id 100 belongs to the shared list and higher ids would fall outside the arrays, so
        // neither may come from the character table.
        if (chara < 0 || chara >= kCommandListBasicId || !IsCharaEntryValid(uint32_t(chara))) continue;
        if (!IsCharaAvailableForRandom(chara) || !IsCharaSelectable(uint32_t(chara))) continue;
        const char* name = GetCharaTableName(chara);
        if (name && *name) ids.emplace_back(chara, name);
    }
    for (const auto& [id, name] : ids) {
        char path[256];
        std::snprintf(path, sizeof path, "%s/cmd_%s.txt", kCommandFolder, name.c_str());
        g_lists[size_t(id)].Load(path);
        std::unique_ptr<CExStringKeyList> keys;
        const char* sections[2] = {"data", name.c_str()};
        if (haveDefinitions) {
            // Without a usable definitions file no key list is kept, and ReloadCommandLists then
            // leaves the raw texts. The name file is read second into the same list, so one text
            // can use keys from both files.
            keys = std::make_unique<CExStringKeyList>();
            if (!keys->Load(&definitions, sections, 2, false)) keys.reset();
            else if (haveNames) keys->Load(&names, sections, 2, true);
        }
        g_keyLists[size_t(id)] = std::move(keys);
    }
    return true;
}

bool ReloadCommandLists()
{
    for (int32_t id = 0; id < kCommandListSlots; ++id) {
        CmdListFile& record = g_lists[size_t(id)];
        LoadCommandListFile(record);
        if (const CExStringKeyList* keys = g_keyLists[size_t(id)].get()) {
            for (auto& entry : record.entries) {
                ExpandField(*entry, &CmdList_Word_base::GetText, &CmdList_Word_base::SetText, *keys);
                ExpandField(*entry, &CmdList_Word_base::GetCommand, &CmdList_Word_base::SetCommand, *keys);
                ExpandField(*entry, &CmdList_Word_base::GetInfo, &CmdList_Word_base::SetInfo, *keys);
            }
        }
        for (auto& entry : record.entries) {
            // The cast makes negative numbers large, so only 0 to 9 count as palette indices; the
            // starting colour 0xFF787878 passes untouched. A resolved colour has alpha 0xFF and
            // cannot be taken for an index on another pass.
            const uint32_t colour = uint32_t(entry->GetColour());
            if (colour < uint32_t(kCommandPaletteSize)) entry->SetColour(int32_t(GetPaletteColour(int32_t(colour), 0xFF)));
        }
        // If the key list stayed, another pass would blank the expanded texts that no longer begin
        // with a slash.
        g_keyLists[size_t(id)].reset();
    }
    return true;
}

void SetForcedSideCharacter(int32_t side, int32_t id)
{
    if (side == 0 || side == 1) g_forcedSideCharacter[side] = id;
}

void GetSideCharacters(int32_t (&out)[2])
{
    for (int side = 0; side < 2; ++side) {
        // Id 0 is a valid character, so a forced id is recognised by not being negative.
        out[side] = g_forcedSideCharacter[side] >= 0 ? g_forcedSideCharacter[side]
                                                     : GetBattleRecordWords().sideCharacter[side];
    }
}
