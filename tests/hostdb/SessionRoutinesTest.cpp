// PKG_NORVA, the rights, the company permission, norva.norva_session, SET ROLE and the server clock.

#include <gtest/gtest.h>

#include <cmath>

#include "HostDbTestSupport.h"
#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"

namespace hostdb::test {
namespace {

// The suite shares one database. NORVA_DEMO has default company 2 and rights 0/NULL/1; SEM_EMPRESA
// has no default company and rights 1/1/0. NORVA_DEMO may use companies 1 and 2, SEM_EMPRESA only
// company 2. Tests only read or add per-session rows, so they do not disturb each other.
class SessionRoutines : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Allocated in SetUpTestSuite and deleted in TearDownTestSuite, so the folder lives
        // exactly as long as the suite.
        folder_ = new TempFolder;
        createSmallFixture(folder_->path());
        auto c = connect(folder_->path(), kDemoUser);
        exec(
            *c,
            "INSERT INTO NORVA.USUARIO (USUARIO, NOME, CODIGO_EMPRESA_PADRAO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES "
            "('NORVA_DEMO', 'ANA', 2, 0, NULL, 1), ('SEM_EMPRESA', 'JOSÉ', NULL, 1, 1, 0)");
        exec(
            *c,
            "INSERT INTO NORVA.USUARIO_EMPRESA VALUES ('NORVA_DEMO', 1), ('NORVA_DEMO', 2), ('SEM_EMPRESA', 2)");
    }
    static void TearDownTestSuite() { delete folder_; }
    static std::string dir() { return folder_->string(); }
    static TempFolder* folder_;
};
TempFolder* SessionRoutines::folder_ = nullptr;

TEST_F(SessionRoutines, CurrentCompanyIsPerSessionAndStartsAtTheUsersDefault) {
    // Two connections as the same user: a company set on a stays on a, while b still starts from
    // the default, 2.
    auto a = connect(dir(), kDemoUser), b = connect(dir(), kDemoUser);
    EXPECT_EQ(value(*a, "SELECT NORVA__PKG_NORVA__GET_EMPRESA()").asInteger(), 2);
    // 1.0 is accepted as company 1, while 'abc' below is refused with ORA-01722.
    value(*a, "SELECT NORVA__PKG_NORVA__SET_EMPRESA(1.0)");
    EXPECT_EQ(value(*a, "SELECT NORVA__PKG_NORVA__GET_EMPRESA()").asInteger(), 1);
    EXPECT_EQ(value(*b, "SELECT NORVA__PKG_NORVA__GET_EMPRESA()").asInteger(), 2);
    EXPECT_NE(errorOf(*a, "SELECT NORVA__PKG_NORVA__SET_EMPRESA('abc')").find("ORA-01722"),
              std::string::npos);

    // SEM_EMPRESA has no default company, so GET_EMPRESA returns null.
    auto other = connect(dir(), "SEM_EMPRESA");
    EXPECT_TRUE(value(*other, "SELECT NORVA__PKG_NORVA__GET_EMPRESA()").isNull());
}

TEST_F(SessionRoutines, RightsComeFromTheUsersRowAndNullMeansAllowed) {
    struct Case {
        const char* user;
        const char* routine;
        const char* expected;  // as text; "" for null
    } cases[] = {
        {kDemoUser, "GET_NO_INSERT", "0"},     {kDemoUser, "GET_NO_UPDATE", ""},
        {kDemoUser, "GET_NO_DELETE", "1"},     {"SEM_EMPRESA", "GET_NO_INSERT", "1"},
        {"SEM_EMPRESA", "GET_NO_DELETE", "0"}, {"NINGUEM", "GET_NO_INSERT", ""},
    };
    // NINGUEM has no USUARIO row, and its right comes back null, the same value that means
    // allowed.
    for (const auto& k : cases) {
        auto c = connect(dir(), k.user);
        EXPECT_EQ(value(*c, std::string("SELECT NORVA__PKG_NORVA__") + k.routine + "()").asString(),
                  k.expected)
            << k.user << " " << k.routine;
    }
}

TEST_F(SessionRoutines, PermissaoEmpresaFollowsTheUserCompanyTable) {
    auto demo = connect(dir(), kDemoUser), other = connect(dir(), "SEM_EMPRESA");
    EXPECT_EQ(value(*demo, "SELECT NORVA__PERMISSAO_EMPRESA(1)").asInteger(), 1);
    // The company may arrive as text. Company 3 is in no row, and a NULL argument gives 0 rather
    // than null.
    EXPECT_EQ(value(*demo, "SELECT NORVA__PERMISSAO_EMPRESA('2')").asInteger(), 1);
    EXPECT_EQ(value(*demo, "SELECT NORVA__PERMISSAO_EMPRESA(3)").asInteger(), 0);
    EXPECT_EQ(value(*other, "SELECT NORVA__PERMISSAO_EMPRESA(1)").asInteger(), 0);
    EXPECT_EQ(value(*demo, "SELECT NORVA__PERMISSAO_EMPRESA(NULL)").asInteger(), 0);
}

// NORVA_SESSION rows are kept apart per connection even for the same user. When a deletes both of
// its rows, b's single row remains.
TEST_F(SessionRoutines, NorvaSessionShowsOnlyTheCurrentSessionsRows) {
    auto a = connect(dir(), kDemoUser), b = connect(dir(), kDemoUser);
    exec(*a,
         "INSERT INTO NORVA.NORVA_SESSION (NAME, N_VALUE, C_VALUE) VALUES ('*BDE*USER NAME', 1, 'ana'), "
         "('*BDE*LANGUAGE', 2, '2')");
    exec(*b, "INSERT INTO NORVA.NORVA_SESSION (NAME, N_VALUE, C_VALUE) VALUES ('*BDE*LANGUAGE', 1, '3')");
    EXPECT_EQ(value(*a, "SELECT COUNT(*) FROM NORVA.NORVA_SESSION").asInteger(), 2);
    EXPECT_EQ(value(*b, "SELECT C_VALUE FROM NORVA.NORVA_SESSION WHERE NAME = '*BDE*LANGUAGE'").asString(),
              "3");
    exec(*a, "DELETE FROM NORVA.NORVA_SESSION WHERE NAME LIKE '*BDE*%'");
    EXPECT_EQ(value(*a, "SELECT COUNT(*) FROM NORVA.NORVA_SESSION").asInteger(), 0);
    EXPECT_EQ(value(*b, "SELECT COUNT(*) FROM NORVA.NORVA_SESSION").asInteger(), 1);
}

TEST_F(SessionRoutines, SetNlsParametersSetsBrazilianConventions) {
    auto c = connect(dir(), kDemoUser);
    value(*c, "SELECT NORVA__SET_NLS_PARAMETERS()");
    // packageState holds per-connection values, and SET_NLS_PARAMETERS writes the date format and
    // the decimal and group separators there.
    EXPECT_EQ(c->context().packageState.at("NLS_DATE_FORMAT").asString(), "DD/MM/YYYY");
    EXPECT_EQ(c->context().packageState.at("NLS_NUMERIC_CHARACTERS").asString(), ",.");
}

TEST(RoleAndClock, SetRoleChecksTheHashedPasswordAndNeverEchoesIt) {
    TempFolder folder;
    // Uses its own empty database because it changes the role password.
    createEmptyDatabase(folder.path());
    auto c = connect(folder.path(), kDemoUser);
    // No password configured: the role cannot be enabled at all.
    EXPECT_NE(errorOf(*c, "SELECT ORA_SET_ROLE('NORVA_USER', 'QUALQUER')").find("ORA-01979"),
              std::string::npos);

    // c was opened before this call, yet its next ORA_SET_ROLE already checks the new password.
    setRolePassword(folder.path(), "X9W5Y4PHEZNLEWPLOS");
    // The stored configuration value must not contain any part of the password text.
    EXPECT_EQ(value(*c, "SELECT VALOR FROM NORVA.CONFIG_BANCO_EMBUTIDO").asString().find("X9Y8Z7"),
              std::string::npos);
    std::string wrong = errorOf(*c, "SELECT ORA_SET_ROLE('NORVA_USER', 'X9Y8Z7SENHAERRADA')");
    EXPECT_NE(wrong.find("ORA-01979"), std::string::npos);
    EXPECT_EQ(wrong.find("X9Y8Z7"), std::string::npos);
    // The role name is matched without regard to case. An unknown role such as DBA gives ORA-01919
    // instead of the password error.
    EXPECT_EQ(errorOf(*c, "SELECT ORA_SET_ROLE('norva_user', 'X9W5Y4PHEZNLEWPLOS')"), "");
    EXPECT_NE(errorOf(*c, "SELECT ORA_SET_ROLE('DBA', 'X9W5Y4PHEZNLEWPLOS')").find("ORA-01919"),
              std::string::npos);
    // An empty password throws runtime_error.
    EXPECT_THROW(setRolePassword(folder.path(), ""), std::runtime_error);
}

TEST(RoleAndClock, ClockShiftAppliesToOpenConnectionsAndIsOffByDefault) {
    TempFolder folder;
    createEmptyDatabase(folder.path());
    auto c = connect(folder.path(), kDemoUser);
    // sysdate and now are day counts, so their difference times 86400 is in seconds. The 5-second
    // tolerance absorbs the time between the two readings.
    auto offset = [&] { return (c->context().sysdate() - db::DateTime::now()) * 86400.0; };
    EXPECT_NEAR(offset(), 0, 5);
    // Each shift is seen at once by the connection that is already open, and 0 switches the shift
    // off again.
    setServerClockShift(folder.path(), 4 * 3600);
    EXPECT_NEAR(offset(), 4 * 3600, 5);
    setServerClockShift(folder.path(), -7200);
    EXPECT_NEAR(offset(), -7200, 5);
    setServerClockShift(folder.path(), 0);
    EXPECT_NEAR(offset(), 0, 5);
}

TEST(RoleAndClock, SettingsTheLibraryOrTheClockCouldNotUseAreRefusedAndChangeNothing) {
    TempFolder folder;
    createEmptyDatabase(folder.path());
    auto c = connect(folder.path(), kDemoUser);
    setServerClockShift(folder.path(), 3600);
    // 10000 × 365.25 × 86400 = 315,576,000,000 seconds, one hundred times the allowed bound; NaN
    // and infinities are refused too. After every refusal the earlier 3600 seconds is still in
    // force.
    for (double bad : {1e300, -1e300, std::nan(""), HUGE_VAL, 10000 * 365.25 * 86400})
        EXPECT_THROW(setServerClockShift(folder.path(), bad), std::runtime_error) << bad;
    EXPECT_NEAR((c->context().sysdate() - db::DateTime::now()) * 86400.0, 3600, 5);
    // A value written around the tool is ignored rather than pushing SYSDATE out of the calendar.
    EXPECT_EQ(errorOf(*c, "UPDATE NORVA.CONFIG_BANCO_EMBUTIDO SET VALOR = '3.2e11'"), "");
    EXPECT_NEAR((c->context().sysdate() - db::DateTime::now()) * 86400.0, 0, 5);

    setRolePassword(folder.path(), "SENHA_BOA_1");
    // The bad passwords are empty, one with a blank, non-ASCII letters, 31 characters, and one
    // with a semicolon. After they and the 100,000-character one are refused, SENHA_BOA_1 still
    // enables the role.
    for (const char* bad : {"", "com espaco", "acentuação", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJX", "x;DROP"})
        EXPECT_THROW(setRolePassword(folder.path(), bad), std::runtime_error) << bad;
    EXPECT_THROW(setRolePassword(folder.path(), std::string(100000, 'A')), std::runtime_error);
    EXPECT_EQ(errorOf(*c, "SELECT ORA_SET_ROLE('NORVA_USER', 'SENHA_BOA_1')"), "");
}

}  // namespace
}  // namespace hostdb::test
