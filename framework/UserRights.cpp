/*
 * Reads the session user's denials from the ERP's session package in one query.
 */
#include "framework/UserRights.h"

#include "platform/db/Query.h"

UserRights readUserRights() {
    db::Query rights(db::kDataBase);
    rights.sql().add(
        "SELECT NVL(norva.pkg_norva.get_NO_INSERT,0) NO_INSERT, NVL(norva.pkg_norva.get_NO_UPDATE,0) "
        "NO_UPDATE, "
        "NVL(norva.pkg_norva.get_NO_DELETE,0) NO_DELETE from DUAL");
    rights.open();
    auto denied = [&](const char* column) {
        const db::Variant& v = rights.fieldByName(column).value();
        // Only exactly 1 counts as a denial: NVL turns null into 0, and any other value, such as
        // 2, is no denial.
        return !v.isNull() && v.asFloat() == 1;
    };
    return {denied("NO_INSERT"), denied("NO_UPDATE"), denied("NO_DELETE")};
}
