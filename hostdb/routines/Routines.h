#pragma once

// The ERP's stored routines, by package; each registers its functions on a new connection.

namespace db::sqlite {
struct ConnectionContext;
}

namespace hostdb {

void registerRoutines(db::sqlite::ConnectionContext& context);

namespace routines {
void registerSessionRoutines(db::sqlite::ConnectionContext& context);
void registerRoleAndClock(db::sqlite::ConnectionContext& context);
void registerErrorMessage(db::sqlite::ConnectionContext& context);
void registerAccountingRoutines(db::sqlite::ConnectionContext& context);
void registerStockRoutines(db::sqlite::ConnectionContext& context);
}  // namespace routines

}  // namespace hostdb
