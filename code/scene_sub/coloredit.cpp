#include "code/scene_sub/coloredit.h"

#include <algorithm>
#include <string>

#include "code/loadcharaset/sqtablesource.h"
#include "code/loadcharaset/tablesource.h"
#include "librariesandsdks/dxtools/dxfile.h"
#include "librariesandsdks/dxtools/strformat.h"

namespace {

constexpr const char* kInfoPath = "./grpdat/coloredit/coloreditinfo.txt";
constexpr const char* kScriptName = "CColorEdit_LoadInfo";
constexpr int32_t kMaxViews = 5;
constexpr int32_t kMaxPositionSets = 5;
constexpr int32_t kMaxPointsPerSet = 4;
constexpr int32_t kListCount = 4;

int32_t ClampChara(int32_t chara)
{
    return std::clamp(chara, 0, kColorEditCharaCount - 1);
}

}  // namespace

bool CColorEditInfo::LoadFile()
{
    FreeFile();
    if (!FileExists(kInfoPath)) {
        return false;
    }
    if (auto whole = ReadWholeFile(kInfoPath)) {
        file_.assign(whole->text(), whole->text() + whole->size);
    }
    return true;
}

void CColorEditInfo::FreeFile()
{
    file_.clear();
    file_.shrink_to_fit();
}

void CColorEditInfo::Load()
{
    if (!HasFile()) {
        return;
    }
    CSqTableSource source;
    if (source.RunText(std::string(file_.begin(), file_.end()), kScriptName)) {
        Read(source);
    }
}

void CColorEditInfo::Clear()
{
    for (auto& chara : parts_) {
        chara.fill(ColorEditPartRecord{});
    }
    indexPool_.clear();
}

int32_t CColorEditInfo::Read(ITableSource& source)
{
    Clear();
    const CTableValue info = source.GetRootSlot("coloreditinfo");
    if (!info.IsTable()) {
        return 1;
    }
    for (int32_t c = 0; c < kColorEditCharaCount; ++c) {
        const CTableValue* defaults = info.Find(StrFormat("chara%02d_default", c));
        ReadDefaultColors(defaults != nullptr ? *defaults : CTableValue::NullValue(), defaults_[c]);
        const CTableValue* parts = info.Find(StrFormat("chara%02d", c));
        if (parts == nullptr || !parts->IsArray()) {
            continue;
        }
        const size_t count = std::min<size_t>(parts->Size(), kColorEditPartCount);
        for (size_t k = 0; k < count; ++k) {
            ReadPart(parts->At(k), parts_[c][k]);
        }
    }
    return 1;
}

void CColorEditInfo::ReadPart(const CTableValue& part, ColorEditPartRecord& record)
{
    // Swatches: an array of indices, or one value (0 when the key is missing).
    const CTableValue* views = part.Find("ViewNo");
    if (views != nullptr && views->IsArray()) {
        record.viewCount = static_cast<int32_t>(std::min<size_t>(views->Size(), kMaxViews));
        for (int32_t i = 0; i < record.viewCount; ++i) {
            record.views[i] = views->At(i).AsInt(0);
        }
    } else {
        record.viewCount = 1;
        record.views[0] = views != nullptr ? views->AsInt(0) : 0;
    }

    // Guide-line points: the count is the number of non-empty arrays, and sets take the arrays
    // from number 0 on, so a gap leaves a set empty and loses the arrays after it.
    std::array<const CTableValue*, kMaxPositionSets> positions{};
    int32_t positionCount = 0;
    for (int32_t q = 0; q < kMaxPositionSets; ++q) {
        const CTableValue* array = part.Find(StrFormat("Position%d", q));
        if (array != nullptr && array->IsArray()) {
            positions[q] = array;
            positionCount += array->Size() > 0 ? 1 : 0;
        }
    }
    record.positionCount = positionCount;
    for (int32_t q = 0; q < positionCount; ++q) {
        const CTableValue* array = positions[q];
        const int32_t pairs = array != nullptr ? std::min<int32_t>(static_cast<int32_t>(array->Size() / 2), kMaxPointsPerSet) : 0;
        record.pointCount[q] = pairs;
        for (int32_t i = 0; i < pairs; ++i) {
            record.points[q][i] = {array->At(2 * i).AsInt(0), array->At(2 * i + 1).AsInt(0)};
        }
    }

    // Palette-index lists, appended to the shared pool in reading order.
    for (int32_t p = 0; p < kListCount; ++p) {
        const CTableValue* list = part.Find(StrFormat("List_p%d", p));
        if (p == 0 && (list == nullptr || !list->IsArray())) {
            list = part.Find("List");
        }
        record.listStart[p] = static_cast<int32_t>(indexPool_.size());
        record.listLength[p] = 0;
        if (list != nullptr && list->IsArray()) {
            record.listLength[p] = static_cast<int32_t>(list->Size());
            for (const CTableValue& item : list->Items()) {
                indexPool_.push_back(item.AsInt(0));
            }
        }
    }
}

const ColorEditPartRecord& CColorEditInfo::GetRecord(int32_t chara, int32_t element) const
{
    return parts_[ClampChara(chara)][std::clamp(element, 0, kColorEditPartCount - 1)];
}

int32_t CColorEditInfo::GetListItem(int32_t chara, int32_t element, int32_t i, int32_t list) const
{
    if (list < 0 || list >= kListCount) {
        return 0;
    }
    const ColorEditPartRecord& record = GetRecord(chara, element);
    if (i < 0 || i >= record.listLength[list]) {
        return 0;
    }
    return indexPool_[static_cast<size_t>(record.listStart[list] + i)];
}

const CharaColorSlots& CColorEditInfo::GetDefaults(int32_t chara) const
{
    return defaults_[ClampChara(chara)];
}

int32_t ReadDefaultColors(const CTableValue& table, CharaColorSlots& out)
{
    for (ColorRecord& slot : out) {
        slot.fill(0);
    }
    if (!table.IsTable()) {
        return 0;
    }
    for (int32_t s = 0; s < kCustomColorSlotCount; ++s) {
        const CTableValue* colours = table.Find(StrFormat("color%02d", s));
        if (colours == nullptr || !colours->IsArray()) {
            continue;
        }
        const size_t count = std::min<size_t>(colours->Size(), kColorEditPartCount);
        for (size_t k = 0; k < count; ++k) {
            const int32_t value = colours->At(k).AsInt(0);
            out[s][k] = (value >= 0 && value <= kMaxDefaultColor) ? value : 0;
        }
    }
    return 1;
}

CColorEditInfo& GetColorEditInfo()
{
    static CColorEditInfo info;
    return info;
}

bool LoadColorEditInfoFile()
{
    return GetColorEditInfo().LoadFile();
}

void LoadColorEditInfo()
{
    GetColorEditInfo().Load();
}

void FreeColorEditInfoFile()
{
    GetColorEditInfo().FreeFile();
}

void CCustomColorTable::ResetAll(const CColorEditInfo& info)
{
    for (int32_t c = 0; c < kColorEditCharaCount; ++c) {
        slots_[c] = info.GetDefaults(c);
    }
    ClearLastCharaBase();
}

void CCustomColorTable::ResetChara(const CColorEditInfo& info, int32_t chara)
{
    slots_[ClampChara(chara)] = info.GetDefaults(chara);
}

void CCustomColorTable::ResetSlot(const CColorEditInfo& info, int32_t chara, int32_t slot)
{
    const int32_t s = std::clamp(slot, 0, kCustomColorSlotCount - 1);
    slots_[ClampChara(chara)][s] = info.GetDefaults(chara)[s];
}

void CCustomColorTable::ClearLastCharaBase()
{
    slots_[kColorEditCharaCount - 1][0][0] = 0;
}

const ColorRecord& CCustomColorTable::GetSlot(int32_t chara, int32_t slot) const
{
    return slots_[ClampChara(chara)][std::clamp(slot, 0, kCustomColorSlotCount - 1)];
}

CCustomColorTable& GetCustomColorTable()
{
    static CCustomColorTable table;
    return table;
}

void ResetCustomColors()
{
    GetCustomColorTable().ResetAll(GetColorEditInfo());
}

void ResetCustomColorsOfChara(int32_t chara)
{
    GetCustomColorTable().ResetChara(GetColorEditInfo(), chara);
}

void ResetCustomColorSlot(int32_t chara, int32_t slot)
{
    GetCustomColorTable().ResetSlot(GetColorEditInfo(), chara, slot);
}
