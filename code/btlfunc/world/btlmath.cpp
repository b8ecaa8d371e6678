#include "code/btlfunc/world/btlmath.h"

#include <cmath>

namespace btlmath {
namespace {

// Cody-Waite split of pi/2: the high part has few enough bits that k x kPio2Hi is exact for the
// quadrant counts a battle meets.
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Lo = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// Taylor-derived minimax polynomials on [-pi/4, pi/4] (coefficients of the fdlibm kernels).
double KernelSin(double x)
{
    const double z = x * x;
    const double r = 8.33333333332248946124e-03 +
                     z * (-1.98412698298579493134e-04 +
                          z * (2.75573137070700676789e-06 +
                               z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)));
    return x + x * z * (-1.66666666666666324348e-01 + z * r);
}

double KernelCos(double x)
{
    const double z = x * x;
    const double r = 4.16666666666666019037e-02 +
                     z * (-1.38888888888741095749e-03 +
                          z * (2.48015872894767294178e-05 +
                               z * (-2.75573143513906633035e-07 +
                                    z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
    return 1.0 - 0.5 * z + z * z * r;
}

// Reduces x to r in [-pi/4, pi/4] with x = r + n x pi/2; returns n mod 4.
int Reduce(double x, double& r)
{
    double n = x * kTwoOverPi;
    n = n >= 0 ? double(static_cast<long long>(n + 0.5)) : -double(static_cast<long long>(-n + 0.5));
    r = (x - n * kPio2Hi) - n * kPio2Lo;
    return static_cast<int>(static_cast<long long>(n) & 3);
}

} // namespace

double Sin(double x)
{
    if (!(x == x) || x - x != 0.0) return 0.0;  // NaN and infinities: no meaningful angle
    double r;
    switch (Reduce(x, r)) {
    case 0: return KernelSin(r);
    case 1: return KernelCos(r);
    case 2: return -KernelSin(r);
    default: return -KernelCos(r);
    }
}

double Cos(double x)
{
    if (!(x == x) || x - x != 0.0) return 1.0;
    double r;
    switch (Reduce(x, r)) {
    case 0: return KernelCos(r);
    case 1: return -KernelSin(r);
    case 2: return -KernelCos(r);
    default: return KernelSin(r);
    }
}

double Tan(double x)
{
    const double c = Cos(x);
    return c == 0.0 ? 0.0 : Sin(x) / c;
}

double Sqrt(double x)
{
    // Correctly rounded by IEEE 754 on every conforming machine.
    return x > 0.0 ? std::sqrt(x) : 0.0;
}

double Atan(double x)
{
    // atan(x) = 2 atan(x / (1 + sqrt(1 + x^2))), applied twice to bring |x| under tan(pi/16),
    // then an odd series.
    const bool invert = x > 1.0 || x < -1.0;
    double t = invert ? 1.0 / x : x;
    for (int i = 0; i < 2; ++i) t = t / (1.0 + Sqrt(1.0 + t * t));
    const double z = t * t;
    double sum = 0.0;
    for (int k = 12; k >= 0; --k) sum = (k % 2 ? -1.0 : 1.0) / double(2 * k + 1) + z * sum;
    double a = 4.0 * t * sum;
    if (invert) a = (x > 0 ? kPi / 2 : -kPi / 2) - a;
    return a;
}

double Atan2(double y, double x)
{
    if (x == 0.0) {
        if (y == 0.0) return 0.0;
        return y > 0 ? kPi / 2 : -kPi / 2;
    }
    const double a = Atan(y / x);
    if (x > 0) return a;
    return y >= 0 ? a + kPi : a - kPi;
}

} // namespace btlmath
