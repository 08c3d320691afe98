#pragma once

#include <memory>
#include <string>

#include "platform/db/Variant.h"
#include "platform/db/sqlite/Connection.h"

namespace hostdb::test {

// A fresh folder under the system's temporary folder, removed with its files at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::unique_ptr<db::sqlite::Connection> connect(const std::string& folder, const std::string& user);

// First column of the first row of a plain SQLite statement; null without a row.
db::Variant value(db::sqlite::Connection& c, const std::string& sql);
// Runs a plain SQLite statement; returns the database's error text, empty when it succeeded.
std::string errorOf(db::sqlite::Connection& c, const std::string& sql);
void exec(db::sqlite::Connection& c, const std::string& sql);

// A database with the ERP's schemas and a few master rows: company 1 with warehouse 11, company 2
// with warehouse 21, family 1 / group 1, material 100 (unit UN), identification 1, employee 1.
void createSmallFixture(const std::string& folder);

}  // namespace hostdb::test
