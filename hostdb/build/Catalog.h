#pragma once

// The Portuguese names the demo and generated databases are made of.

#include <string>
#include <vector>

namespace hostdb::catalog {

struct GroupNames {
    int family;
    int group;
    const char* name;
    int account;  // the group's commitment / account code
    const char* unit;
    std::vector<const char*> items;     // base names of its materials
    std::vector<const char*> variants;  // sizes, colours, models
};

struct FamilyNames {
    int code;
    const char* name;
};

const std::vector<FamilyNames>& families();
const std::vector<GroupNames>& groups();
const std::vector<const char*>& firstNames();
const std::vector<const char*>& lastNames();
const std::vector<const char*>& equipment();  // what service orders repair
const std::vector<const char*>& suppliers();
const std::vector<const char*>& brands();

}  // namespace hostdb::catalog
