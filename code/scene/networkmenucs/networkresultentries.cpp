/*
 * Keeps found entries in a fixed array whose first count_ slots are the ones held, and ties a
 * view's own list to its source. Attaching copies no entries; they are appended separately.
 */
#include "code/scene/networkmenucs/networkresultentries.h"

void CNetworkResultEntryList::Reset()
{
    ResetEntries();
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

const CNetworkResultEntry* CNetworkResultEntryList::Entry(int32_t index) const
{
    return index >= 0 && index < count_ ? &entries_[size_t(index)] : nullptr;
}

void CNetworkResultListView::Attach(const CNetworkResultEntryList* source)
{
    list_->Reset();
    source_ = source;
    // Set after the reset, which would otherwise put the link back to null.
    list_->SetLink(source != nullptr ? static_cast<const void*>(source) : static_cast<const void*>(list_.get()));
}

void CNetworkResultListView::Reset()
{
    source_ = nullptr;
    list_->Reset();
}
