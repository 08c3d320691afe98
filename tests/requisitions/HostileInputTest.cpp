// Every hostile value typed into every editable field of the requisition detail window, on a
// new requisition and on one being changed, and into the description of an attachment: each is refused with a
// message the user can act on, or saved exactly as the field kept it; a refusal writes nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "hostdb/build/DemoFacts.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Variant.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/TypedValue.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionRoutines.h"
#include "tests/requisitions/ListFixture.h"
#include "tests/support/HostileValues.h"

namespace facts = hostdb::facts;
using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
using forms::ModalResult;

namespace {

using Values = std::vector<std::pair<const char*, db::Variant>>;

// One editable field: its column, and what the column holds: the width of a text, the largest
// number, or 0 for a date.
struct Campo {
    std::function<forms::Edit&(Detail&)> edit;
    const char* column;
    double limit;
    Values before;  // over the valid requisition, for a field offered only then
};

const Values kDirectApplication = {{"TIPO", 2}, {"CODIGO_EMPENHO", facts::kAccountSeveralCostObjects}};

std::vector<Campo> campos() {
    constexpr double kCode10 = 9999999999.0;
    return {
        {[](Detail& d) -> forms::Edit& { return d.DBEdit1; }, "CODIGO_EMPRESA", 9999, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBEdit8; }, "ANO_SOLICITACAO", 9999, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBEdit7; }, "NUMERO_SOLICITACAO", kCode10, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBDateEditData; }, "DATA", 0, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBEdit13; }, "CODIGO_ALMOXARIFADO", 999999, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBEdit2; }, "CODIGO_MATERIAL", kCode10, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBMemo1; }, "OBSERVACAO", 1024, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBEdit5; }, "MARCA", 60, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBEdit3; }, "QUANTIDADE", 99999999999.9999, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBDateEditPrevisao; }, "PREVISAO_ENTREGA", 0, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBEdit11; }, "CODIGO_FUNCIONARIO", kCode10, {}},
        {[](Detail& d) -> forms::Edit& { return d.edtOrdemServico; }, "SEQUENCIAL_ORDEM_SERVICO", kCode10,
         kDirectApplication},
        {[](Detail& d) -> forms::Edit& { return d.DBMemo2; }, "USO_INTERNO", 250, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBEdit14; }, "CODIGO_EMPENHO", kCode10, {}},
        {[](Detail& d) -> forms::Edit& { return d.DBEdit12; }, "CODIGO_OBJETO_CUSTO_ORCAMENTO", kCode10, {}},
    };
}

}  // namespace

class HostileInputTest : public reqtest::ListFixture {
  protected:
    void SetUp() override {
        folder_ = std::make_unique<reqtest::DemoDatabase>(GetParam(), "norva-hostile");
        openSession(*folder_);
        configure(
            "PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, UTILIZA_GRUPO_CONTAS = 0, "
            "DATA_SOLICITACAO_COMPRA = 1, UTILIZA_REPLICACAO_DADOS = 0");
        showList();
    }
    void TearDown() override {
        reqtest::ListFixture::TearDown();
        folder_.reset();
    }

    long long rows() { return value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger(); }
    long long newest() {
        return value("SELECT MAX(ID_SOLICITACAO_COMPRA) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger();
    }
    db::Variant stored(long long id, const std::string& column) {
        return value(
            "SELECT " + column +
            " FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_COMPRA = " + std::to_string(id));
    }
    // The whole row as text, to see that a refusal left it as it was.
    std::string row(long long id, const std::string& table = "SOLICITACAO_COMPRA") {
        db::Query q("Data_Base");
        q.sql().add("SELECT * FROM NORVA_MAT." + table + " WHERE ID_" + table + " = " + std::to_string(id));
        q.open();
        std::string out;
        for (int i = 0; !q.eof() && i < q.fieldCount(); ++i) out += q.field(i).asString() + "|";
        return out;
    }

    // The value typed into the field and saved with "Grava": refused with the user's words and
    // nothing written, or stored as the field kept it. `changing`: the id of the requisition
    // open for change; 0 for a new one.
    bool typeAndSave(const Campo& campo, const hostile::Value& typed, long long changing) {
        const long long before = rows();
        const std::string rowBefore = changing ? row(changing) : std::string();
        bool saved = false, offered = true;
        std::string kept;
        std::vector<forms::HeadlessApplication::Message> shown;
        auto action = [&](Detail& d) {
            if (!changing) fill(d, campo.before);
            forms::Edit& edit = campo.edit(d);
            offered = edit.enabledInChain() && !edit.readOnly();
            if (!offered) return;
            hostile::typeInto(edit, typed.text);
            kept = edit.text();
            if (field(campo.column).kind() == db::FieldKind::Text) {
                EXPECT_EQ(kept, hostile::kept(typed.text, edit.isMultiLine(), static_cast<int>(campo.limit)));
            }
            forms::user::click(d.B_Grava);
            saved = !d.visible();
            shown = app_.takeMessages();
        };
        if (changing) {
            EXPECT_TRUE(list_->MainTable.locate("ID_SOLICITACAO_COMPRA", db::Variant(changing)));
            inWindow([&] { forms::user::click(list_->B_Altera); }, action);
        } else {
            inWindow([&] { forms::user::click(list_->B_Novo); }, action);
        }
        if (!offered) return false;

        bool refused = false;
        for (const auto& m : shown) {
            EXPECT_TRUE(hostile::userMessage(m.text)) << m.text;
            refused = refused || m.kind == forms::MessageKind::Error || m.kind == forms::MessageKind::Warning;
        }
        EXPECT_FALSE(session_->database->inTransaction());
        if (!saved) {
            EXPECT_TRUE(refused) << "neither saved nor refused";
            EXPECT_EQ(rows(), before);
            if (changing) {
                EXPECT_EQ(row(changing), rowBefore);
            }
            return true;
        }
        EXPECT_FALSE(refused);
        EXPECT_EQ(rows(), before + (changing ? 0 : 1));
        const db::Variant v = stored(changing ? changing : newest(), campo.column);
        switch (field(campo.column).kind()) {
            case db::FieldKind::Text: EXPECT_EQ(v.isNull() ? std::string() : v.asString(), kept); break;
            case db::FieldKind::DateTime: {
                const auto date = forms::typedDate(kept);
                EXPECT_TRUE(date.has_value());
                if (!date) break;
                // The date edit shows no time: a date left as it was keeps its own.
                EXPECT_EQ(std::floor(v.asDateTime().days()), date->days());
                break;
            }
            default: {
                double number = 0;
                EXPECT_TRUE(db::tryParseFloat(kept, number)) << kept;
                EXPECT_EQ(v.asFloat(), number);
                EXPECT_LE(std::fabs(number), campo.limit);
            }
        }
        return true;
    }

    // A valid requisition of today, awaiting approval so that it is open to change; its id.
    long long savedRequisition() {
        inWindow([&] { forms::user::click(list_->B_Novo); },
                 [&](Detail& d) {
                     fill(d, {});
                     forms::user::click(d.B_Grava);
                     EXPECT_FALSE(d.visible());
                 });
        const long long id = newest();
        exec("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'P' WHERE ID_SOLICITACAO_COMPRA = " +
             std::to_string(id));
        list_->MainTable.close();
        list_->MainTable.open();
        return id;
    }

    // Every field the window offers is tried; those it does not offer in this mode are named.
    void everyFieldAndValue(long long changing, const std::vector<std::string>& notOffered) {
        std::vector<std::string> skipped;
        for (const Campo& campo : campos())
            for (const hostile::Value& typed : hostile::values()) {
                SCOPED_TRACE(std::string(campo.column) + " <- " + typed.name);
                if (!typeAndSave(campo, typed, changing) && &typed == &hostile::values().front())
                    skipped.push_back(campo.column);
            }
        EXPECT_EQ(skipped, notOffered);
    }

    std::unique_ptr<reqtest::DemoDatabase> folder_;
};

TEST_P(HostileInputTest, EveryFieldOfANewRequisition) { everyFieldAndValue(0, {}); }

TEST_P(HostileInputTest, EveryFieldOfARequisitionBeingChanged) {
    const long long id = savedRequisition();
    // Its key is fixed, and a stock requisition has no service order.
    everyFieldAndValue(id, {"ANO_SOLICITACAO", "NUMERO_SOLICITACAO", "SEQUENCIAL_ORDEM_SERVICO"});
}

// The description of an attachment, typed into its cell on the page "Anexos" and written when
// the row is left: refused with the user's words and the row as stored, or stored as the cell
// kept it, within the column's 400 characters.
TEST_P(HostileInputTest, EveryValueAsTheDescriptionOfAnAttachment) {
    const long long requisition = savedRequisition();
    constexpr long long kAnexo = 770001;
    exec(
        "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR, USUARIO) SELECT " +
        std::to_string(kAnexo) + ", ANO_SOLICITACAO, NUMERO_SOLICITACAO, 'a.pdf', " +
        session_->bytesLiteral("41") +
        ", 1, 'OUTRO' FROM NORVA_MAT.SOLICITACAO_COMPRA "
        "WHERE ID_SOLICITACAO_COMPRA = " +
        std::to_string(requisition));
    const std::string anexo = "ID_SOLICITACAO_COMPRA_ANEXOS = " + std::to_string(kAnexo);
    for (const hostile::Value& typed : hostile::values()) {
        SCOPED_TRACE(typed.name);
        exec("UPDATE NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS SET OBSERVACAO = NULL WHERE " + anexo);
        const std::string rowBefore = row(kAnexo, "SOLICITACAO_COMPRA_ANEXOS");
        std::string kept;
        std::vector<forms::HeadlessApplication::Message> shown;
        ASSERT_TRUE(list_->MainTable.locate("ID_SOLICITACAO_COMPRA", db::Variant(requisition)));
        inWindow([&] { forms::user::click(list_->B_Altera); },
                 [&](Detail& d) {
                     forms::DataGrid& grid = d.cxGridAnexosDBTV;
                     forms::GridColumn& description = *grid.columnByField("OBSERVACAO");
                     ASSERT_TRUE(forms::user::showPage(d.Anexos));
                     ASSERT_TRUE(forms::user::selectRow(grid, 0));
                     grid.setFocusedColumn(description.index());
                     hostile::typeInto(grid, typed.text);
                     kept = grid.cellText(0, description);
                     EXPECT_EQ(kept, hostile::kept(typed.text, false, 400));
                     forms::user::press(d, {forms::vk::Down});  // leaving the row writes it
                     shown = app_.takeMessages();
                 });
        bool refused = false;
        for (const auto& m : shown) {
            EXPECT_TRUE(hostile::userMessage(m.text)) << m.text;
            refused = refused || m.kind == forms::MessageKind::Error || m.kind == forms::MessageKind::Warning;
        }
        EXPECT_FALSE(session_->database->inTransaction());
        if (refused) {
            EXPECT_EQ(row(kAnexo, "SOLICITACAO_COMPRA_ANEXOS"), rowBefore);
        } else {
            EXPECT_EQ(
                value("SELECT OBSERVACAO FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE " + anexo).asString(),
                kept);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, HostileInputTest, reqtest::bothBackends(), reqtest::backendTestName);
