// What the installation's settings make of a server connection: the login of USER NAME and
// PASSWORD, the waits, and the sentence for a database that is no ERP database yet.
#include <memory>
#include <string>

#include "ServerTest.h"
#include "platform/db/Error.h"
#include "platform/db/ParamList.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/postgres/SessionSettings.h"

namespace {

using db::postgres::withLogin;

// One login case: the connection string, the installation's user and password, and the string
// withLogin is expected to return.
struct Login {
    const char* conninfo;
    const char* user;
    const char* password;
    const char* result;  // nullptr: refused
};

TEST(ServerLogin, TheInstallationsUserAndPasswordJoinTheConnectionStringOrAreRefusedBesideItsOwn) {
    // In the expected strings the user is lower-cased and quoted, and inside a quoted value a
    // single quote and a backslash each gain a backslash. In a URI the pair is appended as query
    // parameters, after ? or & depending on whether the URI already has a query, with the password
    // percent-encoded (space to %20, & to %26). A string that already names a user or password is
    // refused when the installation supplies the same item.
    const Login cases[] = {
        {"host=db dbname=erp", "", "", "host=db dbname=erp"},
        {"host=db dbname=erp", "NORVA_DEMO", "", "host=db dbname=erp user='norva_demo'"},
        {"host=db dbname=erp", "NORVA_DEMO", "s3cr'et\\",
         "host=db dbname=erp user='norva_demo' password='s3cr\\'et\\\\'"},
        {"host=db dbname=erp", "", "pw", "host=db dbname=erp password='pw'"},
        {"postgresql://db/erp", "NORVA_DEMO", "a b&c",
         "postgresql://db/erp?user=norva_demo&password=a%20b%26c"},
        {"postgresql://db/erp?sslmode=require", "NORVA_DEMO", "",
         "postgresql://db/erp?sslmode=require&user=norva_demo"},
        {"host=db user=norva_x", "NORVA_DEMO", "", nullptr},
        {"host=db password=x", "", "pw", nullptr},
        {"postgresql://norva_x@db/erp", "NORVA_DEMO", "", nullptr},
        {"postgresql://norva_x:pw@db/erp", "", "other", nullptr},
        // Either alone is kept: the string's user with the installation's password.
        {"host=db user=norva_x", "", "pw", "host=db user=norva_x password='pw'"},
    };
    for (const Login& c : cases) {
        SCOPED_TRACE(c.conninfo);
        if (c.result) {
            EXPECT_EQ(withLogin(c.conninfo, c.user, c.password), c.result);
            continue;
        }
        try {
            withLogin(c.conninfo, c.user, c.password);
            ADD_FAILURE() << "accepted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Connection);
            // Each refusal must name the conflict, and the next line checks that it never echoes
            // the password given.
            EXPECT_NE(std::string(e.what()).find("keep only one of the two"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("pw"), std::string::npos) << "a password shown";
        }
    }
}

TEST(ServerLogin, TimeoutSettingsAreWholeSecondsOrRefusedNamingTheSetting) {
    // Each accepted text with the lock timeout it yields: empty gives the default of 5,
    // surrounding spaces are trimmed, and 0 through 86400 seconds are kept.
    const std::pair<const char*, int> good[] = {{"", 5}, {" 3 ", 3}, {"0", 0}, {"86400", 86400}};
    for (auto [text, seconds] : good) {
        db::ParamList params;
        params.set("LOCK TIMEOUT", text);
        db::postgres::ConnectionOptions options;
        db::postgres::readTimeouts(params, options);
        EXPECT_EQ(options.lockTimeoutSeconds, seconds) << text;
        // The statement timeout, not set here, keeps its default of 60.
        EXPECT_EQ(options.statementTimeoutSeconds, 60);
    }
    // Negative, fractional, non-numeric, above-86400 and suffixed values are refused, and the
    // error names both the setting and the text given.
    for (const char* text : {"-1", "2.5", "abc", "86401", "5s"}) {
        db::ParamList params;
        params.set("STATEMENT TIMEOUT", text);
        db::postgres::ConnectionOptions options;
        try {
            db::postgres::readTimeouts(params, options);
            ADD_FAILURE() << text << " accepted";
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find("STATEMENT TIMEOUT"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    }
}

class ServerSettings : public testpg::ServerTest {
  protected:
    // The test database's connection string without its login.
    std::string withoutUser() const {
        // Cuts " user=NAME" out. For "host=h user=u dbname=d" it erases from the space before user
        // up to the next space, giving "host=h dbname=d"; with user last it erases to the end.
        std::string c = conninfo();
        const size_t at = c.find(" user=");
        const size_t end = c.find(' ', at + 1);
        return c.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
};

TEST_F(ServerSettings, TheParameterListLogsInAsUserNameWithTheInstallationsWaits) {
    db::ParamList params;
    // The driver name is accepted with surrounding spaces.
    params.set("DRIVER NAME", " postgres ");
    params.set("SERVER NAME", withoutUser());
    params.set("USER NAME", "NORVA_DEMO");
    params.set("LOCK TIMEOUT", "2");
    params.set("STATEMENT TIMEOUT", "0");
    // Opening through the session picks the server driver, logs in as USER NAME and applies both
    // timeouts. SHOW then reports them as the server formats them: 2 as "2s", and 0 (no limit) as
    // "0".
    db::Connection* c = db::Session::defaultSession().openConnection(params);
    auto* server = dynamic_cast<db::postgres::Connection*>(c);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(c->user(), "NORVA_DEMO");
    EXPECT_EQ(std::string(db::postgres::exec(server->raw(), "SHOW lock_timeout").value(0, 0)), "2s");
    EXPECT_EQ(std::string(db::postgres::exec(server->raw(), "SHOW statement_timeout").value(0, 0)), "0");
    db::Session::defaultSession().closeConnection(c);

    // With the test database's own user in the string and USER NAME set as well, opening fails,
    // just as withLogin refuses such a pair.
    params.set("SERVER NAME", conninfo());  // names its own user too
    EXPECT_THROW(db::Session::defaultSession().openConnection(params), db::Error);
}

TEST_F(ServerSettings, ADatabaseWithoutTheErpSchemasNamesTheCommandThatMakesThem) {
    db::postgres::Connection c(db::postgres::ConnectionOptions{conninfo()});
    // Every parameter looks up as a null value; the block uses none.
    const db::ParamLookup none = [](const std::string&) { return db::Variant(); };
    try {
        // The test database has no ERP schemas, so the call fails, and the message must point to
        // the command that creates them.
        c.prepare("BEGIN NORVA.SET_NLS_PARAMETERS; END;", none)->runToEnd();
        ADD_FAILURE() << "ran";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("norvadb create --server"), std::string::npos) << e.what();
    }
}

}  // namespace
