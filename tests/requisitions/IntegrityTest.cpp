// What the rules forbid is never stored, whatever path the user takes: the approval of a new
// requisition, an approved requisition, the user's rights on every write, the cache of a window
// that could not save, and the locks of a requisition once its first file stored it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/build/DemoFacts.h"
#include "platform/db/Error.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionRoutines.h"
#include "tests/requisitions/Backends.h"
#include "tests/support/TempFolder.h"

namespace facts = hostdb::facts;
using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
using forms::ModalResult;

namespace {

constexpr const char* kDetail = "F_Detalhe_Solicitacao_Compra_Usuario";
constexpr const char* kUpdate = "update /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA";
constexpr const char* kInsert = "insert into /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA(";
constexpr const char* kDadosAlterados = "confirmation: Dados alterados. Deseja gravar o registro?";

}  // namespace

class IntegrityTest : public ::testing::TestWithParam<reqtest::Backend> {
  protected:
    // Each test on a database of its own: the tests write requisitions and attachments.
    void SetUp() override {
        demo_ = std::make_unique<reqtest::DemoDatabase>(GetParam(), "norva-integrity");
        session_ = std::make_unique<reqtest::DemoSession>(*demo_);
        session_->host->trace = [this](std::string_view s) { sent_.emplace_back(s); };
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        app_.setTempFolder(files_.path().string() + "/");
        exec(
            "UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, "
            "UTILIZA_GRUPO_CONTAS = 0");
        last_ = value("SELECT MAX(NUMERO_SOLICITACAO) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger();
        list_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list_->show();
    }
    // The same database, logged in as another user.
    void reopenAs(const std::string& user) {
        list_.reset();
        scope_.reset();
        session_.reset();
        session_ = std::make_unique<reqtest::DemoSession>(*demo_, user);
        session_->host->trace = [this](std::string_view s) { sent_.emplace_back(s); };
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        list_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list_->show();
    }
    void TearDown() override {
        list_.reset();
        scope_.reset();
        session_.reset();
        demo_.reset();
    }

    void exec(const std::string& sql) { session_->exec(sql); }
    db::Variant value(const std::string& sql) {
        db::Query q("Data_Base");
        q.sql().add(sql);
        q.open();
        return q.eof() ? db::Variant() : q.field(0).value();
    }
    std::string stored(long long numero, const std::string& column) {
        const db::Variant v =
            value("SELECT " + column +
                  " FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " + std::to_string(numero));
        return v.isNull() ? "<null>" : v.asString();
    }
    long long requisitions(long long numero) {
        return value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
                     std::to_string(numero))
            .asInteger();
    }
    long long attachments(const std::string& where = "1 = 1") {
        return value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE " + where).asInteger();
    }
    void rights(int noInsert, int noUpdate, int noDelete) {
        exec("UPDATE NORVA.USUARIO SET NO_INSERT = " + std::to_string(noInsert) +
             ", NO_UPDATE = " + std::to_string(noUpdate) + ", NO_DELETE = " + std::to_string(noDelete) +
             " WHERE USUARIO = '" + hostdb::kDemoUser + "'");
    }
    // A stored attachment of the requisition, written as another workstation would have.
    void attach(long long numero) {
        exec(
            "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
            "NUMERO_SOLICITACAO, NOME_ARQUIVO, OBSERVACAO, ANEXO, ENVIAR_FORNECEDOR, USUARIO) SELECT 770001, "
            "ANO_SOLICITACAO, NUMERO_SOLICITACAO, 'a.pdf', 'lida', " +
            session_->bytesLiteral("41") +
            ", 1, 'OUTRO' FROM NORVA_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = " +
            std::to_string(numero));
    }
    std::string file() {
        const std::string path = files_.path().string() + "/proposta.pdf";
        std::ofstream(path) << "%PDF-1.4";
        return path;
    }

    db::Field& field(const char* name) { return list_->MainTable.fieldByName(name); }
    // A stock requisition that passes every check: paper for the central warehouse, in ten days,
    // with no pending purchases on its panel (so saving asks nothing).
    void fill(Detail& d, int material = facts::kMaterialPlain, double quantidade = 2.0) {
        const double today = std::floor(DataHoraServidor().days());
        field("CODIGO_ALMOXARIFADO").setValue(facts::kWarehouseCentral);
        field("CODIGO_MATERIAL").setValue(material);
        field("QUANTIDADE").setValue(quantidade);
        field("PREVISAO_ENTREGA").setValue(db::DateTime(today + 10));
        d.stSolicitacoesPendentes.setCaption("0,00");
        d.stOrdensPendentes.setCaption("0,00");
        forms::user::focus(d.DBMemo1);  // no field check of its own runs on the save
    }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& m : app_.takeMessages())
            out.push_back(std::string(forms::messageKindName(m.kind)) + ": " + m.text);
        return out;
    }
    bool sent(const char* piece) const {
        for (const std::string& s : sent_)
            if (s.find(piece) != std::string::npos) return true;
        return false;
    }

    // Runs `action` in the detail window opened by `open`; a window still open afterwards is
    // closed, discarding what was not saved.
    void inWindow(const std::function<void()>& open, const std::function<void(Detail&)>& action) {
        bool shown = false;
        app_.answerModal(kDetail, [&](forms::Form& f) {
            shown = true;
            app_.takeMessages();
            action(static_cast<Detail&>(f));
            if (f.visible()) {
                app_.answerMessage(ModalResult::No);  // "Dados alterados": discard
                f.close();
            }
        });
        open();
        EXPECT_TRUE(shown);
        app_.clearAnswers();
    }
    void novo(const std::function<void(Detail&)>& action) {
        list_->FormShow(*list_);  // the list reads the rights when shown
        inWindow([&] { forms::user::click(list_->B_Novo); }, action);
    }
    void altera(long long numero, const std::function<void(Detail&)>& action) {
        list_->MainTable.close();
        list_->MainTable.open();
        ASSERT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(numero))) << numero;
        inWindow([&] { forms::user::click(list_->B_Altera); }, action);
    }

    std::unique_ptr<reqtest::DemoDatabase> demo_;
    std::unique_ptr<reqtest::DemoSession> session_;
    testsupport::TempFolder files_{"norva-integrity-files"};
    forms::HeadlessApplication app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list_;
    std::vector<std::string> sent_;
    long long last_ = 0;
};

// A refused first attempt set "S" for a material that needs no confirmation; the material typed
// next needs one, and the save that succeeds decides.
TEST_P(IntegrityTest, TheApprovalOfANewRequisitionIsDecidedByTheSaveThatSucceeds) {
    long long numero = 0;
    novo([&](Detail& d) {
        numero = field("NUMERO_SOLICITACAO").asInteger();
        fill(d, facts::kMaterialPlain, 0.0);
        forms::user::click(d.B_Grava);
        EXPECT_EQ(messages(), std::vector<std::string>{"error: A quantidade deve ser maior ZERO !"});
        fill(d, facts::kMaterialNeedsApproval, 2.0);
        forms::user::click(d.B_Grava);
        EXPECT_FALSE(d.visible()) << ::testing::PrintToString(messages());
    });
    EXPECT_EQ(stored(numero, "APROVADO"), "P");
    EXPECT_EQ(stored(numero, "DATA_APROVACAO"), "<null>");
}

// Every path that saves: the buttons by code and by the user, their menu items, the shortcuts.
TEST_P(IntegrityTest, AnApprovedRequisitionIsRewrittenByNoPath) {
    const long long approved = last_ - 1;
    ASSERT_EQ(stored(approved, "APROVADO"), "S");
    const long long before = value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger();
    altera(approved, [&](Detail& d) {
        EXPECT_FALSE(d.B_Grava.enabled());
        EXPECT_FALSE(d.B_Novo.enabled());
        EXPECT_FALSE(d.Grava1.enabled());
        EXPECT_FALSE(d.Novo1.enabled());
        sent_.clear();
        const std::function<void()> paths[] = {
            [&] { d.B_Grava.click(); },
            [&] { d.B_Novo.click(); },
            [&] { forms::user::click(d.B_Grava); },
            [&] { forms::user::click(d.B_Novo); },
            [&] { forms::user::menu(d.Grava1); },
            [&] { forms::user::menu(d.Novo1); },
            [&] {
                forms::user::press(d, {'S', forms::Ctrl});
            },
            [&] { forms::user::press(d, {forms::vk::Insert}); },
        };
        for (const auto& path : paths) path();
        EXPECT_TRUE(d.visible());
        // Nor by the close question: a change made by code is not offered for saving.
        field("OBSERVACAO").setValue("mudada");
        app_.answerMessage(ModalResult::Yes);
        forms::user::press(d, {forms::vk::Escape});
        app_.clearAnswers();
        EXPECT_FALSE(d.visible());
        EXPECT_EQ(messages(), std::vector<std::string>{});
        EXPECT_FALSE(sent(kUpdate));
        EXPECT_FALSE(sent(kInsert));
        EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Edit);
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger(), before);
}

TEST_P(IntegrityTest, AUserDeniedInsertingStartsNoRequisitionFromTheDetailWindow) {
    rights(1, 0, 0);
    const long long before = value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger();
    altera(last_ - 2, [&](Detail& d) {
        EXPECT_FALSE(d.B_Novo.enabled());
        EXPECT_FALSE(d.Novo1.enabled());
        forms::user::press(d, {forms::vk::Insert});
        d.B_Novo.click();
        EXPECT_THROW(d.B_NovoClick(d.B_Novo), db::Abort);  // the handler itself refuses
        EXPECT_EQ(messages(),
                  std::vector<std::string>{"error: Usuário sem permissão para incluir registros."});
        EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Edit);
        EXPECT_FALSE(list_->MainTable.currentIsNew());
    });
    // Code opening the window on a new record is refused before anything is inserted.
    EXPECT_THROW(list_->Detalhe().NovoRegistro(list_->MainTable), db::Abort);
    EXPECT_EQ(messages(), std::vector<std::string>{"error: Usuário sem permissão para incluir registros."});
    EXPECT_NE(list_->MainTable.state(), db::DatasetState::Insert);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger(), before);
}

TEST_P(IntegrityTest, AUserDeniedDeletingDeletesNoRequisitionByAnyPath) {
    rights(0, 0, 1);
    const long long awaiting = last_ - 2;
    list_->FormShow(*list_);  // the list reads the rights when shown
    ASSERT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", db::Variant(awaiting)));
    EXPECT_FALSE(list_->B_Exclui.enabled());
    EXPECT_FALSE(list_->Exclui1.enabled());
    app_.answerMessage(ModalResult::Yes);  // "Deseja excluir registro?", were it asked
    forms::user::menu(list_->Exclui1);
    list_->B_Exclui.click();
    app_.clearAnswers();
    app_.answerMessage(ModalResult::Yes);
    EXPECT_THROW(list_->Detalhe().ExcluiRegistro(list_->MainTable), db::Abort);
    app_.clearAnswers();
    EXPECT_EQ(messages(), (std::vector<std::string>{"confirmation: Deseja excluir registro?",
                                                    "error: Usuário sem permissão para excluir registros."}));
    EXPECT_EQ(requisitions(awaiting), 1);
}

TEST_P(IntegrityTest, AttachmentsAreWrittenOnlyWithTheRightsOfTheirRequisition) {
    const long long awaiting = last_ - 2;
    attach(awaiting);
    const std::string unchanged =
        "ID_SOLICITACAO_COMPRA_ANEXOS = 770001 AND OBSERVACAO = 'lida' AND "
        "ENVIAR_FORNECEDOR = 1";
    // Denied changing: neither the description, the flag nor a new file.
    rights(0, 1, 0);
    altera(awaiting, [&](Detail& d) {
        forms::user::showPage(d.Anexos);
        EXPECT_TRUE(d.cxGridAnexosDBTV.readOnly());
        EXPECT_FALSE(d.B_AdicionaAnexo.enabled());
        forms::user::editCell(d.cxGridAnexosDBTV, 0, *d.cxGridAnexosDBTV.columnByField("OBSERVACAO"),
                              "mudada");
        forms::user::toggleCheck(d.cxGridAnexosDBTV, 0,
                                 *d.cxGridAnexosDBTV.columnByField("ENVIAR_FORNECEDOR"));
        EXPECT_THROW(d.Q_Anexos.edit(), db::Abort);
        EXPECT_NE(d.Q_Anexos.state(), db::DatasetState::Edit);
        app_.answerFileDialog(file());
        forms::user::menu(d.Adiciona1);
        EXPECT_THROW(d.B_AdicionaAnexoClick(d.B_AdicionaAnexo), db::Abort);
        app_.clearAnswers();
    });
    EXPECT_EQ(attachments(unchanged), 1);
    EXPECT_EQ(attachments("NUMERO_SOLICITACAO = " + std::to_string(awaiting)), 1);
    EXPECT_FALSE(sent(kUpdate));

    // Denied deleting: the file stays.
    rights(0, 0, 1);
    altera(awaiting, [&](Detail& d) {
        forms::user::showPage(d.Anexos);
        EXPECT_FALSE(d.B_ExcluiAnexo.enabled());
        EXPECT_FALSE(d.Exclui1.enabled());
        app_.answerMessage(ModalResult::Yes);
        forms::user::press(d, {forms::vk::Delete, forms::Ctrl});
        app_.clearAnswers();
        EXPECT_THROW(d.B_ExcluiAnexoClick(d.B_ExcluiAnexo), db::Abort);
        EXPECT_THROW(d.Q_Anexos.remove(), db::Abort);
        app_.clearAnswers();
    });
    EXPECT_EQ(attachments(unchanged), 1);
}

// The insert that failed to apply stays out of the list's cache once its window closes, so the
// next save of another requisition does not write it; and a user who may insert but not change
// is asked before the typed new requisition is thrown away.
TEST_P(IntegrityTest, NoCachedChangeOutlivesTheWindowThatMadeIt) {
    rights(0, 1, 0);
    session_->failOn("RECUSA_SOLICITACAO", "INSERT", "SOLICITACAO_COMPRA", "recusada pelo banco");
    long long numero = 0;
    std::vector<std::string> seen;
    novo([&](Detail& d) {
        numero = field("NUMERO_SOLICITACAO").asInteger();
        fill(d);
        forms::user::click(d.B_Grava);
        EXPECT_TRUE(d.visible());
        session_->dropFailure("RECUSA_SOLICITACAO");
        messages();
        app_.answerMessage(ModalResult::No);
        forms::user::press(d, {forms::vk::Escape});
        EXPECT_FALSE(d.visible());
        seen = messages();
    });
    EXPECT_EQ(seen, std::vector<std::string>{kDadosAlterados});
    EXPECT_FALSE(list_->MainTable.updatesPending());

    rights(0, 0, 0);
    altera(last_ - 2, [&](Detail& d) {
        fill(d);
        forms::user::click(d.B_Grava);
        EXPECT_FALSE(d.visible()) << ::testing::PrintToString(messages());
    });
    EXPECT_EQ(requisitions(numero), 0);
}

// The first file stores a new requisition: from then on its number and year are fixed and its
// type is chosen; an approved one turns read-only.
TEST_P(IntegrityTest, TheFirstFileStoresANewRequisitionAndTheWindowTakesTheChangeModesLocks) {
    for (const int material : {facts::kMaterialNeedsApproval, facts::kMaterialPlain}) {
        SCOPED_TRACE(material);
        novo([&](Detail& d) {
            fill(d, material);
            forms::user::showPage(d.Anexos);
            app_.answerFileDialog(file());
            forms::user::click(d.B_AdicionaAnexo);
            app_.clearAnswers();
            EXPECT_EQ(requisitions(field("NUMERO_SOLICITACAO").asInteger()), 1)
                << ::testing::PrintToString(messages());
            EXPECT_EQ(list_->MainTable.state(), db::DatasetState::Edit);
            EXPECT_TRUE(d.DBEdit7.readOnly());
            EXPECT_TRUE(d.DBEdit8.readOnly());
            EXPECT_FALSE(d.DBRadioGroupTipo.enabled());
            const bool approved = material == facts::kMaterialPlain;
            EXPECT_EQ(d.B_Grava.enabled(), !approved);
            EXPECT_EQ(d.B_Novo.enabled(), !approved);
            EXPECT_EQ(d.B_AdicionaAnexo.enabled(), !approved);
            // Typing another number is refused by the field; saving again writes the same row.
            forms::user::showPage(d.TabSheet1);
            forms::user::type(d.DBEdit8, "987654");
            if (!approved) {
                forms::user::click(d.B_Grava);
                EXPECT_FALSE(d.visible()) << ::testing::PrintToString(messages());
            }
        });
    }
    EXPECT_EQ(requisitions(987654), 0);
}

// The material column holds 10 digits: a code past int's range is one more code, not a refusal.
TEST_P(IntegrityTest, AMaterialCodeOfTenDigitsIsAcceptedAndStored) {
    const std::string plain = std::to_string(facts::kMaterialPlain);
    for (const char* table : {"MATERIAL", "ESTOQUE", "CONVERSAO_UNIDADE"}) {
        const std::string copy = std::string("COPIA_") + table;
        exec("CREATE TEMP TABLE " + copy + " AS SELECT * FROM NORVA_MAT." + table +
             " WHERE CODIGO_MATERIAL = " + plain);
        exec("UPDATE " + copy + " SET CODIGO_MATERIAL = 9999999999");
        exec(std::string("INSERT INTO NORVA_MAT.") + table + " SELECT * FROM " + copy);
    }
    long long numero = 0;
    novo([&](Detail& d) {
        numero = field("NUMERO_SOLICITACAO").asInteger();
        fill(d);
        forms::user::type(d.DBEdit2, "9999999999");
        forms::user::press(d, {forms::vk::Tab});
        EXPECT_EQ(messages(), std::vector<std::string>{});
        EXPECT_EQ(field("CODIGO_MATERIAL").asInteger(), 9999999999LL);
        EXPECT_FALSE(field("MATERIAL").isNull());
        forms::user::focus(d.DBMemo1);
        d.stSolicitacoesPendentes.setCaption("0,00");
        d.stOrdensPendentes.setCaption("0,00");
        forms::user::click(d.B_Grava);
        EXPECT_FALSE(d.visible()) << ::testing::PrintToString(messages());
    });
    EXPECT_EQ(stored(numero, "CODIGO_MATERIAL"), "9999999999");
}

// The approver may not use the central warehouse's cost object, which a stock requisition there
// takes at every save: saved once, it must still be saved again.
TEST_P(IntegrityTest, AStockRequisitionSavedOnceInItsWarehouseIsSavedAgain) {
    reopenAs("CARLOS.SOUZA");
    long long numero = 0;
    novo([&](Detail& d) {
        numero = field("NUMERO_SOLICITACAO").asInteger();
        fill(d, facts::kMaterialNeedsApproval);  // awaiting approval: open to changes
        forms::user::click(d.B_Grava);
        EXPECT_FALSE(d.visible()) << ::testing::PrintToString(messages());
    });
    const std::string warehouses = stored(numero, "CODIGO_OBJETO_CUSTO_ORCAMENTO");
    EXPECT_EQ(warehouses, value("SELECT CODIGO_OBJETO_CUSTO FROM NORVA_MAT.ALMOXARIFADO WHERE "
                                "CODIGO_ALMOXARIFADO = " +
                                std::to_string(facts::kWarehouseCentral))
                              .asString());
    altera(numero, [&](Detail& d) {
        field("QUANTIDADE").setValue(7.0);
        forms::user::focus(d.DBMemo1);
        forms::user::click(d.B_Grava);
        EXPECT_FALSE(d.visible()) << ::testing::PrintToString(messages());
    });
    EXPECT_EQ(stored(numero, "QUANTIDADE"), "7");
    // A cost object the approver may not use, typed by hand, is still refused.
    altera(numero, [&](Detail& d) {
        field("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(120);
        forms::user::focus(d.DBMemo1);
        forms::user::click(d.B_Grava);
        EXPECT_EQ(messages(), std::vector<std::string>{"error: ATENÇÃO: O usuário corrente não tem permissão "
                                                       "para utilizar o objeto custo informado !"});
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, IntegrityTest, reqtest::bothBackends(), reqtest::backendTestName);
