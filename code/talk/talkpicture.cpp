/*
 * Loads the talk screen's still pictures and sets them gliding and fading. A load or move starts a
 * position tween and an alpha tween with one shared curve and frame count; Update then steps the
 * picture once a call, and Draw shows it. Leaving works through releaseWhenDone: a fade-out or
 * outward move sets it, and Update frees the texture once both tweens have stopped. Background,
 * event and speaker pictures share this base and differ in path, draw priority and placing.
 */
#include "code/talk/talkpicture.h"

#include <cstdio>

#include "code/talk/talkrecorder.h"

namespace {

constexpr int32_t kBackgroundPriority = 256;
constexpr int32_t kSpeakerPriority = 770;
// Shifted down by half its height, the point is the picture's centre.
constexpr TalkPictureShiftV kCentred = TalkPictureShiftV::kDown;

// Loads a centred picture that fades in from 0 (or shows at once with the cut flag).
bool LoadCentred(CTalkCharaCGObject& object, const std::string& path, const CTalkPictureFadeParam& param,
                 int32_t priority)
{
    if (!object.LoadPicture(path)) return false;
    // Start and end point are both the screen centre, so only the alpha changes: time code 0
    // without the cut flag fades from 0 to 255 over 30 frames. With the flag the alpha runs from
    // 255 to 255, though the tween still gets the same frame count.
    object.StartMotionEaseOut(kCentred, kTalkScreenCentreX, kTalkScreenCentreY, kTalkScreenCentreX, kTalkScreenCentreY,
                              param.cutFlag != 0 ? 255 : 0, 255, TalkFadeTimeFrames(param.timeCode), 0, priority);
    // A picture loaded while the previous one still fades out stays.
    object.releaseWhenDone = false;
    return true;
}

}  // namespace

int32_t TalkFadeTimeFrames(int32_t code)
{
    // The conversion keeps codes outside the list, such as 7, as they are, and they reach the
    // default of one frame.
    switch (TalkFadeTime(code)) {
    case TalkFadeTime::Default:
    case TalkFadeTime::HalfSecond: return 30;
    case TalkFadeTime::Immediate: return 0;
    case TalkFadeTime::OneSecond: return 60;
    case TalkFadeTime::TwoSeconds: return 120;
    case TalkFadeTime::ThreeSeconds: return 180;
    case TalkFadeTime::FourSeconds: return 240;
    default: return 1;
    }
}

int32_t TalkEventLayerPriority(int32_t layer)
{
    // Event pictures stack around the speaker picture at 770 and above the background at 256; an
    // unknown layer gets 0, below the background.
    switch (TalkEventLayer(layer)) {
    case TalkEventLayer::Front: return 780;
    case TalkEventLayer::Near: return 590;
    case TalkEventLayer::Middle: return 500;
    case TalkEventLayer::Far: return 460;
    default: return 0;
    }
}

CTalkCharaCGObject::CTalkCharaCGObject()
{
    picture.Reset();
    picture.priority = -1;
}

void CTalkCharaCGObject::Reset()
{
    Release();
    Clear();
}

void CTalkCharaCGObject::Release()
{
    picture.ReleaseTexture();
    charaId = faceNumber = -1;
    releaseWhenDone = false;
}

void CTalkCharaCGObject::Update()
{
    picture.Update();
    // The test follows the step, so the picture goes in the same update that ends its motion; a
    // position or an alpha still running is enough to keep it.
    if (releaseWhenDone && !IsMoving()) Release();
}

void CTalkCharaCGObject::Draw(int32_t dx, int32_t dy) { picture.Draw(dx, dy); }

bool CTalkCharaCGObject::IsActive() const { return HasTexture() && IsMoving(); }

std::string CTalkCharaCGObject::MakeFacePath(int32_t chara, int32_t face)
{
    char path[128];
    // Character 1 with face 0 gives BattleRes/talk/st_face/0001/st_face_0001_000, without a file
    // extension.
    std::snprintf(path, sizeof path, "%s/%04d/st_face_%04d_%03d", "BattleRes/talk/st_face", chara, chara, face);
    return path;
}

bool CTalkCharaCGObject::LoadPicture(const std::string& path)
{
    return picture.LoadTexture(path.c_str()) == 1;
}

void CTalkCharaCGObject::Clear()
{
    picture.Init();
    charaId = faceNumber = -1;
    picture.priority = -1;
    releaseWhenDone = false;
}

void CTalkCharaCGObject::StartMotion(bool easeIn, TalkPictureShiftV alignV, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                     int32_t alpha0, int32_t alpha1, int32_t frames, int32_t flipCode,
                                     int32_t priority)
{
    picture.alignH = TalkPictureShiftH::kNone;
    picture.alignV = alignV;
    const TalkEasing easing = easeIn ? TalkEasing::kQuadraticIn : TalkEasing::kQuadraticOut;
    picture.position.Start(TalkTweenRun::kEased, easing, x0, y0, x1, y1, frames);
    picture.alpha.Start(easing, alpha0, alpha1, frames);
    SetFlip(flipCode);
    // With -1 a picture keeps its draw priority, which lets a fade-out run without knowing the
    // layer.
    if (priority != -1) picture.priority = priority;
}

void CTalkCharaCGObject::StartMotionEaseIn(TalkPictureShiftV alignV, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                           int32_t alpha0, int32_t alpha1, int32_t frames, int32_t flipCode,
                                           int32_t priority)
{
    StartMotion(true, alignV, x0, y0, x1, y1, alpha0, alpha1, frames, flipCode, priority);
}

void CTalkCharaCGObject::StartMotionEaseOut(TalkPictureShiftV alignV, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                            int32_t alpha0, int32_t alpha1, int32_t frames, int32_t flipCode,
                                            int32_t priority)
{
    StartMotion(false, alignV, x0, y0, x1, y1, alpha0, alpha1, frames, flipCode, priority);
}

void CTalkCharaCGObject::SetFlip(int32_t code)
{
    if (code == 0 || code == 1) picture.flip = code;
}

void CTalkCharaCGObject::ResetPictureWhenEmpty()
{
    // A picture still held keeps its place and colours here; only an empty one drops what the last
    // picture left behind.
    if (HasTexture()) return;
    picture.position.mode = TalkTweenRun::kIdle;
    picture.position.x = picture.position.y = 0;
    picture.colour = {255, 255, 255};
    picture.multiplier = {256, 256, 256};
}

std::string CTalkBG::MakePath(const std::string& name) { return "BattleRes/talk/st_bg/" + name; }

bool CTalkBG::Load(const std::string& name, const CTalkPictureFadeParam& param)
{
    ResetPictureWhenEmpty();
    const std::string path = MakePath(name);
    // Recorded before the load is tried, so a file that fails to load is passed on as well.
    RecordTalkFile(TalkFiles_Background, path.c_str());
    return LoadCentred(*this, path, param, kBackgroundPriority);
}

bool CTalkBG::FadeOut(const CTalkPictureFadeParam& param)
{
    if (!HasTexture()) return false;
    const int32_t frames = TalkFadeTimeFrames(param.timeCode);
    picture.alignH = TalkPictureShiftH::kNone;
    picture.alignV = kCentred;
    // Both ends are the current position, so a glide under way is replaced by a stand at that
    // spot.
    picture.position.Start(TalkTweenRun::kEased, TalkEasing::kQuadraticIn, picture.position.x, picture.position.y, picture.position.x,
                           picture.position.y, frames);
    // The fade starts from 255 whatever the alpha is now. With the cut flag it stays there for the
    // whole count and the picture vanishes when Update frees it.
    picture.alpha.Start(TalkEasing::kQuadraticIn, 255, param.cutFlag != 0 ? 255 : 0, frames);
    picture.flip = 0;
    releaseWhenDone = true;
    return true;
}

std::string CTalkEventCG::MakePath(const std::string& name) { return "BattleRes/talk/st_ev/" + name; }

bool CTalkEventCG::Load(const std::string& name, const CTalkPictureFadeParam& param)
{
    ResetPictureWhenEmpty();
    const std::string path = MakePath(name);
    RecordTalkFile(TalkFiles_EventPicture, path.c_str());
    return LoadCentred(*this, path, param, TalkEventLayerPriority(param.layer));
}

bool CTalkEventCG::FadeOut(const CTalkPictureFadeParam& param)
{
    if (!HasTexture()) return false;
    // The layer in the parameter plays no part here: priority -1 keeps the one chosen at load.
    StartMotionEaseOut(kCentred, picture.position.x, picture.position.y, picture.position.x, picture.position.y, 255,
                       param.cutFlag != 0 ? 255 : 0, TalkFadeTimeFrames(param.timeCode), 0, -1);
    releaseWhenDone = true;
    return true;
}

void CTalkSpeakerCG::StartMove(bool out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alpha0,
                               int32_t alpha1, int32_t frames, int32_t width, int32_t height, int32_t flipCode)
{
    picture.width = width;
    picture.height = height;
    picture.anchor = TalkPictureAnchor::kTopLeft;
    // The out flag doubles as the curve choice: leaving eases in, arriving eases out.
    StartMotion(out, TalkPictureShiftV::kNone, x0, y0, x1, y1, alpha0, alpha1, frames, flipCode, kSpeakerPriority);
    // Leaving, the picture is freed when its motion ends.
    if (out) releaseWhenDone = true;
}
