#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "hostdb/build/DemoFacts.h"
#include "platform/db/DateTime.h"
#include "platform/db/Variant.h"
#include "session/SessionRoutines.h"

namespace reqtest {

// A stock requisition that passes every check: paper (or another material of the central
// warehouse) for the central warehouse, in ten days.
inline std::vector<std::pair<const char*, db::Variant>> validRequisition(
    double quantity, int material = hostdb::facts::kMaterialPlain) {
    const double today = std::floor(DataHoraServidor().days());
    return {{"CODIGO_ALMOXARIFADO", hostdb::facts::kWarehouseCentral},
            {"CODIGO_MATERIAL", material},
            {"QUANTIDADE", quantity},
            {"PREVISAO_ENTREGA", db::DateTime(today + 10)}};
}

}  // namespace reqtest
