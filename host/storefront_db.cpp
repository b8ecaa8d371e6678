#include "host/storefront_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace host::store {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, name TEXT NOT NULL, salt BLOB NOT NULL,"
    " digest BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements(user INTEGER NOT NULL, name TEXT NOT NULL, PRIMARY KEY(user, name));"
    "CREATE TABLE IF NOT EXISTS files(user INTEGER NOT NULL, name TEXT NOT NULL, data BLOB NOT NULL,"
    " PRIMARY KEY(user, name));"
    "CREATE TABLE IF NOT EXISTS boards(number INTEGER PRIMARY KEY, name TEXT NOT NULL, sort INTEGER NOT NULL,"
    " display INTEGER NOT NULL, creator INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS entries(board INTEGER NOT NULL, user INTEGER NOT NULL, score INTEGER NOT NULL,"
    " ugc INTEGER NOT NULL, details BLOB NOT NULL, PRIMARY KEY(board, user));"
    "CREATE TABLE IF NOT EXISTS shared(handle INTEGER PRIMARY KEY, owner INTEGER NOT NULL, name TEXT NOT NULL,"
    " data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL);";

}  // namespace

int64_t StoreDatabase::Row::Int(int column) const
{
    return sqlite3_column_int64(static_cast<sqlite3_stmt*>(statement_), column);
}

std::string StoreDatabase::Row::Text(int column) const
{
    auto* s = static_cast<sqlite3_stmt*>(statement_);
    const auto* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(s, column))) : std::string();
}

std::vector<uint8_t> StoreDatabase::Row::Blob(int column) const
{
    auto* s = static_cast<sqlite3_stmt*>(statement_);
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(s, column));
    return data ? std::vector<uint8_t>(data, data + sqlite3_column_bytes(s, column)) : std::vector<uint8_t>();
}

StoreDatabase::~StoreDatabase()
{
    Close();
}

void StoreDatabase::Close()
{
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool StoreDatabase::Open(const std::string& path, std::string* why)
{
    Close();
    path_ = path;
    // Created private before SQLite opens it; its log and shared-memory files take the same mode.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        if (fd >= 0) ::close(fd);
        if (why) *why = "cannot create " + path;
        return false;
    }
    ::close(fd);
    for (const char* suffix : {"-wal", "-shm"}) ::chmod((path + suffix).c_str(), 0600);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        if (why) *why = db_ ? sqlite3_errmsg(db_) : "cannot open " + path;
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    char* error = nullptr;
    const std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") + kSchema;
    if (sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        if (why) *why = error ? error : "cannot set up " + path;
        sqlite3_free(error);
        Close();
        return false;
    }
    // Databases of earlier versions have boards without the user who created them (0: not known).
    bool hasCreator = false;
    Query("PRAGMA table_info(boards)", {}, [&](const Row& row) { hasCreator = hasCreator || row.Text(1) == "creator"; });
    if (!hasCreator && sqlite3_exec(db_, "ALTER TABLE boards ADD COLUMN creator INTEGER NOT NULL DEFAULT 0", nullptr,
                                    nullptr, &error) != SQLITE_OK) {
        if (why) *why = error ? error : "cannot update " + path;
        sqlite3_free(error);
        Close();
        return false;
    }
    return true;
}

bool StoreDatabase::Run(const Statement& statement)
{
    return Query(statement.sql, statement.values, nullptr);
}

bool StoreDatabase::Change(const std::vector<Statement>& statements)
{
    if (!db_) return false;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "storefront: %s: cannot begin a change: %s\n", path_.c_str(), sqlite3_errmsg(db_));
        return false;
    }
    for (const Statement& s : statements) {
        if (!Run(s)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "storefront: %s: cannot commit a change: %s\n", path_.c_str(), sqlite3_errmsg(db_));
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

bool StoreDatabase::Query(const std::string& sql, const std::vector<Value>& values,
                          const std::function<void(const Row&)>& row)
{
    if (!db_) return false;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "storefront: %s: %s\n", path_.c_str(), sqlite3_errmsg(db_));
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = int(i) + 1;
        if (const auto* n = std::get_if<int64_t>(&values[i])) {
            sqlite3_bind_int64(s, index, *n);
        } else if (const auto* text = std::get_if<std::string>(&values[i])) {
            sqlite3_bind_text(s, index, text->data(), int(text->size()), SQLITE_TRANSIENT);
        } else {
            const auto& blob = std::get<std::vector<uint8_t>>(values[i]);
            // An empty blob binds as a zero-length blob, never as NULL.
            sqlite3_bind_blob(s, index, blob.empty() ? "" : static_cast<const void*>(blob.data()), int(blob.size()),
                              SQLITE_TRANSIENT);
        }
    }
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(s)) == SQLITE_ROW) {
        if (row) row(Row(s));
    }
    if (status != SQLITE_DONE) std::fprintf(stderr, "storefront: %s: %s\n", path_.c_str(), sqlite3_errmsg(db_));
    sqlite3_finalize(s);
    return status == SQLITE_DONE;
}

}  // namespace host::store
