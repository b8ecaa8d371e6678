// The math library. Functions compute in double and return script floats; rand is our own linear
// congruential generator with the 15-bit range (RAND_MAX 32767) that scripts were written for,
// so a seeded sequence is the same on every machine.
#include "librariesandsdks/squirrel/sqstdmath.h"

#include <cmath>
#include <cstdint>

#include "librariesandsdks/squirrel/sqstdstream.h"

namespace {

const SQInteger kRandMax = 32767;
thread_local uint32_t g_seed = 1;

SQFloat FloatArg(HSQUIRRELVM v, SQInteger idx) {
  SQFloat f = 0;
  sq_getfloat(v, idx, &f);
  return f;
}

template <double (*F)(double)>
SQInteger Unary(HSQUIRRELVM v) {
  sq_pushfloat(v, (SQFloat)F(FloatArg(v, 2)));
  return 1;
}

template <double (*F)(double, double)>
SQInteger Binary(HSQUIRRELVM v) {
  sq_pushfloat(v, (SQFloat)F(FloatArg(v, 2), FloatArg(v, 3)));
  return 1;
}

double Sqrt(double x) { return std::sqrt(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Log(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
double MathExp(double x) { return std::exp(x); }
double Fabs(double x) { return std::fabs(x); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
// Same argument order as the C runtime: atan2(y, x) is the arctangent of y/x.
double Atan2(double y, double x) { return std::atan2(y, x); }
double Pow(double x, double y) { return std::pow(x, y); }

// |x| as an integer; the most negative integer stays itself, as 32-bit arithmetic gives.
SQInteger Abs(HSQUIRRELVM v) {
  SQInteger i;
  sq_getinteger(v, 2, &i);
  sq_pushinteger(v, i < 0 ? (SQInteger)(0u - (uint32_t)i) : i);
  return 1;
}

SQInteger Srand(HSQUIRRELVM v) {
  SQInteger seed;
  sq_getinteger(v, 2, &seed);
  g_seed = (uint32_t)seed;
  return 0;
}

SQInteger Rand(HSQUIRRELVM v) {
  g_seed = g_seed * 214013u + 2531011u;
  sq_pushinteger(v, (SQInteger)((g_seed >> 16) & (uint32_t)kRandMax));
  return 1;
}

const SQRegFunction kMathGlobals[] = {
    {"sqrt", Unary<Sqrt>, 2, ".n"},
    {"sin", Unary<Sin>, 2, ".n"},
    {"cos", Unary<Cos>, 2, ".n"},
    {"asin", Unary<Asin>, 2, ".n"},
    {"acos", Unary<Acos>, 2, ".n"},
    {"log", Unary<Log>, 2, ".n"},
    {"log10", Unary<Log10>, 2, ".n"},
    {"tan", Unary<Tan>, 2, ".n"},
    {"atan", Unary<Atan>, 2, ".n"},
    {"atan2", Binary<Atan2>, 3, ".nn"},
    {"pow", Binary<Pow>, 3, ".nn"},
    {"floor", Unary<Floor>, 2, ".n"},
    {"ceil", Unary<Ceil>, 2, ".n"},
    {"exp", Unary<MathExp>, 2, ".n"},
    {"fabs", Unary<Fabs>, 2, ".n"},
    {"abs", Abs, 2, ".n"},
    {"srand", Srand, 2, ".n"},
    {"rand", Rand, 1, nullptr},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

extern "C" SQRESULT sqstd_register_mathlib(HSQUIRRELVM v) {
  sqstd::RegisterFunctions(v, kMathGlobals);
  sq_pushstring(v, "RAND_MAX", -1);
  sq_pushinteger(v, kRandMax);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "PI", -1);
  sq_pushfloat(v, (SQFloat)3.14159265358979323846);
  sq_newslot(v, -3, SQFalse);
  return SQ_OK;
}
