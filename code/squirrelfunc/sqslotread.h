// Typed readers of script table slots and a walker over script arrays. Slots are read with
// ordinary get semantics, so a table's delegates count. Texts come back as owned strings: a text
// the VM holds could be freed by the next collection.
#pragma once

#include <optional>
#include <string>

#include "librariesandsdks/sqrat/sqrat.h"

// The slot as an integer (a float truncated toward zero); `fallback` when the slot is absent or
// holds anything but a number.
int SqGetIntSlot(const Sqrat::Object& table, const char* name, int fallback);
// The slot as a float; `fallback` when the slot is absent or holds anything but a number.
float SqGetFloatSlot(const Sqrat::Object& table, const char* name, float fallback);
// The slot's text form (numbers converted to text); nullopt when absent or null.
std::optional<std::string> SqGetStringSlot(const Sqrat::Object& table, const char* name);
// The slot's text form; `fallback` when absent or null.
std::string SqGetStdStringSlot(const Sqrat::Object& table, const char* name, const std::string& fallback);
// The same two conversions for a value already fetched.
int SqObjectToInt(const Sqrat::Object& value, int fallback);
float SqObjectToFloat(const Sqrat::Object& value, float fallback);
std::optional<std::string> SqObjectToString(const Sqrat::Object& value);

// A script array, table or string walked by index.
class SQ_ObjectArray : public Sqrat::Object {
public:
    static constexpr int kUnread = -1234;

    SQ_ObjectArray() = default;
    explicit SQ_ObjectArray(const Sqrat::Object& object) : Sqrat::Object(object) {}

    // The element count (bytes of a string), read once; -1234 for any other type.
    int GetSize();
    // The element with integer key `index` into `out`; false for an index outside 0..size-1 or an
    // element that cannot be fetched.
    bool GetAt(Sqrat::Object& out, int index);

private:
    int size_ = kUnread;
};

// Reads the first min(size, 4) elements as integers into `out`; returns that count (a size of 0
// or less is returned as it is and nothing is written).
int SqReadIntArray(SQ_ObjectArray& array, int* out);
