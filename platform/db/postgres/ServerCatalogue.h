#pragma once

#include <set>
#include <string>

namespace db::postgres {

// What the translator needs to know of the server's database.
struct ServerCatalogue {
    // Upper-case dotted Oracle names of the routines the server defines, for instance
    // NORVA.PKG_NORVA.GET_EMPRESA (a package routine, norva.pkg_norva__get_empresa on the server).
    std::set<std::string> routines;
};

}  // namespace db::postgres
