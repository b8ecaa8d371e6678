/*
 * Converts script values to C++ ones, with a fallback wherever the type does not fit. The slot
 * readers fetch a value and pass it to the matching object converter, so both forms follow the
 * same rules. The array walker remembers its size after the first successful read.
 */
#include "code/squirrelfunc/sqslotread.h"

#include <algorithm>

int SqObjectToInt(const Sqrat::Object& value, int fallback)
{
    if (value.GetType() != OT_INTEGER && value.GetType() != OT_FLOAT) return fallback;
    return value.Cast<int>();
}

std::optional<std::string> SqObjectToString(const Sqrat::Object& value)
{
    if (value.IsNull()) return std::nullopt;
    return value.Cast<std::string>();
}

int SqGetIntSlot(const Sqrat::Object& table, const char* name, int fallback)
{
    return SqObjectToInt(table.GetSlot(name), fallback);
}

float SqGetFloatSlot(const Sqrat::Object& table, const char* name, float fallback)
{
    return SqObjectToFloat(table.GetSlot(name), fallback);
}

float SqObjectToFloat(const Sqrat::Object& value, float fallback)
{
    if (value.GetType() != OT_INTEGER && value.GetType() != OT_FLOAT) return fallback;
    return value.Cast<float>();
}

std::optional<std::string> SqGetStringSlot(const Sqrat::Object& table, const char* name)
{
    return SqObjectToString(table.GetSlot(name));
}

std::string SqGetStdStringSlot(const Sqrat::Object& table, const char* name, const std::string& fallback)
{
    return SqObjectToString(table.GetSlot(name)).value_or(fallback);
}

int SQ_ObjectArray::GetSize()
{
    // A remembered size is not refreshed, so elements added later stay out of reach of this
    // object.
    if (size_ != kUnread || vm_ == nullptr) return size_;
    const SQObjectType type = GetType();
    if (type == OT_ARRAY || type == OT_TABLE || type == OT_STRING) {
        sq_pushobject(vm_, obj_);
        size_ = sq_getsize(vm_, -1);
        sq_poptop(vm_);
    }
    return size_;
}

bool SQ_ObjectArray::GetAt(Sqrat::Object& out, int index)
{
    // An unsized type reports -1234, which makes every index fail here; `out` is then left
    // untouched.
    if (index < 0 || index >= GetSize()) return false;
    Sqrat::Object element = GetSlot(index);
    if (element.GetVM() == nullptr) return false;
    out = std::move(element);
    return true;
}

int SqReadIntArray(SQ_ObjectArray& array, int* out)
{
    const int size = array.GetSize();
    if (size <= 0) return size;
    // `out` needs room for four integers at most: an array of 6 fills four, an array of 2 fills
    // two.
    const int count = std::min(size, 4);
    for (int i = 0; i < count; ++i) {
        Sqrat::Object element;
        // An unreadable or non-numeric element is stored as 0, so the later elements keep their
        // positions.
        out[i] = array.GetAt(element, i) ? SqObjectToInt(element, 0) : 0;
    }
    return count;
}
