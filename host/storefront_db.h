// The local service's database: one SQLite file in the service's folder, in write-ahead-log mode,
// private to the user. Each change runs in a transaction of its own, so a service killed between
// two changes keeps the first and the file still opens.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace host::store {

class StoreDatabase {
public:
    using Value = std::variant<int64_t, std::string, std::vector<uint8_t>>;
    // One result row: the columns in the order the query names them.
    class Row {
    public:
        explicit Row(void* statement) : statement_(statement) {}
        [[nodiscard]] int64_t Int(int column) const;
        [[nodiscard]] std::string Text(int column) const;
        [[nodiscard]] std::vector<uint8_t> Blob(int column) const;

    private:
        void* statement_;
    };

    StoreDatabase() = default;
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;

    // Opens the file (created owner read and write only; an existing one is made so), switches to
    // the write-ahead log and creates the tables and columns that are missing. False with the reason
    // on failure.
    bool Open(const std::string& path, std::string* why);
    [[nodiscard]] bool IsOpen() const { return db_ != nullptr; }
    void Close();

    // Runs the statements in one transaction; false (logged, nothing kept) when one fails.
    struct Statement {
        std::string sql;
        std::vector<Value> values;
    };
    bool Change(const std::vector<Statement>& statements);
    // Runs a query; each row goes to the callback. False (logged) when it fails.
    bool Query(const std::string& sql, const std::vector<Value>& values, const std::function<void(const Row&)>& row);

private:
    bool Run(const Statement& statement);
    sqlite3* db_ = nullptr;
    std::string path_;
};

}  // namespace host::store
