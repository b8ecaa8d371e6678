/*
 * Keeps the colour-edit lists of the characters and uses them to compose avatar palettes. A script
 * is run into a table source, Read flattens the table into one value array with a start and count
 * per element, and FillPartLists hands a character's lists to the palette builder. Compose then
 * mixes the base colour with the part colours, while the binding only points at stock rows of a
 * palette set. Lists, colours and a source have to be set before Compose for the parts to take
 * effect.
 */
#include "code/scene/networkmenucs/resources/tables/netcoloreditinfo.h"

#include <algorithm>
#include <string>

#include "code/loadcharaset/sqtablesource.h"
#include "code/loadcharaset/tablesource.h"
#include "code/scene/networkmenucs/resources/chara/avatarresource.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/formats/strformat.h"

namespace {

constexpr const char* kNetColorEditInfoPath = "./grpdat/coloredit/coloreditinfo.txt";
constexpr const char* kNetColorEditScriptName = "CColorEdit_LoadInfo";
// The reader looks up characters 0-99; the store keeps 0-63.
constexpr int32_t kNetColorEditScriptCharas = 100;

bool InStore(int32_t chara, int32_t element)
{
    return chara >= 0 && chara < kNetworkColorEditCharas && element >= 0 && element < kNetworkColorEditEntries;
}

}  // namespace

void CNetworkColorEditInfo::Clear()
{
    for (auto& chara : entries_) chara.fill(Entry{});
    values_.clear();
    values_.shrink_to_fit();
}

// Flattens the nested table into values_. For a character with the elements (ViewNo 5, empty List)
// and (ViewNo 1, List 10, 11, 12), values_ becomes 5, 1, 10, 11, 12 and the entries are start 0
// count 1 and start 1 count 4.
int32_t CNetworkColorEditInfo::Read(ITableSource& source)
{
    // Cleared before the table is looked up, so a source without it leaves an empty store and
    // still returns 1.
    Clear();
    const CTableValue info = source.GetRootSlot("coloreditinfo");
    if (!info.IsTable()) return 1;
    for (int32_t c = 0; c < kNetColorEditScriptCharas; ++c) {
        const CTableValue* elements = info.Find(StrFormat("chara%02d", c));
        if (elements == nullptr || !elements->IsArray()) continue;
        // Slots of characters past the store are read by the script but not kept.
        if (c >= kNetworkColorEditCharas) continue;
        const size_t count = std::min<size_t>(elements->Size(), kNetworkColorEditEntries);
        for (size_t e = 0; e < count; ++e) {
            const CTableValue& element = elements->At(e);
            const CTableValue* view = element.Find("ViewNo");
            const int32_t start = int32_t(values_.size());
            // A value is stored even when ViewNo is missing, because the part getters count on the
            // List beginning one past start.
            values_.push_back(view != nullptr && view->GetType() == CTableValue::Type::Integer ? view->AsInt(0) : 0);
            if (const CTableValue* list = element.Find("List"); list != nullptr && list->IsArray())
                for (const CTableValue& item : list->Items()) values_.push_back(item.AsInt(0));
            entries_[size_t(c)][e] = {start, int32_t(values_.size()) - start};
        }
    }
    return 1;
}

const CNetworkColorEditInfo::Entry& CNetworkColorEditInfo::GetEntry(int32_t chara, int32_t element) const
{
    // The shared empty entry has count 0, so the getters built on it return 0 or an empty list for
    // a character outside the store.
    static const Entry kNone;
    return InStore(chara, element) ? entries_[size_t(chara)][size_t(element)] : kNone;
}

int32_t CNetworkColorEditInfo::GetPartValueCount(int32_t chara, int32_t part) const
{
    if (part < 0 || part >= kNetworkColorEditParts) return 0;
    // Part p is element p + 1, so element 0 is never returned as a part. An entry of count 4 gives
    // 3 values, as the first is ViewNo.
    const Entry& entry = GetEntry(chara, part + 1);
    return entry.count > 0 ? entry.count - 1 : 0;
}

int32_t CNetworkColorEditInfo::GetPartValue(int32_t chara, int32_t part, int32_t k) const
{
    if (k < 0 || k >= GetPartValueCount(chara, part)) return 0;
    const Entry& entry = GetEntry(chara, part + 1);
    // Skips ViewNo: with start 1 and k 2 the position is 1 + 1 + 2 = 4.
    const size_t at = size_t(entry.start) + 1 + size_t(k);
    return at < values_.size() ? values_[at] : 0;
}

std::vector<int32_t> CNetworkColorEditInfo::GetPartList(int32_t chara, int32_t part) const
{
    std::vector<int32_t> list;
    const int32_t count = GetPartValueCount(chara, part);
    list.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k) list.push_back(GetPartValue(chara, part, k));
    return list;
}

CNetworkColorEditInfo& GetNetworkColorEditInfo()
{
    static CNetworkColorEditInfo info;
    return info;
}

void LoadNetworkColorEditInfo()
{
    if (!FileExists(kNetColorEditInfoPath)) return;
    const auto whole = ReadWholeFile(kNetColorEditInfoPath);
    if (!whole) return;
    CSqTableSource source;
    // The store is cleared inside Read, so it is touched only after the script has run. A script
    // that runs but leaves no table does empty it.
    if (source.RunText(std::string(whole->text(), whole->size), kNetColorEditScriptName))
        GetNetworkColorEditInfo().Read(source);
}

// ---- avatar palette composer --------------------------------------------------------------------

void CNetworkAvatarPalette::Reset()
{
    colors.Clear();
    builder_.Init();
}

bool CNetworkAvatarPalette::SetSource(CCharaPalette* source)
{
    return builder_.AttachPalette(source);
}

void CNetworkAvatarPalette::SetPartList(int32_t part, const std::vector<int32_t>& indexes)
{
    if (part < 0 || part >= kNetworkColorEditParts) return;
    // Part p is the builder's part p + 1 of colour table 0: only sub-palette 0 takes part colours.
    builder_.lists[0][size_t(part) + 1] = indexes;
}

void CNetworkAvatarPalette::ClearPartList(int32_t part)
{
    if (part < 0 || part >= kNetworkColorEditParts) return;
    builder_.lists[0][size_t(part) + 1].clear();
}

const std::vector<int32_t>& CNetworkAvatarPalette::GetPartListOf(int32_t part) const
{
    static const std::vector<int32_t> kEmpty;
    if (part < 0 || part >= kNetworkColorEditParts) return kEmpty;
    return builder_.lists[0][size_t(part) + 1];
}

void CNetworkAvatarPalette::FillPartLists(const CNetworkColorEditInfo& info, int32_t chara)
{
    // An entry of fewer than two values (ViewNo alone) names no indexes: the part's list is cleared.
    for (int32_t p = 0; p < kNetworkColorEditParts; ++p) {
        const std::vector<int32_t> indexes = info.GetPartList(chara, p);
        if (indexes.empty()) ClearPartList(p);
        else SetPartList(p, indexes);
    }
}

bool CNetworkAvatarPalette::Compose(bool selectBase)
{
    CCharaPalette* source = builder_.GetPaletteSet();
    if (source == nullptr || source->GetCount() <= 0) return false;
    // Without selectBase the stock colours come from the source's current palette. A part equal to
    // the base colour is left out; a part whose colour is that current palette copies the same
    // colours the base gave, so comparing against it instead changes nothing.
    const int32_t base = selectBase ? colors.Get(0) : source->GetNumber();
    builder_.partColours[0] = base;
    // Parts that share the avatar's base colour follow the base chosen above. With colours 1, 2, 1
    // and a current palette of 0, Compose(false) gives base 0, first part 2 and second part 0,
    // where Compose(true) gives 1, 2 and 1.
    for (int32_t p = 1; p < 8; ++p) builder_.partColours[size_t(p)] = colors.Get(p) == colors.Get(0) ? base : colors.Get(p);
    const bool composed = builder_.Compose();
    source->SetPalette(source->GetNumber(), 0);
    return composed;
}

// ---- palette binding ----------------------------------------------------------------------------

void CCharaPaletteBinding::Attach(CNetworkAvatarData* avatar)
{
    // Null keeps the former holder and source. After a new avatar is attached, the palette
    // pointers still show the old rows until Select runs.
    if (avatar == nullptr) return;
    holder = avatar;
    source = &avatar->set.palette;
}

bool CCharaPaletteBinding::Select(int32_t colour)
{
    if (source == nullptr) return false;
    source->SetPalette(colour, 0);
    // The number is read back because a refused colour leaves another one current.
    const int32_t number = source->GetNumber();
    for (int32_t i = 0; i < 8; ++i) {
        const bool none = source->GetCount() <= 0;
        // These point into the source's own rows, so the source must outlive their use.
        palettes[size_t(i)] = none ? nullptr : &source->GetRow(number, i);
        palettes[size_t(i) + 8] = none ? nullptr : &source->GetRow(number, i + 8);
    }
    return true;
}
