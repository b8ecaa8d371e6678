// The few 4 x 4 matrix operations the pattern animations need, in the device's row-vector
// convention: in Mul(A, B), A applies first.
#pragma once

#include <cmath>

#include "host/gl_d3dtypes.h"

namespace pani {

inline D3DXMATRIX Identity() {
  D3DXMATRIX m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

inline D3DXMATRIX Mul(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
  return r;
}

inline D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m = Identity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

inline D3DXMATRIX Scaling(float x, float y, float z) {
  D3DXMATRIX m = Identity();
  m.m[0][0] = x;
  m.m[1][1] = y;
  m.m[2][2] = z;
  return m;
}

// A rotation by `radians` in the plane of axes `a` and `b`, turning `a` towards `b`.
inline D3DXMATRIX PlaneRotation(int a, int b, float radians) {
  D3DXMATRIX m = Identity();
  float c = std::cos(radians), s = std::sin(radians);
  m.m[a][a] = c;
  m.m[a][b] = s;
  m.m[b][a] = -s;
  m.m[b][b] = c;
  return m;
}

inline D3DXMATRIX RotationX(float radians) { return PlaneRotation(1, 2, radians); }
inline D3DXMATRIX RotationY(float radians) { return PlaneRotation(2, 0, radians); }
inline D3DXMATRIX RotationZ(float radians) { return PlaneRotation(0, 1, radians); }

// Left-handed look-at view matrix.
inline D3DXMATRIX LookAtLH(D3DXVECTOR3 eye, D3DXVECTOR3 at, D3DXVECTOR3 up) {
  auto sub = [](D3DXVECTOR3 a, D3DXVECTOR3 b) { return D3DXVECTOR3{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto dot = [](D3DXVECTOR3 a, D3DXVECTOR3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  auto cross = [](D3DXVECTOR3 a, D3DXVECTOR3 b) {
    return D3DXVECTOR3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  auto norm = [&](D3DXVECTOR3 a) {
    float l = std::sqrt(dot(a, a));
    return l > 0 ? D3DXVECTOR3{a.x / l, a.y / l, a.z / l} : a;
  };
  D3DXVECTOR3 z = norm(sub(at, eye));
  D3DXVECTOR3 x = norm(cross(up, z));
  D3DXVECTOR3 y = cross(z, x);
  D3DXMATRIX m = Identity();
  m.m[0][0] = x.x; m.m[0][1] = y.x; m.m[0][2] = z.x;
  m.m[1][0] = x.y; m.m[1][1] = y.y; m.m[1][2] = z.y;
  m.m[2][0] = x.z; m.m[2][1] = y.z; m.m[2][2] = z.z;
  m.m[3][0] = -dot(x, eye);
  m.m[3][1] = -dot(y, eye);
  m.m[3][2] = -dot(z, eye);
  return m;
}

// Left-handed perspective projection with depth 0..1.
inline D3DXMATRIX PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  D3DXMATRIX m{};
  float yScale = 1.0f / std::tan(fovY / 2);
  m.m[0][0] = yScale / aspect;
  m.m[1][1] = yScale;
  m.m[2][2] = zf / (zf - zn);
  m.m[2][3] = 1.0f;
  m.m[3][2] = -zn * zf / (zf - zn);
  return m;
}

// A point (x, y, z, 1) times the matrix, as the homogeneous result.
inline D3DXVECTOR4 Transform(const D3DXMATRIX& m, float x, float y, float z) {
  D3DXVECTOR4 r;
  r.x = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
  r.y = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
  r.z = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
  r.w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
  return r;
}

}  // namespace pani
