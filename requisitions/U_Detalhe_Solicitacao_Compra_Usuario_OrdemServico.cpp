// The detail window's entry for other callers (a new requisition already filled) and the link of
// a direct-application requisition to a maintenance service order.

#include <string>

#include "U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "framework/UserRights.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Application.h"
#include "platform/forms/TypedValue.h"
#include "requisitions/Inteiro.h"
#include "session/SessionRoutines.h"

namespace {

constexpr const char* kFamiliaGrupo[] = {
    "SELECT /*PRG #1598*/ codigo_familia, codigo_grupo FROM NORVA_MAT.Material",
    "WHERE codigo_material = :cod_material",
};
// Open orders, newest first; the search starts on the description.
constexpr const char* kPesquisaOrdemServico =
    "Select /*PRG #1597*/os.sequencial_ordem_servico \"Código\", os.data_abertura \"Data Abertura\",  "
    "os.descricao_ordem_servico \"Descrição\" from norva_man.ordem_servico os "
    "WHERE os.data_pre_encerramento IS NULL AND os.data_encerramento IS NULL order by os.data_abertura desc";
constexpr int kColunaDescricao = 3;
constexpr int kContendo = 3;
// clang-format off
constexpr const char* kOrdemServicoAberta[] = {
    "SELECT os.descricao_ordem_servico, ",
    "       os.sequencial_ordem_servico ",
    "  FROM norva_man.ordem_servico os ",
    " WHERE os.data_pre_encerramento IS NULL ",
    "   AND os.data_encerramento IS NULL ",
    "   AND os.sequencial_ordem_servico = :sequencial_ordem_servico",
};
// clang-format on
constexpr const char* kOrdemServicoEncerrada = "Ordem de Serviço Inexistente ou Encerrada!";
constexpr const char* kSemPermissaoIncluir = "Usuário sem permissão para incluir solicitações.";

template <std::size_t N>
void linhas(db::Query& query, const char* const (&texto)[N]) {
    for (const char* linha : texto) query.sql().add(linha);
}

// A form query closed when the use of its row ends, also on failure.
struct Fechada {
    db::Query& query;
    explicit Fechada(db::Query& q) : query(q) { query.close(); }
    ~Fechada() { query.close(); }
    Fechada(const Fechada&) = delete;
    Fechada& operator=(const Fechada&) = delete;
};

db::Variant inteiroOuZero(const db::Variant& v) { return db::Variant(inteiroTruncado(v)); }

}  // namespace

void TF_Detalhe_Solicitacao_Compra_Usuario::buildOrdemServico() {
    edtOrdemServico.onExit = [this](forms::Control& s) { edtOrdemServicoExit(s); };
    edtOrdemServico.onKeyDown = [this](forms::Control& s, forms::KeyStroke& k) {
        edtOrdemServicoKeyDown(s, k);
    };
    btnOrdemServico.onClick = [this](forms::Control& s) { btnOrdemServicoClick(s); };
}

// ---- creation ----

void TF_Detalhe_Solicitacao_Compra_Usuario::CriaSolicitacao(db::Query& MTable, double CodigoMaterial,
                                                            double Quantidade, double CodigoObjetoCusto,
                                                            double CodigoSolicitante) {
    // The list hides its "Novo" from such a user; this entry must not open the way round it.
    if (readUserRights().NO_Insert) throw db::Error(db::ErrorKind::Usage, kSemPermissaoIncluir);
    if (!MTable.active()) MTable.open();
    criacao_ = Criacao{CodigoMaterial, Quantidade, CodigoObjetoCusto, CodigoSolicitante};
    struct Esquece {
        std::optional<Criacao>& criacao;
        ~Esquece() { criacao.reset(); }
    } esquece{criacao_};
    // The new record and the window as "Novo" on the list gives them; a record that could not
    // be filled is cancelled before the window shows.
    NovoRegistro(MTable);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::Novo() {
    TF_DetailGrid2::Novo();
    // Only the first record: "Novo" inside the window starts an empty one.
    if (!criacao_) return;
    const Criacao c = *criacao_;
    criacao_.reset();
    PreencheCriacao(c);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::PreencheCriacao(const Criacao& c) {
    campo("CODIGO_MATERIAL").setValue(db::Variant(c.material));
    campo("QUANTIDADE").setValue(db::Variant(c.quantidade));
    campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(db::Variant(c.objetoCusto));
    campo("CODIGO_FUNCIONARIO").setValue(db::Variant(c.solicitante));

    // Names only: the field checks run when the user leaves the fields or saves.
    campo("DESC_OBJETO_CUSTO_ORCAMENTO")
        .setAsString(BuscaValor("Norva_Ger.Objeto_Custo", "descricao", "codigo_objeto_custo",
                                db::Variant(c.objetoCusto))
                         .asString());
    campo("NOME_FUNCIONARIO")
        .setAsString(
            BuscaValor("NORVA_RH.FUNCIONARIO", "nome", "codigo_funcionario", db::Variant(c.solicitante))
                .asString());

    {
        Fechada fechada{Q_Pesquisa_Material};
        Q_Pesquisa_Material.paramByName("material") = inteiroOuZero(campo("CODIGO_MATERIAL").value());
        Q_Pesquisa_Material.open();
        const bool achou = !Q_Pesquisa_Material.eof();
        for (const char* nome : {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA"})
            campo(nome).setValue(achou ? Q_Pesquisa_Material.fieldByName(nome).value() : db::Variant());
    }

    if (!db::trimBlanks(DBEdit2.text()).empty()) ContaDoGrupo();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::ContaDoGrupo() {
    db::Variant familia, grupo;
    {
        db::Query q(db::kDataBase);
        linhas(q, kFamiliaGrupo);
        q.paramByName("cod_material") = db::Variant(campo("CODIGO_MATERIAL").value().asFloat());
        q.open();
        if (!q.eof()) {
            familia = q.fieldByName("codigo_familia").value();
            grupo = q.fieldByName("codigo_grupo").value();
        }
    }

    db::Variant conta;
    {
        Fechada fechada{Q_Checagem3};
        Q_Checagem3.paramByName("familia") = familia;
        Q_Checagem3.paramByName("grupo") = grupo;
        Q_Checagem3.paramByName("empenho") = inteiroOuZero(campo("CODIGO_EMPENHO").value());
        Q_Checagem3.open();
        if (!Q_Checagem3.eof()) conta = Q_Checagem3.fieldByName("CODIGO_EMPENHO").value();
    }
    if (conta.isNull()) {
        Fechada fechada{Q_Checagem2};
        Q_Checagem2.paramByName("familia") = familia;
        Q_Checagem2.paramByName("grupo") = grupo;
        Q_Checagem2.open();
        if (!Q_Checagem2.eof()) conta = Q_Checagem2.fieldByName("CODIGO_EMPENHO").value();
    }
    if (conta.isNull()) {
        campo("CODIGO_EMPENHO").clear();
        campo("DESCRICAO_EMPENHO").setAsString("");
        return;
    }
    campo("CODIGO_EMPENHO").setValue(conta);
    campo("DESCRICAO_EMPENHO")
        .setAsString(BuscaValor("Norva_Ger.Empenho", "descricao", "codigo_empenho", conta).asString());
}

// ---- service order ----

void TF_Detalhe_Solicitacao_Compra_Usuario::btnOrdemServicoClick(forms::Control&) {
    if (edtOrdemServico.canFocus()) edtOrdemServico.setFocus();
    if (!F_PesquisaGlobal5) db::throwUsage("The search dialog is not available");
    const db::Variant escolhida =
        F_PesquisaGlobal5->Open(kPesquisaOrdemServico, 1, kColunaDescricao, kContendo, pgWordSearch, "");
    if (escolhida.isNull()) return;
    campo("SEQUENCIAL_ORDEM_SERVICO").setValue(escolhida);
    edtOrdemServicoExit(edtOrdemServico);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::edtOrdemServicoExit(forms::Control&) {
    const std::string digitado = db::trimBlanks(edtOrdemServico.text());
    if (digitado.empty()) {
        txtOrdemServico.setCaption("");
        return;
    }
    db::Variant descricao;
    bool aberta = false;
    {
        db::Query q(db::kDataBase);
        linhas(q, kOrdemServicoAberta);
        q.paramByName("sequencial_ordem_servico") = forms::typedWholeNumber(digitado);
        q.open();
        aberta = !q.eof();
        if (aberta) descricao = q.fieldByName("descricao_ordem_servico").value();
    }
    if (aberta) {
        txtOrdemServico.setCaption(descricao.asString());
        return;
    }
    txtOrdemServico.setCaption("");
    forms::application().messageBox(forms::MessageKind::Error, kOrdemServicoEncerrada);
    // The number stays in the record and a save goes on. The user who was leaving the field is
    // kept in it: ending that move is the only way this window has to hold the focus. Not on the
    // way to the type, though: choosing "Estoque" empties the field, so the refusal no longer
    // applies and holding the user would leave no way out of it.
    if (activeControl() == &edtOrdemServico && focusTarget() && !DBRadioGroupTipo.contains(focusTarget()))
        throw db::Abort();
    if (!abrindo_ && edtOrdemServico.canFocus()) edtOrdemServico.setFocus();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::edtOrdemServicoKeyDown(forms::Control&, forms::KeyStroke& key) {
    teclaPesquisa(key, btnOrdemServico);
}
