/*
 * Runs a finish list script in a short-lived VM and copies the usable elements into plain entries,
 * so that later lookups need no script. Loads accumulate, and a lookup scans from the front, so
 * the order of loading decides which of two equal entries counts.
 */
#include "code/btlfunc/objects/battlefinishlist.h"

#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {
constexpr const char* kScriptName = "finishlist";
constexpr const char* kTableSlot = "FinishList_Table";
} // namespace

int CBtlFinishList::Load(const char* path)
{
    CSquirrel vm(1024);
    if (!vm.GetVM()) return 0;
    int result = 0;
    if (path && vm.LoadFile(path, kScriptName)) {
        SQ_ObjectArray table(Sqrat::RootTable(vm.GetVM()).GetSlot(kTableSlot));
        if (!table.IsNull()) {
            result = 1;
            std::vector<FINISH_ENTRY> read;
            // A slot that is set but holds no array gives size 0: the result is still 1 and
            // nothing is appended.
            const int size = table.GetType() == OT_ARRAY ? table.GetSize() : 0;
            for (int i = 0; i < size; ++i) {
                Sqrat::Object element;
                if (!table.GetAt(element, i)) continue;
                std::optional<std::string> name = SqGetStringSlot(element, "name");
                if (!name) continue;
                FINISH_ENTRY e;
                e.name = std::move(*name);
                e.type = SqGetIntSlot(element, "type", 0);
                // Category is at least 1, so 0 and -5 are both stored as 1.
                e.category = std::max(1, SqGetIntSlot(element, "category", 1));
                e.noAnnounce = SqGetIntSlot(element, "noannounce", 0);
                read.push_back(std::move(e));
            }
            entries.insert(entries.end(), read.begin(), read.end());
        }
    }
    // Reached after a failed run as well, so the script name is removed either way.
    vm.RemoveScripts(kScriptName);
    return result;
}

FINISH_ENTRY CBtlFinishList::Find(const char* name, int32_t type) const
{
    if (!name) return FINISH_ENTRY{};
    const std::string_view wanted(name);
    for (const FINISH_ENTRY& e : entries)
        if (e.type == type && e.name == wanted) return e;
    return FINISH_ENTRY{};
}
