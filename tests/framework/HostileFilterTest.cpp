// Every hostile value typed as a criterion of the filter dialog, on a text, a number and a date
// field with each kind of operator: the list shows exactly the rows a literal comparison finds,
// or the dialog says the criterion is wrong and the list stays as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/C_FiltroGlobal2.h"
#include "platform/db/DateTime.h"
#include "platform/forms/UserInput.h"
#include "tests/framework/ListFormSupport.h"
#include "tests/support/HostileValues.h"

using namespace forms;

namespace {

constexpr const char* kCriterioInvalido = "Erro no Critério de Seleção!";
constexpr const char* kDataInvalida = "Data Inválida!\n\rFormato válido : DD/MM/AAAA";

std::string trimmedBlanks(const std::string& s) {
    const auto begin = s.find_first_not_of(' ');
    return begin == std::string::npos ? std::string() : s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// The comma-separated elements of an "DENTRO" value, each trimmed.
std::vector<std::string> elements(const std::string& value) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t comma; (comma = value.find(',', start)) != std::string::npos; start = comma + 1)
        out.push_back(trimmedBlanks(value.substr(start, comma - start)));
    out.push_back(trimmedBlanks(value.substr(start)));
    return out;
}

struct Row {
    long long codigo;
    std::string nome;
};

// Whether a text field's row matches the criterion compared literally.
bool matches(const std::string& nome, const std::string& op, const std::string& value) {
    if (op == "CONTENDO") return nome.find(value) != std::string::npos;
    if (op == "DENTRO") {
        const auto list = elements(value);
        return std::find(list.begin(), list.end(), nome) != list.end();
    }
    return nome == value;  // IGUAL, and ENTRE with the same value twice
}

class HostileFilter : public listformtest::ListFormTest {
  protected:
    void SetUp() override {
        ListFormTest::SetUp();
        run("CREATE TABLE NORVA.HOSTIL (CODIGO NUMBER(6), NOME VARCHAR2(4000), DATA DATE)");
        // Each value as a single-line edit keeps it, so a literal comparison has a row to find.
        long long codigo = 1;
        for (const hostile::Value& v : hostile::values())
            rows_.push_back({codigo++, trimmedBlanks(hostile::kept(v.text, false, 0))});
        for (const Row& r : rows_) {
            db::Query q("Data_Base");
            q.sql().add("INSERT INTO NORVA.HOSTIL (CODIGO, NOME, DATA) VALUES (:C, :N, :D)");
            q.paramByName("C") = r.codigo;
            q.paramByName("N") = r.nome;
            q.paramByName("D") = db::DateTime::parse(r.codigo == 1 ? "31/12/9999" : "15/01/2024");
            q.execSQL();
        }
        table.sql() << "SELECT T.* FROM (SELECT CODIGO, NOME, DATA FROM NORVA.HOSTIL) T"
                    << "/* Clausula WHERE */"
                    << "/* Clausula ORDER BY */"
                    << "ORDER BY \"CODIGO\"";
        table.open();
    }

    std::vector<long long> codes() {
        std::vector<long long> out;
        for (table.first(); !table.eof(); table.next())
            out.push_back(table.fieldByName("CODIGO").asInteger());
        return out;
    }
    // The codes a literal comparison finds; nullopt when the value is no value of the field.
    std::optional<std::vector<long long>> expected(const std::string& campo, const std::string& op,
                                                   const std::string& value) {
        std::vector<long long> out;
        if (campo == "NOME") {
            for (const Row& r : rows_)
                if (matches(r.nome, op, value)) out.push_back(r.codigo);
            return out;
        }
        if (op == "CONTENDO") return std::nullopt;  // a LIKE on a number or a date
        for (const std::string& element : op == "DENTRO" ? elements(value) : std::vector{value}) {
            if (campo == "CODIGO") {
                double number = 0;
                if (!db::tryParseFloat(element, number)) return std::nullopt;
                for (const Row& r : rows_)
                    if (static_cast<double>(r.codigo) == number) out.push_back(r.codigo);
            } else {
                auto date = db::DateTime::tryParse(element);
                if (!date) return std::nullopt;
                if (date->toDateString() == "31/12/9999") out.push_back(1);
            }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    // One criterion typed into the dialog and confirmed with OK.
    void typeCriterion(TF_FiltroGlobal2& d, int field, int op, const std::string& text) {
        ASSERT_TRUE(user::click(d.nbInsert));
        ASSERT_TRUE(user::choose(d.DBComboBox1, field));
        ASSERT_TRUE(user::choose(d.DBComboBox2, op));
        hostile::typeInto(d.DBEdit1, text);
        if (d.DBComboBox2.text() == "ENTRE") {
            ASSERT_TRUE(user::click(d.DBEdit2));
            hostile::typeInto(d.DBEdit2, text);
        }
        typed_ = d.DBEdit1.text();
        ASSERT_TRUE(user::click(d.B_OK));
    }

    db::Query table{"Data_Base"};
    std::vector<Row> rows_;
    std::string typed_;
};

}  // namespace

TEST_F(HostileFilter, EveryValueOnEveryKindOfFieldIsALiteralOrARefusal) {
    // One dialog for every case, as the list keeps it: a refusal leaves it usable.
    auto dialog = createForm<TF_FiltroGlobal2>();
    const std::vector<std::string> campos{"CODIGO", "NOME", "DATA"};
    const std::vector<std::string> operadores{"IGUAL", "CONTENDO", "ENTRE", "DENTRO"};
    for (size_t field = 0; field < campos.size(); ++field)
        for (const std::string& op : operadores)
            for (const hostile::Value& v : hostile::values()) {
                SCOPED_TRACE(campos[field] + " " + op + " " + v.name);
                const std::vector<std::string> sqlBefore = table.sql().lines();
                const std::vector<long long> before = codes();
                const auto& items = dialog->DBComboBox2.items();
                const int opIndex =
                    static_cast<int>(std::find(items.begin(), items.end(), op) - items.begin());
                app.takeMessages();
                dialog->Q_Criterio.close();  // no criterion left from the case before
                app.answerModal("F_FiltroGlobal2", [&](Form& f) {
                    typeCriterion(static_cast<TF_FiltroGlobal2&>(f), static_cast<int>(field), opIndex,
                                  v.text);
                });
                dialog->Filtro(table);
                const auto messages = app.takeMessages();
                const auto wanted = expected(campos[field], op, trimmedBlanks(typed_));
                if (dialog->OK) {
                    EXPECT_TRUE(messages.empty());
                    ASSERT_TRUE(wanted.has_value()) << "accepted a value that is none of the field";
                    EXPECT_EQ(codes(), *wanted);
                    continue;
                }
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_TRUE(messages[0].text == kCriterioInvalido || messages[0].text == kDataInvalida)
                    << messages[0].text;
                EXPECT_EQ(table.sql().lines(), sqlBefore);
                EXPECT_EQ(codes(), before);
                if (wanted && typed_.find("/*") == std::string::npos) {
                    ADD_FAILURE() << "refused a plain value of the field";
                }
            }
    // Still usable after every refusal.
    app.answerModal("F_FiltroGlobal2",
                    [&](Form& f) { typeCriterion(static_cast<TF_FiltroGlobal2&>(f), 1, 5, "PORCA"); });
    dialog->Filtro(table);
    EXPECT_TRUE(dialog->OK);
}
