/*
 * Builds the shared data module: the database connection configured from installation settings,
 * its after-connect session setup, and the toolkit localizer. The constructor sets the connection
 * parameters, hooks Database1AfterConnect onto the connection, and then loads the translation
 * file. After each connect, the role is set from the role password setting, then the session's
 * language settings, then the company from the DEFAULT COMPANY parameter. SetEmpresa repeats that
 * last step whenever it is called.
 */
#include "U_Datamodule_Library.h"

#include <filesystem>

#include "InstallationSettings.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/RolePassword.h"

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// Runs a statement without a result on a new query, with at most one named parameter bound when
// param is given.
void runStatement(const std::string& text, const char* param = nullptr, const db::Variant& value = {}) {
    db::Query q(db::kDataBase);
    q.sql().add(text);
    if (param) q.paramByName(param) = value;
    q.execSQL();
}

}  // namespace

TDataModule_Library::TDataModule_Library() {
    Database1.setParams(designTimeParams());
    // The lambda captures this; Database1 is a member, so the hook cannot outlive the module.
    Database1.afterConnect = [this](db::Database& sender) { Database1AfterConnect(sender); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() = default;

db::ParamList TDataModule_Library::designTimeParams() {
    db::ParamList p;
    // The driver is set only when configured. Server, user and password are always set, and become
    // empty text when absent.
    if (auto driver = InstallationSettings::driverName()) p.set("DRIVER NAME", *driver);
    p.set("SERVER NAME", InstallationSettings::serverName().value_or(""));
    for (auto [name, value] : {std::pair{"NET PROTOCOL", "TNS"},
                               {"OPEN MODE", "READ/WRITE"},
                               {"SCHEMA CACHE SIZE", "8"},
                               {"LANGDRIVER", "BLLT1PT0"},
                               {"SQLQRYMODE", "SERVER"},
                               {"SQLPASSTHRU MODE", "SHARED AUTOCOMMIT"},
                               {"SCHEMA CACHE TIME", "-1"},
                               {"MAX ROWS", "-1"},
                               {"BATCH COUNT", "200"},
                               {"ENABLE SCHEMA CACHE", "FALSE"},
                               {"SCHEMA CACHE DIR", ""},
                               {"ENABLE BCD", "FALSE"},
                               {"ENABLE INTEGERS", "FALSE"},
                               {"LIST SYNONYMS", "NONE"},
                               {"ROWSET SIZE", "20"},
                               {"BLOBS TO CACHE", "6144"},
                               {"BLOB SIZE", "8192"}})
        p.set(name, value);
    p.set("USER NAME", InstallationSettings::userName().value_or(""));
    p.set("PASSWORD", InstallationSettings::password().value_or(""));
    // Database1AfterConnect reads this back; "1" is the company used unless the parameter says
    // otherwise.
    p.set("DEFAULT COMPANY", "1");
    // The server's waits, when the installation sets them.
    if (auto seconds = InstallationSettings::lockTimeout()) p.set("LOCK TIMEOUT", *seconds);
    if (auto seconds = InstallationSettings::statementTimeout()) p.set("STATEMENT TIMEOUT", *seconds);
    return p;
}

std::string TDataModule_Library::translationFilePath() {
    // The folder already ends with a separator; the doubled one is harmless.
    return InstallationSettings::hostFolder() + "/traducaodevexpress.ini";
}

void TDataModule_Library::DataModuleCreate() {
    std::string path = translationFilePath();
    std::error_code ec;
    // A missing file leaves the localizer inactive, so the toolkit keeps its built-in texts.
    if (!std::filesystem::exists(path, ec)) return;
    // Runs while the host loads the library: a file it may not read counts as missing.
    try {
        cxLocalizer.loadFromFile(path);
    } catch (const std::exception&) {
        return;
    }
    // Section 1 of the file is selected. The localizer is activated only after a successful load,
    // so a load that throws leaves it inactive.
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::Database1AfterConnect(db::Database& sender) {
    // An absent setting becomes empty text, which then has to pass the password rule below.
    std::string password = InstallationSettings::rolePassword().value_or("");
    // Only a password of the rule can be spliced into the statement.
    if (!db::isValidRolePassword(password))
        throw db::Error(
            db::ErrorKind::Connection,
            "The role password setting (NORVA_ROLE_PASSWORD or ROLE PASSWORD in norva.conf) is missing "
            "or breaks the rule for role passwords (" +
                std::string(db::kRolePasswordRule) + ")");
    // The role is set before the package calls, which run with the role's rights.
    runStatement("SET ROLE NORVA_USER IDENTIFIED BY " + password);
    runStatement("BEGIN NORVA.SET_NLS_PARAMETERS; END;");
    double empresa = 1;
    // Both an absent parameter and unparsable text give company 1. For example, "7" gives 7, while
    // "abc" gives 1 again even if the failed parse wrote to empresa.
    if (auto value = sender.params().value("DEFAULT COMPANY"); value && !db::tryParseFloat(*value, empresa))
        empresa = 1;
    runStatement("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;", "empresa", db::Variant(empresa));
}

void TDataModule_Library::SetEmpresa(double empresa) {
    // This is the same block as after connecting, so the session's current company can change
    // without reconnecting.
    runStatement("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;", "empresa", db::Variant(empresa));
}
