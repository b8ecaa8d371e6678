// The system library: environment, clocks and dates, and the commands and file operations that a
// host may leave out.
#include "librariesandsdks/squirrel/sqstdsystem.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "librariesandsdks/squirrel/sqstdstream.h"

namespace {

// Wraps C runtime calls for the environment, time, commands and files as script functions that
// read their arguments from stack index 2 upward. Two tables divide them: the restricted
// registration installs only the first, the full one installs both. Date is the one function with
// shared state, a mutex around the runtime's time conversion.
SQInteger GetEnv(HSQUIRRELVM v) {
  const SQChar* name;
  sq_getstring(v, 2, &name);
  const char* value = getenv(name);
  // An unset variable gives null, while one set to nothing gives an empty string, so scripts can
  // tell them apart.
  if (value) sq_pushstring(v, value, -1);
  else sq_pushnull(v);
  return 1;
}

SQInteger System(HSQUIRRELVM v) {
  const SQChar* cmd;
  sq_getstring(v, 2, &cmd);
  sq_pushinteger(v, system(cmd));
  return 1;
}

SQInteger Clock(HSQUIRRELVM v) {
  // Dividing as double keeps the fraction of a second; only the final result is narrowed to a
  // 32-bit float.
  sq_pushfloat(v, (SQFloat)((double)clock() / (double)CLOCKS_PER_SEC));
  return 1;
}

SQInteger Time(HSQUIRRELVM v) {
  sq_pushinteger(v, (SQInteger)time(nullptr));
  return 1;
}

SQInteger Remove(HSQUIRRELVM v) {
  const SQChar* path;
  sq_getstring(v, 2, &path);
  if (remove(path) != 0) return sq_throwerror(v, "remove() failed");
  return 0;
}

SQInteger Rename(HSQUIRRELVM v) {
  const SQChar* from;
  const SQChar* to;
  sq_getstring(v, 2, &from);
  sq_getstring(v, 3, &to);
  if (rename(from, to) != 0) return sq_throwerror(v, "rename() failed");
  return 0;
}

// Expects the table on top of the stack and leaves it there, so calls can follow one another.
void SetIntSlot(HSQUIRRELVM v, const SQChar* name, SQInteger value) {
  sq_pushstring(v, name, -1);
  sq_pushinteger(v, value);
  sq_rawset(v, -3);
}

// The C runtime's broken-down time lives in one static buffer; the lock keeps two VMs on two
// threads from reading each other's.
std::mutex g_time_lock;

SQInteger Date(HSQUIRRELVM v) {
  time_t t = time(nullptr);
  SQInteger format = 'l';
  if (sq_gettop(v) > 1) {
    SQInteger it;
    sq_getinteger(v, 2, &it);
    t = (time_t)it;
    if (sq_gettop(v) > 2) sq_getinteger(v, 3, &format);
  }
  // 'u' asks for UTC; any other format character gives local time
  tm parts;
  {
    // The copy into `parts` must happen under the lock, since the next conversion may overwrite
    // the buffer `p` points to.
    std::lock_guard<std::mutex> lock(g_time_lock);
    const tm* p = format == 'u' ? gmtime(&t) : localtime(&t);
    if (!p) return sq_throwerror(v, "crt api failure");
    parts = *p;
  }
  sq_newtable(v);
  SetIntSlot(v, "sec", parts.tm_sec);
  SetIntSlot(v, "min", parts.tm_min);
  SetIntSlot(v, "hour", parts.tm_hour);
  SetIntSlot(v, "day", parts.tm_mday);
  // tm_mon counts from 0, so January is 0, as is the first day in `yday`; only the year is
  // adjusted, 124 becoming 2024.
  SetIntSlot(v, "month", parts.tm_mon);
  SetIntSlot(v, "year", parts.tm_year + 1900);
  SetIntSlot(v, "wday", parts.tm_wday);
  SetIntSlot(v, "yday", parts.tm_yday);
  return 1;
}

const SQRegFunction kSafeGlobals[] = {
    {"getenv", GetEnv, 2, ".s"},
    {"clock", Clock, 1, nullptr},
    {"time", Time, 1, nullptr},
    {"date", Date, -1, ".nn"},
    {nullptr, nullptr, 0, nullptr}};

// Kept apart from the other table so that the restricted registration cannot install these; a new
// function that touches files or processes belongs here.
const SQRegFunction kCommandGlobals[] = {
    {"system", System, 2, ".s"},
    {"remove", Remove, 2, ".s"},
    {"rename", Rename, 3, ".ss"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

extern "C" {

SQRESULT sqstd_register_systemlib_restricted(HSQUIRRELVM v) {
  sqstd::RegisterFunctions(v, kSafeGlobals);
  return SQ_OK;
}

SQRESULT sqstd_register_systemlib(HSQUIRRELVM v) {
  sqstd::RegisterFunctions(v, kSafeGlobals);
  sqstd::RegisterFunctions(v, kCommandGlobals);
  return SQ_OK;
}

}  // extern "C"
