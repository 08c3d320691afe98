#pragma once

// What the benchmarks share: the peak memory figure and a scratch database holding one wide
// table of generated rows.

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"

namespace benchsupport {

// The process's peak resident set so far, in MiB.
inline double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// A database folder of the schema NORVA_MAT only, removed at the end, with "Data_Base" attached
// and the table `table` of `columns` columns C0, C1, ... whose types repeat `types`. Its `rows`
// rows are written in one transaction; `bind` binds row r's column c (parameter c + 1).
struct WideTable {
    using Binder = std::function<void(sqlite3_stmt* st, int row, int column)>;

    WideTable(const std::string& folderName, const std::string& table, int columns,
              const std::array<const char*, 4>& types, int rows, const Binder& bind)
        : dir(std::filesystem::temp_directory_path() / (folderName + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(dir);
        db::sqlite::ConnectionOptions options;
        options.directory = dir.string();
        options.createSchemas = {"NORVA_MAT"};
        connection = db::Session::defaultSession().openConnection(options);
        database = std::make_unique<db::Database>("Data_Base");
        database->attachHandle(connection);
        std::string create = "CREATE TABLE " + table + " (", insert = "INSERT INTO " + table + " VALUES (";
        for (int c = 0; c < columns; ++c) {
            create += (c ? ", C" : "C") + std::to_string(c) + " " + types[static_cast<size_t>(c % 4)];
            insert += (c ? ", ?" : "?") + std::to_string(c + 1);
        }
        sqlite3* raw = connection->raw();
        db::sqlite::execSimple(raw, create + ")");
        db::sqlite::execSimple(raw, "BEGIN");
        {
            db::sqlite::RawStatement st(raw, insert + ")");
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) bind(st.get(), r, c);
                st.step();
                sqlite3_reset(st.get());
            }
        }
        db::sqlite::execSimple(raw, "COMMIT");
    }
    ~WideTable() {
        database.reset();
        db::Session::defaultSession().closeConnection(connection);
        std::filesystem::remove_all(dir);
    }
    WideTable(const WideTable&) = delete;
    WideTable& operator=(const WideTable&) = delete;

    std::filesystem::path dir;
    db::sqlite::Connection* connection = nullptr;
    std::unique_ptr<db::Database> database;
};

}  // namespace benchsupport
