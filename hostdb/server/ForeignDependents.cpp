/*
 * Finds the objects outside a set of schemas that depend on objects inside them, and turns any it
 * finds into an error. foreignDependents packs the schema names into one PostgreSQL text-array
 * parameter and runs one catalogue query over pg_depend. The query keeps normal and automatic
 * dependencies on relations, routines, types or the schemas themselves, and finds the schema each
 * dependent lives in. It reports only dependents whose schema is outside the set.
 * refuseForeignDependents calls it and throws when the list is not empty; both only read the
 * catalogue.
 */
#include "hostdb/server/ForeignDependents.h"

#include <stdexcept>

#include "platform/db/postgres/RawConnection.h"

namespace hostdb::server {
namespace {

// Each dependency on a relation, function, type or the schema itself, with the schema of the
// dependent object found through the catalogue its kind lives in.
constexpr const char* kDependents = R"sql(
WITH erp AS (SELECT oid FROM pg_namespace WHERE nspname = ANY($1::text[])),
refs AS (
    SELECT DISTINCT d.classid, d.objid, d.objsubid FROM pg_depend d
     WHERE d.deptype IN ('n', 'a')
       AND ((d.refclassid = 'pg_class'::regclass
             AND d.refobjid IN (SELECT c.oid FROM pg_class c WHERE c.relnamespace IN (SELECT oid FROM erp)))
         OR (d.refclassid = 'pg_proc'::regclass
             AND d.refobjid IN (SELECT p.oid FROM pg_proc p WHERE p.pronamespace IN (SELECT oid FROM erp)))
         OR (d.refclassid = 'pg_type'::regclass
             AND d.refobjid IN (SELECT t.oid FROM pg_type t WHERE t.typnamespace IN (SELECT oid FROM erp)))
         OR (d.refclassid = 'pg_namespace'::regclass AND d.refobjid IN (SELECT oid FROM erp)))
),
placed AS (
    SELECT r.*, CASE r.classid
        WHEN 'pg_rewrite'::regclass THEN
            (SELECT c.relnamespace FROM pg_rewrite w JOIN pg_class c ON c.oid = w.ev_class WHERE w.oid = r.objid)
        WHEN 'pg_attrdef'::regclass THEN
            (SELECT c.relnamespace FROM pg_attrdef a JOIN pg_class c ON c.oid = a.adrelid WHERE a.oid = r.objid)
        WHEN 'pg_constraint'::regclass THEN
            (SELECT COALESCE(c.relnamespace, k.connamespace) FROM pg_constraint k
               LEFT JOIN pg_class c ON c.oid = k.conrelid WHERE k.oid = r.objid)
        WHEN 'pg_trigger'::regclass THEN
            (SELECT c.relnamespace FROM pg_trigger g JOIN pg_class c ON c.oid = g.tgrelid WHERE g.oid = r.objid)
        WHEN 'pg_policy'::regclass THEN
            (SELECT c.relnamespace FROM pg_policy y JOIN pg_class c ON c.oid = y.polrelid WHERE y.oid = r.objid)
        WHEN 'pg_class'::regclass THEN (SELECT relnamespace FROM pg_class WHERE oid = r.objid)
        WHEN 'pg_proc'::regclass THEN (SELECT pronamespace FROM pg_proc WHERE oid = r.objid)
        WHEN 'pg_type'::regclass THEN (SELECT typnamespace FROM pg_type WHERE oid = r.objid)
        WHEN 'pg_operator'::regclass THEN (SELECT oprnamespace FROM pg_operator WHERE oid = r.objid)
        END AS nsp
      FROM refs r
),
shown AS (
    -- A view's rule is shown as the view.
    SELECT CASE WHEN p.classid = 'pg_rewrite'::regclass THEN 'pg_class'::regclass ELSE p.classid END AS classid,
           CASE WHEN p.classid = 'pg_rewrite'::regclass
                THEN (SELECT w.ev_class FROM pg_rewrite w WHERE w.oid = p.objid) ELSE p.objid END AS objid,
           CASE WHEN p.classid = 'pg_rewrite'::regclass THEN 0 ELSE p.objsubid END AS objsubid,
           p.nsp
      FROM placed p
     WHERE p.classid <> 'pg_operator'::regclass OR NOT EXISTS (
           SELECT 1 FROM pg_operator o JOIN pg_proc f ON f.oid = o.oprcode
            WHERE o.oid = p.objid AND f.proname IN ('ora_add_days', 'ora_subtract_days')
              AND f.pronamespace IN (SELECT oid FROM erp))
)
SELECT DISTINCT i.type || ' ' || i.identity
  FROM shown p, LATERAL pg_identify_object(p.classid, p.objid, p.objsubid) i
 WHERE p.nsp IS NULL OR p.nsp NOT IN (SELECT oid FROM erp)
 ORDER BY 1
)sql";

}  // namespace

// The server's own "type identity" text is returned, already distinct and sorted, so the list has
// no duplicates and a stable order. An empty `schemas` gives "{}", which matches no schema, so the
// list is empty too.
std::vector<std::string> foreignDependents(pg_conn* c, const std::vector<std::string>& schemas) {
    std::string array = "{";
    // The comma goes in only once something follows the brace: {"norva", "norva_fis"} gives
    // "{norva,norva_fis}". Names go in unquoted, so the array holds each one intact only while it
    // has no comma, brace, quote or blank.
    for (const std::string& s : schemas) array += (array.size() > 1 ? "," : "") + s;
    // A dependent whose catalogue the query does not place gets a NULL schema and so counts as
    // foreign. A view's rewrite rule is reported as the view itself, with sub-object 0.
    db::postgres::RawResult r = db::postgres::exec(c, kDependents, {db::postgres::Param::text(array + "}")});
    std::vector<std::string> out;
    // Column 0 is the type and identity joined by a blank, e.g. "view public.v_compras".
    for (int i = 0; i < r.rows(); ++i) out.emplace_back(r.value(i, 0));
    return out;
}

// Only reads the catalogue and returns normally when nothing depends on the schemas, so it can run
// before the drops in the same transaction.
void refuseForeignDependents(pg_conn* c, const std::vector<std::string>& schemas) {
    const std::vector<std::string> found = foreignDependents(c, schemas);
    if (found.empty()) return;
    std::string list;
    // One indented line per dependent after the message, in the query's sorted order.
    for (const std::string& f : found) list += "\n  " + f;
    throw std::runtime_error(
        "--force drops only the ERP's schemas, and objects of other schemas depend on them; drop or "
        "change these first:" +
        list);
}

}  // namespace hostdb::server
