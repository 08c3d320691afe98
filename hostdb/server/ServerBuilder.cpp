#include "hostdb/server/ServerBuilder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/server/ForeignDependents.h"
#include "hostdb/server/SchemaStatements.h"
#include "hostdb/server/ServerSql.h"
#include "hostdb/server/ServerUpgrade.h"
#include "hostdb/server/TableCopy.h"
#include "platform/db/Text.h"
#include "platform/db/postgres/OracleDialect.h"
#include "platform/db/postgres/RawConnection.h"
#include "platform/db/postgres/ServerRoutines.h"
#include "platform/db/sqlite/Connection.h"

namespace hostdb::server {

namespace {

// The service order's description, which an embedded view reads through the
// package routine, once per row: on the server that routine's statement passes the row-level
// security policy each time it runs, where a join passes it once.
std::string serviceOrderJoined(const std::string& view) {
    static const std::regex kDescription(
        R"re(CASE WHEN S\.SEQUENCIAL_ORDEM_SERVICO IS NULL THEN NULL\s+ELSE NORVA_MAN__PKG_ORDEM_SERVICO__DESCRICAO\(S\.SEQUENCIAL_ORDEM_SERVICO\) END)re");
    static const std::regex kFrom(R"re(FROM SOLICITACAO_COMPRA S\n)re");
    if (!std::regex_search(view, kDescription)) return view;
    const std::string joined = std::regex_replace(view, kDescription, "OSV.DESCRICAO_ORDEM_SERVICO");
    return std::regex_replace(joined, kFrom,
                              "FROM SOLICITACAO_COMPRA S\n  LEFT JOIN NORVA_MAN.ORDEM_SERVICO OSV ON "
                              "OSV.SEQUENCIAL_ORDEM_SERVICO = S.SEQUENCIAL_ORDEM_SERVICO\n");
}

}  // namespace

// An embedded view asks NORVA_EMPRESA_PERMITIDA for every row because an SQLite view cannot read
// a table of another schema. The server's view joins the user's companies instead, as Oracle
// would: the planner then knows how many rows pass and joins the rest by hash, where the routine,
// called for each row and estimated to pass one row in two hundred, led it to nested loops.
std::string serverView(const std::string& oracle) {
    static const std::regex kPermitted(
        R"re(NORVA_EMPRESA_PERMITIDA\(([A-Za-z_][A-Za-z0-9_]*\.[A-Za-z_][A-Za-z0-9_]*), 0\) = 1)re");
    return serviceOrderJoined(std::regex_replace(
        oracle, kPermitted,
        "$1 IN (SELECT UE.CODIGO_EMPRESA FROM NORVA.USUARIO_EMPRESA UE WHERE UE.USUARIO = USER)"));
}

namespace {

namespace fs = std::filesystem;
using db::postgres::exec;
using db::postgres::Param;
using db::postgres::quotedIdentifier;
using db::postgres::RawResult;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The embedded database the rows come from, built in a folder of its own and removed with it.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "norvadb-server-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("Cannot create a temporary folder in " +
                                     fs::temp_directory_path().string());
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

BuildResult buildEmbedded(const std::string& directory, const ServerContents& contents) {
    switch (contents.kind) {
        case ServerContents::Kind::Empty: return createEmptyDatabase(directory, Overwrite::Replace);
        case ServerContents::Kind::Demo: return createDemoDatabase(directory, Overwrite::Replace);
        case ServerContents::Kind::Generated: break;
    }
    return generateDatabase(directory, contents.requisitions, Overwrite::Replace, contents.seed,
                            contents.requisitionDays);
}

std::vector<std::string> serverSchemaNames() {
    std::vector<std::string> out;
    for (const char* s : kSchemas) out.push_back(db::lowerAscii(s));
    return out;
}

// "{norva,norva_fis,...}": the schema names as one array parameter.
Param schemaArray() {
    std::string text = "{";
    for (const std::string& s : serverSchemaNames()) text += (text.size() > 1 ? "," : "") + s;
    return Param::text(text + "}");
}

std::vector<std::string> existingSchemas(pg_conn* c) {
    RawResult r = exec(c, "SELECT nspname FROM pg_namespace WHERE nspname = ANY($1::text[]) ORDER BY nspname",
                       {schemaArray()});
    std::vector<std::string> names;
    for (int i = 0; i < r.rows(); ++i) names.emplace_back(r.value(i, 0));
    return names;
}

void refuseExisting(pg_conn* c) {
    const std::vector<std::string> names = existingSchemas(c);
    if (names.empty()) return;
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    throw std::runtime_error("The database already holds the ERP's schemas (" + list +
                             "); use --force to replace them");
}

// Only the ERP's own schemas go; anything else in the database stays, and what depends on them
// (a view, a default, a key of another schema) makes the replacement refused.
void replaceSchemas(pg_conn* c) {
    refuseForeignDependents(c, serverSchemaNames());
    for (const std::string& s : existingSchemas(c))
        exec(c, "DROP SCHEMA " + quotedIdentifier(c, s) + " CASCADE");
    for (const std::string& s : serverSchemaNames()) exec(c, "CREATE SCHEMA " + quotedIdentifier(c, s));
}

// The foreign keys, taken off while the rows are loaded (so that tables load in any order and
// no row is checked one by one) and put back afterwards, which checks them all at once.
struct ForeignKey {
    std::string table;  // as the server quotes it
    std::string name;
    std::string definition;
};

std::vector<ForeignKey> dropForeignKeys(pg_conn* c) {
    RawResult r = exec(c,
                       "SELECT k.conrelid::regclass::text, k.conname, pg_get_constraintdef(k.oid) "
                       "FROM pg_constraint k JOIN pg_namespace n ON n.oid = k.connamespace "
                       "WHERE k.contype = 'f' AND n.nspname = ANY($1::text[]) ORDER BY 1, 2",
                       {schemaArray()});
    std::vector<ForeignKey> keys;
    for (int i = 0; i < r.rows(); ++i)
        keys.push_back({std::string(r.value(i, 0)), std::string(r.value(i, 1)), std::string(r.value(i, 2))});
    for (const ForeignKey& k : keys)
        exec(c, "ALTER TABLE " + k.table + " DROP CONSTRAINT " + quotedIdentifier(c, k.name));
    return keys;
}

void restoreForeignKeys(pg_conn* c, const std::vector<ForeignKey>& keys) {
    for (const ForeignKey& k : keys)
        exec(c, "ALTER TABLE " + k.table + " ADD CONSTRAINT " + quotedIdentifier(c, k.name) + " " +
                    k.definition);
}

long long copyRows(pg_conn* c, const std::string& embeddedFolder) {
    db::sqlite::ConnectionOptions options;
    options.directory = embeddedFolder;
    db::sqlite::Connection embedded(options);
    RawResult tables =
        exec(c,
             "SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
             "WHERE c.relkind = 'r' AND n.nspname = ANY($1::text[]) ORDER BY 1, 2",
             {schemaArray()});
    long long rows = 0;
    for (int i = 0; i < tables.rows(); ++i)
        rows +=
            copyTable(embedded.raw(), c, std::string(tables.value(i, 0)), std::string(tables.value(i, 1)));
    return rows;
}

// Each server sequence continues where the embedded one would: its next number is the same.
void continueSequences(pg_conn* c, const std::string& embeddedFolder) {
    db::sqlite::ConnectionOptions options;
    options.directory = embeddedFolder;
    db::sqlite::Connection embedded(options);
    for (const char* sequence : {kSequenceRequisition, kSequenceAttachment}) {
        // Its store has no way to look without taking, so the number taken is given back (the
        // builder's sequences step by one).
        const std::int64_t next = embedded.context().sequences->next(sequence);
        embedded.context().sequences->create(sequence, next);
        exec(c, "SELECT setval($1::regclass, $2, false)",
             {Param::text(db::lowerAscii(sequence)), Param::text(std::to_string(next))});
    }
    // The identity columns (the embedded row ids) go on after the highest row copied.
    RawResult ids =
        exec(c,
             "SELECT quote_ident(n.nspname) || '.' || quote_ident(t.relname), quote_ident(a.attname) "
             "FROM pg_attribute a JOIN pg_class t ON t.oid = a.attrelid "
             "JOIN pg_namespace n ON n.oid = t.relnamespace "
             "WHERE a.attidentity <> '' AND n.nspname = ANY($1::text[])",
             {schemaArray()});
    for (int i = 0; i < ids.rows(); ++i) {
        const std::string table(ids.value(i, 0)), column(ids.value(i, 1));
        exec(c,
             "SELECT setval(pg_get_serial_sequence($1, $2), COALESCE((SELECT max(" + column + ") FROM " +
                 table + "), 0) + 1, false)",
             {Param::text(table), Param::text(std::string(ids.value(i, 1)))});
    }
}

// The demo user works with the data as any ERP user does: a member of norva_user, where its
// login exists and is not the owner making the database.
void grantDemoUser(pg_conn* c) {
    const std::string demo = db::lowerAscii(kDemoUser);
    RawResult r = exec(c, "SELECT current_user <> $1 AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1)",
                       {Param::text(demo)});
    if (r.value(0, 0) != "t") return;
    const std::string role = quotedIdentifier(c, demo);
    const std::string database(exec(c, "SELECT current_database()").value(0, 0));
    exec(c, "GRANT CONNECT ON DATABASE " + quotedIdentifier(c, database) + " TO " + role);
    exec(c, "GRANT norva_user TO " + role);
}

// The schema objects before the rows: tables, sequences and unique indexes, the dialect's helpers,
// the routines (their SQL bodies read the tables) and the views (they call the routines).
void createSchemaObjects(pg_conn* c, const SchemaStatements& schema) {
    db::postgres::ServerCatalogue catalogue;
    runScripts(c, "10_");
    for (const std::string& st : schema.tables) runTranslated(c, st, catalogue);
    // The embedded builder makes the sequences; the server's come from the same Oracle DDL.
    for (const char* sequence : {kSequenceRequisition, kSequenceAttachment})
        runTranslated(c, std::string("CREATE SEQUENCE ") + sequence + " START WITH 1 NOCACHE", catalogue);
    runScripts(c, "20_");
    catalogue.routines = db::postgres::serverRoutines(c);
    for (const std::string& st : schema.views) runTranslated(c, serverView(st), catalogue);
}

}  // namespace

void runScripts(pg_conn* c, const char* prefix) {
    for (const ServerScript& script : serverScripts())
        if (std::string_view(script.name).rfind(prefix, 0) == 0) exec(c, script.sql, script.name);
}

void runTranslated(pg_conn* c, const std::string& oracle, const db::postgres::ServerCatalogue& catalogue) {
    for (const std::string& s : db::postgres::translateOracle(oracle, catalogue).statements) exec(c, s, s);
}

void finishServerSchema(pg_conn* c) {
    runScripts(c, "30_");
    runScripts(c, "40_");
    writeServerSchemaVersion(c);
}

ServerBuildResult copyToServer(const std::string& conninfo, const std::string& embeddedFolder,
                               Overwrite overwrite) {
    const auto started = Clock::now();
    db::postgres::RawConnection connection(conninfo);
    pg_conn* c = connection.get();
    if (overwrite == Overwrite::Refuse) refuseExisting(c);
    const SchemaStatements schema = schemaStatements();
    ServerBuildResult result;
    exec(c, "BEGIN");
    try {
        exec(c, "SET LOCAL maintenance_work_mem = '256MB'");
        if (overwrite == Overwrite::Refuse) refuseExisting(c);
        replaceSchemas(c);
        createSchemaObjects(c, schema);
        const std::vector<ForeignKey> keys = dropForeignKeys(c);
        const auto copyStarted = Clock::now();
        result.rows = copyRows(c, embeddedFolder);
        result.copySeconds = secondsSince(copyStarted);
        db::postgres::ServerCatalogue none;
        for (const std::string& st : schema.indexes) runTranslated(c, st, none);
        restoreForeignKeys(c, keys);
        continueSequences(c, embeddedFolder);
        finishServerSchema(c);
        grantDemoUser(c);
        exec(c, "COMMIT");
    } catch (...) {
        try {
            exec(c, "ROLLBACK");
        } catch (...) {
            // The connection may be gone; the server rolls back on its own then.
        }
        throw;
    }
    // Statistics, so that the planner picks the indexes at any size.
    exec(c, "ANALYZE");
    result.seconds = secondsSince(started);
    return result;
}

ServerBuildResult createServerDatabase(const std::string& conninfo, const ServerContents& contents,
                                       Overwrite overwrite) {
    const auto started = Clock::now();
    // Refused before the slow part, so that a mistaken call costs nothing.
    if (overwrite == Overwrite::Refuse) refuseExisting(db::postgres::RawConnection(conninfo).get());
    TemporaryFolder folder;
    const BuildResult embedded = buildEmbedded(folder.path(), contents);
    ServerBuildResult result = copyToServer(conninfo, folder.path(), overwrite);
    result.requisitions = embedded.requisitions;
    result.seconds = secondsSince(started);
    return result;
}

}  // namespace hostdb::server
