// libFuzzer target: any criteria typed into the filter dialog (connector, field, operator and
// the two values of up to eight rows) either become the filtered statement or leave it as it
// was. What is typed reaches the statement only as a quoted literal or a number read as one:
// outside quotes the new conditions hold nothing but the table's own quoted column names, the
// dialog's keywords and operators, and numbers. The only error allowed out is the engine's own.
//
// Input: rows separated by the byte 0x1E, the five values of a row by 0x1F.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/C_FiltroGlobal2.h"
#include "platform/db/Error.h"
#include "platform/db/SqlLexer.h"
#include "tests/platform/forms/TestSupport.h"

namespace {

const std::vector<std::string> kStatement = {
    "SELECT T.* FROM (SELECT CODIGO, NOME, DATA, EMPRESA FROM NORVA.LISTA_TESTE) T",
    "/* Clausula WHERE */",
    "WHERE \"EMPRESA\" = :EMPRESA",
    "/* Clausula ORDER BY */",
    "ORDER BY \"CODIGO\"",
};
constexpr std::size_t kHead = 1, kTail = 2;  // lines kept before and after the conditions

[[noreturn]] void fail(const std::string& what, const std::vector<std::string>& lines) {
    std::cerr << what << "\n";
    for (const auto& l : lines) std::cerr << "  | " << l << "\n";
    std::abort();
}

std::vector<std::string> split(std::string_view s, char separator) {
    std::vector<std::string> out;
    for (;;) {
        const auto at = s.find(separator);
        out.emplace_back(s.substr(0, at));
        if (at == std::string_view::npos) return out;
        s.remove_prefix(at + 1);
    }
}

// Outside its literals a condition line holds only what the dialog writes itself.
void checkCondition(const std::string& line, const std::vector<std::string>& lines) {
    static const std::set<std::string> words = {"AND", "OR", "BETWEEN", "LIKE",
                                                "IN",  "IS", "NULL",    "TO_DATE"};
    static const std::set<std::string> names = {"\"CODIGO\"", "\"NOME\"", "\"DATA\"", "\"EMPRESA\""};
    static const std::set<std::string> symbols = {"=", "<>", ">", ">=", "<", "<=", "(", ")", ",", "-", "."};
    for (const db::Token& t : db::tokenizeSql(line)) {
        const std::string text(t.text);
        if (db::isUnterminated(t)) fail("unterminated " + text, lines);
        bool allowed = false;
        switch (t.kind) {
            case db::TokenKind::Space:
            case db::TokenKind::String:
            case db::TokenKind::Number: allowed = true; break;
            case db::TokenKind::Word: allowed = words.count(text) > 0; break;
            case db::TokenKind::QuotedName: allowed = names.count(text) > 0; break;
            case db::TokenKind::Symbol: allowed = symbols.count(text) > 0; break;
            case db::TokenKind::Parameter:
            case db::TokenKind::Comment: break;
        }
        if (!allowed) fail("typed text outside a literal: " + text, lines);
    }
}

void checkStatement(bool ok, std::size_t criteria, const std::vector<std::string>& lines) {
    if (!ok) {
        if (lines != kStatement) fail("the statement changed though the filter was refused", lines);
        return;
    }
    if (criteria == 0) {
        const std::vector<std::string> plain = {kStatement[0], kStatement[3], kStatement[4]};
        if (lines != plain) fail("no criteria must leave no conditions", lines);
        return;
    }
    if (lines.size() != kHead + 2 + criteria + kTail || lines[0] != kStatement[0] ||
        lines[1] != kStatement[1] || lines[2] != "WHERE " || lines[lines.size() - 2] != kStatement[3] ||
        lines.back() != kStatement[4])
        fail("not one condition line for each criterion", lines);
    for (std::size_t i = 0; i < criteria; ++i) checkCondition(lines[kHead + 2 + i], lines);
}

struct Table {
    Table() {
        fx.exec(
            "CREATE TABLE NORVA.LISTA_TESTE (CODIGO NUMBER(6), NOME VARCHAR2(40), DATA DATE, EMPRESA "
            "NUMBER(4))");
        fx.exec("INSERT INTO NORVA.LISTA_TESTE VALUES (5, 'abcde', TO_DATE('05/01/2024', 'DD/MM/YYYY'), 1)");
        fx.exec(
            "INSERT INTO NORVA.LISTA_TESTE VALUES (3, 'D''Ávila', TO_DATE('31/01/2024', 'DD/MM/YYYY'), 1)");
        fx.exec("INSERT INTO NORVA.LISTA_TESTE VALUES (7, NULL, NULL, 1)");
    }
    formstest::Fixture fx;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Table table;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> rows = size == 0 ? std::vector<std::string>{} : split(input, '\x1E');
    if (rows.size() > TF_FiltroGlobal2::kRowCount) return 0;

    db::Query list("Data_Base");
    for (const auto& l : kStatement) list.sql().add(l);
    list.paramByName("EMPRESA") = 1;
    bool ok = false;
    try {
        list.open();
        auto dialog = forms::createForm<TF_FiltroGlobal2>();
        dialog->Q_Criterio.open();
        for (const auto& row : rows) {
            auto values = split(row, '\x1F');
            values.resize(5);
            dialog->Q_Criterio.append();
            const char* columns[] = {"CONECTOR", "CAMPO", "OPERADOR", "VALOR1", "VALOR2"};
            for (int c = 0; c < 5; ++c) dialog->Q_Criterio.fieldByName(columns[c]).setAsString(values[c]);
            dialog->Q_Criterio.post();
        }
        table.fx.app.answerModal("F_FiltroGlobal2", forms::ModalResult::Ok);
        dialog->Filtro(list);
        ok = dialog->OK;
        if (ok && !list.active()) fail("the filtered list is not open", list.sql().lines());
        if (!dialog->ParametersValues.empty()) fail("parameter values kept", list.sql().lines());
    } catch (const db::Error&) {
        // the engine's own error, shown to the user as such
        table.fx.app.clearAnswers();
        table.fx.app.clearModalAnswers();
        return 0;
    } catch (const db::Abort&) {
        // the silent end of an action after its message
        table.fx.app.clearAnswers();
        table.fx.app.clearModalAnswers();
        return 0;
    }
    checkStatement(ok, rows.size(), list.sql().lines());
    (void)table.fx.app.takeMessages();
    (void)table.fx.app.takeTranscript();
    return 0;
}
