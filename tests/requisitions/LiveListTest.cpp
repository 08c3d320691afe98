// The open list follows what another workstation (or purchasing) writes: the database's feed
// wakes it through the event loop's watch, which the headless application lets the test fire.
// On the embedded database a commit is seen at the first wake-up; on the server the notification
// travels on the socket, so the test wakes the list until the row shows, and fails if it never
// does.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "hostdb/build/DemoFacts.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/DateTime.h"
#include "platform/db/Text.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/requisitions/Backends.h"

namespace facts = hostdb::facts;
using forms::Color;

namespace {

const Color kPurple = Color::rgb(128, 0, 128), kGreen = Color::rgb(0, 128, 0), kBlue = Color::rgb(0, 0, 255),
            kRed = Color::rgb(255, 0, 0);
constexpr long long kNovas = 5000000;  // keys and numbers of the rows the other workstation adds

}  // namespace

class LiveListTest : public ::testing::TestWithParam<reqtest::Backend> {
  protected:
    void SetUp() override {
        demo_ = std::make_unique<reqtest::DemoDatabase>(GetParam(), "norva-live");
        session_ = std::make_unique<reqtest::DemoSession>(*demo_);
        other_ = std::make_unique<reqtest::DemoSession>(*demo_, hostdb::kDemoUser,
                                                        reqtest::DemoSession::Attach::None);
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        search_ = forms::createForm<TF_PesquisaGlobal5>();
        F_PesquisaGlobal5 = search_.get();
        session_->exec("UPDATE NORVA.CONFIG_NORVA SET UTILIZA_BAIXA_SOLICIT_COMPRA = 1");
        chave_ = value("SELECT MAX(ID_SOLICITACAO_COMPRA) FROM NORVA_MAT.SOLICITACAO_COMPRA").asInteger();
        // The user's own requisition, awaiting approval, of yesterday, in the head company.
        session_->exec(
            "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'P', ANO_PROCESSO = NULL, "
            "NUMERO_PROCESSO = NULL, DATA_BAIXA = NULL, ID_ITEM_COMPRA = NULL, CODIGO_EMPRESA = " +
            std::to_string(facts::kCompanyHead) + ", CODIGO_USUARIO = '" + hostdb::kDemoUser +
            "', DATA = " + session_->dateLiteral(std::floor(db::DateTime::now().days()) - 1) + requisicao());
        list_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list_->show();
        // Every company the user may see.
        ASSERT_TRUE(list_->Q_Empresa.locate("CODIGO_EMPRESA", db::Variant(0LL)));
        list_->B_LocalizaClick(list_->B_Localiza);
        ASSERT_TRUE(list_->Acompanhamento().ativo());
        ASSERT_GE(linha(chave_), 0);
        // Another requisition is the current one: it must stay so.
        list_->MainTable.first();
        if (chaveAtual() == chave_) list_->MainTable.next();
        atual_ = chaveAtual();
    }
    void TearDown() override {
        list_.reset();
        F_PesquisaGlobal5 = nullptr;
        search_.reset();
        scope_.reset();
        other_.reset();
        session_.reset();
        demo_.reset();
    }

    std::string requisicao(long long chave = 0) const {
        return " WHERE ID_SOLICITACAO_COMPRA = " + std::to_string(chave ? chave : chave_);
    }
    void other(const std::string& sql) { other_->exec(sql); }
    // The other workstation adds a copy of the requisition under a new key, awaiting approval.
    void insere(long long chave, int empresa, const std::string& data = "DATA") {
        other(
            "INSERT INTO NORVA_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ANO_SOLICITACAO, "
            "NUMERO_SOLICITACAO, CODIGO_EMPRESA, TIPO, DATA, CODIGO_MATERIAL, QUANTIDADE, APROVADO, FORMA, "
            "CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO, CODIGO_USUARIO) SELECT " +
            std::to_string(chave) + ", ANO_SOLICITACAO, " + std::to_string(chave) + ", " +
            std::to_string(empresa) + ", TIPO, " + data +
            ", CODIGO_MATERIAL, QUANTIDADE, 'P', FORMA, CODIGO_ALMOXARIFADO, CODIGO_FUNCIONARIO, "
            "CODIGO_USUARIO FROM NORVA_MAT.SOLICITACAO_COMPRA" +
            requisicao());
    }
    db::Variant value(const std::string& sql) {
        db::Query q("Data_Base");
        q.sql().add(sql);
        q.open();
        return q.eof() ? db::Variant() : q.field(0).value();
    }
    long long chaveAtual() { return list_->MainTable.fieldByName("ID_SOLICITACAO_COMPRA").asInteger(); }
    int linha(long long chave) {
        list_->cxGridPrincipalDBTV.readRows(1 << 20);
        auto& t = list_->MainTable;
        return t.findRow(t.fieldByName("ID_SOLICITACAO_COMPRA").index(), db::Variant(chave));
    }
    int linhas() {
        list_->cxGridPrincipalDBTV.readRows(1 << 20);
        return list_->cxGridPrincipalDBTV.rowCount();
    }
    db::Variant coluna(long long chave, const char* nome) {
        std::vector<db::Variant> row;
        list_->MainTable.rowValues(linha(chave), row);
        return row.at(list_->MainTable.fieldByName(nome).index());
    }
    // The text colour the grid draws the requisition's row in (it is not the current row).
    Color cor(long long chave) {
        return list_->cxGridPrincipalDBTV.cellStyle(linha(chave), list_->cxGridPrincipalDBTVDATA).text;
    }
    // Wakes the list as the event loop would, until `pronto`; on the server the notification may
    // still be on its way, so it is tried again for a bounded while.
    void acordaAte(const std::function<bool()>& pronto, const char* oQue) {
        for (int i = 0; i < 1000; ++i) {
            if (session_->embedded)
                app_.fireFileWatches();
            else
                app_.fireSocketWatches();
            if (pronto()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the list never showed: " << oQue;
    }
    // A change the list shows, after the ones it must not: they have all been read when it shows.
    void marca(const char* quantidade) {
        other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = " + std::string(quantidade) +
              requisicao());
        acordaAte([&] { return coluna(chave_, "QUANTIDADE").asString() == quantidade; }, "the marker");
    }

    std::unique_ptr<reqtest::DemoDatabase> demo_;
    std::unique_ptr<reqtest::DemoSession> session_, other_;
    forms::HeadlessApplication app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_PesquisaGlobal5> search_;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list_;
    long long chave_ = 0, atual_ = 0;
};

TEST_P(LiveListTest, ApprovalPurchaseAndRefusalShowInTheRowAndItsColourWhileTheCurrentRowStays) {
    const int antes = linhas();
    const int linhaAtual = list_->MainTable.recNo();
    EXPECT_EQ(kPurple, cor(chave_));
    auto ficou = [&] {
        EXPECT_EQ(atual_, chaveAtual());
        EXPECT_EQ(linhaAtual, list_->MainTable.recNo());
    };

    other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'S', AUTORIZANTE = 'CHEFE'" + requisicao());
    acordaAte([&] { return coluna(chave_, "APROVADO").asString() == "S"; }, "approved");
    EXPECT_EQ("CHEFE", coluna(chave_, "AUTORIZANTE").asString());
    EXPECT_EQ(kGreen, cor(chave_));
    ficou();

    other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET ANO_PROCESSO = 2026, NUMERO_PROCESSO = 77" + requisicao());
    acordaAte([&] { return !coluna(chave_, "NUMERO_PROCESSO").isNull(); }, "in purchase");
    EXPECT_EQ(kBlue, cor(chave_));
    EXPECT_EQ(antes, linhas());
    ficou();

    // Refused requisitions are not asked for, but a listed one stays until the next search, in
    // the colour of its new situation, as a saved one does.
    other(
        "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'N', ANO_PROCESSO = NULL, NUMERO_PROCESSO = NULL" +
        requisicao());
    acordaAte([&] { return coluna(chave_, "APROVADO").asString() == "N"; }, "refused");
    EXPECT_EQ(kRed, cor(chave_));
    EXPECT_EQ(antes, linhas());
    ficou();
    list_->B_LocalizaClick(list_->B_Localiza);
    EXPECT_LT(linha(chave_), 0);
}

TEST_P(LiveListTest, ADeletedRequisitionGoesAndANewOneAppearsOnlyWhenItMatchesTheSearchAndTheUsersCompanies) {
    const int antes = linhas();
    insere(kNovas + 1, facts::kCompanyHead);
    acordaAte([&] { return linha(kNovas + 1) >= 0; }, "the new requisition");
    EXPECT_EQ(antes + 1, linhas());
    EXPECT_EQ(kPurple, cor(kNovas + 1));

    // A company the user may not see, and one outside the period: neither shows.
    insere(kNovas + 2, facts::kCompanyForbidden);
    insere(kNovas + 3, facts::kCompanyHead, "DATA - 4000");
    marca("3");
    EXPECT_LT(linha(kNovas + 2), 0);
    EXPECT_LT(linha(kNovas + 3), 0);
    EXPECT_EQ(antes + 1, linhas());

    other("DELETE FROM NORVA_MAT.SOLICITACAO_COMPRA" + requisicao(kNovas + 1));
    acordaAte([&] { return linha(kNovas + 1) < 0; }, "the deleted requisition gone");
    EXPECT_EQ(antes, linhas());
    EXPECT_EQ(atual_, chaveAtual());
}

TEST_P(LiveListTest, NothingIsSentWhileNothingChangesAndOnlyTheChangedRowIsReadAgain) {
    int enviados = 0;
    std::vector<std::string> textos;
    session_->host->trace = [&](std::string_view s) {
        ++enviados;
        textos.emplace_back(s);
    };
    for (int i = 0; i < 5; ++i) {
        app_.fireFileWatches();
        app_.fireSocketWatches();
    }
    EXPECT_EQ(0, enviados);
    other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = 4" + requisicao());
    acordaAte([&] { return coluna(chave_, "QUANTIDADE").asString() == "4"; }, "the change");
    session_->host->trace = nullptr;
    // The list is read again for the one key only (not whole); besides it, the first time, the
    // user's employee (whose requisitions are told of). The feed's own reads are the driver's.
    int lista = 0;
    for (const auto& t : textos) {
        const std::string u = db::upperAscii(t);
        if (u.find("V_SOLICITACAO_COMPRA_USUARIO") == std::string::npos) continue;
        ++lista;
        EXPECT_NE(std::string::npos, u.find(") R WHERE R.ID_SOLICITACAO_COMPRA =")) << t;
    }
    EXPECT_EQ(1, lista);
    EXPECT_LE(enviados, 2);
}

TEST_P(LiveListTest, TheRowOpenInTheDetailWindowIsReadAgainWhenTheWindowCloses) {
    ASSERT_TRUE(list_->MainTable.locate("ID_SOLICITACAO_COMPRA", db::Variant(chave_)));
    bool visto = false;
    app_.answerModal("F_Detalhe_Solicitacao_Compra_Usuario", [&](forms::Form& f) {
        other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET MARCA = 'NOVA'" + requisicao());
        // Another requisition changed meanwhile is shown at once.
        other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = QUANTIDADE + 1" + requisicao(atual_));
        const std::string q = coluna(atual_, "QUANTIDADE").asString();
        acordaAte([&] { return coluna(atual_, "QUANTIDADE").asString() != q; }, "the other row");
        visto = list_->MainTable.fieldByName("MARCA").asString() != "NOVA";
        f.close();
    });
    forms::user::click(list_->B_Altera);
    EXPECT_TRUE(visto);
    EXPECT_EQ("NOVA", list_->MainTable.fieldByName("MARCA").asString());
    EXPECT_EQ(chave_, chaveAtual());
}

TEST_P(LiveListTest, TheRequesterIsToldOnceOfEachNewSituationOfTheirOwnRequisitionsOnly) {
    app_.setTray(true);
    const std::string numero =
        coluna(chave_, "ANO_SOLICITACAO").asString() + "/" + coluna(chave_, "NUMERO_SOLICITACAO").asString();
    other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'S'" + requisicao());
    acordaAte([&] { return coluna(chave_, "APROVADO").asString() == "S"; }, "approved");
    marca("5");  // not a new situation
    ASSERT_EQ(1u, app_.trayMessages().size());
    EXPECT_EQ("Solicitação " + numero + " aprovada", app_.trayMessages()[0].text);
    // Clicking it brings the list to the requisition.
    app_.clickTrayMessage(0);
    EXPECT_EQ(chave_, chaveAtual());

    // Someone else's requisition: not told.
    other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'S'" + requisicao(atual_) +
          " AND APROVADO <> 'S' AND CODIGO_USUARIO IS NULL");
    other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET CODIGO_USUARIO = 'OUTRO', CODIGO_FUNCIONARIO = " +
          std::to_string(facts::kEmployeeWithoutCostObject) + requisicao());
    marca("6");
    other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'N'" + requisicao());
    acordaAte([&] { return coluna(chave_, "APROVADO").asString() == "N"; }, "refused");
    EXPECT_EQ(1u, app_.trayMessages().size());

    // Without a tray the status line says it, in the user's language.
    app_.setTray(false);
    other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET CODIGO_USUARIO = '" + std::string(hostdb::kDemoUser) +
          "', APROVADO = 'S', ANO_PROCESSO = 2026, NUMERO_PROCESSO = 78" + requisicao());
    acordaAte([&] { return !coluna(chave_, "NUMERO_PROCESSO").isNull(); }, "in purchase");
    EXPECT_EQ("Solicitação " + numero + " em compra", list_->Acompanhamento().linhaDeAviso().caption());

    // Moved to a company the user may not see and refused there: the row goes, nothing is told.
    app_.setTray(true);
    other("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET CODIGO_EMPRESA = " +
          std::to_string(facts::kCompanyForbidden) +
          ", APROVADO = 'N', ANO_PROCESSO = NULL, NUMERO_PROCESSO = NULL" + requisicao());
    acordaAte([&] { return linha(chave_) < 0; }, "gone to the other company");
    EXPECT_EQ(1u, app_.trayMessages().size());
}

// The notice is in the screen's language, as the list's translator has it.
TEST_P(LiveListTest, TheNoticeSpeaksTheScreensLanguage) {
    app_.setTray(true);
    const std::string numero =
        coluna(chave_, "ANO_SOLICITACAO").asString() + "/" + coluna(chave_, "NUMERO_SOLICITACAO").asString();
    struct Caso {
        int language;
        const char* set;
        const char* text;
    };
    const Caso cases[] = {
        {forms::Spanish, "APROVADO = 'S'", "Solicitud %s aprobada"},
        {forms::English, "APROVADO = 'N'", "Requisition %s refused"},
        {forms::English, "APROVADO = 'S', ANO_PROCESSO = 2026, NUMERO_PROCESSO = 9",
         "Requisition %s in purchase"},
        {forms::Spanish, "DATA_BAIXA = DATA", "Solicitud %s dada de baja"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        list_->siLang_F_EntryGrid5.translate(c.language);
        const std::size_t antes = app_.trayMessages().size();
        other(std::string("UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET ") + c.set + requisicao());
        acordaAte([&] { return app_.trayMessages().size() > antes; }, c.text);
        std::string esperado = c.text;
        esperado.replace(esperado.find("%s"), 2, numero);
        ASSERT_EQ(antes + 1, app_.trayMessages().size());
        EXPECT_EQ(esperado, app_.trayMessages().back().text);
    }
}

TEST_P(LiveListTest, TheInstallationSettingTurnsItOff) {
    ::setenv("NORVA_LIVE_LIST", "N", 1);
    auto outra = forms::createForm<TF_Solicitacao_Compra_Usuario>();
    const int antes = app_.liveWatches();
    outra->show();
    ::unsetenv("NORVA_LIVE_LIST");
    EXPECT_FALSE(outra->Acompanhamento().ativo());
    EXPECT_EQ(antes, app_.liveWatches());
}

INSTANTIATE_TEST_SUITE_P(Backends, LiveListTest, reqtest::bothBackends(), reqtest::backendTestName);
