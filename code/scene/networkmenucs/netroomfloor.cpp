/*
 * Moves and draws the room's figures: member tokens, each with an icon that fades and marks that
 * sit on it, and the larger floor characters standing on the two side places. Set gives a figure
 * its data, the walking and motion calls choose a target or state, Update advances one step, and
 * Draw only reads the result. Tokens and characters both take whole-pixel changes in x between two
 * steps to decide which way they face. Both also pass the room's side entries on to their label
 * part, so Update needs the current entries.
 */
#include "code/scene/networkmenucs/netroomfloor.h"

#include "code/scene/charaselect/charaspritesurface.h"
#include "code/scene/networkmenucs/resources/chara/netavatarreflection.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/nethelpicon.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr uint32_t kFloorWhite = 0xFFFFFFFFu;
// The member icons stand on the network table sheet, the fighters' plates on the room icon sheet.
constexpr auto kMemberIconSheet = CNetworkMenuResourceData::kTable;
constexpr auto kPlateSheet = CNetworkMenuResourceData::kRoomIcons;
// The ready flash is built from the window animations.
constexpr int32_t kFloorWindowSlot = 4;
// The entrance flash is built from the menu's main animations.
constexpr int32_t kFloorMenuSlot = 1;

void FloorRect(D3DTEX_ST* texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, uint32_t colour,
               int32_t layer)
{
    // A sheet that is not there is skipped. The width and height are passed twice, for source and
    // target, so cells are drawn at their own size.
    if (texture == nullptr) return;
    DrawTextureRect(nullptr, texture, x, y, w, h, sx, sy, w, h, colour, 0, layer, true);
}

uint32_t FloorGrey(int32_t level, int32_t alpha)
{
    // Level 128 with alpha 255 gives 0xFF808080; the masks keep each number within its own byte.
    const uint32_t g = uint32_t(level) & 0xFFu;
    return (uint32_t(alpha) & 0xFFu) << 24 | g << 16 | g << 8 | g;
}

bool PointValid(int32_t point)
{
    return point >= 0 && point < CRoomMemberToken::kPointCount;
}

bool FloorSideValid(int32_t side)
{
    return side == 0 || side == 1;
}

}  // namespace

int32_t RoomMirrorPoint(int32_t member)
{
    // Member 0 gets the last point and the last member gets point 0. A member of -1 or of
    // kPointCount falls just outside the points and gives -1.
    const int32_t point = CRoomMemberToken::kPointCount - 1 - member;
    return PointValid(point) ? point : -1;
}

// ---- member icon --------------------------------------------------------------------------------

CRoomMemberIcon::CRoomMemberIcon()
{
    Clear();
}

void CRoomMemberIcon::Clear()
{
    dimming.Clear();
    bubble.Clear();
    entrance.Release();
    shown = false;
    // With -1 here the next Set takes up any real icon number, even the one shown before.
    icon = -1;
    owner = settled = wanted = false;
}

void CRoomMemberIcon::Set(int32_t iconNumber, bool isOwner)
{
    // A repeated number keeps the running fades, the highlight and the owner mark as they are, so
    // calling this again does not restart anything.
    if (iconNumber == icon) return;
    icon = iconNumber;
    shown = true;
    owner = isOwner;
    settled = wanted = false;
    // Both fades wait at their starts until the highlight turns on.
    dimming.Start(kFullBright, kDimmed, kFadeFrames, 1.0f);
    bubble.Start(0.0f, 255.0f, kFadeFrames, 1.0f);
}

void CRoomMemberIcon::Update(bool highlight)
{
    if (!shown) return;
    if (wanted != highlight) {
        if (highlight) {
            dimming.Restart();
            bubble.Restart();
        } else {
            dimming.StartReturn();
            bubble.StartReturn();
        }
        // Keeps the two flags different so the fades below go on running. If the highlight goes
        // off in the middle of fading in, settled becomes true and wanted false; without this line
        // both would be false and the fades would stop halfway.
        settled = wanted;
        wanted = highlight;
    }
    if (wanted != settled) {
        dimming.Update();
        bubble.Update();
        // The dimming answers for both fades, since they are started together with the same number
        // of frames.
        if (dimming.IsDone()) settled = wanted;
    }
    // Runs apart from the fades, so an entrance plays on an icon whose highlight never changes.
    if (entrance.loaded && entrance.active) entrance.Update();
}

bool CRoomMemberIcon::IconCell(int32_t iconNumber, int32_t& cellX, int32_t& cellY)
{
    // Icon 20 has no picture; the sheet holds 0-19 and 21-24.
    if (iconNumber < 0 || iconNumber > 24 || iconNumber == 20) return false;
    // The cells run left to right and then down, so icon kIconColumns is the first of the second
    // row. When the number has no picture the two outputs are left untouched.
    cellX = (iconNumber % kIconColumns) * kIconSize;
    cellY = (iconNumber / kIconColumns) * kIconSize;
    return true;
}

void CRoomMemberIcon::DrawParts(int32_t x, int32_t y, int32_t iconLayer, int32_t markLayer, int32_t effectLayer)
{
    int32_t cellX = 0, cellY = 0;
    if (shown && IconCell(icon, cellX, cellY)) {
        const uint32_t grey = FloorGrey(int32_t(dimming.position), 255);
        // Half the size is taken off so that x and y name the icon's middle.
        FloorRect(GetNetworkMenuResourceData().GetTexture(kMemberIconSheet), x - kIconSize / 2, y - kIconSize / 2,
                  kIconSize, kIconSize, cellX, cellY, grey, iconLayer);
    }
    D3DTEX_ST* parts = GetNetworkPartsTexture();
    const int32_t bubbleAlpha = int32_t(bubble.position);
    // The bubble's fade goes into the top byte over white; at 0 there is nothing to see and the
    // draw is skipped.
    if (bubbleAlpha > 0) FloorRect(parts, x - 16, y - 50, 32, 32, 224, 96, uint32_t(bubbleAlpha) << 24 | 0xFFFFFFu, markLayer);
    if (owner) FloorRect(parts, x - 24, y + 25, 48, 32, 128, 128, kFloorWhite, markLayer);
    if (entrance.loaded && entrance.active) entrance.Draw(effectLayer);
}

void CRoomMemberIcon::Draw(int32_t x, int32_t y, int32_t layer)
{
    DrawParts(x, y, layer, layer + 1, layer);
}

// ---- member token -------------------------------------------------------------------------------

void CRoomMemberToken::ClearFields()
{
    // The ready effect is left loaded here and only Reset releases it, so a token set again for
    // the same side can reuse its animation.
    state = kInactive;
    shown = false;
    facingLeft = false;
    side = value = index = pointIndex = -1;
    ready = false;
    position.Reset();
    memberPart.Clear();
}

void CRoomMemberToken::Reset()
{
    ClearFields();
    iconPart.Clear();
    readyEffect.Release();
}

void CRoomMemberToken::Set(int32_t iconNumber, bool isOwner, bool startAtMirror, int32_t newValue, int32_t newSide,
                           int32_t newIndex, int32_t newPointIndex)
{
    // The icon part is not cleared: the same icon number keeps its fades.
    ClearFields();
    shown = true;
    iconPart.Set(iconNumber, isOwner);
    side = newSide;
    value = newValue;
    index = newIndex;
    pointIndex = newPointIndex;
    const int32_t mirror = RoomMirrorPoint(index);
    if (startAtMirror && mirror >= 0) {
        // Already standing on its mirror point, so the walk there ends at once.
        PlaceAtPoint(mirror);
        position.MoveTo(kRoomMemberPoints[size_t(mirror)].x, kRoomMemberPoints[size_t(mirror)].y);
        state = kToMirror;
    } else {
        // The state stays kInactive on this path, so the token is placed but not drawn until
        // GoToPoint or GoToMirror gives it a target. An invalid point leaves the position as it
        // was reset.
        PlaceAtPoint(pointIndex);
    }
}

void CRoomMemberToken::GoToPoint(int32_t point)
{
    // Lets the same target be asked for repeatedly without starting the walk over. The state is
    // compared too, because a token on its mirror point may still hold this point number and must
    // walk back.
    if (state == kToPoint && pointIndex == point) return;
    if (!PointValid(point)) return;
    pointIndex = point;
    position.MoveTo(kRoomMemberPoints[size_t(point)].x, kRoomMemberPoints[size_t(point)].y);
    state = kToPoint;
}

void CRoomMemberToken::GoToMirror(int32_t member)
{
    if (state == kToMirror && index == member) return;
    const int32_t mirror = RoomMirrorPoint(member);
    // Returns before index changes, so a member without a mirror point leaves the token's walk and
    // number alone.
    if (mirror < 0) return;
    index = member;
    position.MoveTo(kRoomMemberPoints[size_t(mirror)].x, kRoomMemberPoints[size_t(mirror)].y);
    state = kToMirror;
}

void CRoomMemberToken::PlaceAtPoint(int32_t point)
{
    if (!PointValid(point)) return;
    position.SetPosition(kRoomMemberPoints[size_t(point)].x, kRoomMemberPoints[size_t(point)].y);
}

void CRoomMemberToken::StepPosition()
{
    // Compared as whole pixels, so a step of less than a pixel, or one that only changes y, counts
    // as stopped.
    const int32_t oldX = X();
    position.Update();
    const int32_t newX = X();
    if (newX > oldX) facingLeft = false;
    else if (newX < oldX) facingLeft = true;
    else facingLeft = false;  // a token that stopped turns to face right
}

void CRoomMemberToken::Update(bool highlight, const CRoomSideEntries& room)
{
    iconPart.Update(highlight);
    memberPart.Update(side, room);
    if (state == kToPoint || state == kToMirror) StepPosition();
    readyEffect.Update(ready);
}

void CRoomMemberToken::ShowReady(int32_t forSide)
{
    // Set before the early return, because Set clears the flag while the effect may still be
    // loaded for this side.
    ready = true;
    if (readyEffect.loaded && readyEffect.side == forSide) return;
    readyEffect.Load(&GetNetworkMenuResourceData().animations[kFloorWindowSlot].data, forSide);
}

void CRoomMemberToken::PlayEntrance(int32_t point)
{
    if (!PointValid(point)) return;
    // The flash gets the point's own coordinates, so it stays there even if the token walks on.
    iconPart.entrance.LoadIn(&GetNetworkMenuResourceData().animations[kFloorMenuSlot].data,
                             kRoomMemberPoints[size_t(point)].x, kRoomMemberPoints[size_t(point)].y);
}

void CRoomMemberToken::Draw(int32_t layer, bool showPlates)
{
    if (state == kInactive) return;
    if (showPlates && state != kToMirror && FloorSideValid(side)) {
        const int32_t plateX = side == 0 ? 744 : 984;
        // The ready plates lie 128 below the plain ones on the sheet: side 1 reads from 64, or
        // from 192 when ready.
        const int32_t sourceY = side * 64 + (ready ? 128 : 0);
        FloorRect(GetNetworkMenuResourceData().GetTexture(kPlateSheet), plateX, 440, 192, 64, 0, sourceY, kFloorWhite,
                  layer + 2);
        // 840 and 1080 are the middles of the 192-wide plates that start at 744 and 984.
        readyEffect.Draw(side == 0 ? 840 : 1080, 462, layer + 3);
    }
    iconPart.DrawParts(X(), Y(), layer + 1, layer + 2, layer + 1);
}

// ---- floor character ----------------------------------------------------------------------------

void CRoomFloorCharacter::Reset()
{
    memberPart.Clear();
    position.Reset();
    character.ClearAndReset();
    // With set at 0 Update leaves the position alone, and kNoMotion keeps Draw from showing
    // anything until Set is called.
    set = 0;
    motionState = kNoMotion;
    active = false;
    facing = 0;
    index = -1;
    value = -1;
    countdown = -1;
    idle = 1;
}

void CRoomFloorCharacter::Set(int32_t chara, bool isIdle, const CNetworkCharaRecord& look, int32_t newValue,
                              int32_t newIndex)
{
    Reset();
    active = true;
    character.Set(chara, look, newIndex);
    index = newIndex;
    value = newValue;
    idle = isIdle ? 1 : 0;
    // An index other than 0 or 1 has no place on the floor, so the position stays as Reset left
    // it.
    if (FloorSideValid(index)) {
        // Standing on its place already, so the walk there ends at once.
        PlaceAtPoint(index);
        position.MoveTo(kRoomFloorCharacterPoints[size_t(index)].x, kRoomFloorCharacterPoints[size_t(index)].y);
    }
    set = 1;
    Walk();
}

void CRoomFloorCharacter::PlaceAtPoint(int32_t point)
{
    if (!FloorSideValid(point)) return;
    position.SetPosition(kRoomFloorCharacterPoints[size_t(point)].x, kRoomFloorCharacterPoints[size_t(point)].y);
}

void CRoomFloorCharacter::Stand()
{
    // Walk leaves the same state behind, so this does nothing to a walking figure; it takes effect
    // after one of the other motion states.
    if (motionState == kOnFeet) return;
    character.SetMotion(kMotionStand, false);
    motionState = kOnFeet;
}

void CRoomFloorCharacter::Walk()
{
    // Has no check for a repeat, so each call sets the motion again; SetIdle and SetActive return
    // early on unchanged values for that reason alone or together with their state check.
    character.SetMotion(kMotionWalk, true);
    motionState = kOnFeet;
}

void CRoomFloorCharacter::Motion1()
{
    if (motionState == kFirstTimedMotion) return;
    // -1 means no count is running, so the motion holds until countdown gets a positive number or
    // another motion is chosen.
    countdown = -1;
    character.SetMotion(1, false);
    motionState = kFirstTimedMotion;
}

void CRoomFloorCharacter::Motion2()
{
    if (motionState == kSecondTimedMotion) return;
    countdown = -1;
    character.SetMotion(2, false);
    motionState = kSecondTimedMotion;
}

void CRoomFloorCharacter::Motion3()
{
    if (motionState == kReadyMotion) return;
    // Update counts down only in the two timed states, so this motion lasts until another call
    // replaces it.
    character.SetMotion(3, false);
    motionState = kReadyMotion;
}

void CRoomFloorCharacter::SetIdle(int32_t newValue)
{
    if (idle == 1 && value == newValue) return;
    value = newValue;
    idle = 1;
    // Brings a figure out of a timed or ready motion; one already on its feet keeps the motion it
    // has. Draw hides the figure while idle is 1.
    if (motionState != kOnFeet) Walk();
}

void CRoomFloorCharacter::SetActive(int32_t newValue, int32_t newIndex)
{
    // All three have to match, so a figure that was idle becomes active even when its value and
    // index stay the same.
    if (idle != 1 && value == newValue && index == newIndex) return;
    value = newValue;
    index = newIndex;
    idle = 0;
    if (motionState == kOnFeet) Walk();
}

void CRoomFloorCharacter::StepPosition()
{
    const int32_t oldX = int32_t(position.x), oldY = int32_t(position.y);
    position.Update();
    const int32_t newX = int32_t(position.x), newY = int32_t(position.y);
    if (newX > oldX) facing = 0;
    else if (newX < oldX) facing = 1;
    else facing = FloorSideValid(index) ? kRoomFloorRestingFacing[size_t(index)] : 0;
    // Both axes must be still, so a figure moving straight up or down is not taken as having
    // stopped.
    if (motionState == kStandOnStop && newX == oldX && newY == oldY) Stand();
}

void CRoomFloorCharacter::StepCountdown()
{
    if (countdown == -1) return;
    // A count of 2 goes to 1 on the first step and stands the figure on the second. A count of 0
    // falls to -1 without standing it.
    const int32_t was = countdown--;
    if (was == 1) Stand();
}

void CRoomFloorCharacter::Update(const CRoomSideEntries& room)
{
    character.RefreshPending();
    memberPart.Update(index, room);
    if (set == 1 || set == 2) StepPosition();
    if (motionState == kFirstTimedMotion || motionState == kSecondTimedMotion) StepCountdown();
}

void CRoomFloorCharacter::Draw(int32_t layer, int32_t panelLayer, const CRoomSideEntries& room)
{
    // An idle figure skips its label and its reflection as well.
    if (motionState == kNoMotion || idle == 1) return;
    const int32_t x = int32_t(position.x), y = int32_t(position.y);
    character.Draw(x, y, facing, layer);
    // While the floor's reflection layer exists the figure stands in it a second time, its feet
    // on the layer's baseline; the room screen draws the layer back mirrored.
    CNetworkAvatarReflectionLayer& reflection = GetNetworkAvatarReflectionLayer();
    if (CDrawList* list = reflection.GetList()) {
        // Each figure drawn overwrites the baseline with its own y, so the last one drawn decides
        // it.
        reflection.baseline = y;
        CharaSpriteSurface surface;
        surface.list = list;
        // The same position and facing are used as above; only the surface sends this copy to the
        // other draw list.
        character.Draw(x, y, facing, layer, &surface);
    }
    memberPart.Draw(room, panelLayer);
}
