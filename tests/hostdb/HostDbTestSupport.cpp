/*
 * Opens SQLite connections to a database folder as a chosen user and runs plain SQL on them. The
 * helpers either read back the first value, return the database's error text, or simply execute.
 * createSmallFixture builds a fresh database and inserts the master rows that other fixtures'
 * requisitions, movements and orders refer to, so it must run before any of those inserts.
 */
#include "HostDbTestSupport.h"

#include <sqlite3.h>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "platform/db/Error.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"

namespace hostdb::test {

// The user is set in the connection options, and the session routines judge rights and companies
// by that user.
std::unique_ptr<db::sqlite::Connection> connect(const std::string& folder, const std::string& user) {
    db::sqlite::ConnectionOptions options;
    options.directory = folder;
    options.user = user;
    return std::make_unique<db::sqlite::Connection>(options);
}

// Only the first row is stepped and later rows are ignored. Every column type other than integer,
// float and null falls to the default branch and is read as text.
db::Variant value(db::sqlite::Connection& c, const std::string& sql) {
    db::sqlite::RawStatement st(c.raw(), sql);
    if (!st.step()) return db::Variant();
    sqlite3_stmt* s = st.get();
    switch (sqlite3_column_type(s, 0)) {
        case SQLITE_INTEGER: return db::Variant(static_cast<long long>(sqlite3_column_int64(s, 0)));
        case SQLITE_FLOAT: return db::Variant(sqlite3_column_double(s, 0));
        case SQLITE_NULL: return db::Variant();
        default: return db::Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
    }
}

// Only db::Error is caught and any other exception propagates. A refused statement comes back as
// its native text, for example an "ORA-..." message.
std::string errorOf(db::sqlite::Connection& c, const std::string& sql) {
    try {
        db::sqlite::execSimple(c.raw(), sql);
    } catch (const db::Error& e) {
        return e.nativeText();
    }
    return {};
}

void exec(db::sqlite::Connection& c, const std::string& sql) { db::sqlite::execSimple(c.raw(), sql); }

void createSmallFixture(const std::string& folder) {
    // Overwrite::Replace lets a folder that already holds a database be reused.
    createEmptyDatabase(folder, Overwrite::Replace);
    auto c = connect(folder, kDemoUser);
    // Rows go in dependency order: companies before warehouses, and unit, identification, family
    // and group before the material that names them.
    for (
        const char* sql :
        {"INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'INDÚSTRIA SÃO JOÃO'), (2, 'FILIAL')",
         "INSERT INTO NORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (11, 'CENTRAL', 1), "
         "(21, 'FILIAL', 2)",
         "INSERT INTO NORVA_MAT.UNIDADE_MEDIDA VALUES ('UN', 'UNIDADE')",
         "INSERT INTO NORVA_MAT.IDENTIFICACAO VALUES (1, 'CONSUMO', 0, 1)",
         "INSERT INTO NORVA_MAT.FAMILIA VALUES (1, 'FAMÍLIA')",
         "INSERT INTO NORVA_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'GRUPO')",
         "INSERT INTO NORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_UNIDADE_MEDIDA, "
         "CODIGO_IDENTIFICACAO) VALUES (100, 'PARAFUSO', 1, 1, 'UN', 1)",
         "INSERT INTO NORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (1, 'ANA', 'NORVA_DEMO')"})
        exec(*c, sql);
}

}  // namespace hostdb::test
