#pragma once

#include <string>
#include <vector>

struct pg_conn;

namespace hostdb::server {

// The objects outside `schemas` that depend on objects inside them (a view reading an ERP
// table, a default calling an ERP function, a foreign key to an ERP table...), as the server
// describes them, e.g. "view public.v_compras". The operators the ERP's own scripts put into
// public are not counted: they go and come back with the schemas.
std::vector<std::string> foreignDependents(pg_conn* c, const std::vector<std::string>& schemas);

// Refuses, naming them, when there are any: DROP SCHEMA ... CASCADE would remove them silently.
void refuseForeignDependents(pg_conn* c, const std::vector<std::string>& schemas);

}  // namespace hostdb::server
