// The figures on a player-match room's floor: a member token for each member (the member's icon
// with a talk bubble, an owner mark and an entrance flash, walking between fixed points) and a
// floor character for each of the two fighting sides (the full battle sprite walking to its place
// and turning toward where it goes). The room screen owns them, steps them once a frame and draws
// the tokens sorted by their y.
#pragma once

#include <array>
#include <cstdint>

#include "code/scene/networkmenucs/netplayerlistparts.h"
#include "code/scene/networkmenucs/resources/chara/netcharaslots.h"
#include "code/scene_sub/netwidgets/neteffects.h"
#include "code/scene_sub/netwidgets/posmover.h"

struct RoomFigurePoint {
    int32_t x, y;
};
// The members' points 0-10; a token's mirror point for member i is point 10 - i.
inline constexpr std::array<RoomFigurePoint, 11> kRoomMemberPoints = {{
    {910, 540}, {1010, 540}, {640, 483}, {583, 402}, {501, 458}, {444, 377},
    {362, 433}, {305, 352}, {222, 408}, {166, 327}, {83, 383},
}};
// The two fighting sides' places and the way each faces at rest (0 right, 1 left).
inline constexpr std::array<RoomFigurePoint, 2> kRoomFloorCharacterPoints = {{{784, 575}, {1136, 575}}};
inline constexpr std::array<int32_t, 2> kRoomFloorRestingFacing = {0, 1};

class CRoomMemberIcon {
public:
    static constexpr int32_t kIconSize = 80, kIconColumns = 6;
    static constexpr float kFullBright = 255.0f, kDimmed = 150.0f;
    static constexpr int32_t kFadeFrames = 5;

    CRoomMemberIcon();

    // Nothing for the number it shows already (its fades are not restarted).
    void Set(int32_t iconNumber, bool isOwner);
    // Dims the icon and shows the bubble while highlighted; brightens and hides while not.
    void Update(bool highlight);
    void Draw(int32_t x, int32_t y, int32_t layer);
    void Clear();
    // The sheet cell of an icon number; false for numbers that have no cell (20 and outside 0-24).
    [[nodiscard]] static bool IconCell(int32_t iconNumber, int32_t& cellX, int32_t& cellY);

    bool shown = false;
    int32_t icon = -1;
    bool owner = false;
    bool settled = false;
    bool wanted = false;
    // Icon brightness 255 to 150, and the talk bubble's alpha 0 to 255.
    CPosMover dimming;
    CPosMover bubble;
    CNetworkMenuEffect entrance;

private:
    friend class CRoomMemberToken;
    void DrawParts(int32_t x, int32_t y, int32_t iconLayer, int32_t markLayer, int32_t effectLayer);
};

class CRoomMemberToken {
public:
    enum : int32_t { kInactive = 0, kToPoint = 1, kToMirror = 2 };
    static constexpr int32_t kPointCount = int32_t(kRoomMemberPoints.size());

    CRoomMemberToken() { Reset(); }

    void Set(int32_t iconNumber, bool isOwner, bool startAtMirror, int32_t newValue, int32_t newSide, int32_t newIndex,
             int32_t newPointIndex);
    void GoToPoint(int32_t point);
    void GoToMirror(int32_t member);
    // Places the token on a member point at once.
    void PlaceAtPoint(int32_t point);
    void Update(bool highlight, const CRoomSideEntries& room);
    void ShowReady(int32_t forSide);
    void ClearReady() { ready = false; }
    void SetSide(int32_t newSide) { side = newSide; }
    // The slide-in flash of the icon at a member point.
    void PlayEntrance(int32_t point);
    void Draw(int32_t layer, bool showPlates);
    void Reset();
    [[nodiscard]] int32_t X() const { return int32_t(position.x); }
    [[nodiscard]] int32_t Y() const { return int32_t(position.y); }

    int32_t state = kInactive;
    bool shown = false;
    bool facingLeft = false;
    int32_t side = -1;
    int32_t value = -1;
    int32_t index = -1;
    int32_t pointIndex = -1;
    bool ready = false;
    CRoomMemberIcon iconPart;
    CPointMover position;
    CNetworkReadyEffect readyEffect;
    CNetworkPlayerListParts memberPart;

private:
    // Every field but the icon part and the ready flash.
    void ClearFields();
    void StepPosition();
};

// The point a member queued at position `member` stands on: the member points counted from the
// last one backwards; -1 past them.
[[nodiscard]] int32_t RoomMirrorPoint(int32_t member);

class CRoomFloorCharacter {
public:
    // Motion list indexes.
    enum : int32_t { kMotionStand = 0, kMotionWalk = 4 };
    // The figure's motion states: not shown yet; on its feet (standing or walking); the two timed
    // motions that end in standing; the ready motion; and the state the owner sets to have the
    // figure stand once it stops. The fighter requests of the room floor use the same numbers.
    enum : int32_t {
        kNoMotion = 0,
        kOnFeet = 1,
        kFirstTimedMotion = 2,
        kSecondTimedMotion = 3,
        kReadyMotion = 4,
        kStandOnStop = 5,
    };

    CRoomFloorCharacter() { Reset(); }

    void Set(int32_t chara, bool idle, const CNetworkCharaRecord& look, int32_t newValue, int32_t newIndex);
    void Update(const CRoomSideEntries& room);
    // Places the figure on a fighter place at once.
    void PlaceAtPoint(int32_t point);
    void Stand();
    void Walk();
    void Motion1();
    void Motion2();
    void Motion3();
    void SetIdle(int32_t newValue);
    void SetActive(int32_t newValue, int32_t newIndex);
    // The character on its layer, its side label on the panel layer.
    void Draw(int32_t layer, int32_t panelLayer, const CRoomSideEntries& room);
    void Reset();

    int32_t set = 0;
    int32_t motionState = 0;
    bool active = false;
    int32_t facing = 0;
    int32_t index = -1;
    int32_t value = -1;
    int32_t countdown = -1;
    int32_t idle = 1;
    CNetworkCharaSlots character;
    CPointMover position;
    CNetworkPlayerListParts memberPart;

private:
    void StepPosition();
    void StepCountdown();
};
