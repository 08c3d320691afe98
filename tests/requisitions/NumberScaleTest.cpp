// NUMBER(p,s) on both backends as on Oracle: a quantity is kept rounded to the column's four
// decimals, and one beyond the column (nothing left after rounding, or too many digits) is refused
// with the error routine's sentence, never a constraint's raw name.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "tests/requisitions/Backends.h"

namespace {

// One case of the suite: the name gives the test its name and its printed form, typed is bound to
// the update, and a null sentence marks a case that must be stored rather than refused.
struct Quantity {
    const char* name;
    double typed;
    // Not read when sentence is set; a refused case is checked against the quantity read before
    // the update instead.
    double kept;           // when stored
    const char* sentence;  // when refused: the user's sentence holds this
};

// Google Test finds this overload by argument lookup when it prints a parameter, so a failing case
// shows its name rather than the struct's bytes.
void PrintTo(const Quantity& q, std::ostream* out) { *out << q.name; }

class NumberScaleTest : public ::testing::TestWithParam<std::tuple<reqtest::Backend, Quantity>> {
  protected:
    reqtest::DemoDatabase& demo() {
        // A function-local static is built on the first call and lives until the program ends, so
        // every test of the suite reaches the same holder; the parameter's backend chooses the
        // database from it.
        static reqtest::SharedDemos shared("norva-scale");
        return shared.of(std::get<0>(GetParam()));
    }
    // Runs a query on the "Data_Base" connection and returns the first column of its first row;
    // the variant is bound only when the text has a parameter, so plain selects can leave it at
    // its empty default.
    db::Variant value(const std::string& sql, const db::Variant& p = {}) {
        db::Query q("Data_Base");
        q.sql().add(sql);
        if (q.paramCount()) q.param(0) = p;
        q.open();
        return q.field(0).value();
    }
};

TEST_P(NumberScaleTest, QuantityIsRoundedToTheColumnOrRefusedWithASentence) {
    const Quantity& c = std::get<1>(GetParam());
    reqtest::DemoSession session(demo());
    // The lowest requisition number picks one existing row, and its text form builds the WHERE
    // clause used by every statement below.
    const db::Variant numero = value("SELECT MIN(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA");
    const std::string where = " WHERE NUMERO_SOLICITACAO = " + numero.asString();
    // Kept so that a refused update can be shown to leave the stored quantity as it was.
    const double before = value("SELECT QUANTIDADE FROM NORVA_MAT.SOLICITACAO_COMPRA" + where).asFloat();
    std::string refusal;
    // A db::Error thrown by the update is caught and its text kept; an empty refusal afterwards
    // means the update went through.
    try {
        db::Query q("Data_Base");
        q.sql().add("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = :Q" + where);
        q.paramByName("Q") = db::Variant(c.typed);
        q.execSQL();
    } catch (const db::Error& e) {
        refusal = e.what();
    }
    // Read back in both outcomes, since each branch below checks it.
    const double stored = value("SELECT QUANTIDADE FROM NORVA_MAT.SOLICITACAO_COMPRA" + where).asFloat();
    if (!c.sentence) {
        EXPECT_EQ(refusal, "");
        EXPECT_DOUBLE_EQ(stored, c.kept);
        return;
    }
    // An assertion, so an update accepted by mistake ends the test here and reports what was
    // stored.
    ASSERT_NE(refusal, "") << "stored " << stored;
    EXPECT_DOUBLE_EQ(stored, before);
    // The raw error text goes through the database's message routine; the result must hold the
    // case's phrase and neither an "ORA-" code nor a name beginning ck_ or CK_.
    const std::string sentence =
        value("SELECT NORVA.PKG_ERRO.MENSAGEM_ERRO(:T) FROM DUAL", db::Variant(refusal)).asString();
    EXPECT_NE(sentence.find(c.sentence), std::string::npos) << sentence << "\n" << refusal;
    EXPECT_EQ(sentence.find("ORA-"), std::string::npos) << sentence;
    EXPECT_EQ(sentence.find("ck_"), std::string::npos) << sentence;
    EXPECT_EQ(sentence.find("CK_"), std::string::npos) << sentence;
}

// Combine runs every case on each backend. Traced: 1.23456789 rounds at the fifth decimal to
// 1.2346, 2.00005 rounds up to 2.0001, and 0.00001 becomes 0, which is refused as not greater than
// zero.
INSTANTIATE_TEST_SUITE_P(
    Quantities, NumberScaleTest,
    ::testing::Combine(reqtest::bothBackends(),
                       ::testing::Values(Quantity{"EightDecimalsKeepFour", 1.23456789, 1.2346, nullptr},
                                         Quantity{"RoundsUpAtTheFifth", 2.00005, 2.0001, nullptr},
                                         Quantity{"WholeStaysWhole", 12, 12, nullptr},
                                         Quantity{"NothingLeftAfterRounding", 0.00001, 0,
                                                  "deve ser maior que zero"},
                                         Quantity{"MoreDigitsThanTheColumn", 123456789012.0, 0,
                                                  "excede o número de dígitos permitido"})),
    [](const ::testing::TestParamInfo<NumberScaleTest::ParamType>& info) {
        // Builds names such as WholeStaysWhole_ followed by the backend's name.
        return std::string(std::get<1>(info.param).name) + "_" +
               reqtest::backendName(std::get<0>(info.param));
    });

}  // namespace
