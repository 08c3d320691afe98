/*
 * Keeps the server database's schema version as the comment on schema norva, checks it against
 * kSchemaVersion before the database is used, and rebuilds the derived objects of an older
 * database. The upgrade runs in one transaction: it saves the grants on the views, drops the views
 * and plain indexes, and reruns the helper (10_) and routine (20_) scripts. It then recreates the
 * views, translated against the routines now present, and the indexes, calls finishServerSchema
 * and gives the saved grants back. The statements shown here drop only views and indexes, and any
 * failure rolls the whole upgrade back.
 */
#include "hostdb/server/ServerUpgrade.h"

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostdb/build/Upgrade.h"
#include "hostdb/server/SchemaStatements.h"
#include "hostdb/server/ServerBuilder.h"
#include "hostdb/server/ServerSql.h"
#include "platform/db/postgres/OracleDialect.h"
#include "platform/db/postgres/RawConnection.h"
#include "platform/db/postgres/ServerRoutines.h"

namespace hostdb::server {
namespace {

using db::postgres::exec;
using db::postgres::Param;
using db::postgres::RawResult;

// The six ERP schemas as a PostgreSQL text-array literal, passed as $1 to each catalogue query
// below.
constexpr const char* kErpSchemas = "{norva,norva_fis,norva_ger,norva_rh,norva_man,norva_mat}";
constexpr const char* kVersionPrefix = "norva schema version ";

// True only when all six schemas exist: count(*) comes back as text, so a database holding five of
// them, or none, gives false.
bool erpSchemasExist(pg_conn* c) {
    return exec(c, "SELECT count(*) FROM pg_namespace WHERE nspname = ANY($1::text[])",
                {Param::text(kErpSchemas)})
               .value(0, 0) == "6";
}

// Grants on the views, given again once the views are made anew.
std::vector<std::string> viewGrants(pg_conn* c) {
    // Each aclexplode row is one privilege held by one grantee. Grantee 0 stands for PUBLIC, and
    // the owner's own entries are left out. For example, SELECT held by role clerk on norva.v_x
    // gives GRANT SELECT ON norva.v_x TO clerk.
    RawResult r =
        exec(c,
             "SELECT format('GRANT %s ON %I.%I TO %s', a.privilege_type, n.nspname, v.relname, "
             "CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(a.grantee)) END) "
             "FROM pg_class v JOIN pg_namespace n ON n.oid = v.relnamespace, aclexplode(v.relacl) a "
             "WHERE v.relkind = 'v' AND n.nspname = ANY($1::text[]) AND a.grantee <> v.relowner",
             {Param::text(kErpSchemas)});
    std::vector<std::string> out;
    for (int i = 0; i < r.rows(); ++i) out.emplace_back(r.value(i, 0));
    return out;
}

// The objects made from the schema scripts that hold no rows: views, and the indexes that are
// neither unique nor a key's (the unique ones belong with the tables).
void dropDerived(pg_conn* c) {
    // CASCADE also removes views built on the dropped one, so IF EXISTS keeps a later row of this
    // list from failing once a cascade has already taken its view.
    RawResult views =
        exec(c,
             "SELECT format('DROP VIEW IF EXISTS %I.%I CASCADE', n.nspname, v.relname) FROM pg_class v "
             "JOIN pg_namespace n ON n.oid = v.relnamespace WHERE v.relkind = 'v' "
             "AND n.nspname = ANY($1::text[])",
             {Param::text(kErpSchemas)});
    for (int i = 0; i < views.rows(); ++i) exec(c, std::string(views.value(i, 0)));
    // Unique indexes and those backing a constraint (conindid) stay with their tables; only plain
    // indexes are dropped, to be made again from schema.indexes.
    RawResult indexes =
        exec(c,
             "SELECT format('DROP INDEX %I.%I', n.nspname, x.relname) FROM pg_index i "
             "JOIN pg_class x ON x.oid = i.indexrelid JOIN pg_namespace n ON n.oid = x.relnamespace "
             "WHERE n.nspname = ANY($1::text[]) AND NOT i.indisunique AND NOT EXISTS "
             "(SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid)",
             {Param::text(kErpSchemas)});
    for (int i = 0; i < indexes.rows(); ++i) exec(c, std::string(indexes.value(i, 0)));
}

}  // namespace

// A missing comment, or one without the prefix, counts as version 1, while "norva schema version
// 7" gives 7. std::stoi throws if no number follows the prefix.
int serverSchemaVersion(pg_conn* c) {
    RawResult r = exec(c, "SELECT obj_description('norva'::regnamespace, 'pg_namespace')");
    const std::string comment = r.rows() && !r.isNull(0, 0) ? std::string(r.value(0, 0)) : "";
    if (comment.rfind(kVersionPrefix, 0) != 0) return 1;
    return std::stoi(comment.substr(std::string(kVersionPrefix).size()));
}

// Writes this build's kSchemaVersion, whatever version was stored before.
void writeServerSchemaVersion(pg_conn* c) {
    exec(c,
         "COMMENT ON SCHEMA norva IS '" + std::string(kVersionPrefix) + std::to_string(kSchemaVersion) + "'");
}

// shown is the connection string as maskedConninfo gives it and is used in every message. An equal
// version returns; a lower and a higher one raise different messages.
void requireCurrentServerSchema(const std::string& conninfo) {
    db::postgres::RawConnection connection(conninfo);
    pg_conn* c = connection.get();
    const std::string shown = db::postgres::maskedConninfo(conninfo);
    if (!erpSchemasExist(c))
        throw std::runtime_error(
            "The server's database holds none of the ERP's schemas: create them with norvadb "
            "create --server \"" +
            shown + "\"");
    const int version = serverSchemaVersion(c);
    if (version == kSchemaVersion) return;
    if (version < kSchemaVersion)
        throw std::runtime_error("The server's ERP database was made by an older build (schema version " +
                                 std::to_string(version) + ", this program needs " +
                                 std::to_string(kSchemaVersion) +
                                 "): bring it up to date with norvadb upgrade --server \"" + shown + "\"");
    throw std::runtime_error("The server's ERP database was made by a newer build (schema version " +
                             std::to_string(version) + "): use the programs of that build");
}

int upgradeServerDatabase(const std::string& conninfo) {
    db::postgres::RawConnection connection(conninfo);
    pg_conn* c = connection.get();
    if (!erpSchemasExist(c))
        throw std::runtime_error(
            "The server's database holds none of the ERP's schemas: nothing to upgrade "
            "(norvadb create --server makes them)");
    const int before = serverSchemaVersion(c);
    // An equal version is not refused: its derived objects are simply made again.
    if (before > kSchemaVersion)
        throw std::runtime_error("The server's ERP database was made by a newer build (schema version " +
                                 std::to_string(before) + "): this norvadb cannot bring it back");
    const SchemaStatements schema = schemaStatements();
    exec(c, "BEGIN");
    try {
        // Read inside the transaction and before dropDerived, because dropping a view drops the
        // rights granted on it.
        const std::vector<std::string> grants = viewGrants(c);
        dropDerived(c);
        // Helpers first, then routines. The catalogue read next lists the routines these scripts
        // leave in place, and the views are translated against it, while the indexes get an empty
        // catalogue.
        runScripts(c, "10_");
        runScripts(c, "20_");
        db::postgres::ServerCatalogue catalogue;
        catalogue.routines = db::postgres::serverRoutines(c);
        for (const std::string& st : schema.views) runTranslated(c, serverView(st), catalogue);
        const db::postgres::ServerCatalogue none;
        for (const std::string& st : schema.indexes) runTranslated(c, st, none);
        // Made anew, the views and routines lost their security settings: the security script
        // gives them back (and installs it on a database older than it).
        finishServerSchema(c);
        for (const std::string& grant : grants) exec(c, grant);
        exec(c, "COMMIT");
    } catch (...) {
        // A failed ROLLBACK is swallowed so that the original exception, not the rollback's,
        // reaches the caller.
        try {
            exec(c, "ROLLBACK");
        } catch (...) {
            // The connection may be gone; the server rolls back on its own then.
        }
        throw;
    }
    return before;
}

}  // namespace hostdb::server
