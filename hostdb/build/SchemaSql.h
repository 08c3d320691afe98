#pragma once

#include <vector>

namespace hostdb {

// One schema's creation script (hostdb/schema/<schema>.sql), embedded at build time.
struct SchemaScript {
    const char* schema;
    const char* sql;
};

// In creation order: NORVA first, NORVA_MAT last.
const std::vector<SchemaScript>& schemaScripts();

}  // namespace hostdb
