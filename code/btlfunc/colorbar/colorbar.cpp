/*
 * Fills the colour bar store by running one Squirrel script per character and copying its "Color"
 * array into fixed-size records. LoadColourBar gives a character a slot through index_, and
 * ReadFile clears that slot before reading into it. ReadColourBarScript sends script text through
 * the same ReadArray without touching the store.
 */
#include "code/btlfunc/colorbar/colorbar.h"

#include <cstdio>
#include <cstring>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include <algorithm>

namespace {

// A character's folder name decides the file name: one holding a path separator, a drive colon or
// ".." names no colour bar file.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

// Expects cleared records: an element that is not a table is skipped and keeps its cleared state,
// and elements past the 47th are ignored.
void ReadArray(CSquirrel& vm, CColourBarStore::Slot& slot)
{
    SQ_ObjectArray colours(Sqrat::RootTable(vm.GetVM()).GetSlot("Color"));
    if (colours.GetType() != OT_ARRAY) return;
    const int n = std::min(colours.GetSize(), CColourBarStore::kColours);
    for (int i = 0; i < n; ++i) {
        Sqrat::Object element;
        if (!colours.GetAt(element, i) || element.GetType() != OT_TABLE) continue;
        COLOUR_BAR_RECORD& r = slot[size_t(i)];
        // The size must be below 32 to leave room for the terminator. A longer name is dropped
        // whole, not cut.
        if (const auto name = SqGetStringSlot(element, "name"); name && name->size() < sizeof r.name) {
            std::memcpy(r.name, name->c_str(), name->size() + 1);
        }
        SQ_ObjectArray rgb(element.GetSlot("rgb"));
        const int colourCount = rgb.GetType() == OT_ARRAY ? std::min(rgb.GetSize(), 3) : 0;
        for (int j = 0; j < colourCount; ++j) {
            Sqrat::Object colour;
            if (!rgb.GetAt(colour, j)) continue;
            SQ_ObjectArray components(colour);
            std::array<uint8_t, 4>& c = r.colours[size_t(j)];
            // Set to opaque black first, so a colour with fewer than three components, or one that
            // is not an array, still has defined values.
            c = {0, 0, 0, 255};
            if (components.GetType() != OT_ARRAY) continue;
            const int k = std::min(components.GetSize(), 3);
            for (int m = 0; m < k; ++m) {
                Sqrat::Object v;
                // Only the low byte is kept: 300 becomes 44.
                if (components.GetAt(v, m)) c[size_t(m)] = uint8_t(SqObjectToInt(v, 0));
            }
        }
        // Colours the file does not give are black.
        for (int j = colourCount; j < 3; ++j) r.colours[size_t(j)] = {0, 0, 0, 255};
        r.valid = 1;
    }
}

}  // namespace

void COLOUR_BAR_RECORD::Clear()
{
    valid = 0;
    for (auto& c : colours) c = {255, 255, 255, 255};
    name[0] = '\0';
}

// The records themselves stay in slots_, but with every index at -1 they cannot be reached, and
// ReadFile clears a slot before it is used again.
void CColourBarStore::Reset()
{
    index_.fill(-1);
    count = 0;
}

const CColourBarStore::Slot* CColourBarStore::GetColourBarSlot(int32_t chara) const
{
    if (chara < 0 || chara >= kCharacters || index_[size_t(chara)] < 0) return nullptr;
    return &slots_[size_t(index_[size_t(chara)])];
}

bool CColourBarStore::ReadFile(int32_t chara, Slot& slot)
{
    for (COLOUR_BAR_RECORD& r : slot) r.Clear();
    const char* name = GetCharaShortName(uint32_t(chara));
    if (!name || !IsPlainName(name)) return true;
    char path[160];
    std::snprintf(path, sizeof path, "./grpdat/CharaColorBar/cb_%s.txt", name);
    // A new VM for each file keeps one character's "Color" array from being taken for another's.
    CSquirrel vm(1024);
    if (vm.LoadFile(path, path)) ReadArray(vm, slot);
    return true;
}

int CColourBarStore::LoadColourBar(int32_t chara)
{
    if (count >= kSlots || chara < 0 || chara >= kCharacters) return 0;
    int32_t& i = index_[size_t(chara)];
    // Slots are handed out in order of first load, and a repeated load reads into the same slot.
    // Once the 42nd is taken, the test above refuses even characters that have one.
    if (i < 0) i = count++;
    ReadFile(chara, slots_[size_t(i)]);
    return 1;
}

int CColourBarStore::ReloadColourBar(int32_t chara)
{
    // A full store refuses reloads as well.
    if (count >= kSlots || chara < 0 || chara >= kCharacters || index_[size_t(chara)] < 0) return 0;
    return ReadFile(chara, slots_[size_t(index_[size_t(chara)])]) ? 1 : 0;
}

CColourBarStore& GetColourBarStore()
{
    static CColourBarStore store;
    return store;
}

void LoadAllColourBars()
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    for (size_t n = 0; n < table.GetEntryCount(); ++n) {
        if (const BTL_CHARA_ENTRY* e = table.GetValid(uint32_t(n))) GetColourBarStore().LoadColourBar(e->number);
    }
}

void ResetColourBars() { GetColourBarStore().Reset(); }
void ReleaseColourBars() { GetColourBarStore().Reset(); }

bool ReadColourBarScript(const std::string& text, CColourBarStore::Slot& slot)
{
    for (COLOUR_BAR_RECORD& r : slot) r.Clear();
    CSquirrel vm(1024);
    if (!vm.LoadBuffer(text.c_str(), int32_t(text.size()), "colourbar")) return false;
    ReadArray(vm, slot);
    return true;
}
