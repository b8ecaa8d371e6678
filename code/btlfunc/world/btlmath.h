// Deterministic maths for the battle: sine, cosine, tangent and arc tangent built from basic
// IEEE operations only (add, multiply, divide, square root), so every machine and every build
// gets bit-identical results. The C library's versions differ between implementations and must
// not be used by anything that a rollback or a replay re-simulates.
#pragma once

namespace btlmath {

constexpr double kPi = 3.14159265358979323846;

double Sin(double x);
double Cos(double x);
double Tan(double x);
// Angle of (x, y) in radians, in [-pi, pi]; Atan2(0, 0) is 0.
double Atan2(double y, double x);
double Atan(double x);
double Sqrt(double x);

} // namespace btlmath
