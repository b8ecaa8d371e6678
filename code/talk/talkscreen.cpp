// The talk's screen objects: binding the overlay parts to the talk's animations, stepping and
// drawing the pictures, characters, parts and window in the player's order, and the operations
// the commands use on them.
#include "code/talk/talkscreenobjects.h"

#include <algorithm>

#include "code/talk/talkhosthooks.h"
#include "code/talk/talkrecorder.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr int32_t kTitlePriority = 480, kBoardPriority = 255;
// A larger number is nearer the viewer, as with the front and back places 550 and 546 below. So
// layer 0 lies behind characters at 546 to 550, layer 1 covers them, and layer 2 sits one above
// the key-wait marks' 771.
constexpr std::array<int32_t, CTalkScreenObjects::kColourLayers> kColourLayerPriority{505, 600, 772};
// Where a raised character goes: the front or the back of the characters' draw order.
constexpr int32_t kFrontPriority = 550, kBackPriority = 546;
constexpr int32_t kDimmed = 128, kFullColour = 256;

// The draw orders "@CHARA_IN@" and the raise take a character to.
enum class TalkCharaOrder : int32_t { Unchanged = 0, Front = 1, Back = 2 };
// The colour modes of "@CHARA_FOCUS_COLOR@".
enum class TalkFocusColour : int32_t { Full = 0, Dimmed = 1 };
// The background's show condition: always, or only in the single-player menu's talks.
enum class TalkBgCondition : int32_t { SinglePlayerMenu = 0, Always = -1 };

// The decimal digits of a pattern, lowest first.
int32_t Digit(int32_t value, int32_t index)
{
    // Dropping `index` digits leaves the wanted one last: index 3 of 2011 goes 201, 20, 2 and
    // gives 2.
    for (int32_t i = 0; i < index; ++i) value /= 10;
    return value % 10;
}

// The background patterns 0-3 ("00" to "03"): the time code in the last digit; cut never set.
CTalkPictureFadeParam BgParam(int32_t kind)
{
    const int32_t pattern = kind >= 0 && kind <= 3 ? kind : 0;
    return {Digit(pattern, 0), Digit(pattern, 1), 0};
}

// The entrance patterns by kind, as five digits: cut, time, flip, highlight, order.
CTalkCharaInParam CharaInParam(int32_t kind, int32_t side)
{
    // The entrance kinds the scripts name by number, and their patterns.
    static constexpr std::array<std::pair<int32_t, int32_t>, 8> kPatterns{{
        {0, 1101}, {1, 2011}, {2, 11111}, {10, 2101}, {20, 11100}, {100, 1102}, {101, 2012}, {110, 2102}}};
    // A kind that is not in the table keeps pattern 0, so its order digit is 0 and CharaIn does
    // not raise the character. Kind 1 gives 2011: order 1, highlight 1, flip 0, time 2, cut 0.
    int32_t pattern = 0;
    for (const auto& [entranceKind, entrancePattern] : kPatterns) {
        if (entranceKind == kind) pattern = entrancePattern;
    }
    return {side, Digit(pattern, 0), Digit(pattern, 1), Digit(pattern, 3), Digit(pattern, 4), Digit(pattern, 2)};
}

// The exit patterns by type: "10000", "00000", "20000".
CTalkCharaOutParam CharaOutParam(int32_t type, int32_t side)
{
    // The types differ only in the fifth digit: 1 for type 0, 2 for type 2, and 0 for every other
    // type.
    const int32_t pattern = type == 0 ? 10000 : type == 2 ? 20000 : 0;
    return {side, Digit(pattern, 0), Digit(pattern, 1), Digit(pattern, 2), Digit(pattern, 3), Digit(pattern, 4)};
}

// A time code digit 4, 5 or 6 stands; any other gives 0 (30 frames).
int32_t EventTimeCode(int32_t digit) { return digit >= 4 && digit <= 6 ? digit : 0; }

// The slot and layer operations call this before they index an array, so a bad number from a
// script ends in a log entry instead of an access outside the array.
bool InRange(int32_t value, int32_t count, const char* what)
{
    if (value >= 0 && value < count) return true;
    LogDataError(__func__, __LINE__, "talk: %s %d is out of range; the command does nothing", what, value);
    return false;
}

}  // namespace

void TalkScreenFade::Start(uint32_t rgb, int32_t from, int32_t to, int32_t frames, int32_t layer)
{
    active = true;
    colour = rgb & 0xFFFFFFu;
    alphaStart = from;
    alphaChange = to - from;
    frame = 0;
    // Alpha divides by frameCount, so a length of 0 or less becomes one frame.
    frameCount = std::max(frames, 1);
    priority = layer;
}

void TalkScreenFade::Step()
{
    // The count stops at frameCount but active stays true. A finished fade is therefore no longer
    // running, yet it is still drawn at its end alpha until the layer is reset.
    if (active && frame < frameCount) ++frame;
}

int32_t TalkScreenFade::Alpha() const
{
    // Multiplying before dividing keeps the steps fine. A fade from 255 to 0 over 90 frames has
    // 255 - 11475 / 90 = 128 at frame 45, the quotient being cut to 127.
    return std::clamp(alphaStart + alphaChange * frame / frameCount, 0, 255);
}

void TalkScreenFade::Draw() const
{
    // This test must come before Alpha(): a layer that was never started has frameCount 0, and
    // Alpha divides by it.
    if (!active) return;
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, (uint32_t(Alpha()) << 24) | colour, priority, true);
}

// Unbind, Update and ClearForEnding all walk this list, so a new overlay part has to be added here
// to be detached, faded and stopped with the others. The message window is not in it and is
// handled separately at each of those places.
std::array<CTalkPAniObjectBase*, 5> CTalkScreenObjects::Parts()
{
    return {&keyWaitMark, &keyWaitMarkAuto, &title, &cinemaScope, &stageBoard};
}

void CTalkScreenObjects::ResetPictures()
{
    for (CTalkChara& chara : charas) chara.Reset();
    speakerCg.Reset();
    for (CTalkEventCG& picture : eventCgs) picture.Reset();
    background.Reset();
    shake.Clear();
}

void CTalkScreenObjects::Clear()
{
    ResetPictures();
    shake.SetRandomSource(&TalkShakeRandom);
    colourLayers = {};
    shakeX = shakeY = 0;
    monochrome = false;
    // Bind hands this mode to the cinema scope and the window, so a different style has to be set
    // after Clear and before Bind.
    windowMode = CTalkMessageWindow::kStoryMode;
}

void CTalkScreenObjects::Release()
{
    for (CTalkChara& chara : charas) chara.Release();
    speakerCg.Release();
    for (CTalkEventCG& picture : eventCgs) picture.Release();
    background.Release();
    Unbind();
}

void CTalkScreenObjects::Bind(CPaniData* animationSet)
{
    // Unbinding first keeps a second Bind from adding to the animations of the previous set. It
    // also means that a null set leaves everything unbound.
    Unbind();
    if (animationSet == nullptr) return;
    keyWaitMark.Attach(animes.Add(animationSet, "KeyWaitAnime"), kKeyWaitPriority);
    keyWaitMarkAuto.Attach(animes.Add(animationSet, "KeyWaitAnimeAuto"), kKeyWaitPriority);
    title.Attach(animes.Add(animationSet, "TalkTitle"), kTitlePriority);
    cinemaScope.Attach(animes.Add(animationSet, "TalkCinemaScape"), windowMode);
    stageBoard.Attach(animes.Add(animationSet, "TalkBgBoard"), kBoardPriority);
    CPaniData_Anime* windowAnime = animes.Add(animationSet, "MessageWindow");
    CPaniData_Anime* sub = animes.Add(animationSet, "MessageWindowSub");
    CPaniData_Anime* side = animes.Add(animationSet, "MessageWindowSide");
    window.Attach(windowAnime, sub, side, windowMode);
    window.Clear();
}

void CTalkScreenObjects::Unbind()
{
    // The parts and the window were given pointers to the manager's animations, so they let go of
    // them before the manager is finalized.
    for (CTalkPAniObjectBase* part : Parts()) part->Detach();
    stageBoard.Reset();
    window.Reset();
    animes.Finalize();
}

void CTalkScreenObjects::Update()
{
    for (CTalkChara& chara : charas) chara.Update();
    speakerCg.Update();
    for (CTalkEventCG& picture : eventCgs) picture.Update();
    background.Update();
    shake.Update();
    window.Update();
    for (CTalkPAniObjectBase* part : Parts()) {
        // A part without an animation, as after Unbind, is passed over.
        if (part->Anime() != nullptr) part->UpdateFade();
    }
    // The window animation is advanced by the window itself.
    for (size_t i = 0; i < animes.animes.size(); ++i) {
        // The whole name is compared, so "MessageWindowSub" and "MessageWindowSide" are still
        // advanced here. The name must stay the same as the one in Bind, or the window animation
        // would be stepped twice a frame.
        if (animes.names[i] != "MessageWindow") animes.animes[i]->Update();
    }
    for (TalkScreenFade& layer : colourLayers) layer.Step();
}

void CTalkScreenObjects::Draw()
{
    shake.Reverse();
    // The offsets are kept in members so that the stage, the pictures and later readers in the
    // same frame all use the same values.
    shakeX = -shake.offsetX;
    shakeY = -shake.offsetY;
    // A battle stage behind the talk shakes with it.
    if (const auto stageShake = GetTalkHostHooks().stageShake) stageShake(shakeX, shakeY);
    // The tag is set just before the pictures and cleared right after them, so what is drawn
    // later, such as the colour layers, is not drawn with it.
    if (monochrome) CDxEffTag::CreateByName("TecTalkMono");
    for (CTalkChara& chara : charas) chara.Draw(shakeX, shakeY);
    for (CTalkEventCG& picture : eventCgs) picture.Draw(shakeX, shakeY);
    background.Draw(shakeX, shakeY);
    if (monochrome) ClearCurrentEffectTag();
}

void CTalkScreenObjects::DrawColourLayers() const
{
    for (const TalkScreenFade& layer : colourLayers) layer.Draw();
}

bool CTalkScreenObjects::IsMoving() const
{
    // Of the overlay parts only the title and the cinema scope count. The key-wait marks and the
    // stage board do not hold this true, and neither does a shake, which IsQuaking reports.
    bool busy = window.IsBusy() || title.IsPlaying() || cinemaScope.IsPlaying() || speakerCg.IsActive() ||
                background.IsActive();
    for (const CTalkChara& chara : charas) busy = busy || chara.IsActive();
    for (const CTalkEventCG& picture : eventCgs) busy = busy || picture.IsActive();
    for (const TalkScreenFade& layer : colourLayers) busy = busy || layer.IsRunning();
    return busy;
}

bool CTalkScreenObjects::IsQuaking() const
{
    // The test relies on the order of the enumerators: a type placed between TimedBox and
    // RandomFade counts as a quake, one outside them does not.
    return shake.type >= CTalkShake::Type::TimedBox && shake.type <= CTalkShake::Type::RandomFade;
}

void CTalkScreenObjects::ClearForEnding()
{
    colourLayers = {};
    window.Clear();
    // The parts are stopped but stay attached, so they can be used again without another Bind. The
    // monochrome switch and the window mode also keep their values.
    for (CTalkPAniObjectBase* part : Parts()) part->Stop();
    ResetPictures();
}

void CTalkScreenObjects::ShowOverlays(bool shown)
{
    // Hide takes the opposite sense of `shown`. The stage board is left as it is.
    window.Hide(!shown);
    keyWaitMark.SetHidden(!shown);
    keyWaitMarkAuto.SetHidden(!shown);
    title.SetHidden(!shown);
    cinemaScope.SetHidden(!shown);
}

CTalkChara* CTalkScreenObjects::GetCharaAtPosition(int32_t position)
{
    // The table pairs 0 with 2 and 1 with 3 in both directions, so passing a character's own slot
    // gives its partner. Slot 4 has no partner and gives null.
    static constexpr std::array<int32_t, 4> kCharaOfPosition{2, 3, 0, 1};
    if (position < 0 || position > 3) return nullptr;
    CTalkChara& chara = charas[size_t(kCharaOfPosition[size_t(position)])];
    return chara.HasTexture() ? &chara : nullptr;
}

void CTalkScreenObjects::SlideCharaToEntry(TalkCloseUp closeUp, int32_t position)
{
    if (closeUp == TalkCloseUp::None || position < 0 || position >= kCharaSlots) return;
    // The partner of the side closes up; the one leaving is the one moving, so only a partner
    // already on its way stays as it is.
    CTalkChara* moved = GetCharaAtPosition(position);
    if (moved == nullptr || moved->picture.position.IsRunning()) return;
    // Only a leaver from its side's front or back place leaves room; the partner goes to the
    // side's standing place.
    const CTalkPointTween& own = charas[size_t(position)].picture.position;
    int32_t to = 0;
    if (!GetTalkStandardPosition(own.x, to)) return;
    // The partner slides from where it stands, so it never jumps to the leaver's place first.
    const int32_t from = moved->picture.position.x;
    const int32_t y = moved->picture.position.y;
    // A leaver that takes 20 frames gives its partner 30; an odd count is cut, so 15 gives 22.
    const int32_t frames = own.count * 3 / 2;
    if (closeUp == TalkCloseUp::Eased) moved->picture.position.StartEaseOut(from, y, to, y, frames);
    else moved->picture.position.StartLinear(from, y, to, y, frames);
}

// Called after MoveIn or a face change, because it works from the character's current tween.
// Unlike SlideCharaToEntry, it does not spare a partner that is already moving: that partner
// starts a new move from where it stands.
void CTalkScreenObjects::SwapCharaFocus(int32_t position)
{
    if (position < 0 || position >= kCharaSlots) return;
    CTalkPointTween& own = charas[size_t(position)].picture.position;
    int32_t x = own.x;
    bool otherMoves = false;
    int32_t otherX = 0;
    // The rule may rewrite x, otherMoves and otherX. When it returns false, neither character is
    // touched.
    if (!ResolveTalkFocusSwap(x, own.endX, otherMoves, otherX)) return;
    own.x = x;
    // A resting character gets the same end as its new place, so the two agree; a running move
    // keeps its own end.
    if (!own.IsRunning()) own.endX = x;
    if (!otherMoves) return;
    CTalkChara* other = GetCharaAtPosition(position);
    if (other == nullptr) return;
    const int32_t y = other->picture.position.y;
    // The partner takes two thirds of this character's move, for example 20 frames against 30, and
    // y is both start and end so that only x changes.
    other->picture.position.StartEaseOut(other->picture.position.x, y, otherX, y, own.count * 2 / 3);
}

void CTalkScreenObjects::OpenMessageWindow(bool withTitle)
{
    window.Open();
    if (withTitle) title.Show();
}

void CTalkScreenObjects::FadeOutMessageWindow()
{
    window.FadeOut();
    title.FadeOut(false);
    cinemaScope.FadeOut(false);
}

void CTalkScreenObjects::FadeInMessageWindow()
{
    window.FadeIn();
    title.FadeIn(false);
    cinemaScope.FadeIn(false);
}

void CTalkScreenObjects::CloseTalkParts()
{
    window.Close();
    title.Hide();
    cinemaScope.Hide();
}

void CTalkScreenObjects::CloseCinemaScope()
{
    // In ending mode the bars stay. CloseTalkParts makes no such exception and hides them in
    // either mode.
    if (windowMode != CTalkMessageWindow::kEndingMode) cinemaScope.Close();
}

void CTalkScreenObjects::SetMonochrome(bool on)
{
    // Drops a tag that is still current; the new setting shows from the next Draw, which sets the
    // tag itself.
    ClearCurrentEffectTag();
    monochrome = on;
}

// ---- the picture operations --------------------------------------------------------------------------

void CTalkScreenObjects::BgIn(const std::string& name, int32_t kind, int32_t condition, bool singlePlayerMenu)
{
    // Any condition other than -1 and 0 shows nothing, and the background already loaded then
    // stays.
    const bool shown = TalkBgCondition(condition) == TalkBgCondition::Always ||
                       (TalkBgCondition(condition) == TalkBgCondition::SinglePlayerMenu &&
                        (singlePlayerMenu || TalkRecorderExists()));
    if (shown) background.Load(name, BgParam(kind));
}

void CTalkScreenObjects::BgOut(int32_t kind)
{
    CTalkPictureFadeParam param = BgParam(kind);
    param.cutFlag = 0;
    background.FadeOut(param);
}

void CTalkScreenObjects::EventCgIn(int32_t slot, const std::string& name, int32_t pattern)
{
    if (!InRange(slot, kEventSlots, "event slot")) return;
    // The units digit picks the layer and the tens digit the time: 52 gives layer 2 and time code
    // 5, while 24 gives 0 for both. EventCgOut reads its time code from the units digit instead.
    const int32_t unit = Digit(pattern, 0);
    const int32_t layer = unit >= 1 && unit <= 3 ? unit : 0;
    eventCgs[size_t(slot)].Load(name, {EventTimeCode(Digit(pattern, 1)), 0, layer});
}

void CTalkScreenObjects::EventCgOut(int32_t slot, int32_t pattern)
{
    if (!InRange(slot, kEventSlots, "event slot")) return;
    eventCgs[size_t(slot)].FadeOut({EventTimeCode(Digit(pattern, 0)), 0, 0});
}

void CTalkScreenObjects::EventCgClear(int32_t slot)
{
    if (InRange(slot, kEventSlots, "event slot")) eventCgs[size_t(slot)].Reset();
}

void CTalkScreenObjects::CharaIn(int32_t slot, int32_t chara, int32_t face, int32_t position, int32_t kind)
{
    if (!InRange(slot, kCharaSlots, "character slot")) return;
    const CTalkCharaInParam param = CharaInParam(kind, CurrentTalkRoute().side);
    CTalkChara& target = charas[size_t(slot)];
    // A failed face change ends the command before anything moves. The order after it matters:
    // MoveIn sets up the tween that SwapCharaFocus then reads and adjusts.
    if (!target.ChangeFace(chara, face, -1, -1)) return;
    target.MoveIn(position, param);
    if (TalkCharaOrder(param.order) != TalkCharaOrder::Unchanged) RaiseChara(slot, param.order, param.highlight);
    SwapCharaFocus(slot);
}

void CTalkScreenObjects::CharaOut(int32_t slot, int32_t chara, int32_t face, int32_t position, int32_t type)
{
    if (!InRange(slot, kCharaSlots, "character slot")) return;
    CTalkChara& target = charas[size_t(slot)];
    // Without the face the exit does not start either, so the character stays where it is and its
    // partner does not close up.
    if (!target.ChangeFace(chara, face, -1, -1)) return;
    const CTalkCharaOutParam param = CharaOutParam(type, CurrentTalkRoute().side);
    // The partner left on that side closes up to the standing place (a character that stays
    // leaves no room).
    if (target.MoveOut(position, param)) SlideCharaToEntry(TalkCloseUp(param.closeUp), slot);
}

bool CTalkScreenObjects::CharaFace(int32_t slot, int32_t face, int32_t delayedFace, int32_t delay)
{
    if (!InRange(slot, kCharaSlots, "character slot")) return false;
    // The places are only worked out again for a face that was really changed; the caller learns
    // of a bad slot or a failed change by false.
    if (!charas[size_t(slot)].ChangeFace(-1, face, delayedFace, delay)) return false;
    SwapCharaFocus(slot);
    return true;
}

void CTalkScreenObjects::CharaClear(int32_t slot)
{
    if (InRange(slot, kCharaSlots, "character slot")) charas[size_t(slot)].Reset();
}

void CTalkScreenObjects::CharaEmotionMove(int32_t slot, int32_t face, int32_t kind)
{
    if (!InRange(slot, kCharaSlots, "character slot")) return;
    CTalkChara& target = charas[size_t(slot)];
    if (target.ChangeFace(-1, face, -1, -1)) target.StartEmotionMove(CurrentTalkRoute().side, kind);
}

void CTalkScreenObjects::SetCharaFacing(int32_t slot, int32_t flip)
{
    if (InRange(slot, kCharaSlots, "character slot")) charas[size_t(slot)].SetFlip(flip);
}

void CTalkScreenObjects::SetCharaFocusColour(int32_t slot, int32_t mode)
{
    if (TalkFocusColour(mode) != TalkFocusColour::Full && TalkFocusColour(mode) != TalkFocusColour::Dimmed) return;
    // -1 is let through before the range check, which would otherwise log it as a bad slot.
    if (slot != -1 && !InRange(slot, kCharaSlots, "character slot")) return;
    const int32_t multiplier = TalkFocusColour(mode) == TalkFocusColour::Full ? kFullColour : kDimmed;
    for (int32_t i = 0; i < kCharaSlots; ++i) {
        CTalkChara& chara = charas[size_t(i)];
        if ((slot == -1 || slot == i) && chara.HasTexture()) chara.picture.multiplier.fill(multiplier);
    }
}

void CTalkScreenObjects::RaiseChara(int32_t slot, int32_t order, int32_t highlight)
{
    const TalkCharaOrder to = TalkCharaOrder(order);
    if (!InRange(slot, kCharaSlots, "character slot") || (to != TalkCharaOrder::Front && to != TalkCharaOrder::Back)) {
        return;
    }
    CTalkChara& raised = charas[size_t(slot)];
    // Only the value 1 highlights. The dimming stays on the others until something sets their
    // multiplier again, such as SetCharaFocusColour with mode 0.
    if (highlight == 1) {
        for (CTalkChara& chara : charas) {
            if (chara.HasTexture()) chara.picture.multiplier.fill(&chara == &raised ? kFullColour : kDimmed);
        }
    }
    // Room is made at the front (550, moving others down) or the back (546, moving them up).
    const bool front = to == TalkCharaOrder::Front;
    // With others at 550, 549 and 547, a raise to the front finds 548 free, moves 550 to 549 and
    // 549 to 548, leaves 547 alone and gives 550 to the raised character.
    const int32_t place = front ? kFrontPriority : kBackPriority;
    const int32_t step = front ? -1 : 1;
    const auto taken = [&](int32_t priority) {
        for (const CTalkChara& chara : charas) {
            if (&chara != &raised && chara.HasTexture() && chara.picture.priority == priority) return true;
        }
        return false;
    };
    // The search ends after at most four steps, since only the four other characters can hold a
    // place. The raised character's own old place counts as free.
    int32_t free = place;
    while (taken(free)) free += step;
    for (CTalkChara& chara : charas) {
        const int32_t p = chara.picture.priority;
        // Only the unbroken run from the wanted place up to the gap shifts, each by one, so the
        // others keep their order among themselves.
        const bool between = front ? (p > free && p <= place) : (p < free && p >= place);
        if (&chara != &raised && chara.HasTexture() && between) chara.picture.priority += step;
    }
    raised.picture.priority = place;
}

bool CTalkScreenObjects::LoadSpeakerFace(int32_t chara, int32_t face)
{
    // A face that is not there leaves the speaker picture as it was.
    const std::string path = CTalkCharaCGObject::MakeFacePath(chara, face);
    if (ResolveImageFileName(path.c_str(), nullptr) == 0) return false;
    return speakerCg.LoadPicture(path);
}

bool CTalkScreenObjects::SpeakerCgMoveIn(int32_t chara, int32_t face, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                         int32_t alpha0, int32_t alpha1, int32_t frames, int32_t width, int32_t height,
                                         int32_t flip)
{
    // The picture is loaded before the move, so with a missing face no new move starts.
    // SpeakerCgMoveOut loads its face in the same way, so an exit can show a different face from
    // the entrance.
    if (!LoadSpeakerFace(chara, face)) return false;
    speakerCg.MoveIn(x0, y0, x1, y1, alpha0, alpha1, frames, width, height, flip);
    return true;
}

bool CTalkScreenObjects::SpeakerCgMoveOut(int32_t chara, int32_t face, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                          int32_t alpha0, int32_t alpha1, int32_t frames, int32_t width, int32_t height,
                                          int32_t flip)
{
    if (!LoadSpeakerFace(chara, face)) return false;
    speakerCg.MoveOut(x0, y0, x1, y1, alpha0, alpha1, frames, width, height, flip);
    return true;
}

// ---- colour layers -------------------------------------------------------------------------------

void CTalkScreenObjects::StartColourFade(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t from, int32_t speed)
{
    if (!InRange(layer, kColourLayers, "colour layer")) return;
    // Each channel keeps its low eight bits and is not clamped: 255, 128, 0 gives 0xFF8000, while
    // 256 becomes 0.
    const uint32_t rgb = uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
    // `from` is expected to be 0 or 255, which makes the end the opposite one. Every speed other
    // than 1 takes 90 frames.
    colourLayers[size_t(layer)].Start(rgb, from, 255 - from, speed == 1 ? 1 : 90, kColourLayerPriority[size_t(layer)]);
}

void CTalkScreenObjects::FadeOut(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t speed)
{
    StartColourFade(layer, r, g, b, 0, speed);
}

void CTalkScreenObjects::FadeIn(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t speed)
{
    // The layer starts fully covered whatever its alpha was before. Once it reaches 0 it remains
    // active and draws a transparent rectangle until it is cleared.
    StartColourFade(layer, r, g, b, 255, speed);
}

void CTalkScreenObjects::ClearFade(int32_t layer)
{
    // The default fade is inactive, so the colour goes at once, without fading, and the layer no
    // longer counts in IsMoving.
    if (InRange(layer, kColourLayers, "colour layer")) colourLayers[size_t(layer)] = TalkScreenFade{};
}
