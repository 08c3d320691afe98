/*
 * Gives each dialect test a fresh connection, opened through the default Session with a user name
 * and six schemas. "Data_Base" is attached to it, and stub routines are registered on its context
 * under the package names the SQL calls. The stubs append a line to the shared calls() list, keep
 * the current company in the connection's packageState, or return a fixed 0 or 7.5. rows, value
 * and execute run Oracle SQL through db::Query with named parameters, rendering each row as its
 * fields joined by "|" with "~" for NULL.
 */
#include "DialectFixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/ConnectionContext.h"
#include "platform/db/sqlite/SequenceStore.h"

namespace dialect_test {
namespace {

std::string argText(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return "~";
    return reinterpret_cast<const char*>(sqlite3_value_text(v));
}

// Builds NAME(arg,arg) from SQLite's text of each argument; SET_EMPRESA given 3.0 records
// "SET_EMPRESA(3.0)".
void record(sqlite3_context*, int argc, sqlite3_value** argv, const char* name) {
    std::string call = std::string(name) + "(";
    for (int i = 0; i < argc; ++i) call += (i ? "," : "") + argText(argv[i]);
    DialectFixture::calls().push_back(call + ")");
}

// The current company lives in the session, as the package keeps it in Oracle.
void setEmpresa(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    record(fn, argc, argv, "SET_EMPRESA");
    // The argument is read as a double whatever its SQLite type, so getEmpresa returns a decimal
    // that prints as "3".
    db::sqlite::contextOf(fn).packageState["EMPRESA"] = db::Variant(sqlite3_value_double(argv[0]));
    sqlite3_result_null(fn);
}

void getEmpresa(sqlite3_context* fn, int, sqlite3_value**) {
    auto& state = db::sqlite::contextOf(fn).packageState;
    auto it = state.find("EMPRESA");
    // No company set yet on this connection gives NULL.
    if (it == state.end()) return sqlite3_result_null(fn);
    sqlite3_result_double(fn, it->second.asFloat());
}

void recordOnly(sqlite3_context* fn, int argc, sqlite3_value** argv) {
    record(fn, argc, argv, static_cast<const char*>("CALL"));
    sqlite3_result_null(fn);
}

// Companies 1 and 2 are permitted, 3 is not.
void permissao(sqlite3_context* fn, int, sqlite3_value** argv) {
    // The comparison yields 1 or 0.
    sqlite3_result_int(fn, sqlite3_value_int(argv[0]) <= 2);
}

void mensagem(sqlite3_context* fn, int, sqlite3_value** argv) {
    std::string s = "Mensagem: " + argText(argv[0]);
    // SQLITE_TRANSIENT makes SQLite copy s before the local string is destroyed.
    sqlite3_result_text(fn, s.c_str(), -1, SQLITE_TRANSIENT);
}

void zero(sqlite3_context* fn, int, sqlite3_value**) { sqlite3_result_int(fn, 0); }
void seven(sqlite3_context* fn, int, sqlite3_value**) { sqlite3_result_double(fn, 7.5); }

}  // namespace

// One list serves all tests in the process, which is why SetUp clears it.
std::vector<std::string>& DialectFixture::calls() {
    static std::vector<std::string> c;
    return c;
}

std::string text(const db::Variant& v) {
    if (v.isNull()) return "~";
    // Dates go through DateTime::toString rather than asString; the tests expect "01/02/2024" at
    // midnight and "01/02/2024 10:00:00" otherwise.
    if (v.type() == db::VariantType::DateTime) return v.asDateTime().toString();
    return v.asString();
}

void DialectFixture::SetUp() {
    db::sqlite::ConnectionOptions options;
    options.directory = dir_.string();
    options.user = "ana";
    options.createSchemas = {"NORVA", "NORVA_MAT", "NORVA_FIS", "NORVA_GER", "NORVA_RH", "NORVA_MAN"};
    host_ = db::Session::defaultSession().openConnection(options);
    database_ = std::make_unique<db::Database>("Data_Base");
    database_->attachHandle(host_);
    // Without this, records from an earlier test would remain in calls().
    calls().clear();
    auto& c = context();
    c.addRoutine("NORVA.PKG_NORVA.SET_EMPRESA", 1, setEmpresa);
    c.addRoutine("NORVA.PKG_NORVA.GET_EMPRESA", 0, getEmpresa);
    c.addRoutine("NORVA.SET_NLS_PARAMETERS", 0, recordOnly);
    c.addRoutine("NORVA.PERMISSAO_EMPRESA", 1, permissao);
    c.addRoutine("NORVA.PKG_ERRO.MENSAGEM_ERRO", 1, mensagem);
    c.addRoutine("NORVA.PKG_NORVA.GET_NO_INSERT", 0, zero);
    c.addRoutine("NORVA.PKG_NORVA.GET_NO_UPDATE", 0, zero);
    c.addRoutine("NORVA.PKG_NORVA.GET_NO_DELETE", 0, zero);
    c.addRoutine("NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, recordOnly);
    c.addRoutine("NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, recordOnly);
    c.addRoutine("NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", 1, zero);
    c.addRoutine("NORVA_MAT.ESTOQUE_ATUAL_ALMOXARIFADO", 3, seven);
    c.addRoutine("NORVA_MAT.SAIDAS", 4, seven);
    c.addRoutine("NORVA_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE", 3, seven);
    c.addRoutine("NORVA_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO", 6, seven);
    c.addRoutine("NORVA_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA", 3, seven);
    c.addRoutine("NORVA_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE", 2, seven);
}

void DialectFixture::TearDown() {
    // The component is destroyed first, so it detaches from host_ before the session closes that
    // connection.
    database_.reset();
    db::Session::defaultSession().closeConnection(host_);
}

namespace {
void bind(db::Query& q, const std::vector<std::pair<std::string, db::Variant>>& params) {
    // Each pair sets the parameter of that name through the reference that paramByName returns.
    for (const auto& [name, v] : params) q.paramByName(name) = v;
}
}  // namespace

std::vector<std::string> DialectFixture::rows(
    const std::string& oracleSql, const std::vector<std::pair<std::string, db::Variant>>& params) {
    db::Query q;
    q.sql().setText(oracleSql);
    bind(q, params);
    q.open();
    std::vector<std::string> out;
    // first/eof/next walks every row, and each row's fields are joined in column order.
    for (q.first(); !q.eof(); q.next()) {
        std::string row;
        for (int i = 0; i < q.fieldCount(); ++i) row += (i ? "|" : "") + text(q.field(i).value());
        out.push_back(row);
    }
    return out;
}

std::string DialectFixture::value(const std::string& oracleSql,
                                  const std::vector<std::pair<std::string, db::Variant>>& params) {
    auto r = rows(oracleSql, params);
    // Anything other than one row comes back as "<n rows>", such as "<0 rows>", so a comparison
    // with a value fails and shows the count.
    return r.size() == 1 ? r.front() : "<" + std::to_string(r.size()) + " rows>";
}

int DialectFixture::execute(const std::string& oracleSql,
                            const std::vector<std::pair<std::string, db::Variant>>& params) {
    db::Query q;
    q.sql().setText(oracleSql);
    bind(q, params);
    q.execSQL();
    // The affected count lets tests check DML, including a block's DELETE as in
    // BlocksAndRolesTest.
    return q.rowsAffected();
}

}  // namespace dialect_test
