#include "code/scene/networkmenucs/networkresultentries.h"

void CNetworkResultEntry::Set(const std::array<int32_t, kValues>& entryValues, const CNetworkCardTitle& entryTitle,
                              int32_t entryTitleValue, const CNetworkCharaRecord& entryChara, int32_t entryLastValue)
{
    values = entryValues;
    title = entryTitle;
    titleValue = entryTitleValue;
    chara = entryChara;
    lastValue = entryLastValue;
}

void CNetworkResultEntryList::Reset()
{
    ResetEntries();
    ownValue_ = 0;
    ownChara_.Clear();
    link_ = nullptr;
}

void CNetworkResultEntryList::ResetEntries()
{
    for (CNetworkResultEntry& entry : entries_) entry.Clear();
    count_ = 0;
}

bool CNetworkResultEntryList::Append(const CNetworkResultEntry& entry)
{
    if (count_ >= kCapacity) return false;
    entries_[size_t(count_++)] = entry;
    return true;
}

void CNetworkResultEntryList::SetOwn(int32_t value, const CNetworkCharaRecord& chara)
{
    ownValue_ = value;
    ownChara_ = chara;
}

const CNetworkResultEntry* CNetworkResultEntryList::Entry(int32_t index) const
{
    return index >= 0 && index < count_ ? &entries_[size_t(index)] : nullptr;
}

void CNetworkResultListView::Attach(const CNetworkResultEntryList* source)
{
    list_->Reset();
    source_ = source;
    list_->SetLink(source != nullptr ? static_cast<const void*>(source) : static_cast<const void*>(list_.get()));
}

void CNetworkResultListView::Reset()
{
    source_ = nullptr;
    list_->Reset();
}
