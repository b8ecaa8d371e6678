// The still pictures of the talk screen: the background, three event pictures, the speaker
// picture and (as the base of the characters) the faces. Each is one texture with a position that
// glides and an alpha that fades over a frame count, freed by itself when a fade-out ends.
#pragma once

#include <cstdint>
#include <string>

#include "code/talk/talktween.h"

// The centre of the 1280 x 720 talk screen.
constexpr int32_t kTalkScreenCentreX = 640, kTalkScreenCentreY = 360;

// A picture fade's time code, as the script gives it: the default and half a second (30 frames),
// at once, and one to four seconds.
enum class TalkFadeTime : int32_t {
    Default = 0,
    HalfSecond = 1,
    Immediate = 2,
    OneSecond = 3,
    TwoSeconds = 4,
    ThreeSeconds = 5,
    FourSeconds = 6,
};
// The frames of a time code; 1 for a code outside the list.
int32_t TalkFadeTimeFrames(int32_t code);
// The four event picture layers as the script numbers them: the front one above the speaker's
// picture, the other three below it, front to back.
enum class TalkEventLayer : int32_t { Front = 0, Near = 1, Middle = 2, Far = 3 };
// The draw priority of an event picture layer: 780, 590, 500, 460; 0 outside the four.
int32_t TalkEventLayerPriority(int32_t layer);

// What a background or event picture fade takes: the time code, the cut flag (set: no fade is
// seen, the alpha stays 255) and, for event pictures, the layer.
struct CTalkPictureFadeParam {
    int32_t timeCode = 0;
    int32_t cutFlag = 0;
    int32_t layer = 0;
};

class CTalkCharaCGObject {
public:
    CTalkCharaCGObject();
    virtual ~CTalkCharaCGObject() = default;
    CTalkCharaCGObject(const CTalkCharaCGObject&) = delete;
    CTalkCharaCGObject& operator=(const CTalkCharaCGObject&) = delete;

    // Release, then Clear.
    virtual void Reset();
    // Frees the texture and forgets the ids; position, alpha and colours stay.
    virtual void Release();
    // One step of the motion; frees the picture once a motion that asked for it has ended.
    virtual void Update();
    virtual void Draw(int32_t dx, int32_t dy);
    // A texture is held and it moves or fades.
    [[nodiscard]] virtual bool IsActive() const;
    // "BattleRes/talk/st_face/%04d/st_face_%04d_%03d" of the character and face.
    static std::string MakeFacePath(int32_t chara, int32_t face);

    // False (and no texture) when the file does not load.
    bool LoadPicture(const std::string& path);
    // Frees the texture and puts the picture into its initial state: invisible, at (0, 0).
    void Clear();
    void StartMotionEaseIn(TalkPictureShiftV alignV, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alpha0,
                           int32_t alpha1, int32_t frames, int32_t flipCode, int32_t priority);
    void StartMotionEaseOut(TalkPictureShiftV alignV, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alpha0,
                            int32_t alpha1, int32_t frames, int32_t flipCode, int32_t priority);
    // 0 clears the flip, 1 sets it, other codes keep it.
    void SetFlip(int32_t code);
    [[nodiscard]] bool HasTexture() const { return picture.HasTexture(); }
    [[nodiscard]] bool IsMoving() const { return picture.position.IsRunning() || picture.alpha.IsRunning(); }

    int32_t charaId = -1;
    int32_t faceNumber = -1;
    CTalkPicture picture;
    bool releaseWhenDone = false;

protected:
    // Starts a motion with the quadratic ease-in or ease-out curve.
    void StartMotion(bool easeIn, TalkPictureShiftV alignV, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alpha0,
                     int32_t alpha1, int32_t frames, int32_t flipCode, int32_t priority);
    // When no picture is held: still, at (0, 0), default colours.
    void ResetPictureWhenEmpty();
};

// The one background, centred on the screen at layer 256.
class CTalkBG : public CTalkCharaCGObject {
public:
    static std::string MakePath(const std::string& name);
    bool Load(const std::string& name, const CTalkPictureFadeParam& param);
    // Fades out in place and frees the picture at the end; false without a picture.
    bool FadeOut(const CTalkPictureFadeParam& param);
};

// An event picture on one of four layers.
class CTalkEventCG : public CTalkCharaCGObject {
public:
    static std::string MakePath(const std::string& name);
    bool Load(const std::string& name, const CTalkPictureFadeParam& param);
    bool FadeOut(const CTalkPictureFadeParam& param);
};

// The speaking character's picture beside the window, placed by its top-left corner at 770.
class CTalkSpeakerCG : public CTalkCharaCGObject {
public:
    void MoveIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alpha0, int32_t alpha1, int32_t frames,
                int32_t width, int32_t height, int32_t flipCode)
    {
        StartMove(false, x0, y0, x1, y1, alpha0, alpha1, frames, width, height, flipCode);
    }
    // As MoveIn with the ease-in curve; the picture is freed when the motion ends.
    void MoveOut(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alpha0, int32_t alpha1, int32_t frames,
                 int32_t width, int32_t height, int32_t flipCode)
    {
        StartMove(true, x0, y0, x1, y1, alpha0, alpha1, frames, width, height, flipCode);
    }

private:
    // Sized as given, placed by its top-left corner, eased out (in) or in (out).
    void StartMove(bool out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alpha0, int32_t alpha1,
                   int32_t frames, int32_t width, int32_t height, int32_t flipCode);
};
