/*
 * Lists the user-defined functions and procedures of the connected database as upper-case dotted
 * names. A double underscore in a routine's name becomes a package separator.
 */
#include "ServerRoutines.h"

#include "../Text.h"

namespace db::postgres {

std::set<std::string> serverRoutines(pg_conn* conn) {
    RawResult r =
        exec(conn,
             "SELECT n.nspname, p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
             "WHERE p.prokind IN ('f', 'p') AND n.nspname <> 'information_schema' "
             "AND n.nspname NOT LIKE 'pg\\_%' "
             "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass "
             "AND d.objid = p.oid AND d.deptype = 'e')");
    std::set<std::string> routines;
    for (int row = 0; row < r.rows(); ++row) {
        std::string name = upperAscii(r.value(row, 1));
        // Only the first "__" splits, and only with text on both sides: a__b__c becomes A.B__C,
        // while __x or x__ stay whole.
        if (const size_t cut = name.find("__"); cut != std::string::npos && cut > 0 && cut + 2 < name.size())
            name = name.substr(0, cut) + "." + name.substr(cut + 2);
        routines.insert(upperAscii(r.value(row, 0)) + "." + name);
    }
    return routines;
}

}  // namespace db::postgres
