// The battle camera: every frame it gathers the fighters' positions, derives a goal (centre,
// height, zoom), moves the smoothed camera toward it in clamped linear steps, lets up to three
// focus requests pull the view away, adds screen shake, and builds the view and projection
// matrices for the stage and the sprites. Each battle owns its camera (GetBattleCamera: the current
// battle's).
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"
#include "host/gl_d3dtypes.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

class CBtlCamera_Element {
public:
    virtual ~CBtlCamera_Element() = default;
    // With a target, takes the target's world position.
    virtual void Follow();
    virtual void Init();
    // 640 pixels above and 80 below the ground line, 640 either side, at zoom 1.
    virtual WORLD_RECT GetRect() const;

    void CopyFrom(const CBtlCamera_Element& e)
    {
        target = e.target;
        x = e.x;
        y = e.y;
        third = e.third;
        zoom = e.zoom;
    }

    ObjectId target = 0;
    int32_t x = 0, y = 0, third = 0;
    float zoom = 1.0f;
};

class CBtlFocusCamera_Element : public CBtlCamera_Element {
public:
    enum State : int32_t { kIdle = 0, kRequested = 1, kEaseIn = 10, kHolding = 100, kEaseOut = 255 };

    virtual void Update();
    void Init() override;

    int32_t easeIn = 0, easeOut = 0;
    int32_t state = kIdle;
    int32_t timer = 0, inFrames = 0, holdFrames = 0, outFrames = 0;
    float progress = 0.0f, weight = 0.0f;
};

struct CAMERA_SHAKE_SLOT {
    int32_t value = 0;
    int16_t time = 0;
    int16_t kind = 0;
};

// A focus request; -12345678 in x or y keeps the view's own value.
struct CAMERA_FOCUS_REQUEST {
    ObjectId target = 0;
    int32_t number = 0;
    int32_t easeIn = 0, easeOut = 0;
    int32_t x = 0, y = 0;
    float zoom = 0.0f;
    int32_t inFrames = 0, holdFrames = 0, outFrames = 0;
};
constexpr int32_t kCameraKeepValue = -12345678;

struct CAMERA_POINT {
    int32_t x = 0, y = 0;
};

class CBtlCamera {
public:
    CBtlCamera();

    void Reset();
    // Points must have been gathered (UpdateBattleCamera does it). Returns 1.
    int Update();
    void ClearPoints();
    void AddPoint(int32_t x, int32_t y);

    void SetFocus(const CAMERA_FOCUS_REQUEST& request);
    void KeepFocus(int32_t frames);
    int32_t SetQuake(int32_t time, int32_t kind, int32_t value);
    void ClearQuake();
    void SetClipping(int32_t mode);
    void SetLock(int32_t flags, int32_t time);
    // The stage sets its width and the projection parameters before each update.
    void SetStageWidth(int32_t pixels) { stageWidth = pixels; }

    WORLD_RECT GetCameraRect(const CBtlCamera_Element& element) const;
    std::pair<int32_t, int32_t> GetViewXRange() const { return XRange(view); }
    std::pair<int32_t, int32_t> GetGoalXRange() const { return XRange(goal); }
    int32_t GetViewEdge(int kind) const;
    // Screen pixels of a world position.
    std::pair<int32_t, int32_t> WorldToScreen(int32_t x, int32_t y) const;

    void PushProjectionShift(float shift);
    void PopProjectionShift();
    void RebuildMatrices();

    // The snapshot record: big-endian integers, the named floats and matrices in host order.
    void SaveState(bytes::ByteWriter& out) const;
    // False for a short or corrupt record; the camera is then unchanged.
    bool LoadState(bytes::ByteReader& in);

    int32_t StageLimit() const { return (stageWidth >> 1) * 128; }

    CBtlCamera_Element view, current, goal, offset;
    int32_t zoomDirection = 0, zoomHold = 0;
    bool clamping = false;
    int32_t lockFlags = 0, lockTimer = 0;
    CRandomGenerator random;
    int32_t shakeIndex = 0;
    std::array<CAMERA_SHAKE_SLOT, 8> shake{};
    // The quake offsets of the shake kinds 0 and 1; saved with the camera.
    std::array<int32_t, 8> quakeTable{0, 4, 0, -4, 0, 8, 0, -8};
    CBtlFocusCamera_Element focus1, focus2, focus3;
    int32_t stageWidth = 2560;

    float fieldOfView = 45.0f, eyeHeight = 0.0f, verticalOffset = 0.0f;
    float halfWidth = 640.0f, halfHeight = 360.0f;
    float invHalfWidth = 1.0f / 640.0f, invHalfHeight = 1.0f / 360.0f;
    float aspect = 0.5625f;

    D3DXMATRIX matView{}, matBgView{}, matProj{}, matScreen{}, matProjScreen{}, matViewProjScreen{};
    D3DXVECTOR3 eye{}, bgEye{};
    std::array<int32_t, 3> eyeWorld{};

    int32_t boxMinX = 0, boxMinY = 0, boxMaxX = 0, boxMaxY = 0;
    std::vector<CAMERA_POINT> points;

    float shiftValue = 0.0f;
    std::vector<D3DXMATRIX> savedMatrices;
    bool shiftActive = false;

private:
    std::pair<int32_t, int32_t> XRange(const CBtlCamera_Element& e) const;
    void ClampElement(CBtlCamera_Element& e) const;
    void UpdateGoal();
    void ApplyShake();
    template <class IO>
    void Visit(IO& io);
};

CBtlCamera& GetBattleCamera();
// The talk drawn over a battle moves the stage view with its shake: x and y in pixels go to the
// camera's offset element (in 1/128 pixels, its depth word cleared), which every matrix rebuild
// adds to the view; 0, 0 puts the view back on the camera's own place.
void SetTalkCameraOffset(int32_t x, int32_t y);
// The approach rule: one clamped step of value toward target.
int32_t CameraApproach(int32_t value, int32_t target, int32_t divisor);
