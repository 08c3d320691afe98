/*
 * Tests the shared session routines against a demo database seeded with two companies. It covers
 * name and single-value lookups with bound keys, configuration, user and current company, sequence
 * numbers and their errors, the server clock, host session rows, pending-change detection and a
 * value chooser. Many tests also compare the exact statement last recorded in `sent`, which the
 * fixture clears after seeding.
 */
#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "session/SessionRoutines.h"

using sessiontest::ErpDatabaseTest;

class SessionRoutinesTest : public ErpDatabaseTest {
  protected:
    void SetUp() override {
        ErpDatabaseTest::SetUp();
        exec(
            "INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) VALUES "
            "(1, 'Indústria São João', 'SP'), (2, 'Comercial Norte', 'PA')");
        sent.clear();
    }
};

TEST(SessionRoutinesWithoutDatabase, NomeEmpresaOfNoCompanyNeedsNoStatement) {
    // No "Data_Base" exists at all: any statement would fail.
    EXPECT_EQ(NomeEmpresa(0), "<Todas>");
    EXPECT_EQ(NomeEmpresa(-3), "<Todas>");
    EXPECT_FALSE(LogotipoEmpresa().has_value());  // never fails, even without a connection
}

TEST_F(SessionRoutinesTest, NomeEmpresaRaisesOnlyTheLettersAToZ) {
    // Only the letters A to Z are raised, so the accented letters in the stored name keep their
    // lower case. A code with no company gives an empty string, not an error.
    EXPECT_EQ(NomeEmpresa(1), "INDúSTRIA SãO JOãO");
    EXPECT_EQ(sent,
              (std::vector<std::string>{
                  "select RAZAO_SOCIAL NOME from NORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa\r\n"}));
    EXPECT_EQ(NomeEmpresa(99), "");
}

TEST_F(SessionRoutinesTest, BuscaValorAddsTheConditionAsASecondLine) {
    EXPECT_EQ(BuscaValor("NORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 2).asString(),
              "Comercial Norte");
    EXPECT_EQ(sent.back(), "SELECT RAZAO_SOCIAL FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1\r\n");
    // Company 2 is in PA, so the added condition rules the row out and the result is null.
    EXPECT_TRUE(BuscaValor("NORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "UF = 'SP'", 2).isNull());
    EXPECT_EQ(sent.back(),
              "SELECT RAZAO_SOCIAL FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1\r\nAND (UF = 'SP')\r\n");
    EXPECT_TRUE(BuscaValor("NORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 77).isNull());
    EXPECT_TRUE(
        BuscaValor("NORVA_FIS.EMPRESA", "CIDADE", "CODIGO_EMPRESA", "", 1).isNull());  // null stays null
    // The key is bound, never spliced: a key that looks like SQL is only a value.
    EXPECT_TRUE(BuscaValor("NORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", "1 OR 1=1").isNull());
}

// The detail form's calls: table, column, key column and key, no condition.
TEST_F(SessionRoutinesTest, BuscaValorWithFourArgumentsSendsTheOneLine) {
    // The column and key names reach the statement spelled as given. The key may be an integer, a
    // numeric string or a double, and a key that matches nothing or a null key gives null.
    EXPECT_EQ(BuscaValor("NORVA_FIS.EMPRESA", "Razao_social", "Codigo_Empresa", db::Variant(1LL)).asString(),
              "Indústria São João");
    EXPECT_EQ(sent.back(), "SELECT Razao_social FROM NORVA_FIS.EMPRESA WHERE Codigo_Empresa = :1\r\n");
    EXPECT_EQ(BuscaValor("NORVA_FIS.EMPRESA", "UF", "CODIGO_EMPRESA", db::Variant("2")).asString(), "PA");
    EXPECT_TRUE(
        BuscaValor("NORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", db::Variant(77.0)).isNull());
    EXPECT_TRUE(BuscaValor("NORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", db::Variant()).isNull());
}

TEST_F(SessionRoutinesTest, ConfigurationUserAndCompany) {
    EXPECT_EQ(ValorConfiguracao("UTILIZA_LEAD_TIME").asInteger(), 1);
    EXPECT_EQ(UsuarioBanco(), hostdb::kDemoUser);
    db::Query set("Data_Base");
    set.sql().add("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;");
    // The company is bound as a double, yet EmpresaAtual hands back an Integer variant.
    set.paramByName("empresa") = 2.0;
    set.execSQL();
    db::Variant empresa = EmpresaAtual();
    EXPECT_EQ(empresa.type(), db::VariantType::Integer);
    EXPECT_EQ(empresa.asInteger(), 2);
}

TEST_F(SessionRoutinesTest, ProximoSequencialTrimsTheNameAndRenamesEveryFailure) {
    // Blanks around the name are dropped before it goes into the statement, and the next call
    // returns one more. A sequence that does not exist is reported with the trimmed name in the
    // routine's own message.
    double first = ProximoSequencial("  NORVA_MAT.SQ_SOLICITACAO_COMPRA  ");
    EXPECT_EQ(sent.back(), "SELECT NORVA_MAT.SQ_SOLICITACAO_COMPRA.NEXTVAL SEQUENCIAL FROM DUAL\r\n");
    EXPECT_EQ(ProximoSequencial("NORVA_MAT.SQ_SOLICITACAO_COMPRA"), first + 1);
    try {
        ProximoSequencial(" NORVA_MAT.SQ_NADA ");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_STREQ(e.what(), "Sequence NORVA_MAT.SQ_NADA não existe!");
    }
}

// A database that fails is not a missing sequence: its own error reaches the user.
TEST_F(SessionRoutinesTest, ProximoSequencialLetsAFailingDatabaseSaySo) {
    // The injected fault must come through unrenamed: the message starts with the fault's text and
    // its native code is kept.
    host_->faults.failStatement(1);
    try {
        ProximoSequencial("NORVA_MAT.SQ_SOLICITACAO_COMPRA");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(db::FaultInjection::kText, 0), 0u) << e.what();
        EXPECT_EQ(e.nativeCode(), db::FaultInjection::kCode);
    }
}

TEST_F(SessionRoutinesTest, DataHoraServidorFollowsTheServerClock) {
    // The tolerance of 1/1440 of a day is one minute, and a shift of 3 * 3600 seconds is three
    // hours, or 0.125 of a day.
    EXPECT_NEAR(DataHoraServidor().days(), db::DateTime::now().days(), 1.0 / 1440);
    hostdb::setServerClockShift(dir_.string(), 3 * 3600);
    EXPECT_NEAR(DataHoraServidor() - db::DateTime::now(), 0.125, 1.0 / 1440);
}

TEST_F(SessionRoutinesTest, SincronizaSessaoReadsAndConsumesTheHostRows) {
    exec(
        "INSERT INTO NORVA.NORVA_SESSION (NAME, N_VALUE, C_VALUE) VALUES ('*BDE*LANGUAGE', 2, '2'), "
        "('*BDE*USER NAME', 1, 'ana'), ('OUTRO', 0, 'x')");
    // Only rows whose name has the *BDE* prefix come back, as NAME=C_VALUE lines without the
    // prefix, and they are then deleted while the row named OUTRO stays.
    EXPECT_EQ(SincronizaSessao(), "USER NAME=ana\r\nLANGUAGE=2\r\n");
    db::Query left("Data_Base");
    left.sql().add("select name from norva.norva_session order by name");
    left.open();
    ASSERT_EQ(left.recordCount(), 1);
    EXPECT_EQ(left.field(0).asString(), "OUTRO");
    left.close();
    EXPECT_EQ(SincronizaSessao(), "");
    EXPECT_EQ(sent.back(), "delete norva.norva_session where name like '*BDE*%'\r\n");  // also with no rows
}

// A null, closed, browsing or freshly edited query counts as unchanged, and so does writing a
// field's own text back. A changed key or blob counts as a change, and on insert any non-null
// field does.
TEST_F(SessionRoutinesTest, RegistroAlteradoSeesPendingChangesByState) {
    EXPECT_FALSE(RegistroAlterado(nullptr));
    db::Query q("Data_Base");
    q.sql().add("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO FROM NORVA_FIS.EMPRESA ORDER BY 1");
    q.cachedUpdates = true;
    EXPECT_FALSE(RegistroAlterado(&q));  // closed
    q.open();
    EXPECT_FALSE(RegistroAlterado(&q));  // browse
    q.edit();
    EXPECT_FALSE(RegistroAlterado(&q));
    q.fieldByName("RAZAO_SOCIAL").setAsString("Indústria São João");  // same text again
    EXPECT_FALSE(RegistroAlterado(&q));
    q.fieldByName("CODIGO_EMPRESA").setAsString("3");
    EXPECT_TRUE(RegistroAlterado(&q));
    q.cancel();
    q.edit();
    q.fieldByName("LOGOTIPO").setValue(db::Bytes{1});
    EXPECT_TRUE(RegistroAlterado(&q));
    q.cancel();
    q.insert();
    EXPECT_FALSE(RegistroAlterado(&q));           // all fields null
    q.fieldByName("CODIGO_EMPRESA").setValue(9);  // a default counts
    EXPECT_TRUE(RegistroAlterado(&q));
}

TEST(EscolheValor, PicksByTheConditionAsATruthValue) {
    // The condition is read as a truth value from a bool, a number or text such as "True", and
    // text that is no truth value throws.
    EXPECT_EQ(EscolheValor(true, 1, 2), db::Variant(1));
    EXPECT_EQ(EscolheValor(0, "a", "b"), db::Variant("b"));
    EXPECT_EQ(EscolheValor("True", "a", "b"), db::Variant("a"));
    EXPECT_THROW(EscolheValor("talvez", 1, 2), db::Error);
}
