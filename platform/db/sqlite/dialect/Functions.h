#pragma once

namespace db::sqlite {
struct ConnectionContext;
}

namespace db::sqlite::dialect {

// Registers on the context's connection the ORA_* functions that translated statements call,
// and makes SQLite read what is left as Oracle does (LIKE matches case, a double-quoted name
// never falls back to being a text).
void registerFunctions(ConnectionContext& context);

}  // namespace db::sqlite::dialect
