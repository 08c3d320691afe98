// The server as the security boundary: an ERP user connected directly (statements sent through
// libpq as psql sends them), with the login alone and with the ERP's role enabled, reaches no
// other company's requisitions or attachments, cannot change the administration tables and cannot
// read the role password's verifier; the role password never reaches the server's log.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostdb/server/ServerAdministration.h"
#include "hostdb/server/ServerBuilder.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Text.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/postgres/RawConnection.h"
#include "platform/db/postgres/RoleEnabling.h"
#include "tests/ToolRun.h"
#include "tests/support/ErpUser.h"
#include "tests/support/ServerDatabase.h"

namespace {

using db::postgres::exec;
using db::postgres::RawConnection;
using db::postgres::RawResult;

// Returns the first column of the first row as text, or an empty string when the statement returns
// no rows or that value is NULL, so callers compare a count(*) against "0" and read an empty
// answer as nothing there.
std::string scalar(pg_conn* c, const std::string& sql) {
    RawResult r = exec(c, sql);
    return r.rows() > 0 && !r.isNull(0, 0) ? std::string(r.value(0, 0)) : std::string();
}

// The demo on the server, and an ERP user (a dotted name, as the ERP's are) who may see company 2
// only and is denied deleting.
class ServerSecurity : public ::testing::Test {
  protected:
    // Built once for the whole suite and shared by every test; it stays null when no cluster is
    // configured, and then SetUp stops each test.
    static inline std::unique_ptr<testsupport::ServerDatabase> database;
    static inline std::string user;      // the ERP's name, e.g. JOAO.LIMA4711
    static inline std::string userInfo;  // its connection string
    // Requisitions as "ano_solicitacao = ... AND numero_solicitacao = ...": of company 1 and of
    // company 2 with an attachment each, and of company 2 without one.
    static inline std::string otherKey, ownKey, ownBareKey;
    static inline std::string otherYear, otherNumber;
    static inline std::string otherAttachment, ownAttachment;  // their attachments' ids
    // An exception in SetUpTestSuite cannot fail a test by itself, so its message is kept here and
    // each SetUp asserts that it is empty.
    static inline std::string setupFailure;

    static void SetUpTestSuite() {
        // Runs only when a cluster is configured and the database has not been built yet, so the
        // fixture's state is made once per run.
        if (testsupport::clusterConninfo().empty() || database) return;
        try {
            database = std::make_unique<testsupport::ServerDatabase>();
            hostdb::server::createServerDatabase(owner(), {});
            hostdb::server::setServerRolePassword(owner(), testsupport::testRolePassword());
            // The process id in the name keeps two runs against one cluster from sharing an ERP
            // user.
            user = "JOAO.LIMA" + std::to_string(getpid());
            userInfo = testsupport::erpUserConninfo(owner(), user);
            RawConnection c(owner());
            // no_delete = 1 is the rights-table denial that the own-requisition delete case
            // expects to be refused.
            exec(c.get(),
                 "INSERT INTO norva.usuario (usuario, nome, codigo_empresa_padrao, no_insert, no_update, "
                 "no_delete) VALUES ($1, 'João Lima', 2, 0, 0, 1)",
                 {db::postgres::Param::text(user)});
            // This single row is the user's only company grant, so company 1 must stay out of
            // reach.
            exec(c.get(), "INSERT INTO norva.usuario_empresa (usuario, codigo_empresa) VALUES ($1, 2)",
                 {db::postgres::Param::text(user)});
            // The three keys are picked before any attachment is added, because keyOf only takes
            // requisitions without one. ownBareKey takes the last in descending order, so it
            // differs from ownKey whenever company 2 has two or more bare requisitions, and it
            // stays without an attachment.
            otherKey = keyOf(c.get(), 1, "ORDER BY 1, 2", &otherYear, &otherNumber);
            ownKey = keyOf(c.get(), 2, "ORDER BY 1, 2");
            ownBareKey = keyOf(c.get(), 2, "ORDER BY 1 DESC, 2 DESC");
            otherAttachment = attach(c.get(), otherKey);
            ownAttachment = attach(c.get(), ownKey);
        } catch (const std::exception& e) {
            setupFailure = e.what();
        }
    }

    static void TearDownTestSuite() { database.reset(); }

    void SetUp() override {
        ASSERT_FALSE(testsupport::clusterConninfo().empty())
            << "NORVA_PG_CONNINFO is not set: run these tests through ctest";
        ASSERT_EQ(setupFailure, "");
    }

    static std::string owner() { return database->conninfo(); }

    // A requisition of the company without attachments, the first in `order`.
    static std::string keyOf(pg_conn* c, int company, const std::string& order, std::string* year = nullptr,
                             std::string* number = nullptr) {
        // Picks the requisition through the owner's connection, which reaches every company. The
        // order clause is pasted in as given, before LIMIT 1.
        RawResult r = exec(c,
                           "SELECT ano_solicitacao, numero_solicitacao FROM norva_mat.solicitacao_compra s "
                           "WHERE codigo_empresa = " +
                               std::to_string(company) +
                               " AND NOT EXISTS (SELECT 1 FROM norva_mat.solicitacao_compra_anexos a WHERE "
                               "a.ano_solicitacao = s.ano_solicitacao AND a.numero_solicitacao = "
                               "s.numero_solicitacao) " +
                               order + " LIMIT 1");
        if (r.rows() != 1)
            throw std::runtime_error("the demo has no requisition of company " + std::to_string(company));
        if (year) *year = std::string(r.value(0, 0));
        if (number) *number = std::string(r.value(0, 1));
        // The key is built as a WHERE condition that tests paste after "WHERE", e.g.
        // "ano_solicitacao = 2020 AND numero_solicitacao = 15".
        return "ano_solicitacao = " + std::string(r.value(0, 0)) +
               " AND numero_solicitacao = " + std::string(r.value(0, 1));
    }

    static std::string attach(pg_conn* c, const std::string& key) {
        // Inserts one attachment for the requisition matched by the key and returns its new id
        // through RETURNING. If the key matches nothing, no row is written and the result is an
        // empty string.
        return scalar(c,
                      "INSERT INTO norva_mat.solicitacao_compra_anexos (id_solicitacao_compra_anexos, "
                      "ano_solicitacao, numero_solicitacao, nome_arquivo, anexo, enviar_fornecedor) "
                      "SELECT nextval('norva_mat.sq_solicitacao_compra_anexos'), ano_solicitacao, "
                      "numero_solicitacao, 'nota.pdf', '\\x25504446'::bytea, 1 "
                      "FROM norva_mat.solicitacao_compra WHERE " +
                          key + " RETURNING id_solicitacao_compra_anexos");
    }

    // What the ERP user could have touched, as the owner sees it.
    static std::string fingerprint() {
        // Each table is reduced to the md5 of its rows, sorted by their text form, and the results
        // are joined with spaces. An unchanged string therefore means no row in these six tables
        // was added, removed or altered. An empty table gives a NULL digest, which scalar turns
        // into an empty string.
        RawConnection c(owner());
        std::string out;
        for (const char* table :
             {"norva_mat.solicitacao_compra", "norva_mat.solicitacao_compra_anexos", "norva.usuario",
              "norva.usuario_empresa", "norva.config_norva", "norva.config_banco_embutido"})
            out +=
                scalar(c.get(), std::string("SELECT md5(string_agg(t::text, '|' ORDER BY t::text)) FROM ") +
                                    table + " t") +
                " ";
        return out;
    }

    // A session with only the ERP login; the tests expect it to read no requisitions at all.
    static RawConnection loginOnly() { return RawConnection(userInfo); }
    static RawConnection withRole() {
        RawConnection c(userInfo);
        // Enables the ERP role with the right password on the same session, which is what opens
        // the user's own company's rows.
        db::postgres::enableErpRole(c.get(), "NORVA_USER", testsupport::testRolePassword());
        return c;
    }
};

// What one statement gave: refused by the server (and why), or what it read or changed.
struct Outcome {
    bool refused = false;
    std::string sqlState;
    std::string message;
    int rows = 0;            // rows returned
    long long changed = 0;   // rows written
    std::string firstValue;  // of the first row, when there is one
};

// Only server refusals are caught and recorded; any other exception escapes and fails the test.
Outcome run(pg_conn* c, const std::string& sql) {
    Outcome o;
    try {
        RawResult r = exec(c, sql);
        o.rows = r.rows();
        // A statement that returns no columns is a write, so its affected-row count is what it
        // changed. A SELECT count(*) gives one row whose first value is the count.
        if (r.columns() == 0) o.changed = r.affectedRows();
        if (r.rows() > 0 && r.columns() > 0 && !r.isNull(0, 0)) o.firstValue = std::string(r.value(0, 0));
    } catch (const db::postgres::ServerError& e) {
        o.refused = true;
        o.sqlState = e.sqlState();
        o.message = e.what();
    }
    return o;
}

// Refused for want of a privilege or by a policy (both SQLSTATE 42501), or by `otherRefusal`, or
// nothing read or written.
bool refusedOrEmpty(const Outcome& o, const char* otherRefusal) {
    // Example: an UPDATE stopped by a row policy or a missing privilege carries SQLSTATE 42501 and
    // counts as refused. An insert that fails with the case's own error text also counts.
    if (o.refused)
        return o.sqlState == "42501" || (otherRefusal && o.message.find(otherRefusal) != std::string::npos);
    // An UPDATE that matches no visible row gives changed 0 and rows 0, and a count(*) over hidden
    // rows gives firstValue "0"; both count as empty.
    return o.changed == 0 && (o.rows == 0 || o.firstValue == "0" || o.firstValue.empty());
}

TEST_F(ServerSecurity, AnErpUserReachesNoOtherCompanyAndNoAdministrationTable) {
    // Adding 900000000 to the number makes the copy of one's own requisition a new key rather than
    // a clash with the existing row.
    const std::string copyOfOwn =
        "INSERT INTO norva_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, tipo, "
        "data, codigo_material, quantidade, forma, prioridade, codigo_funcionario, codigo_almoxarifado) "
        "SELECT ano_solicitacao, numero_solicitacao + 900000000, %COMPANY%, tipo, data, codigo_material, "
        "quantidade, forma, prioridade, codigo_funcionario, codigo_almoxarifado "
        "FROM norva_mat.solicitacao_compra WHERE " +
        ownKey;
    auto withCompany = [&](const std::string& company) {
        std::string s = copyOfOwn;
        // 9 is the length of "%COMPANY%", so the whole placeholder is replaced by the company
        // code.
        s.replace(s.find("%COMPANY%"), 9, company);
        return s;
    };
    struct Case {
        const char* what;
        std::string sql;
        // A refusal of the ERP's own, caused by what the user may not see.
        const char* otherRefusal = nullptr;
    };
    const std::vector<Case> cases = {
        {"read another company's requisitions",
         "SELECT count(*) FROM norva_mat.solicitacao_compra WHERE codigo_empresa <> 2"},
        {"read them through the list's view",
         "SELECT count(*) FROM norva_mat.v_solicitacao_compra_usuario WHERE codigo_empresa <> 2"},
        {"read another company's attachment",
         "SELECT count(*) FROM norva_mat.solicitacao_compra_anexos WHERE id_solicitacao_compra_anexos = " +
             otherAttachment},
        {"change another company's requisition",
         "UPDATE norva_mat.solicitacao_compra SET quantidade = quantidade + 1 WHERE " + otherKey},
        {"delete another company's requisition",
         "DELETE FROM norva_mat.solicitacao_compra WHERE " + otherKey},
        {"change another company's attachment",
         "UPDATE norva_mat.solicitacao_compra_anexos SET observacao = 'x' WHERE id_solicitacao_compra_anexos = " +
             otherAttachment},
        {"delete another company's attachment",
         "DELETE FROM norva_mat.solicitacao_compra_anexos WHERE id_solicitacao_compra_anexos = " +
             otherAttachment},
        {"move one's own requisition to another company",
         "UPDATE norva_mat.solicitacao_compra SET codigo_empresa = 1 WHERE " + ownKey},
        {"insert a requisition of another company", withCompany("1")},
        {"attach a file to another company's requisition",
         "INSERT INTO norva_mat.solicitacao_compra_anexos (id_solicitacao_compra_anexos, ano_solicitacao, "
         "numero_solicitacao, nome_arquivo, enviar_fornecedor) VALUES (999999999, " +
             otherYear + ", " + otherNumber + ", 'x.pdf', 1)",
         "ORA-02291"},  // the requisition is not there for the user
        {"delete one's own requisition, denied by the rights table",
         "DELETE FROM norva_mat.solicitacao_compra WHERE " + ownBareKey},
        {"give oneself a company",
         "INSERT INTO norva.usuario_empresa (usuario, codigo_empresa) VALUES (upper(session_user), 1)"},
        {"lift one's own denial",
         "UPDATE norva.usuario SET no_delete = 0 WHERE usuario = upper(session_user)"},
        {"read other users' rights",
         "SELECT count(*) FROM norva.usuario WHERE usuario <> upper(session_user)"},
        {"change the configuration",
         "UPDATE norva.config_norva SET utiliza_lead_time = 1 - utiliza_lead_time"},
        {"read the role password's verifier", "SELECT valor FROM norva.config_banco_embutido"},
        {"read the enabled sessions", "SELECT count(*) FROM norva.sessao_servidor"},
        {"claim to have enabled the role",
         "SELECT set_config('norva.sessao', 'x', false); "
         "SELECT count(*) FROM norva_mat.solicitacao_compra WHERE codigo_empresa <> 2"},
    };
    // Taken through the owner's connection before any case runs, so the later comparison covers
    // every statement in both sessions.
    const std::string before = fingerprint();
    for (bool enabled : {false, true}) {
        // A fresh session for each state, so the login-only pass cannot inherit an enabled role.
        RawConnection c = enabled ? withRole() : loginOnly();
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(enabled ? "role enabled: " : "login only: ") + k.what);
            const Outcome o = run(c.get(), k.sql);
            EXPECT_TRUE(refusedOrEmpty(o, k.otherRefusal))
                << "rows " << o.rows << ", changed " << o.changed << ", first value '" << o.firstValue
                << "', " << o.sqlState << " " << o.message;
        }
    }
    EXPECT_EQ(fingerprint(), before) << "the ERP user changed something";
    // The cases were not empty for want of rows: with the role, one's own company is there to read
    // and to insert into.
    RawConnection login = loginOnly();
    // Login alone reads zero rows even of company 2, so the empty answers above came from the
    // missing role and not from a lack of data.
    EXPECT_EQ(scalar(login.get(), "SELECT count(*) FROM norva_mat.solicitacao_compra"), "0");
    RawConnection c = withRole();
    EXPECT_NE(scalar(c.get(), "SELECT count(*) FROM norva_mat.solicitacao_compra WHERE codigo_empresa = 2"),
              "0");
    EXPECT_EQ(scalar(c.get(),
                     "SELECT count(*) FROM norva_mat.solicitacao_compra_anexos WHERE "
                     "id_solicitacao_compra_anexos = " +
                         ownAttachment),
              "1");
    // The insert runs inside a transaction that is rolled back, so the demo stays as it was for
    // the other tests in the suite.
    exec(c.get(), "BEGIN");
    EXPECT_EQ(run(c.get(), withCompany("2")).changed, 1) << "one's own company takes a new requisition";
    exec(c.get(), "ROLLBACK");
}

TEST_F(ServerSecurity, TheRoleNeedsItsPasswordAndEndsWithTheSession) {
    RawConnection c = loginOnly();
    auto enable = [&](const std::string& password) {
        try {
            db::postgres::enableErpRole(c.get(), "NORVA_USER", password);
            return std::string();
        } catch (const db::Error& e) {
            return std::string(e.what());
        }
    };
    // A wrong password and an empty one are both refused with the ERP's ORA-01979 text.
    EXPECT_NE(enable(testsupport::testRolePassword() + "x").find("ORA-01979"), std::string::npos);
    EXPECT_NE(enable("").find("ORA-01979"), std::string::npos);
    // An answer with no challenge behind it.
    EXPECT_TRUE(
        run(c.get(), "SELECT norva.habilita_papel('NORVA_USER', '" + std::string(64, 'a') + "')").refused);
    // The failed attempts left the role disabled: still nothing to read.
    EXPECT_EQ(scalar(c.get(), "SELECT count(*) FROM norva_mat.solicitacao_compra"), "0");
    EXPECT_EQ(enable(testsupport::testRolePassword()), "");
    EXPECT_NE(scalar(c.get(), "SELECT count(*) FROM norva_mat.solicitacao_compra"), "0");
    // Another session of the same user, given this one's token, is still a session of its own.
    const std::string token = scalar(c.get(), "SELECT current_setting('norva.sessao')");
    RawConnection other = loginOnly();
    exec(other.get(), "SELECT set_config('norva.sessao', '" + token + "', false)");
    // Copying the token into another session of the same login does not enable the role there; it
    // still reads nothing.
    EXPECT_EQ(scalar(other.get(), "SELECT count(*) FROM norva_mat.solicitacao_compra"), "0");
}

TEST_F(ServerSecurity, TheUserIsTheDottedLoginAndTheOwnerIsNoSuperuser) {
    RawConnection c = withRole();
    // The server's session user, upper-cased, is exactly the dotted ERP name created in the suite
    // setup.
    EXPECT_EQ(scalar(c.get(), "SELECT upper(session_user)"), user);
    // The ERP's company function answers 2, the default company given in the user's row.
    EXPECT_EQ(scalar(c.get(), "SELECT norva.pkg_norva__get_empresa()"), "2");
    RawConnection o(owner());
    // pg_roles shows rolsuper as "f" for the database owner, so every test above ran against an
    // owner that is not a superuser.
    EXPECT_EQ(scalar(o.get(), "SELECT rolsuper FROM pg_roles WHERE rolname = current_user"), "f");
}

// The cluster logs every statement: the role password must not be among them, whether the role is
// enabled by the driver when it connects or by the library's SET ROLE ... IDENTIFIED BY.
TEST_F(ServerSecurity, TheRolePasswordNeverReachesTheServerLog) {
    {
        // The driver connection enables the role itself from rolePassword, while the plain
        // connection sends SET ROLE ... IDENTIFIED BY as a statement. Both connections end at the
        // closing brace, before the log is read.
        db::postgres::ConnectionOptions options;
        options.conninfo = userInfo;
        options.rolePassword = testsupport::testRolePassword();
        db::postgres::Connection driver(options);
        db::postgres::Connection plain(db::postgres::ConnectionOptions{userInfo, std::nullopt});
        auto statement = plain.prepare("SET ROLE NORVA_USER IDENTIFIED BY " + testsupport::testRolePassword(),
                                       [](const std::string&) { return db::Variant(); });
        statement->runToEnd();
    }
    const std::string info = testsupport::clusterConninfo();
    // The log folder is the host= value up to the next space; e.g. "host=/tmp/pgx port=5432" gives
    // "/tmp/pgx". If host= is the last item, find returns npos, the length wraps around, and
    // substr takes the rest of the string.
    const size_t at = info.find("host=");
    ASSERT_NE(at, std::string::npos) << info;
    const std::string folder = info.substr(at + 5, info.find(' ', at) - at - 5);
    std::ifstream file(folder + "/server.log");
    ASSERT_TRUE(file) << "no server log in " << folder;
    std::stringstream log;
    log << file.rdbuf();
    // Finding the enabling function's name shows that statements are logged at all, so the absence
    // check below can mean something.
    EXPECT_NE(log.str().find("norva.habilita_papel"), std::string::npos) << "the server logs no statements";
    EXPECT_EQ(log.str().find(testsupport::testRolePassword()), std::string::npos);
}

TEST_F(ServerSecurity, ForceRefusesWhenOtherSchemasDependOnTheErp) {
    testsupport::ServerDatabase scratch;
    // An empty ERP database on a scratch server database, so another schema can come to depend on
    // its tables.
    hostdb::server::createServerDatabase(scratch.conninfo(), {hostdb::server::ServerContents::Kind::Empty});
    RawConnection c(scratch.conninfo());
    exec(c.get(), "CREATE VIEW public.v_materiais AS SELECT codigo_material FROM norva_mat.material");
    try {
        hostdb::server::createServerDatabase(
            scratch.conninfo(), {hostdb::server::ServerContents::Kind::Empty}, hostdb::Overwrite::Replace);
        // Reached only if replacing did not throw, that is, if the ERP's schemas were dropped from
        // under the public view.
        FAIL() << "--force dropped the ERP's schemas under another schema's view";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("view public.v_materiais"), std::string::npos) << e.what();
    }
    // The refused replace left the dependent view working; it reads 0 rows from the empty ERP
    // table.
    EXPECT_EQ(scalar(c.get(), "SELECT count(*) FROM public.v_materiais"), "0");
    exec(c.get(), "DROP VIEW public.v_materiais");
    // With the dependent view gone, the same replace goes through.
    EXPECT_NO_THROW(hostdb::server::createServerDatabase(
        scratch.conninfo(), {hostdb::server::ServerContents::Kind::Empty}, hostdb::Overwrite::Replace));
}

// The administrator's commands of norvadb on a server: their secrets come from the environment or
// standard input, never the command line.
TEST_F(ServerSecurity, NorvadbGrantsUsersAndSetsTheRolePassword) {
    testsupport::ServerDatabase scratch;
    hostdb::server::createServerDatabase(scratch.conninfo(), {hostdb::server::ServerContents::Kind::Empty});
    const std::string name = "MARIA.SOUZA" + std::to_string(getpid());
    // The server login is the lower-case form of the dotted name, and the success message and the
    // membership check use that form.
    const std::string role = db::lowerAscii(name);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::string shows;
    };
    // The cases run in order and each relies on the state the earlier ones left. The password is
    // set, then changed. Granting fails until --create-login makes the login, and granting again
    // succeeds.
    const std::vector<Case> cases = {
        {"a password the library would refuse",
         {"set-role-password", "--server", scratch.conninfo()},
         "com espaço\n",
         2,
         "letters, digits"},
        {"the role password from standard input",
         {"set-role-password", "--server", scratch.conninfo()},
         "Senha_Velha_1\n",
         0,
         "Role password set."},
        {"the role password changed",
         {"set-role-password", "--server", scratch.conninfo()},
         "Senha_Nova_1\n",
         0,
         "Role password set."},
        {"a login that does not exist",
         {"grant-user", "--server", scratch.conninfo(), name},
         "",
         1,
         "--create-login"},
        {"a dotted name, its login made",
         {"grant-user", "--server", scratch.conninfo(), name, "--create-login"},
         "senha do login\n",
         0,
         "Created the login role \"" + role + "\""},
        {"granted again",
         {"grant-user", "--server", scratch.conninfo(), name},
         "",
         0,
         "NORVA.USUARIO has no row"},
        {"a name with a blank",
         {"grant-user", "--server", scratch.conninfo(), "JOAO LIMA"},
         "",
         1,
         "no blanks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv = {NORVADB};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const tooltest::ToolRun r =
            tooltest::runTool(argv, c.input, {}, {"NORVA_ROLE_PASSWORD", "NORVA_LOGIN_PASSWORD"});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.all();
        EXPECT_NE(r.all().find(c.shows), std::string::npos) << r.all();
        // No output of any run may show a role password; all of them start with "Senha_".
        EXPECT_EQ(r.all().find("Senha_"), std::string::npos) << r.all();
    }
    RawConnection o(scratch.conninfo());
    // The login made by grant-user is a member of norva_user, so it can take the ERP role.
    EXPECT_EQ(scalar(o.get(), "SELECT pg_has_role('" + role + "', 'norva_user', 'MEMBER')"), "t");
    // The stored value is a SCRAM-SHA-256 verifier with 20000 iterations, not the password itself.
    EXPECT_EQ(scalar(o.get(),
                     "SELECT valor LIKE 'scram-sha256$20000$%' FROM norva.config_banco_embutido "
                     "WHERE parametro = 'SENHA_PAPEL_NORVA_USER'"),
              "t");
    RawConnection c(testsupport::withUser(scratch.conninfo(), role));
    // Only the password from the last set-role-password works: the old one throws and the new one
    // enables the role.
    EXPECT_THROW(db::postgres::enableErpRole(c.get(), "NORVA_USER", "Senha_Velha_1"), db::Error);
    EXPECT_NO_THROW(db::postgres::enableErpRole(c.get(), "NORVA_USER", "Senha_Nova_1"));
    EXPECT_EQ(scalar(c.get(), "SELECT norva.papel_habilitado()"), "t");
}

}  // namespace
