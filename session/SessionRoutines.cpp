/*
 * Runs one-off database questions for the session: company name and logo, the database user, a key
 * lookup, configuration columns, the current company, sequence numbers and server time. It also
 * collects and deletes the session parameters and checks whether a dataset record has unposted
 * changes. Most readers go through withQuery, which builds, parameterises and opens a query on
 * kDataBase and passes it to a lambda that turns the open result into the return value. SQL
 * fragments arrive as SqlCode and are spliced into the text, while user values are bound as
 * parameters.
 */
#include "SessionRoutines.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Text.h"

namespace {

// Runs one statement on a fresh query and hands it to `read` while it is open; the query is
// freed on every path.
template <typename Read>
auto withQuery(std::initializer_list<std::string> lines, Read&& read,
               std::initializer_list<std::pair<const char*, db::Variant>> params = {}) {
    // Each call gets its own query, so no state is shared between calls.
    db::Query q(db::kDataBase);
    for (const auto& l : lines) q.sql().add(l);
    // Parameters are bound by name after the whole text has been added and before open, because
    // open runs the statement with them.
    for (const auto& [name, value] : params) q.paramByName(name) = value;
    q.open();
    return read(q);
}

// Accepts only letters, digits, "_", ".", "$" and "#", and rejects empty text. "NORVA.SEQ_X"
// passes, while "SEQ; DROP" fails on the blank and the semicolon.
bool isSequenceName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '.' || c == '$' || c == '#'))
            return false;
    return true;
}

}  // namespace

std::string NomeEmpresa(double empresa) {
    // The bound is inclusive, so a company code of 0 gives "<Todas>" and never reaches the
    // database.
    if (empresa <= 0) return "<Todas>";
    return withQuery({"select RAZAO_SOCIAL NOME from NORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"},
                     [](db::Query& q) {
                         return q.eof() ? std::string() : db::upperAscii(q.fieldByName("NOME").asString());
                     },
                     {{"empresa", db::Variant(empresa)}});
}

std::optional<db::Bytes> LogotipoEmpresa() {
    try {
        return withQuery(
            {"SELECT LOGOTIPO FROM NORVA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = NORVA.PKG_NORVA.GET_EMPRESA"},
            [](db::Query& q) -> std::optional<db::Bytes> {
                // A missing row and a NULL column both mean no logo.
                if (q.eof() || q.fieldByName("LOGOTIPO").isNull()) return std::nullopt;
                db::Bytes logo = q.fieldByName("LOGOTIPO").value().asBytes();
                // An empty value (no longer read as NULL) is no logo either.
                if (logo.empty()) return std::nullopt;
                return logo;
            });
    } catch (...) {
        return std::nullopt;  // a missing logo never stops a report
    }
}

std::string UsuarioBanco() {
    return withQuery({"select user \"USER\" from dual"},
                     [](db::Query& q) { return q.fieldByName("USER").asString(); });
}

db::Variant BuscaValor(SqlCode table, SqlCode column, SqlCode keyColumn, SqlCode condition,
                       const db::Variant& key) {
    db::Query q(db::kDataBase);
    // Table and column names are spliced into the text; only the key is bound, as text under the
    // name "1". When several rows match, the first row the database returns is used.
    q.sql().add("SELECT " + column.str() + " FROM " + table.str() + " WHERE " + keyColumn.str() + " = :1");
    // The parentheses keep an OR inside the condition from loosening the key filter. For example,
    // "A=1 OR B=2" becomes "AND (A=1 OR B=2)".
    if (!condition.empty()) q.sql().add("AND (" + condition.str() + ")");
    q.paramByName("1").setAsString(key.asString());
    q.open();
    return q.eof() ? db::Variant() : q.field(0).value();
}

db::Variant BuscaValor(SqlCode table, SqlCode column, SqlCode keyColumn, const db::Variant& key) {
    // The empty literal gives an empty SqlCode, so the other overload adds no AND line.
    return BuscaValor(table, column, keyColumn, "", key);
}

db::Variant ValorConfiguracao(SqlCode column) {
    return withQuery({"SELECT " + column.str() + " FROM NORVA.CONFIG_NORVA"},
                     [](db::Query& q) { return q.eof() ? db::Variant() : q.field(0).value(); });
}

db::Variant EmpresaAtual() {
    // The value comes from the database session's package state, not from anything kept in this
    // program.
    return withQuery({"select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"}, [](db::Query& q) {
        return db::Variant(static_cast<long long>(q.fieldByName("EMPRESA").asInteger()));
    });
}

double ProximoSequencial(SqlCode sequence) {
    // The name is trimmed before the check, so " SEQ_X " is accepted as "SEQ_X".
    std::string name = db::trimBlanks(sequence.view());
    try {
        // The name is code, but it is still checked to be a name: it is spliced into SQL.
        if (!isSequenceName(name)) throw db::Error(db::ErrorKind::Usage, "invalid sequence name");
        return withQuery({"SELECT " + name + ".NEXTVAL SEQUENCIAL FROM DUAL"},
                         [](db::Query& q) { return q.fieldByName("SEQUENCIAL").asFloat(); });
    } catch (const db::Error& e) {
        // A database that fails (a full disk, a broken file) says so itself: calling that a
        // missing sequence would send the user looking for the wrong problem.
        if (e.kind() == db::ErrorKind::Database && e.nativeCode() != 0 &&
            e.nativeText().find("ORA-02289") == std::string::npos)
            throw;
        // Nor is a server lost or too slow: the user is to try again, not to look for the sequence.
        if (e.trouble() != db::ServerTrouble::None) throw;
        // Errors that reach this point, including the invalid-name Usage error raised above, are
        // replaced by the missing-sequence message.
        throw db::Error(db::ErrorKind::Database, "Sequence " + name + " não existe!");
    } catch (const std::exception&) {
        // Any other standard exception is reported as a missing sequence too.
        throw db::Error(db::ErrorKind::Database, "Sequence " + name + " não existe!");
    }
}

db::DateTime DataHoraServidor() {
    // This is the database server's clock, not the local machine's.
    return withQuery({"SELECT SYSDATE \"Data\" FROM DUAL"},
                     [](db::Query& q) { return q.fieldByName("Data").asDateTime(); });
}

std::string SincronizaSessao() {
    std::string lines = withQuery(
        {"select * from norva.norva_session where name like '*BDE*%' order by n_value"}, [](db::Query& q) {
            std::string out;
            for (; !q.eof(); q.next()) {
                std::string name = q.fieldByName("name").asString();
                // Every occurrence of the marker is removed, not just the first. For example,
                // "*BDE*USER NAME" becomes "USER NAME".
                for (size_t p; (p = name.find("*BDE*")) != std::string::npos;) name.erase(p, 5);
                out += name + "=" + q.fieldByName("c_value").asString() + "\r\n";
            }
            return out;
        });
    // The delete runs only after reading has finished without an exception, so a failed read
    // leaves the rows in place. With no matching rows, the result is empty text and the delete
    // still runs.
    db::Query del(db::kDataBase);
    del.sql().add("delete norva.norva_session where name like '*BDE*%'");
    del.execSQL();
    return lines;
}

bool RegistroAlterado(db::Dataset* query) {
    // A missing or closed dataset, or one with no current record, counts as unchanged.
    if (!query || !query->active() || query->recNo() < 0) return false;
    for (int i = 0; i < query->fieldCount(); ++i) {
        db::Field& f = query->field(i);
        // Blob fields are judged by their modified flag in any state. Other fields are looked at
        // only in Edit or Insert, so a browsing record can be "changed" only through a blob.
        if (f.isBlob()) {
            if (f.modified()) return true;
        } else if (query->state() == db::DatasetState::Edit) {
            if (f.value().asString() != f.oldValue().asString()) return true;
        } else if (query->state() == db::DatasetState::Insert) {
            if (!f.isNull()) return true;
        }
    }
    return false;
}

db::Variant EscolheValor(const db::Variant& condicao, const db::Variant& seVerdadeiro,
                         const db::Variant& seFalso) {
    // Both values are already evaluated by the caller; only the choice depends on the condition.
    return condicao.asBoolean() ? seVerdadeiro : seFalso;
}
