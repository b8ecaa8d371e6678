#include "code/scene/networkmenucs/ranking/profileboardpair.h"

void CNetworkProfileBoardPanel::Setup(int32_t boardOwner, const CNetworkCharaValueList* source)
{
    Clear();
    owner = boardOwner;
    list.SetValueList(source);
}

void CNetworkProfileBoardPanel::Clear()
{
    avatar.Release();
    list.Clear();
}

void CNetworkProfileBoardPair::Setup(int32_t boardOwner, const CNetworkCharaCountList* source, const void* boardData)
{
    Clear();
    owner = boardOwner;
    data = boardData;
    // A count list of kind 1, 335 px high; without a source it stays empty and shows no caption.
    list.SetCountList(source);
}

void CNetworkProfileBoardPair::Clear()
{
    owner = 0;
    ClearKeepOwner();
}

void CNetworkProfileBoardPair::ClearKeepOwner()
{
    data = nullptr;
    for (CNetworkAvatar& figure : figures) figure.Release();
    selection = -1;
    list.Clear();
}
