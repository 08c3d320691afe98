#pragma once

// Names shared by the embedded ERP database, its routines, its builder and its tool.

#include <array>

namespace hostdb {

// Database user of the demo and generated databases: the employee, the group permissions and
// the company permissions of the data belong to this user. Connections that should see the
// demo as its user open with this name as their user (ConnectionOptions::user, "USER NAME").
inline constexpr const char* kDemoUser = "NORVA_DEMO";

// The ERP's schemas, in the order their files are created.
inline constexpr std::array<const char*, 6> kSchemas = {"NORVA",    "NORVA_FIS", "NORVA_GER",
                                                        "NORVA_RH", "NORVA_MAN", "NORVA_MAT"};

// The role the library enables with SET ROLE ... IDENTIFIED BY.
inline constexpr const char* kUserRole = "NORVA_USER";

// Rows of NORVA.CONFIG_BANCO_EMBUTIDO, the settings of the embedded database itself.
inline constexpr const char* kSettingClockShift = "DESLOCAMENTO_RELOGIO_SEGUNDOS";
inline constexpr const char* kSettingRolePassword = "SENHA_PAPEL_NORVA_USER";

// The server clock may be shifted by at most a hundred years either way: further, SYSDATE and
// the dates computed from it would leave the years 1 to 9999.
inline constexpr double kMaxClockShiftSeconds = 100 * 365.25 * 86400;

// Sequences of the requisitions and their attachments.
inline constexpr const char* kSequenceRequisition = "NORVA_MAT.SQ_SOLICITACAO_COMPRA";
inline constexpr const char* kSequenceAttachment = "NORVA_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS";

}  // namespace hostdb
