#pragma once

#include "Expressions.h"

namespace db::postgres::dialect {

// CREATE TABLE (Oracle types as the server's), CREATE [UNIQUE] INDEX, CREATE [OR REPLACE] VIEW,
// CREATE SEQUENCE and DROP of those, as the schema scripts write them: names the scripts leave
// unqualified (a referenced table, the table of an index, the tables a view reads) belong to the
// schema of the object created.
std::string translateDdl(Nodes nodes, const ServerCatalogue& catalogue);

}  // namespace db::postgres::dialect
