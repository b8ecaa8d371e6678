// One row of the online room lists: the selection cursor, the owner's status icons, line quality,
// rank icon and name, the room name and the member count. Rows stand 100 pixels apart; the cursor
// is placed apart from the row so that a list can move them with different movers.
#pragma once

#include <cstdint>
#include <string>

#include "code/panimanager/pani_frame.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"

struct CNetworkRoomListRowData {
    int32_t statusKind = 0;
    int32_t secondStatus = 0;
    int32_t connection = -1;  // the line's round trip, -1 none
    bool dim = false;
    // The owner: shown with its rank icon when known.
    bool ownerValid = false;
    int32_t rankGrade = -1;
    int32_t rankStep = -1;
    std::string ownerName;
    // The owner's avatar: character (-1 none) and look.
    int32_t avatarCharacter = -1;
    CNetworkCharaRecord avatarLook;
    std::string roomName;
    int32_t members = 0;
    int32_t memberLimit = 0;
    bool cursorOn = false;
};

class CNetworkRoomListRow {
public:
    static constexpr int32_t kRowLayer = 103, kCursorLayer = 102;
    static constexpr uint32_t kDimTint = 0xFF646464u, kWhite = 0xFFFFFFFFu;

    CNetworkRoomListRow() = default;
    ~CNetworkRoomListRow() { Release(); }
    CNetworkRoomListRow(const CNetworkRoomListRow&) = delete;
    CNetworkRoomListRow& operator=(const CNetworkRoomListRow&) = delete;

    // The cursor's two animations from the online menu's cursor frames.
    void LoadCursor();
    void Release();
    void UpdateCursor();
    void Draw(int32_t cursorX, int32_t rowX, int32_t cursorY, int32_t rowIndex, const CNetworkRoomListRowData& row);
    // The member count as the row shows it.
    [[nodiscard]] static std::string MemberText(int32_t members, int32_t limit);

    CPaniData_AnimeManager cursor;
    bool cursorLoaded = false;
    CNetworkAvatar avatar;

private:
    void DrawCursor(int32_t x, int32_t y, bool on, bool dim);
    static void DrawName(int32_t x, int32_t y, const std::string& name);
};
