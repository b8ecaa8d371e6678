/*
 * Carries the display from the menu into a player-match room and back out, one Update per frame,
 * using the global screen fade to hide each change of background. Open resets everything, loads
 * the parts and picks the first fade; Update then moves state_ along, and Draw reads state_ to
 * decide what may be seen. The Request methods just set flags, which Update acts on once the room
 * is fully shown. Open clears those flags, so a request has to come after it. The room's owner
 * supplies side entries, fighter cards and effects between frames, and the parts keep them until
 * the next step or draw.
 */
#include "code/scene/networkmenucs/resources/screens/playermatchroomvisual.h"

#include <tuple>

#include "code/scene/networkmenucs/resources/chara/netavatarreflection.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/sceneproc/loading/nowloading.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// The room's frames live in the online menu's window animation file.
constexpr int32_t kWindowAnimationSlot = 1;
// The middle of the 1280 x 720 screen, where Draw places the floor's animations.
constexpr int32_t kCentreX = 640, kCentreY = 360;
// The fighters' line texts beside their seats; the text follows the two status icons.
constexpr int32_t kPingY = 388, kPingLayer = 61;
constexpr int32_t kFirstPlacePingRight = 894, kSecondPlacePingX = 996;
constexpr int32_t kOwnerNameX = 92, kOwnerNameY = 34, kOwnerNameLayer = 181;
constexpr int32_t kLineLayer = 50, kFloorLayer = 5;
// The help line (the L1 hint) at the left end of the floor's information plate.
constexpr int32_t kInfoHintX = 170, kInfoHintY = 656;
// Where the fighter cards' names end (place 0) or start (place 1): beside the side labels.
constexpr std::array<int32_t, 2> kFighterCardAnchorX = {926, 996};

// Returns a pointer into the shared menu resources; this class does not own the data behind it.
CPaniData* RoomWindowData()
{
    return &GetNetworkMenuResourceData().animations[kWindowAnimationSlot].data;
}

// Starts a fade of kFadeFrames in either direction. The layer is set again after the start, so the
// fade ends up on this layer whatever the start call did to it.
void StartRoomFade(bool toBlack, int32_t layer)
{
    SetScreenFadeLayer(layer);
    if (toBlack) StartScreenFade(CPlayerMatchRoomVisual::kFadeFrames);
    else StartScreenFadeIn(CPlayerMatchRoomVisual::kFadeFrames);
    SetScreenFadeLayer(layer);
}

// Asking also moves the fade on by one step, so call it once per frame; a second call in the same
// frame would shorten the fade.
bool RoomFadeEnded()
{
    StepScreenFade();
    return !IsScreenFading();
}

}  // namespace

// Shared by Reset and the destructor, so it must cope with parts that were not loaded:
// floorLoaded_ keeps Finalize from running without a LoadFloor before it. State and request flags
// are left to Reset.
void CPlayerMatchRoomVisual::ResetParts()
{
    bigEffect_.Release();
    if (floorLoaded_) floorAnimations_.Finalize();
    floorLoaded_ = false;
    floor_.Reset();
    memberWindow_.Clear();
    memberWindow_.Reset();
    for (CNetworkResultEffect& mark : resultMarks_) mark.Clear();
    for (CNetworkMemberPanel& card : fighterCards_) card.Release();
    fighterGrades_ = {};
    sideEntries_ = CRoomSideEntries();
    versusEffect_.Release();
    helpSequence_.Reset();
}

// Back in kIdle, where Update does nothing. Requests still pending are dropped here, so an old one
// cannot close the next room.
void CPlayerMatchRoomVisual::Reset()
{
    ResetParts();
    state_ = kIdle;
    mode_ = 0;
    active_ = false;
    leaveRequest_ = exitRequest_ = exitToBlackRequest_ = false;
    resume_ = false;
    memberListKind_ = 0;
    roomKind_ = 0;
    ownerName_.clear();
}

// The names given here are the ones Draw looks up again. A part whose anime comes back null gets
// no frames, yet floorLoaded_ still turns true; Draw therefore tests each lookup for null as well.
void CPlayerMatchRoomVisual::LoadFloor()
{
    CPaniData* data = RoomWindowData();
    if (CPaniData_Anime* line = AddNamedAnime(floorAnimations_, data, "Line", 1)) AddNumberedFrames("room_line%02d", *line, 0, 1, 5);
    if (CPaniData_Anime* info = AddNamedAnime(floorAnimations_, data, "Info", 1)) AddNumberedFrames("room_info%02d", *info, 1, 1, 5);
    if (CPaniData_Anime* floor = AddNamedAnime(floorAnimations_, data, "Floor", 12))
        AddNumberedFrames("room_floor_%03d", *floor, 0, 12, 60);
    floorLoaded_ = true;
}

void CPlayerMatchRoomVisual::Open(uint8_t memberListKind, const std::string& ownerName, uint8_t mode, int32_t roomKind,
                                  bool resume)
{
    // Must come first: it would wipe the values stored below and release the parts loaded below.
    Reset();
    mode_ = mode;
    active_ = true;
    memberListKind_ = memberListKind;
    ownerName_ = ownerName;
    roomKind_ = roomKind;
    // The help line waits, closed, for the room screen's open request.
    helpSequence_.Start(memberListKind != 0);
    LoadFloor();
    versusEffect_.Load(RoomWindowData());
    memberWindow_.Open(RoomWindowData(), true);
    for (int32_t place = 0; place < 2; ++place) fighterCards_[size_t(place)].Reset(place);
    resume_ = resume;
    floor_.SetResume(resume);
    if (resume) {
        StartRoomFade(false, kFadeLayer);
        CNetworkMenuBackground::Get().ShowRoom();
        state_ = kFadeIn;
    } else {
        // The menu's background stays up during this fade; Update switches to the room's once the
        // screen is black.
        StartRoomFade(true, kFadeLayer);
        state_ = kFadeOutMenu;
    }
    floor_.ShowAllMembers();
}

// Also true before Open and after leaving, since kIdle and kLeft are not among the listed states.
bool CPlayerMatchRoomVisual::IsBusy() const
{
    return state_ != kFadeIn && state_ != kShown && state_ != kFadeOut && state_ != kBlack;
}

// The effect is stepped here and not in Update, so it moves only in frames in which the owner
// calls this.
void CPlayerMatchRoomVisual::ShowVersusEffect(bool visible)
{
    versusEffect_.active = visible;
    versusEffect_.Update();
}

void CPlayerMatchRoomVisual::StartBigEffect()
{
    bigEffect_.LoadVersus(RoomWindowData());
}

void CPlayerMatchRoomVisual::StartResultMark(int32_t place, bool win)
{
    // Any other place is ignored, as it would index past the two-element array.
    if (place != 0 && place != 1) return;
    resultMarks_[size_t(place)].Start(win ? NetworkResultKind::kWin : NetworkResultKind::kLose, place,
                                      kResultMarkX[size_t(place)]);
}

bool CPlayerMatchRoomVisual::ResultMarksPlaying() const
{
    for (const CNetworkResultEffect& mark : resultMarks_) {
        // With kind kNone this picks the lose part, which the kind test below then rules out.
        const CNetworkResultEffectPart& part = mark.kind == NetworkResultKind::kWin ? mark.win : mark.lose;
        if (mark.kind != NetworkResultKind::kNone && part.state == NetworkResultPartState::kPlaying) return true;
    }
    return false;
}

// The grade is only stored here; Draw hands it to the card when rendering.
void CPlayerMatchRoomVisual::SetFighterCard(int32_t place, const CNetworkPlayerNameInfo& fighter, int32_t grade)
{
    if (place != 0 && place != 1) return;
    fighterCards_[size_t(place)].Update(fighter);
    fighterGrades_[size_t(place)] = grade;
}

// The floor is stepped with the side entries last set, so SetSideEntries has to run before Update
// to count in the same frame.
void CPlayerMatchRoomVisual::CommonSteps(const std::array<bool, kRoomFloorMembers>& readyFlags)
{
    bigEffect_.Update();
    for (CNetworkResultEffect& mark : resultMarks_) mark.Update();
    floor_.Step(readyFlags, sideEntries_);
}

// Called in the fade-in, shown and fade-out states, the same ones in which Draw renders these
// animations.
void CPlayerMatchRoomVisual::StepFloorAnimations()
{
    if (floorLoaded_) floorAnimations_.Update();
}

void CPlayerMatchRoomVisual::Update(const std::array<bool, kRoomFloorMembers>& readyFlags)
{
    switch (state_) {
    case kFadeOutMenu:
        CommonSteps(readyFlags);
        if (RoomFadeEnded()) {
            CNetworkMenuBackground::Get().ShowRoom();
            state_ = kRestart;
        }
        return;
    // Lasts a single Update: the fade-in is started here and first stepped in the next one.
    case kRestart:
        CommonSteps(readyFlags);
        StartRoomFade(false, kFadeLayer);
        state_ = kFadeIn;
        return;
    case kFadeIn:
        CommonSteps(readyFlags);
        StepFloorAnimations();
        if (RoomFadeEnded()) state_ = kShown;
        return;
    case kShown:
        StepFloorAnimations();
        // Requests are looked at in this state alone; one made during the fade-in waits in its
        // flag. The flags stay set because kFadeOut reads them again to choose where to end.
        if (leaveRequest_ || exitRequest_ || exitToBlackRequest_) {
            bigEffect_.Update();
            // If several requests are set, exitRequest_ decides the layer: 1000 with it, 600
            // without.
            StartRoomFade(true, exitRequest_ ? kExitFadeLayer : kFadeLayer);
            state_ = kFadeOut;
            return;
        }
        CommonSteps(readyFlags);
        return;
    case kFadeOut:
        CommonSteps(readyFlags);
        StepFloorAnimations();
        if (!RoomFadeEnded()) return;
        // Either exit outranks a plain leave. Update does nothing more in kBlack, so the screen
        // stays black until Open or Reset, and active_ stays true.
        if (exitRequest_ || exitToBlackRequest_) {
            state_ = kBlack;
            return;
        }
        // Changed while the screen is black, so the swap is not seen.
        CNetworkMenuBackground::Get().kind = 0;
        state_ = kRestartMenu;
        return;
    case kRestartMenu:
        StartRoomFade(false, kFadeLayer);
        state_ = kFadeInMenu;
        return;
    case kFadeInMenu:
        CommonSteps(readyFlags);
        if (RoomFadeEnded()) {
            active_ = false;
            state_ = kLeft;
        }
        return;
    default: return;
    }
}

void CPlayerMatchRoomVisual::DrawPing(int32_t place, int32_t grade, int32_t roundTrip, uint32_t jitter, uint32_t loss,
                                      uint32_t colour) const
{
    if (state_ != kFadeIn && state_ != kShown && state_ != kFadeOut && state_ != kBlack) return;
    // Place 0 is laid out backwards from its right edge: a width of 150 gives x 894 - 150 = 744.
    // The icons start at x, and the text starts where DrawStatusIconPair says they end.
    const int32_t x = place == 0 ? kFirstPlacePingRight - FormatPingTextWidth(roundTrip, jitter, loss) : kSecondPlacePingX;
    const int32_t pingX = DrawStatusIconPair(x, kPingY, grade, colour, kPingLayer, grade, false);
    DrawPingText(pingX, kPingY, roundTrip, jitter, loss, colour, kPingLayer);
}

void CPlayerMatchRoomVisual::Draw()
{
    // The black is drawn here as an opaque rectangle, without relying on the fade.
    if (state_ == kBlack) {
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000u, kExitFadeLayer, true);
        return;
    }
    // Drawn before the state test, because the fades over the menu need it while the room itself
    // is hidden.
    DrawScreenFade();
    if (state_ != kFadeIn && state_ != kShown && state_ != kFadeOut) return;
    if (floorLoaded_) {
        // The floor's information plate and its L1 hint stand only while the room's help line is up.
        const bool helpUp = helpSequence_.state >= NetworkHelpSequenceState::kOpening &&
                            helpSequence_.state <= NetworkHelpSequenceState::kEnding;
        // One Render call draws all three parts, so the plate is hidden through its view flag,
        // which is set anew every frame.
        const struct {
            const char* name;
            int32_t layer;
            bool shown;
        } parts[] = {{"Info", kLineLayer, helpUp}, {"Line", kLineLayer, true}, {"Floor", kFloorLayer, true}};
        for (const auto& part : parts) {
            if (CPaniData_Anime* anime = floorAnimations_.GetCAnime(part.name)) {
                anime->SetPosition(kCentreX, kCentreY);
                anime->SetPrio(part.layer);
                anime->SetView(part.shown ? 1 : 0);
            }
        }
        if (helpUp) DrawL1ButtonGlyph(kInfoHintX, kInfoHintY, int32_t(0xFFFFFFFFu), kLineLayer);
        floorAnimations_.Render();
    }
    // The member list: the window with its rows (off screen until the player opens it).
    memberWindow_.Draw(memberWindow_.layer);
    // Raw text is a shared switch: it is on for the owner's name alone and must go off again
    // before other text is drawn.
    SetNetworkMenuRawText(true);
    DrawNetworkMenuText(kOwnerNameX, kOwnerNameY, ownerName_.c_str(), kOwnerNameLayer);
    SetNetworkMenuRawText(false);
    helpSequence_.Draw();
    floor_.Draw(sideEntries_);
    // The fighters just queued into the reflection layer are rendered into its texture and shown
    // mirrored under their feet.
    CNetworkAvatarReflectionLayer& reflection = GetNetworkAvatarReflectionLayer();
    reflection.Render();
    reflection.Draw();
    for (CNetworkResultEffect& mark : resultMarks_) mark.Draw();
    for (int32_t place = 0; place < 2; ++place)
        fighterCards_[size_t(place)].Render(kFighterCardAnchorX[size_t(place)], fighterGrades_[size_t(place)], 0);
    versusEffect_.Draw();
    bigEffect_.Draw();
}
