// The battle tables are script files: a loader runs one file in a temporary script VM and reads
// the root table's slots, each with a default. ITableSource is that VM as the loaders see it;
// slots come back as CTableValue trees (null, integer, float, bool, string, array, table), so the
// loaders never touch the VM's stack and tests can hand them a table built in memory.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CTableValue {
public:
    enum class Type { Null, Integer, Float, Bool, String, Array, Table };

    CTableValue() = default;
    static CTableValue Int(int32_t v);
    static CTableValue Float(float v);
    static CTableValue Bool(bool v);
    static CTableValue Str(std::string v);
    static CTableValue Array(std::vector<CTableValue> items);
    static CTableValue Table(std::vector<std::pair<std::string, CTableValue>> slots);

    [[nodiscard]] Type GetType() const { return type_; }
    [[nodiscard]] bool IsNull() const { return type_ == Type::Null; }
    [[nodiscard]] bool IsNumber() const { return type_ == Type::Integer || type_ == Type::Float || type_ == Type::Bool; }
    [[nodiscard]] bool IsString() const { return type_ == Type::String; }
    [[nodiscard]] bool IsArray() const { return type_ == Type::Array; }
    [[nodiscard]] bool IsTable() const { return type_ == Type::Table; }

    // A number as an integer (floats truncate, bools 0/1); `fallback` for other types.
    [[nodiscard]] int32_t AsInt(int32_t fallback) const;
    [[nodiscard]] const std::string& AsString() const { return string_; }

    // Array elements (empty for other types).
    [[nodiscard]] const std::vector<CTableValue>& Items() const { return items_; }
    [[nodiscard]] size_t Size() const { return type_ == Type::Array ? items_.size() : 0; }
    [[nodiscard]] const CTableValue& At(size_t i) const;

    // Table slots: a slot holding null reads as absent.
    [[nodiscard]] const CTableValue* Find(std::string_view key) const;
    [[nodiscard]] int32_t GetInt(std::string_view key, int32_t fallback) const;
    [[nodiscard]] std::optional<std::string> GetString(std::string_view key) const;
    [[nodiscard]] std::string GetStringOr(std::string_view key, std::string_view fallback) const;
    // Adds or replaces a slot (tables only).
    void Set(std::string key, CTableValue value);

    static const CTableValue& NullValue();

private:
    Type type_ = Type::Null;
    int32_t int_ = 0;
    float float_ = 0.0f;
    std::string string_;
    std::vector<CTableValue> items_;
    std::vector<std::pair<std::string, CTableValue>> slots_;
};

class ITableSource {
public:
    virtual ~ITableSource() = default;
    // Reads, compiles and runs a script file with the root table as its environment and keeps it
    // under `scriptName`. False when the file is missing or does not compile or run.
    virtual bool LoadFile(const char* path, const char* scriptName) = 0;
    // A root slot as a value tree; null when absent.
    virtual CTableValue GetRootSlot(std::string_view name) = 0;
    // Forgets every script kept under that name.
    virtual void RemoveScripts(const char* scriptName) = 0;
    // Clears the VM's last-error text.
    virtual void ClearLastError() = 0;
};

// A source whose "files" are root tables held in memory: loading a known path merges its slots
// into the root table; an unknown path fails as a missing file would.
class CFakeTableSource final : public ITableSource {
public:
    void AddFile(std::string path, std::vector<std::pair<std::string, CTableValue>> rootSlots);

    bool LoadFile(const char* path, const char* scriptName) override;
    CTableValue GetRootSlot(std::string_view name) override;
    void RemoveScripts(const char* scriptName) override;
    void ClearLastError() override { ++errorClears; }

    std::vector<std::string> loaded;   // script names kept, in load order
    std::vector<std::string> removed;  // names passed to RemoveScripts
    int errorClears = 0;

private:
    std::map<std::string, std::vector<std::pair<std::string, CTableValue>>> files_;
    CTableValue root_ = CTableValue::Table({});
};
