/*
 * Implements the script values the loaders read and an in-memory source that hands them out. A
 * value keeps a type tag beside separate members for its payload, and the readers check the tag
 * first, so a wrong type yields a fallback or null. The source merges the slots of loaded files
 * into one root table, from which it returns copies.
 */
#include "code/loadcharaset/tablesource.h"

#include <algorithm>

CTableValue CTableValue::Int(int32_t v)
{
    CTableValue t;
    t.type_ = Type::Integer;
    t.int_ = v;
    return t;
}

CTableValue CTableValue::Float(float v)
{
    CTableValue t;
    t.type_ = Type::Float;
    t.float_ = v;
    return t;
}

CTableValue CTableValue::Bool(bool v)
{
    CTableValue t;
    t.type_ = Type::Bool;
    t.int_ = v ? 1 : 0;
    return t;
}

CTableValue CTableValue::Str(std::string v)
{
    CTableValue t;
    t.type_ = Type::String;
    t.string_ = std::move(v);
    return t;
}

CTableValue CTableValue::Array(std::vector<CTableValue> items)
{
    CTableValue t;
    t.type_ = Type::Array;
    t.items_ = std::move(items);
    return t;
}

CTableValue CTableValue::Table(std::vector<std::pair<std::string, CTableValue>> slots)
{
    CTableValue t;
    t.type_ = Type::Table;
    t.slots_ = std::move(slots);
    return t;
}

// Shared by failed lookups, so At can return a reference that stays valid and calls can be
// chained, as in At(0).Find(key), without a bounds check.
const CTableValue& CTableValue::NullValue()
{
    static const CTableValue null;
    return null;
}

int32_t CTableValue::AsInt(int32_t fallback) const
{
    switch (type_) {
    case Type::Integer:
    case Type::Bool:
        return int_;
    // The negated range test also sends NaN to the fallback, as it fails both comparisons.
    // Otherwise the cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    case Type::Float:
        // A float outside the integer range has no integer reading.
        if (!(float_ > -2147483648.0f && float_ < 2147483648.0f)) return fallback;
        return static_cast<int32_t>(float_);
    default:
        return fallback;
    }
}

const CTableValue& CTableValue::At(size_t i) const
{
    return type_ == Type::Array && i < items_.size() ? items_[i] : NullValue();
}

// The pointer leads into slots_, so a later Set that appends can invalidate it. With duplicate
// keys the first slot decides, even when it holds null.
const CTableValue* CTableValue::Find(std::string_view key) const
{
    if (type_ != Type::Table) return nullptr;
    for (const auto& [name, value] : slots_) {
        if (name == key) return value.IsNull() ? nullptr : &value;
    }
    return nullptr;
}

int32_t CTableValue::GetInt(std::string_view key, int32_t fallback) const
{
    const CTableValue* v = Find(key);
    return v ? v->AsInt(fallback) : fallback;
}

std::optional<std::string> CTableValue::GetString(std::string_view key) const
{
    const CTableValue* v = Find(key);
    if (!v || !v->IsString()) return std::nullopt;
    return v->string_;
}

std::string CTableValue::GetStringOr(std::string_view key, std::string_view fallback) const
{
    std::optional<std::string> s = GetString(key);
    return s ? *s : std::string(fallback);
}

void CTableValue::Set(std::string key, CTableValue value)
{
    if (type_ != Type::Table) return;
    for (auto& slot : slots_) {
        if (slot.first == key) {
            slot.second = std::move(value);
            return;
        }
    }
    slots_.emplace_back(std::move(key), std::move(value));
}

void CFakeTableSource::AddFile(std::string path, std::vector<std::pair<std::string, CTableValue>> rootSlots)
{
    files_[std::move(path)] = std::move(rootSlots);
}

bool CFakeTableSource::LoadFile(const char* path, const char* scriptName)
{
    const auto it = files_.find(path ? path : "");
    if (it == files_.end()) return false;
    // Replaces whole slots: a later file's Stage_Table takes the place of an earlier one, with no
    // merging inside it.
    for (const auto& [key, value] : it->second) root_.Set(key, value);
    loaded.emplace_back(scriptName ? scriptName : "");
    return true;
}

CTableValue CFakeTableSource::GetRootSlot(std::string_view name)
{
    const CTableValue* v = root_.Find(name);
    return v ? *v : CTableValue();
}

// Drops every kept entry of that name, but the slots its file put into the root table remain
// readable.
void CFakeTableSource::RemoveScripts(const char* scriptName)
{
    const std::string name = scriptName ? scriptName : "";
    removed.push_back(name);
    loaded.erase(std::remove(loaded.begin(), loaded.end(), name), loaded.end());
}
