/*
 * Builds the one shared list of training commands from Squirrel scripts and looks entries up in
 * it. LoadTrainingCommandList clears the list and runs the common file, then the character's,
 * through LoadTrainingCommandFile, which hands each table it finds to MergeTrainingCommand. The
 * order matters, because the second file's renames and deletions need the common entries to match
 * against.
 */
#include "code/btlfunc/training/trainingcmdlist.h"

#include <cstdio>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

namespace {

constexpr const char* kFolder = "./System";
constexpr const char* kRootSlot = "Training_cmdList";
constexpr const char* kDeleteText = "del";

TrainingCommandList g_list;

bool SameTriple(const TrainingCommandEntry& a, const TrainingCommandEntry& b)
{
    return a.command == b.command && a.stick == b.stick && a.flags == b.flags;
}

} // namespace

TrainingCommandList& GetTrainingCommandList() { return g_list; }

// 307002 splits into 3, 7 - 1 = 6 and 2. The stick is stored one higher so that -1 fits as 0;
// flags must stay within 0 to 999 or they spill into the stick digits.
TrainingCommandTriple DecodeTrainingCommandValue(int32_t value)
{
    return {value / 100000, value % 100000 / 1000 - 1, value % 1000};
}

// A match is replaced in place and so keeps its position in the list. The loop ends right after an
// erase, which invalidates its iterator.
void MergeTrainingCommand(const TrainingCommandEntry& entry)
{
    auto& entries = g_list.entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!SameTriple(*it, entry)) continue;
        if (entry.text == kDeleteText) {
            entries.erase(it);
        } else {
            *it = entry;
        }
        return;
    }
    if (entry.text != kDeleteText) entries.push_back(entry);
}

int LoadTrainingCommandFile(CSquirrel* vm, const char* path)
{
    if (vm == nullptr || path == nullptr) return 0;
    const std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file || file->data == nullptr) return 0;
    if (vm->LoadBuffer(reinterpret_cast<const char*>(file->data.get()), int32_t(file->size), path)) {
        SQ_ObjectArray list(Sqrat::RootTable(vm->GetVM()).GetSlot(kRootSlot).GetSlot("list"));
        if (list.GetType() == OT_ARRAY) {
            const int n = list.GetSize();
            if (n > 0 && size_t(n) > g_list.entries.capacity()) g_list.entries.reserve(size_t(n));
            Sqrat::Object item;
            for (int i = 0; i < n; ++i) {
                if (!list.GetAt(item, i) || item.GetType() != OT_TABLE) continue;
                TrainingCommandEntry e;
                e.command = SqGetIntSlot(item, "cmdnum", 0);
                e.text = SqGetStdStringSlot(item, "text", "");
                e.stick = SqGetIntSlot(item, "stick", -1);
                e.flags = SqGetIntSlot(item, "flags", 0);
                MergeTrainingCommand(e);
            }
        }
    }
    // Runs even when the script did not compile. A table left behind would be read again by a
    // following file that defines none of its own.
    vm->DeleteRootSlot(kRootSlot);
    vm->RemoveScripts(path);
    return 1;
}

int LoadTrainingCommandList(CSquirrel* vm, int32_t chara)
{
    // The character stays -1 until both files are through. Their results are not checked, so a
    // missing file just contributes no entries.
    g_list.entries.clear();
    g_list.chara = -1;
    char path[320];
    std::snprintf(path, sizeof path, "%s/cmd__common.txt", kFolder);
    LoadTrainingCommandFile(vm, path);
    char name[256] = {};
    if (chara >= 0 && CopyCharaShortName(uint32_t(chara), name) != nullptr && name[0] != '\0') {
        std::snprintf(path, sizeof path, "%s/cmd_%s.txt", kFolder, name);
        LoadTrainingCommandFile(vm, path);
    }
    g_list.chara = chara;
    return 1;
}

// The pointer refers into the list's vector, so it must not be kept across a merge or a reload.
const TrainingCommandEntry* FindTrainingCommand(int32_t command, int32_t stick, int32_t flags)
{
    for (const TrainingCommandEntry& e : g_list.entries) {
        if (e.command == command && e.stick == stick && e.flags == flags) return &e;
    }
    return nullptr;
}

// Texts need not be unique; the first match in list order wins.
const TrainingCommandEntry* FindTrainingCommandByText(const std::string& text)
{
    for (const TrainingCommandEntry& e : g_list.entries) {
        if (e.text == text) return &e;
    }
    return nullptr;
}
