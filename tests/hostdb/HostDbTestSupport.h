#pragma once

#include <memory>
#include <string>

#include "platform/db/Variant.h"
#include "platform/db/sqlite/Connection.h"
#include "tests/support/TempFolder.h"

namespace hostdb::test {

using TempFolder = testsupport::TempFolder;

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
