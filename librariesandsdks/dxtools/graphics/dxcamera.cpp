/*
 * Builds left-handed view and perspective matrices and keeps a camera that circles a target.
 * Rotate and Move change only the direction and the target; Update then places the eye at target +
 * direction * distance and passes both to SetLookAt, which rebuilds the view and rotation
 * matrices. SetLookAt does not touch direction or distance, so a later Update replaces an eye that
 * was set directly. The projection is separate and changes through SetPerspective.
 */
#include "librariesandsdks/dxtools/graphics/dxcamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged instead of being divided by its length.
D3DXVECTOR3 Normalize(const D3DXVECTOR3& v)
{
    const float len = std::sqrt(Dot(v, v));
    return len > 0.0f ? D3DXVECTOR3{v.x / len, v.y / len, v.z / len} : v;
}
constexpr double kDegToRad = std::numbers::pi / 180.0;

// Rotation of v by `degrees` about the unit axis k (right-handed, as the row-vector matrices
// of the device turn points).
D3DXVECTOR3 RotateAbout(const D3DXVECTOR3& v, const D3DXVECTOR3& k, double degrees)
{
    const double a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    // Rodrigues' formula: v cos a + (k x v) sin a + k (k . v)(1 - cos a). For example, 90 degrees
    // about +Y takes (0, 0, -1) to (-1, 0, 0).
    const D3DXVECTOR3 kv = Cross(k, v);
    const double kd = Dot(k, v) * (1.0 - c);
    return {float(v.x * c + kv.x * s + k.x * kd), float(v.y * c + kv.y * s + k.y * kd),
            float(v.z * c + kv.z * s + k.z * kd)};
}

CDxCamera g_cameras[2];

}  // namespace

D3DXMATRIX MatrixLookAtLH(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up)
{
    const D3DXVECTOR3 z = Normalize(Sub(target, eye));
    // Up must not be parallel to the viewing direction: the cross product would be zero and the
    // matrix would lose its x and y axes.
    const D3DXVECTOR3 x = Normalize(Cross(up, z));
    // Needs no normalizing, since z and x are already unit length and perpendicular.
    const D3DXVECTOR3 y = Cross(z, x);
    D3DXMATRIX m{};
    m.m[0][0] = x.x; m.m[0][1] = y.x; m.m[0][2] = z.x;
    m.m[1][0] = x.y; m.m[1][1] = y.y; m.m[1][2] = z.y;
    m.m[2][0] = x.z; m.m[2][1] = y.z; m.m[2][2] = z.z;
    // Moves the eye to the origin. With the eye at (0, 0, -1) looking at the origin, the last term
    // is 1, so the target lies at depth 1.
    m.m[3][0] = -Dot(x, eye); m.m[3][1] = -Dot(y, eye); m.m[3][2] = -Dot(z, eye);
    m.m[3][3] = 1.0f;
    return m;
}

D3DXMATRIX MatrixPerspectiveFovLH(float fov, float aspect, float zn, float zf)
{
    // The angle is the full vertical one in radians: 1.0471976 gives 1 / tan(30 degrees) = 1.732.
    const float yScale = 1.0f / std::tan(fov / 2.0f);
    const float xScale = yScale / aspect;
    D3DXMATRIX m{};
    m.m[0][0] = xScale;
    m.m[1][1] = yScale;
    // Together with m[3][2] and the division by w, this maps depth zn to 0 and zf to 1, so the two
    // planes must differ.
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

CDxCamera::CDxCamera()
{
    const D3DXVECTOR3 e{0, 0, -1}, t{0, 0, 0};
    SetLookAt(&e, &t);
    projection = MatrixPerspectiveFovLH(fieldOfView, aspect, nearPlane, farPlane);
}

void CDxCamera::SetLookAt(const D3DXVECTOR3* e, const D3DXVECTOR3* t)
{
    if (!e || !t) return;
    eye = *e;
    target = *t;
    view = MatrixLookAtLH(eye, target, {0, 1, 0});
    // The inverse of an orthonormal view without its translation is its transpose.
    rotation = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rotation.m[i][j] = view.m[j][i];
    rotation.m[3][3] = 1.0f;
}

void CDxCamera::SetPerspective(float fov, float a, float zn, float zf)
{
    fieldOfView = fov;
    aspect = a;
    nearPlane = zn;
    farPlane = zf;
    projection = MatrixPerspectiveFovLH(fov, a, zn, zf);
}

int CDxCamera::Rotate(float pitch, float yaw)
{
    if (std::fabs(pitch) + std::fabs(yaw) < 0.00001f) return 0;
    direction = RotateAbout(direction, {0, 1, 0}, double(yaw));
    // Angle from +Y in degrees. The clamp keeps a rounding error just past 1 from turning acos
    // into NaN.
    const double e = std::acos(std::clamp(double(direction.y), -1.0, 1.0)) / kDegToRad;
    double p = pitch;
    // Positive pitch lowers the angle e. At e = 90 a pitch of 100 would give -10, so it is cut to
    // 89 and the direction stops 1 degree from +Y.
    if (e - p > 179.0) p = e - 179.0;
    if (e - p < 1.0) p = e - 1.0;
    // This is direction x Y, the horizontal axis about which a positive angle tips the direction
    // towards +Y. It is zero for a vertical direction, and then the pitch is skipped.
    const D3DXVECTOR3 axis = Normalize({-direction.z, 0.0f, direction.x});
    if (axis.x != 0.0f || axis.z != 0.0f) direction = RotateAbout(direction, axis, p);
    return 1;
}

int CDxCamera::Move(float dx, float dy, float dz)
{
    target.x += dx;
    target.y += dy;
    target.z += dz;
    return 1;
}

void CDxCamera::Update()
{
    const D3DXVECTOR3 e{target.x + direction.x * distance, target.y + direction.y * distance,
                        target.z + direction.z * distance};
    const D3DXVECTOR3 t = target;
    SetLookAt(&e, &t);
}
