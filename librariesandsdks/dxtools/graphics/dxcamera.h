// The 3-D camera of the stage and model drawing: left-handed look-at and perspective
// matrices, and the orientation matrix billboards use.
#pragma once

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"

class CDxCamera {
public:
    CDxCamera();
    virtual ~CDxCamera() = default;
    virtual void SetLookAt(const D3DXVECTOR3* eye, const D3DXVECTOR3* target);
    virtual void SetPerspective(float fieldOfView, float aspect, float nearPlane, float farPlane);
    // Turns the direction by yaw degrees about Y, then by pitch degrees towards +Y (kept between
    // 1 and 179 degrees from +Y). 0 when both are negligible. The view follows on Update.
    virtual int Rotate(float pitch, float yaw);
    // Moves the target by the offset; the eye follows on Update.
    virtual int Move(float dx, float dy, float dz);
    virtual void Unused(int) {}
    virtual void Update();

    D3DXMATRIX view{};
    D3DXMATRIX projection{};
    D3DXMATRIX rotation{};
    D3DXVECTOR3 direction{0, 0, -1};
    D3DXVECTOR3 eye{0, 0, -1};
    D3DXVECTOR3 target{0, 0, 0};
    float distance = 1.0f;
    float fieldOfView = 1.0471976f;
    float aspect = 1.3333334f;
    float nearPlane = 0.1f;
    float farPlane = 10000.0f;
};

D3DXMATRIX MatrixLookAtLH(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up);
D3DXMATRIX MatrixPerspectiveFovLH(float fieldOfView, float aspect, float nearPlane, float farPlane);
