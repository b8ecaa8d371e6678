/*
 * Moves a talk character on and off the screen and changes its face. Numeric codes become places
 * first: an entry path gives a start and an end, an exit kind gives a target, and a flip rule is
 * worked out from the end place. CTalkChara hands these to the eased motion of its picture, while
 * the emotion motion runs beside it and shifts only the drawing. Delayed faces count down in
 * Update, so it has to be called for them to appear. An exit marks the character for release; an
 * entrance or a successful face change takes the mark back.
 */
#include "code/talk/talkchara.h"

#include <array>

#include "code/talk/talkconfig.h"

namespace {


struct EntryPath {
    int32_t code;
    // Stage codes of the start for side 0 and 1 (-1: the current x), standing kinds of the end.
    std::array<int32_t, 2> start;
    // Numbered by TalkStandPlace, not by TalkStagePlace as the start is: a 2 is the left back
    // place here, but the left outside back place there.
    std::array<int32_t, 2> end;
};
// The entry codes for the character's own side; each code one above (where listed) mirrors.
constexpr std::array<EntryPath, 12> kEntryPaths{{
    {1, {0, 1}, {0, 1}},
    {3, {2, 3}, {2, 3}},
    {11, {10, 11}, {0, 1}},
    {21, {10, 11}, {2, 3}},
    {31, {12, 13}, {0, 1}},
    {40, {0, 1}, {4, 4}},
    {42, {4, 4}, {0, 1}},
    {44, {4, 4}, {4, 4}},
    {45, {0, 1}, {5, 6}},
    {50, {-1, -1}, {0, 1}},
    {52, {-1, -1}, {4, 4}},
    {53, {-1, -1}, {5, 6}},
}};
// The codes that have a mirrored twin one above them.
bool HasMirror(int32_t code) { return code != 44 && code != 52; }

// The stage places of the entry paths' starts and the exits' targets, by the numbers the paths
// and the exit kinds give; the outside places keeping the offset follow a character off the
// screen from wherever it stands.
enum class TalkStagePlace : int32_t {
    LeftOutside = 0,
    RightOutside = 1,
    LeftOutsideBack = 2,
    RightOutsideBack = 3,
    Centre = 4,
    LeftStanding = 10,
    RightStanding = 11,
    LeftBack = 12,
    RightBack = 13,
    LeftOutsideKeepingOffset = 20,
    RightOutsideKeepingOffset = 21,
};
// The standing places the entry paths end at.
enum class TalkStandPlace : int32_t {
    LeftStanding = 0,
    RightStanding = 1,
    LeftBack = 2,
    RightBack = 3,
    Centre = 4,
    CentreLeft = 5,
    CentreRight = 6,
};
// The exit kinds of "@CHARA_OUT@": stay, or leave to the own or the other side's outside place,
// its back outside place, or its outside place keeping the offset.
enum class TalkExitKind : int32_t {
    Stay = 0,
    OwnOutside = 1,
    OtherOutside = 2,
    OwnOutsideBack = 3,
    OtherOutsideBack = 4,
    OwnOutsideKeepingOffset = 5,
    OtherOutsideKeepingOffset = 6,
};
// The flip rules of the entrance and exit patterns.
enum class TalkFlipRuleKind : int32_t { Keep = 0, FlipOnRight = 1, FlipOnLeft = 2, Flip = 4 };

void SetStagePosition(TalkStagePlace place, int32_t& x, int32_t& y) { GetTalkStagePosition(int32_t(place), x, y); }

// The place on the own side (0 left, 1 right) of the left one of a pair of places.
TalkStagePlace SidePlace(TalkStagePlace left, int32_t side) { return TalkStagePlace(int32_t(left) + side); }

}  // namespace

// x is input as well as output: codes 20 and 21 measure from the x passed in, so the caller must
// set it first. An unknown code leaves x alone but still puts y on the base line.
void GetTalkStagePosition(int32_t code, int32_t& x, int32_t& y)
{
    y = GetTalkPosBaseY();
    switch (TalkStagePlace(code)) {
    case TalkStagePlace::LeftOutside: x = GetTalkPosX_LeftOutside(); return;
    case TalkStagePlace::RightOutside: x = GetTalkPosX_RightOutside(); return;
    case TalkStagePlace::LeftOutsideBack: x = GetTalkPosX_LeftOutsideBack(); return;
    case TalkStagePlace::RightOutsideBack: x = GetTalkPosX_RightOutsideBack(); return;
    // The fixed screen centre, whereas standing kind 4 asks GetTalkPosX_Centre(). Entry code 44
    // starts here and ends there, so it travels only if the two differ.
    case TalkStagePlace::Centre: x = kTalkScreenCentreX; return;
    case TalkStagePlace::LeftStanding: x = GetTalkPosX_LeftStanding(); return;
    case TalkStagePlace::RightStanding: x = GetTalkPosX_RightStanding(); return;
    case TalkStagePlace::LeftBack: x = GetTalkPosX_LeftBack(); return;
    case TalkStagePlace::RightBack: x = GetTalkPosX_RightBack(); return;
    case TalkStagePlace::LeftOutsideKeepingOffset:
        // A character 30 pixels right of the left standing place ends 30 pixels right of the left
        // outside place.
        x = GetTalkPosX_LeftOutside() + (x - GetTalkPosX_LeftStanding());
        return;
    case TalkStagePlace::RightOutsideKeepingOffset:
        x = GetTalkPosX_RightOutside() + (x - GetTalkPosX_RightStanding());
        return;
    default: return;
    }
}

void GetTalkStandPosition(int32_t kind, int32_t& x, int32_t& y)
{
    y = GetTalkPosBaseY();
    switch (TalkStandPlace(kind)) {
    case TalkStandPlace::LeftStanding: x = GetTalkPosX_LeftStanding(); return;
    case TalkStandPlace::RightStanding: x = GetTalkPosX_RightStanding(); return;
    case TalkStandPlace::LeftBack: x = GetTalkPosX_LeftBack(); return;
    case TalkStandPlace::RightBack: x = GetTalkPosX_RightBack(); return;
    case TalkStandPlace::Centre: x = GetTalkPosX_Centre(); return;
    case TalkStandPlace::CentreLeft: x = GetTalkPosX_CentreLeft(); return;
    case TalkStandPlace::CentreRight: x = GetTalkPosX_CentreRight(); return;
    default: return;
    }
}

// x and y come in as the current position and go out as the start of the path. With an unknown
// code they stay as they were, the end equals them and the result is false.
bool GetTalkEntryPath(int32_t side, int32_t code, int32_t& x, int32_t& y, int32_t& endX, int32_t& endY)
{
    endX = x;
    endY = y;
    // Code 0 enters on the spot: start and end are both the current position.
    if (code == 0) return true;
    for (const EntryPath& path : kEntryPaths) {
        const bool own = code == path.code;
        // Codes 44 and 52 have no twin because 45 and 53 are paths of their own; without the check
        // 45 would match the path of 44 first.
        const bool mirrored = HasMirror(path.code) && code == path.code + 1;
        if (!own && !mirrored) continue;
        // Mirroring swaps the side. Code 2 on side 0 is the twin of code 1, so s is 1: it starts
        // at the right outside place and ends at the right standing place.
        const size_t s = size_t((side == 1) != mirrored ? 1 : 0);
        if (path.start[s] >= 0) GetTalkStagePosition(path.start[s], x, y);
        GetTalkStandPosition(path.end[s], endX, endY);
        // The start takes the end's height, so entrances by path run level even if the character
        // stood at another height.
        y = endY;
        return true;
    }
    return false;
}

bool GetTalkExitTarget(int32_t side, int32_t kind, int32_t x, int32_t y, int32_t& outX, int32_t& outY)
{
    // Set before the switch, since the kinds keeping the offset read the current x from outX, and
    // Stay returns these values unchanged.
    outX = x;
    outY = y;
    // Every side value other than 1 counts as left.
    const int32_t own = side == 1 ? 1 : 0;
    const int32_t other = 1 - own;
    switch (TalkExitKind(kind)) {
    case TalkExitKind::Stay: return true;
    case TalkExitKind::OwnOutside:
        SetStagePosition(SidePlace(TalkStagePlace::LeftOutside, own), outX, outY);
        return true;
    case TalkExitKind::OtherOutside:
        SetStagePosition(SidePlace(TalkStagePlace::LeftOutside, other), outX, outY);
        return true;
    case TalkExitKind::OwnOutsideBack:
        SetStagePosition(SidePlace(TalkStagePlace::LeftOutsideBack, own), outX, outY);
        return true;
    case TalkExitKind::OtherOutsideBack:
        SetStagePosition(SidePlace(TalkStagePlace::LeftOutsideBack, other), outX, outY);
        return true;
    case TalkExitKind::OwnOutsideKeepingOffset:
        SetStagePosition(SidePlace(TalkStagePlace::LeftOutsideKeepingOffset, own), outX, outY);
        return true;
    case TalkExitKind::OtherOutsideKeepingOffset:
        SetStagePosition(SidePlace(TalkStagePlace::LeftOutsideKeepingOffset, other), outX, outY);
        return true;
    default: return false;
    }
}

// Maps a front or back place to the standing place of the same half. The match is exact, so a
// character between places or at the centre gives false and leaves out untouched.
bool GetTalkStandardPosition(int32_t x, int32_t& out)
{
    if (x < kTalkScreenCentreX && (x == GetTalkPosX_LeftFront() || x == GetTalkPosX_LeftBack())) {
        out = GetTalkPosX_LeftStanding();
        return true;
    }
    if (x > kTalkScreenCentreX && (x == GetTalkPosX_RightFront() || x == GetTalkPosX_RightBack())) {
        out = GetTalkPosX_RightStanding();
        return true;
    }
    return false;
}

// Shares out the front and back places of one side between two characters: x is the place of one
// and is changed in place, target is compared as the place of the other. otherX is written only
// when otherMoves comes back true.
bool ResolveTalkFocusSwap(int32_t& x, int32_t target, bool& otherMoves, int32_t& otherX)
{
    otherMoves = false;
    struct Side {
        int32_t standing, front, back;
    };
    const Side left{GetTalkPosX_LeftStanding(), GetTalkPosX_LeftFront(), GetTalkPosX_LeftBack()};
    const Side right{GetTalkPosX_RightStanding(), GetTalkPosX_RightFront(), GetTalkPosX_RightBack()};
    const Side* side = nullptr;
    // The first match wins, standing places before back and front ones and left before right,
    // which settles the case of two places sharing an x.
    for (const auto& [candidate, value] : {std::pair{&left, left.standing}, std::pair{&right, right.standing},
                                           std::pair{&left, left.back}, std::pair{&right, right.back},
                                           std::pair{&left, left.front}, std::pair{&right, right.front}}) {
        if (x == value) {
            side = candidate;
            break;
        }
    }
    if (side == nullptr) return false;
    const auto otherTo = [&](int32_t place) {
        otherMoves = true;
        otherX = place;
    };
    // From the standing place x gives way to the target: both standing sends x to the front and
    // the other to the back, a target at the back sends x to the front, and one at the front sends
    // x to the back.
    if (x == side->standing) {
        if (target == side->standing) {
            x = side->front;
            otherTo(side->back);
        } else if (target == side->back) {
            x = side->front;
        } else if (target == side->front) {
            x = side->back;
        } else {
            return false;
        }
    } else if (x == side->back) {
        if (target == side->standing || target == side->back) otherTo(side->front);
    } else if (target == side->standing || target == side->front) {
        otherTo(side->back);
    }
    return true;
}

// Gives -1 for no change, otherwise 1 for flipped and 0 for not. The side is judged by where the
// move ends, and the exact centre counts as right.
int32_t TalkFlipRule(int32_t rule, int32_t endX)
{
    switch (TalkFlipRuleKind(rule)) {
    case TalkFlipRuleKind::Keep: return -1;
    case TalkFlipRuleKind::FlipOnRight: return endX >= kTalkScreenCentreX ? 1 : 0;
    case TalkFlipRuleKind::FlipOnLeft: return endX < kTalkScreenCentreX ? 1 : 0;
    case TalkFlipRuleKind::Flip: return 1;
    default: return 0;
    }
}

void CTalkChara::Reset()
{
    Release();
    Clear();
    delayTimer = -1;
    delayedFace = 0;
}

void CTalkChara::Release()
{
    // A timer left running would still end in Update and call ChangeFace on the released
    // character.
    delayTimer = -1;
    delayedFace = 0;
    CTalkCharaCGObject::Release();
}

void CTalkChara::Update()
{
    // Runs first, so that a face loaded in this frame already has its emotion and motion stepped.
    StepDelayedFace(true);
    if (HasTexture()) emotion.Update();
    CTalkCharaCGObject::Update();
}

void CTalkChara::Draw(int32_t dx, int32_t dy)
{
    // The emotion offset is added only here and never stored in the position, so dropping an
    // emotion midway leaves the character at its true place.
    picture.Draw(dx + emotion.offsetX, dy + emotion.offsetY);
}

bool CTalkChara::IsActive() const { return HasTexture() && (emotion.IsRunning() || IsMoving()); }

bool CTalkChara::ChangeFace(int32_t chara, int32_t face, int32_t delayed, int32_t delay)
{
    // A character without a picture starts from defaults; one already shown keeps its position,
    // motion and colours through a face change.
    if (!HasTexture()) {
        picture.position.mode = TalkTweenRun::kIdle;
        picture.position.x = picture.position.y = 0;
        emotion = CTalkTurnMotion{};
        picture.colour = {255, 255, 255};
        picture.multiplier = {256, 256, 256};
        picture.priority = kFrontPriority;
    }
    // Drops any earlier delayed face. This also stops the timer when StepDelayedFace calls in with
    // it at 0; otherwise the face would fire again on every update.
    delayTimer = -1;
    delayedFace = 0;
    if (delayed >= 0 && delay >= 0) {
        delayedFace = delayed;
        delayTimer = delay;
        // Only a delayed face was asked for, so the present picture stays until the timer ends.
        if (face < 0) return true;
    }
    if (!LoadFace(chara, face)) return false;
    releaseWhenDone = false;
    return true;
}

// A -1 keeps the current character or face. A face number is ignored while no character is set.
bool CTalkChara::LoadFace(int32_t chara, int32_t face)
{
    bool changed = false;
    if (chara != -1 && chara != charaId) {
        charaId = chara;
        // The old character's face number must not carry over when the new one comes without a
        // face.
        faceNumber = -1;
        changed = true;
    }
    if (face != -1 && face != faceNumber && charaId != -1) {
        faceNumber = face;
        changed = true;
    }
    // Asking again for the ids already held reads no file; the result only tells whether a picture
    // is there.
    if (!changed) return HasTexture();
    // The ids survive a failed load, so that the next face of the same character tries again.
    const int32_t keepChara = charaId, keepFace = faceNumber;
    const bool loaded = LoadPicture(MakeFacePath(charaId, faceNumber));
    charaId = keepChara;
    faceNumber = keepFace;
    return loaded;
}

// A delay of 2 counts 2, 1, 0 and changes the face on the third update; a delay of 0 changes it on
// the first. With run false the rest of the wait is skipped.
void CTalkChara::StepDelayedFace(bool run)
{
    if (delayTimer < 0) return;
    if (!run) delayTimer = 0;
    if (delayTimer == 0) {
        ChangeFace(-1, delayedFace, -1, -1);
        return;
    }
    --delayTimer;
}

bool CTalkChara::StartEmotionMove(int32_t side, int32_t kind)
{
    emotion.Start(side, kind);
    return true;
}

bool CTalkChara::MoveIn(int32_t code, const CTalkCharaInParam& param)
{
    // Cleared before the code is checked, so even an unknown code ends a running emotion.
    emotion = CTalkTurnMotion{};
    int32_t x = picture.position.x, y = picture.position.y, endX = 0, endY = 0;
    if (!GetTalkEntryPath(param.side, code, x, y, endX, endY)) return false;
    // Fades in from 0 unless cutFlag is set, which shows the character fully from the first frame.
    StartMotionEaseOut(TalkPictureShiftV::kNone, x, endY, endX, endY, param.cutFlag != 0 ? 255 : 0, 255, TalkFadeTimeFrames(param.timeCode),
                       TalkFlipRule(param.flipRule, endX), -1);
    releaseWhenDone = false;
    return true;
}

bool CTalkChara::MoveOut(int32_t kind, const CTalkCharaOutParam& param)
{
    emotion = CTalkTurnMotion{};
    const int32_t x = picture.position.x, y = picture.position.y;
    int32_t endX = 0, endY = 0;
    if (!GetTalkExitTarget(param.side, kind, x, y, endX, endY)) return false;
    // endAlphaFlag keeps the character opaque on its way out; otherwise it fades to 0, which for
    // Stay means fading on the spot.
    StartMotionEaseIn(TalkPictureShiftV::kNone, x, y, endX, endY, 255, param.endAlphaFlag != 0 ? 255 : 0, TalkFadeTimeFrames(param.timeCode),
                      TalkFlipRule(param.flipRule, endX), -1);
    releaseWhenDone = true;
    return true;
}
