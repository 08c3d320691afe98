// What happens to a requisition of the list when it is started, saved and deleted: the defaults
// and key of a new one, the checks and derived values of every save, the attachments that go
// with a deleted one, and the saved row shown again as the list shows it.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/SaveRefusal.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Application.h"
#include "requisitions/Inteiro.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionRoutines.h"

namespace {

// The lines go in at once: the query reads its parameters once, not once a line.
template <std::size_t N>
void linhas(db::Query& query, const char* const (&texto)[N]) {
    // Every entry is followed by a newline, so two entries "A" and "B" become "A\nB\n". setText
    // then replaces any earlier text of the query in one call.
    std::string todas;
    for (const char* linha : texto) (todas += linha) += '\n';
    query.sql().setText(todas);
}

// A null value and an empty string both count as empty. So a field the user left blank reads as 0
// in numero and inteiro, and the checks below compare it as zero.
bool vazio(const db::Variant& v) { return v.isNull() || v.asString().empty(); }
double numero(const db::Variant& v) { return vazio(v) ? 0.0 : v.asFloat(); }
long long inteiro(const db::Variant& v) { return vazio(v) ? 0 : inteiroTruncado(v); }
// Wraps the whole number from inteiro in a Variant, so a parameter or field gets 0 rather than
// null when the source is empty.
db::Variant inteiroVariant(const db::Variant& v) { return db::Variant(inteiro(v)); }

}  // namespace

// The field is looked up by name in MainTable on every call. A reference is never kept between
// steps.
db::Field& TF_Solicitacao_Compra_Usuario::campo(std::string_view nome) { return MainTable.fieldByName(nome); }

void TF_Solicitacao_Compra_Usuario::recusaGravacao(forms::Control* foco, forms::MessageKind kind,
                                                   const std::string& texto) {
    // Any refusal forgets an earlier Yes to the pending-purchases question, so the next save
    // attempt asks it again.
    pendenciasConfirmadas_ = false;
    // foco, kind and texto are captured by value, so the callback does not rely on this call's
    // parameters. Because the method is [[noreturn]], each caller's code after the call runs only
    // when the check passed.
    framework::refuse(MainTable.database(), texto, [this, foco, kind, texto] {
        forms::application().messageBox(kind, texto);
        // With no control, or one that cannot take the focus now, only the message is shown and
        // the focus stays where it is.
        if (foco && foco->canFocus()) {
            // The field being left was checked already: moving on must not check it again.
            if (detalhe_->activeControl() != foco) detalhe_->forgetFocus();
            foco->setFocus();
        }
    });
}

// ---- a new requisition ----

constexpr const char* kFuncionarioPadrao[] = {
    "SELECT /*PRG# 2076*/ codigo_objeto_custo, codigo_funcionario FROM NORVA_RH.Funcionario",
    "WHERE UPPER(username) = UPPER(:username)",
};

void TF_Solicitacao_Compra_Usuario::MainTableAfterInsert(db::Dataset&) {
    // The employee row is found by the database user name. When there is none, the cost object and
    // employee code keep whatever the insert gave them.
    pendenciasConfirmadas_ = false;  // a Yes belongs to the requisition it was given for
    {
        db::Query q(db::kDataBase);
        linhas(q, kFuncionarioPadrao);
        q.paramByName("username") = db::Variant(UsuarioBanco());
        q.open();
        if (!q.eof()) {
            campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(q.fieldByName("codigo_objeto_custo").value());
            campo("CODIGO_FUNCIONARIO").setValue(q.fieldByName("codigo_funcionario").value());
        }
    }
    campo("PRIORIDADE").setValue(db::Variant(0LL));
    // The company chosen in the filter combo wins. An empty combo, or one whose key reads as 0,
    // falls back to the session's current company.
    const long long escolhida = inteiro(DBComboBoxEmpresa.keyValue());
    campo("CODIGO_EMPRESA")
        .setValue(escolhida != 0 ? db::Variant(escolhida) : inteiroVariant(EmpresaAtual()));
    campo("TIPO").setValue(db::Variant(1LL));
    {
        // The detail window's number query is closed and reopened so it runs again and yields a
        // fresh NUMERO. It is closed again afterwards, so the next insert repeats the same
        // sequence.
        db::Query& sequencia = detalhe_->Q_Numero_Solicitacao;
        sequencia.close();
        sequencia.open();
        const db::Variant numeroNovo = inteiroVariant(sequencia.fieldByName("NUMERO").value());
        sequencia.close();
        campo("NUMERO_SOLICITACAO").setValue(numeroNovo);
    }
    // The workstation's clock decides the year and the date, to the second.
    const db::DateTime agora = db::DateTime::now();
    int ano = 0, mes = 0, dia = 0;
    // Only the year is kept from the decoded date: it becomes ANO_SOLICITACAO, which together with
    // NUMERO_SOLICITACAO is the key the other statements use.
    agora.decode(ano, mes, dia);
    campo("ANO_SOLICITACAO").setValue(db::Variant(static_cast<long long>(ano)));
    campo("FORMA").setValue(db::Variant(1LL));
    // Fractions of a second are dropped. For example, 0.5 days plus 0.3 s gives 43200.3 seconds,
    // which floors to 43200, i.e. exactly noon. The 1e-6 keeps a value like 43199.9999999, which
    // is a whole second hit by rounding, from losing that second.
    campo("DATA").setValue(db::Variant(db::DateTime(std::floor(agora.days() * 86400.0 + 1e-6) / 86400.0)));
}

// ---- saving ----

void TF_Solicitacao_Compra_Usuario::MainTableBeforePost(db::Dataset&) {
    // AtualizaLinha sets this flag while it posts the re-read view values. Without the return,
    // that post would run every check and the pending question a second time inside the same save.
    if (atualizandoLinha_) return;
    // The order carries data between steps. VerificaMaterialPermitido's group feeds
    // VerificaGrupoAtivo. VerificaLiberacaoCompra's result feeds CodigoAprovacao, which must
    // follow Atualiza_Aprovado, because that step clears or reloads APROVADO first.
    // ConfirmaPendencias comes last, so the question is asked only once every check has passed.
    VerificaMaterialAlmoxarifado();
    VerificaAlmoxarifadoEmpresa();
    VerificaMaterialBloqueado();
    const GrupoMaterial grupo = VerificaMaterialPermitido();
    VerificaAplicacaoDireta();
    UnidadePadrao();
    const LiberacaoCompra liberacao = VerificaLiberacaoCompra();
    VerificaGrupoAtivo(grupo);
    Atualiza_Aprovado();
    Atualiza_Compra();
    CodigoAprovacao(liberacao);
    ObjetoCustoDoFuncionario();
    VerificaObjetoCustoUsuario();
    VerificaQuantidade();
    VerificaContaContabil();
    ContaObjetoEstoque();
    // The detail window's exit handler for the account edit runs here when the edit holds text,
    // after ContaObjetoEstoque may have filled CODIGO_EMPENHO. It runs before
    // VerificaContaInformada reads the same edit.
    if (!db::trimBlanks(detalhe_->DBEdit14.text()).empty()) detalhe_->DBEdit14Exit(detalhe_->DBEdit14);
    VerificaDatas();
    VerificaContaInformada();
    VerificaSolicitante();
    VerificaEstoque();
    ConfirmaPendencias();
}

// Joined with blanks into one statement; the type and warehouse clauses follow.
constexpr const char* kMaterialAlmoxarifado[] = {
    "SELECT /*PRG# 2076*/ DISTINCT M.codigo_familia",
    ", M.codigo_grupo",
    ", M.codigo_material",
    ", M.codigo_almoxarifado",
    ", nvl(M.aplicacao_direta,0)aplicacao_direta",
    ", M.tipo_material",
    ", M.NOME",
    "FROM NORVA_MAT.ESTOQUE E",
    ",NORVA_MAT.V_ALMOXARIFADO A",
    ",NORVA_MAT.ENDERECO_ALMOXARIFADO EA",
    ",NORVA_MAT.GRUPO G",
    ",NORVA_MAT.GRUPO_USUARIO U",
    ",NORVA_MAT.MATERIAL M",
    "WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO",
    "AND E.ID_ENDERECO_ALMOXARIFADO = EA.ID_ENDERECO_ALMOXARIFADO(+)",
    "AND E.CODIGO_MATERIAL = M.CODIGO_MATERIAL",
    "AND M.CODIGO_FAMILIA = G.CODIGO_FAMILIA",
    "AND M.CODIGO_GRUPO = G.CODIGO_GRUPO",
    "AND M.CODIGO_GRUPO = U.CODIGO_GRUPO",
    "AND U.CODIGO_FAMILIA = G.CODIGO_FAMILIA",
    "AND G.CODIGO_GRUPO(+) = U.CODIGO_GRUPO",
    "AND M.CODIGO_MATERIAL = :COD_MATERIAL",
    "AND U.USUARIO = TRIM(USER)",
    "AND G.ATIVO = 1",
    "AND U.SOLICITA_COMPRA = 1",
};
constexpr const char* kSoMaterialEstoque = " AND nvl(M.APLICACAO_DIRETA,0) = 0";
constexpr const char* kNoAlmoxarifado = " AND E.CODIGO_ALMOXARIFADO = :codigo_almoxarifado";
constexpr const char* kOrdemNome = " ORDER BY M.NOME ";
constexpr const char* kMaterialForaDoAlmoxarifado =
    "Material não pertence ao almoxarifado informado, verifique!";

void TF_Solicitacao_Compra_Usuario::VerificaMaterialAlmoxarifado() {
    // The check applies only when the detail window's Utiliza_Baixa_Solicit_Compra is 1; otherwise
    // any warehouse passes this step.
    if (detalhe_->Utiliza_Baixa_Solicit_Compra != 1) return;
    std::string sql;
    for (const char* clausula : kMaterialAlmoxarifado)
        sql += (sql.empty() ? "" : " ") + std::string(clausula);
    // Clauses are joined with single blanks. A stock requisition (TIPO 1) also excludes
    // direct-application materials, so a material held in the warehouse but marked
    // aplicacao_direta = 1 yields no row and is refused here. The warehouse clause and the
    // ordering are added for every type.
    if (inteiro(campo("TIPO").value()) == 1) sql += kSoMaterialEstoque;
    sql += kNoAlmoxarifado;
    sql += kOrdemNome;
    bool pertence = false;
    {
        db::Query q(db::kDataBase);
        q.sql().add(sql);
        q.paramByName("cod_material") = campo("CODIGO_MATERIAL").value();
        q.paramByName("codigo_almoxarifado") = campo("CODIGO_ALMOXARIFADO").value();
        q.open();
        // Only the presence of a row matters. The selected columns are not read.
        pertence = !q.eof();
    }
    if (!pertence)
        recusaGravacao(&detalhe_->DBEdit2, forms::MessageKind::Information, kMaterialForaDoAlmoxarifado);
}

constexpr const char* kAlmoxarifadoEmpresa[] = {
    "SELECT 1",
    "FROM NORVA_MAT.V_ALMOXARIFADO A",
    "WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA",
    "AND A.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO",
};
constexpr const char* kAlmoxarifadoDeOutraEmpresa = "O Almoxarifado deve pertencer a Empresa selecionada !";

void TF_Solicitacao_Compra_Usuario::VerificaAlmoxarifadoEmpresa() {
    const db::Variant almoxarifado = campo("CODIGO_ALMOXARIFADO").value();
    const db::Variant empresa = campo("CODIGO_EMPRESA").value();
    // An empty, zero or negative warehouse or company skips the check, since numero turns an empty
    // value into 0.
    if (numero(almoxarifado) <= 0 || numero(empresa) <= 0) return;
    bool pertence = false;
    {
        db::Query q(db::kDataBase);
        linhas(q, kAlmoxarifadoEmpresa);
        q.paramByName("CODIGO_EMPRESA") = empresa;
        q.paramByName("CODIGO_ALMOXARIFADO") = almoxarifado;
        q.open();
        pertence = !q.eof();
    }
    // A null focus leaves the focus where it is, because neither field of this check is named.
    if (!pertence) recusaGravacao(nullptr, forms::MessageKind::Error, kAlmoxarifadoDeOutraEmpresa);
}

constexpr const char* kMaterialBloqueado =
    "Não é possível realizar esta operação com um material bloqueado !";

void TF_Solicitacao_Compra_Usuario::VerificaMaterialBloqueado() {
    // The material code passes through numero, so an empty code is asked about as 0. A material
    // that does not exist is not blocked, and VerificaMaterialPermitido refuses it next.
    if (Material_Bloqueado(numero(campo("CODIGO_MATERIAL").value())))
        recusaGravacao(&detalhe_->DBEdit2, forms::MessageKind::Error, kMaterialBloqueado);
}

constexpr const char* kMaterialPermitido[] = {
    "SELECT /*PRG# 2076*/ m.nome nome_material, m.codigo_familia, f.nome familia, m.codigo_grupo, g.nome grupo, g.ativo grupo_ativo FROM NORVA_MAT.FAMILIA F, NORVA_MAT.GRUPO G, NORVA_MAT.MATERIAL M, NORVA_MAT.GRUPO_USUARIO U",
    "WHERE F.CODIGO_FAMILIA = M.CODIGO_FAMILIA",
    "AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA",
    "AND G.CODIGO_GRUPO = M.CODIGO_GRUPO",
    "AND G.CODIGO_GRUPO = U.CODIGO_GRUPO",
    "AND M.CODIGO_FAMILIA = U.CODIGO_FAMILIA",
    "AND U.USUARIO = TRIM(USER)",
    "AND U.SOLICITA_COMPRA = 1",
    "AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL",
};
constexpr const char* kMaterialNaoPermitido = "Material inexistente ou não permitido!";

std::string grupoDesativado(const TF_Solicitacao_Compra_Usuario::GrupoMaterial& g) {
    // The "\r" breaks the message box line. When the group was never found, every code and name in
    // the text is empty.
    return "Não será possível comprar este material, pois o grupo do mesmo está desativado! \r(FAMILIA = " +
           g.codigo_familia + " - " + g.familia + "; GRUPO = " + g.codigo_grupo + " - " + g.grupo + ")";
}

// A row exists only for a material whose family and group are open to the current database user
// with SOLICITA_COMPRA = 1. A missing row refuses before the group test, so the group message only
// ever shows a group that was found.
TF_Solicitacao_Compra_Usuario::GrupoMaterial TF_Solicitacao_Compra_Usuario::VerificaMaterialPermitido() {
    GrupoMaterial grupo;
    bool achou = false, ativo = false;
    {
        db::Query q(db::kDataBase);
        linhas(q, kMaterialPermitido);
        q.paramByName("CODIGO_MATERIAL") = inteiroVariant(campo("CODIGO_MATERIAL").value());
        q.open();
        achou = !q.eof();
        if (achou) {
            grupo = {q.fieldByName("codigo_familia").asString(), q.fieldByName("familia").asString(),
                     q.fieldByName("codigo_grupo").asString(), q.fieldByName("grupo").asString()};
            // A null grupo_ativo reads as 0, so it counts as inactive.
            ativo = inteiro(q.fieldByName("grupo_ativo").value()) != 0;
        }
    }
    if (!achou) recusaGravacao(&detalhe_->DBEdit2, forms::MessageKind::Error, kMaterialNaoPermitido);
    if (!ativo) recusaGravacao(&detalhe_->DBEdit2, forms::MessageKind::Error, grupoDesativado(grupo));
    return grupo;
}

constexpr const char* kAplicacaoDireta[] = {
    "SELECT /*PRG# 2076*/ codigo_familia, codigo_grupo, codigo_material, aplicacao_direta, tipo_material "
    "FROM "
    "NORVA_MAT.Material",
    "WHERE codigo_material = :cod_material",
};
constexpr const char* kTipoIncompativel =
    "Material imcompatível com o tipo de solicitação\rPara o tipo de soliticação:\r1) ESTOQUE: somente serão "
    "aceitos materiais de estoque\r2) APLICAÇÃO DIRETA: Aceita materiais de estoque e materiais de aplicação "
    "direta";

void TF_Solicitacao_Compra_Usuario::VerificaAplicacaoDireta() {
    bool direta = false;
    {
        db::Query q(db::kDataBase);
        linhas(q, kAplicacaoDireta);
        q.paramByName("cod_material") = campo("CODIGO_MATERIAL").value();
        q.open();
        // No row counts as not direct, so only a material found with aplicacao_direta = 1 can be
        // refused.
        direta = !q.eof() && inteiro(q.fieldByName("aplicacao_direta").value()) == 1;
    }
    // Only a stock requisition (TIPO 1) is refused. Any other type accepts both kinds of material,
    // as the message tells the user.
    if (direta && inteiro(campo("TIPO").value()) == 1)
        recusaGravacao(&detalhe_->DBEdit2, forms::MessageKind::Error, kTipoIncompativel);
}

constexpr const char* kUnidadePadrao[] = {
    "SELECT /*PRG# 2076*/ unidade_medida_conversao unidade_medida FROM NORVA_MAT.Conversao_Unidade",
    "WHERE (codigo_material = :material",
    "AND  unidade_default = 1)",
};
constexpr const char* kSemUnidadePadrao = "ATENÇÃO: Este material não possui uma unidade conversão default !";

// Runs on every save. The material's default conversion unit overwrites whatever unit the record
// held; with several default rows, the first returned wins.
void TF_Solicitacao_Compra_Usuario::UnidadePadrao() {
    bool achou = false;
    std::string unidade;
    {
        db::Query q(db::kDataBase);
        linhas(q, kUnidadePadrao);
        q.paramByName("material") = inteiroVariant(campo("CODIGO_MATERIAL").value());
        q.open();
        achou = !q.eof();
        if (achou) unidade = q.fieldByName("unidade_medida").asString();
    }
    if (!achou) recusaGravacao(&detalhe_->DBEdit2, forms::MessageKind::Error, kSemUnidadePadrao);
    campo("CODIGO_UNIDADE_MEDIDA").setAsString(unidade);
}

constexpr const char* kLiberacaoCompra[] = {
    "SELECT /*PRG# 2076*/ SYSDATE Data_Aprovacao,NVL(I.CONFIRMA,0) CONFIRMA_COMPRA, NVL(I.COMPRA,0) "
    "EFETUA_COMPRA, "
    "M.Data_visto FROM NORVA_MAT.Material M, NORVA_MAT.Identificacao I, DUAL",
    "WHERE (I.Codigo_Identificacao = M.Codigo_Identificacao)",
    "AND (M.Codigo_Material=:material)",
};
constexpr const char* kNaoLiberado =
    "ATENÇÃO: Este material não está liberado para compra.\rPor favor entre em contato com o Departamento de "
    "Compras.";
constexpr const char* kCompraNaoPermitida =
    "ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! ";

// SYSDATE, read through DUAL in the same statement, gives the database server's time, which
// CodigoAprovacao later stores as the approval date.
TF_Solicitacao_Compra_Usuario::LiberacaoCompra TF_Solicitacao_Compra_Usuario::VerificaLiberacaoCompra() {
    LiberacaoCompra liberacao;
    db::Variant visto, efetua;
    {
        db::Query q(db::kDataBase);
        linhas(q, kLiberacaoCompra);
        q.paramByName("material") = campo("CODIGO_MATERIAL").value();
        q.open();
        if (!q.eof()) {  // no row: an empty data_visto
            liberacao.confirma_compra = inteiro(q.fieldByName("CONFIRMA_COMPRA").value());
            liberacao.Data_Aprovacao = q.fieldByName("Data_Aprovacao").value();
            visto = q.fieldByName("Data_visto").value();
            efetua = q.fieldByName("EFETUA_COMPRA").value();
        }
    }
    // The material needs both a Data_visto and a non-zero EFETUA_COMPRA. An empty EFETUA_COMPRA
    // counts as 0 and is refused with the second message.
    if (vazio(visto)) recusaGravacao(&detalhe_->DBEdit2, forms::MessageKind::Error, kNaoLiberado);
    if (numero(efetua) == 0)
        recusaGravacao(&detalhe_->DBEdit2, forms::MessageKind::Error, kCompraNaoPermitida);
    return liberacao;
}

constexpr const char* kGrupoAtivo[] = {
    "SELECT /*PRG# 2076*/ m.codigo_familia, f.nome familia, m.codigo_grupo, g.nome grupo FROM NORVA_MAT.FAMILIA F, NORVA_MAT.GRUPO G, NORVA_MAT.MATERIAL M",
    "WHERE F.CODIGO_FAMILIA = M.CODIGO_FAMILIA",
    "AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA",
    "AND G.CODIGO_GRUPO = M.CODIGO_GRUPO",
    "AND G.ATIVO = 1",
    "AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL",
};

// This statement does not join the user's group rows: it asks only whether the material's own
// family and group have an active row. Its message reuses the names read by
// VerificaMaterialPermitido.
void TF_Solicitacao_Compra_Usuario::VerificaGrupoAtivo(const GrupoMaterial& grupo) {
    bool ativo = false;
    {
        db::Query q(db::kDataBase);
        linhas(q, kGrupoAtivo);
        q.paramByName("CODIGO_MATERIAL") = campo("CODIGO_MATERIAL").value();
        q.open();
        ativo = !q.eof();
    }
    if (!ativo) recusaGravacao(&detalhe_->DBEdit2, forms::MessageKind::Error, grupoDesativado(grupo));
}

constexpr const char* kAprovadoGravado[] = {
    "select s.aprovado",
    "from norva_mat.solicitacao_compra s",
    "where s.ano_solicitacao = :ano_solicitacao",
    "and s.numero_solicitacao = :numero_solicitacao",
};

void TF_Solicitacao_Compra_Usuario::Atualiza_Aprovado() {
    if (MainTable.currentIsNew()) {
        // Not stored yet: what a refused attempt decided is no decision, this attempt decides
        // afresh (else a material asking for confirmation would keep another one's "S").
        campo("APROVADO").clear();
        campo("DATA_APROVACAO").clear();
        return;
    }
    // Only a stored record being edited re-reads its approval. When the stored row is gone, the
    // value already in the record stays.
    if (MainTable.state() != db::DatasetState::Edit) return;
    db::Query q(db::kDataBase);
    linhas(q, kAprovadoGravado);
    q.paramByName("ano_solicitacao") = campo("ANO_SOLICITACAO").value();
    q.paramByName("numero_solicitacao") = campo("NUMERO_SOLICITACAO").value();
    q.open();
    // Once the stored approval is non-empty, CodigoAprovacao leaves it alone, so an approval given
    // by the approver meanwhile is not overwritten by this save.
    if (!q.eof()) campo("APROVADO").setAsString(q.fieldByName("aprovado").asString());
}

// Only purchasing changes these columns; the change statement writes them back, so it takes
// what is stored now rather than what the list read.
constexpr const char* kCompraGravada[] = {
    "select /*PRG# 2076*/ s.ano_processo, s.numero_processo, s.autorizante, s.codigo_usuario",
    "from norva_mat.solicitacao_compra s",
    "where s.ano_solicitacao = :ano_solicitacao",
    "and s.numero_solicitacao = :numero_solicitacao",
};

void TF_Solicitacao_Compra_Usuario::Atualiza_Compra() {
    // A new record has nothing stored to take. In Edit state, a row no longer stored leaves the
    // four columns as the list read them.
    if (MainTable.state() != db::DatasetState::Edit) return;
    db::Query q(db::kDataBase);
    linhas(q, kCompraGravada);
    q.paramByName("ano_solicitacao") = campo("ANO_SOLICITACAO").value();
    q.paramByName("numero_solicitacao") = campo("NUMERO_SOLICITACAO").value();
    q.open();
    if (q.eof()) return;
    // The query aliases equal the record's column names, so each value is copied under the same
    // name.
    for (const char* coluna : {"ANO_PROCESSO", "NUMERO_PROCESSO", "AUTORIZANTE", "CODIGO_USUARIO"})
        campo(coluna).setValue(q.fieldByName(coluna).value());
}

void TF_Solicitacao_Compra_Usuario::CodigoAprovacao(const LiberacaoCompra& liberacao) {
    // Runs only when APROVADO is still empty after Atualiza_Aprovado. A stored or already decided
    // approval is never recomputed.
    if (!vazio(campo("APROVADO").value())) return;
    if (liberacao.confirma_compra == 0) {
        // A material that needs no confirmation is approved at once. The server time is cut to the
        // day, so 45000.75 becomes 45000, midnight of that date.
        campo("APROVADO").setAsString("S");
        const db::Variant& servidor = liberacao.Data_Aprovacao;
        campo("DATA_APROVACAO")
            .setValue(servidor.isNull()
                          ? db::Variant()
                          : db::Variant(db::DateTime(std::floor(servidor.asDateTime().days()))));
    } else if (liberacao.confirma_compra == 1) {
        // Confirmation 1 marks the requisition pending and leaves DATA_APROVACAO untouched. Any
        // other value leaves APROVADO empty.
        campo("APROVADO").setAsString("P");
    }
}

constexpr const char* kCentroCustoConta[] = {
    "SELECT /*PRG# 2076*/ cc.possui_centro_custo",
    "FROM norva_ger.empenho e, norva_fis.conta_contabil cc",
    "WHERE e.codigo_empenho = cc.conta and e.codigo_empenho = :codigo_empenho",
    "AND ((cc.codigo_empresa = :codigo_empresa) OR",
    "(       codigo_empresa in (select e.codigo_empresa",
    "FROM norva_fis.filial e",
    "WHERE e.codigo_empresa_filial = :codigo_empresa)))",
    "AND norva_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0",
};
constexpr const char* kUsuarioSemObjetoCusto =
    "ATENÇÃO: Objeto de custo não informado para o usuário corrente. Verifique!";

void TF_Solicitacao_Compra_Usuario::ObjetoCustoDoFuncionario() {
    // Applies only under the unified chart of accounts with the account group shown in the detail
    // window.
    if (detalhe_->plano_contas_unificado != 1 || !detalhe_->GroupBox1.visible()) return;
    bool centroCusto = false;
    {
        db::Query q(db::kDataBase);
        linhas(q, kCentroCustoConta);
        q.paramByName("codigo_empenho") = campo("CODIGO_EMPENHO").value();
        q.paramByName("codigo_empresa") = campo("CODIGO_EMPRESA").value();
        q.open();
        // The account must belong to the requisition's company, or to the company it is a branch
        // of, and must have no child accounts. It must also have possui_centro_custo = 1;
        // otherwise nothing is filled.
        centroCusto = !q.eof() && inteiro(q.fieldByName("possui_centro_custo").value()) == 1;
    }
    // A cost object the user already gave is kept. Only an empty one is filled from the employee.
    if (!centroCusto || !vazio(campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").value())) return;
    db::Variant objeto;
    bool funcionario = false;
    {
        // The form's employee query is closed before its parameter is set and closed again after
        // reading, so each save runs it afresh.
        Q_Funcionario.close();
        Q_Funcionario.paramByName("username") = db::Variant(UsuarioBanco());
        Q_Funcionario.open();
        funcionario = !Q_Funcionario.eof();
        if (funcionario) objeto = Q_Funcionario.fieldByName("codigo_objeto_custo").value();
        Q_Funcionario.close();
    }
    // An employee found without a cost object refuses the save. When no employee row exists, the
    // null is written back to an already empty field.
    if (funcionario && vazio(objeto))
        recusaGravacao(&detalhe_->DBEdit12, forms::MessageKind::Error, kUsuarioSemObjetoCusto);
    campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(objeto);
}

constexpr const char* kObjetoCustoUsuario[] = {
    "SELECT /*PRG# 2076*/ O.Codigo_Objeto_Custo",
    "FROM NORVA_GER.Objeto_Custo_Funcionario O, NORVA_RH.Funcionario F",
    "WHERE F.Codigo_Funcionario = O.Codigo_Funcionario",
    "AND O.Codigo_Objeto_Custo = :Codigo_Objeto_Custo",
    "AND UPPER(F.UserName) = UPPER(:username)",
    "UNION ALL",
    "SELECT U.codigo_objeto_custo FROM NORVA_RH.Funcionario U",
    "WHERE UPPER(U.username) = UPPER(:username)",
    "AND U.Codigo_Objeto_Custo = :Codigo_Objeto_Custo",
};
constexpr const char* kObjetoCustoNaoPermitido =
    "ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !";

void TF_Solicitacao_Compra_Usuario::VerificaObjetoCustoUsuario() {
    const db::Variant objeto = campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").value();
    // An empty cost object, or a hidden account group, skips the permission check.
    if (vazio(objeto) || !detalhe_->GroupBox1.visible()) return;
    bool permitido = false;
    {
        db::Query q(db::kDataBase);
        linhas(q, kObjetoCustoUsuario);
        q.paramByName("Codigo_Objeto_Custo") = objeto;
        q.paramByName("username") = db::Variant(UsuarioBanco());
        q.open();
        // The union allows a cost object listed for the user's employee, or the employee's own
        // cost object. Either branch returning a row is enough.
        permitido = !q.eof();
    }
    // For example, a stock requisition whose warehouse carries cost object 12 passes with 12 even
    // when the user has no right to it; any other type gets no such exception.
    if (!permitido && !ObjetoCustoDoAlmoxarifado(objeto))
        recusaGravacao(&detalhe_->DBEdit12, forms::MessageKind::Error, kObjetoCustoNaoPermitido);
}

// The column holds NUMBER(15,4): a larger quantity would be cut or refused by the database.
constexpr double kQuantidadeMaxima = 99999999999.9999;

void TF_Solicitacao_Compra_Usuario::VerificaQuantidade() {
    const double quantidade = numero(campo("QUANTIDADE").value());
    // An empty quantity reads as 0 and is refused by the first test.
    if (quantidade <= 0)
        recusaGravacao(&detalhe_->DBEdit3, forms::MessageKind::Error, "A quantidade deve ser maior ZERO !");
    // 100000000000 exceeds the limit and is refused; 99999999999.9999 itself passes.
    if (quantidade > kQuantidadeMaxima)
        recusaGravacao(&detalhe_->DBEdit3, forms::MessageKind::Error,
                       "A quantidade deve ser no máximo 99.999.999.999,9999 !");
}

constexpr const char* kObjetoCustoDaConta[] = {
    "SELECT /*PRG# 2076*/ O.CODIGO_OBJETO_CUSTO, O.DESCRICAO",
    "FROM NORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1",
    "AND EXISTS (SELECT 1 FROM norva_fis.conta_contabil_objeto_custo co WHERE co.codigo_objeto_custo = o.codigo_objeto_custo",
    "AND co.codigo_conta_contabil = :codigo_conta_contabil)",
    "AND O.codigo_objeto_custo = :codigo_objeto_custo",
};
constexpr const char* kObjetoCustoForaDaConta =
    "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ";
constexpr const char* kContaFinanceira[] = {
    "SELECT /*PRG #2076*/ E.CODIGO_EMPENHO",
    "FROM NORVA_GER.EMPENHO E, NORVA_FIS.CONTA_CONTABIL CC",
    "WHERE E.ATIVO = 1",
    "AND E.TIPO_EMPENHO_FINANCEIRO = 1",
    "AND E.CODIGO_EMPENHO = CC.CONTA",
    "AND ((CC.CODIGO_EMPRESA = :CODIGO_EMPRESA) OR",
    "(CODIGO_EMPRESA IN (SELECT E.CODIGO_EMPRESA",
    "FROM NORVA_FIS.FILIAL E",
    "WHERE E.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)))",
    "AND NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0",
    "AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO",
};
constexpr const char* kContaInvalida =
    "Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de "
    "Plano "
    "de Contas! ";

void TF_Solicitacao_Compra_Usuario::VerificaContaContabil() {
    // The same two conditions as ObjetoCustoDoFuncionario gate this check, so both are skipped
    // together.
    if (detalhe_->plano_contas_unificado != 1 || !detalhe_->GroupBox1.visible()) return;
    // The detail window's query is read after this call. When it is closed or has no row, every
    // column taken through daConta reads as null.
    detalhe_->verifica_conta_contabil(numero(campo("CODIGO_EMPENHO").value()));
    db::Query& conta = detalhe_->Q_ContaContabil;
    const bool achou = conta.active() && !conta.eof();
    auto daConta = [&](const char* coluna) {
        return achou ? conta.fieldByName(coluna).value() : db::Variant();
    };

    // When the account demands cost objects, the record's cost object must be active and linked to
    // that account. An empty cost object binds a null, matches no row, and is refused.
    if (inteiro(daConta("possui_objeto_custo")) >= 1) {
        bool permitido = false;
        {
            db::Query q(db::kDataBase);
            linhas(q, kObjetoCustoDaConta);
            q.paramByName("codigo_conta_contabil") = daConta("codigo_conta_contabil");
            q.paramByName("codigo_objeto_custo") = campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").value();
            q.open();
            permitido = !q.eof();
        }
        if (!permitido)
            recusaGravacao(&detalhe_->DBEdit12, forms::MessageKind::Error, kObjetoCustoForaDaConta);
    }
    // An account without cost centres, including one not found (null counts as 0), does not keep a
    // cost object: a non-empty one is cleared.
    if (inteiro(daConta("possui_centro_custo")) == 0 &&
        !vazio(campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").value()))
        campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").clear();

    const db::Variant empenho = campo("CODIGO_EMPENHO").value();
    // An empty account skips the financial check here; VerificaContaInformada demands it later
    // when the group is visible.
    if (vazio(empenho)) return;
    bool valida = false;
    {
        db::Query q(db::kDataBase);
        linhas(q, kContaFinanceira);
        q.paramByName("CODIGO_EMPRESA") = campo("CODIGO_EMPRESA").value();
        q.paramByName("CODIGO_EMPENHO") = empenho;
        q.open();
        // The account must be an active financial empenho that is a leaf account of the company or
        // of the company it is a branch of.
        valida = !q.eof();
    }
    if (!valida) recusaGravacao(&detalhe_->DBEdit14, forms::MessageKind::Error, kContaInvalida);
}

constexpr const char* kContaEstoque[] = {
    "SELECT /*PRG# 2076*/ g.conta_contabil codigo_conta_contabil",
    "FROM norva.config_norva c,",
    "norva_mat.grupo g,",
    "norva_mat.material m",
    "WHERE m.codigo_familia = g.codigo_familia",
    "AND m.codigo_grupo = g.codigo_grupo",
    "AND m.codigo_material = :codigo_material",
    "AND c.utiliza_grupo_contas = 0",
    "UNION ALL",
    "SELECT /*PRG# 2076*/ cc.conta codigo_conta_contabil",
    "FROM norva.config_norva c,",
    "norva_mat.grupo_conta_contabil gc,",
    "norva_fis.conta_contabil cc,",
    "norva_mat.material m",
    "WHERE m.codigo_familia = gc.codigo_familia",
    "AND m.codigo_grupo = gc.codigo_grupo",
    "AND gc.conta_estoque = cc.codigo_conta_contabil",
    "AND m.codigo_material = :codigo_material",
    "AND ( (gc.codigo_empresa = :codigo_empresa) OR (:codigo_empresa IN (SELECT codigo_empresa_filial",
    "FROM norva_fis.filial",
    "WHERE codigo_empresa = gc.codigo_empresa",
    ")",
    ")",
    ")",
    "AND c.utiliza_grupo_contas = 1",
};
constexpr const char* kObjetoCustoAlmoxarifado[] = {
    "SELECT /*PRG# 2076*/ codigo_objeto_custo",
    "FROM norva_mat.v_almoxarifado",
    "WHERE codigo_almoxarifado = :codigo_almoxarifado",
};

// A stock requisition stores its warehouse's cost object at every save: that one is no choice of the
// user, and refusing it would leave a requisition saved once that could never be saved again.
bool TF_Solicitacao_Compra_Usuario::ObjetoCustoDoAlmoxarifado(const db::Variant& objeto) {
    // Only a stock requisition (TIPO 1) can take its warehouse's cost object; every other type
    // returns false.
    if (inteiro(campo("TIPO").value()) != 1) return false;
    db::Query q(db::kDataBase);
    linhas(q, kObjetoCustoAlmoxarifado);
    q.paramByName("codigo_almoxarifado") = campo("CODIGO_ALMOXARIFADO").value();
    q.open();
    const db::Variant doAlmoxarifado = q.eof() ? db::Variant() : q.fieldByName("codigo_objeto_custo").value();
    // The comparison is numeric, so 12 and 12.0 match. A warehouse without a cost object never
    // matches.
    return !vazio(doAlmoxarifado) && numero(doAlmoxarifado) == numero(objeto);
}

void TF_Solicitacao_Compra_Usuario::ContaObjetoEstoque() {
    // Only stock requisitions (TIPO 1) get their account and cost object derived. Other types keep
    // what the user entered.
    if (inteiro(campo("TIPO").value()) != 1) return;
    {
        db::Query q(db::kDataBase);
        linhas(q, kContaEstoque);
        q.paramByName("codigo_material") = campo("CODIGO_MATERIAL").value();
        q.paramByName("codigo_empresa") = campo("CODIGO_EMPRESA").value();
        q.open();
        // The configuration's utiliza_grupo_contas picks the branch of the union: 0 takes the
        // group's own account, and 1 takes the group's stock account for the company or one of its
        // branches. With no row, CODIGO_EMPENHO keeps its value.
        if (!q.eof()) campo("CODIGO_EMPENHO").setValue(q.fieldByName("codigo_conta_contabil").value());
    }
    db::Query q(db::kDataBase);
    linhas(q, kObjetoCustoAlmoxarifado);
    q.paramByName("codigo_almoxarifado") = campo("CODIGO_ALMOXARIFADO").value();
    q.open();
    // The warehouse's cost object replaces the record's. A warehouse not found leaves the record's
    // cost object unchanged.
    if (!q.eof())
        campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(q.fieldByName("codigo_objeto_custo").value());
}

// An empty date counts as the earliest of all.
void TF_Solicitacao_Compra_Usuario::VerificaDatas() {
    TF_Detalhe_Solicitacao_Compra_Usuario& d = *detalhe_;
    auto dia = [](forms::DateEdit& edit) {
        const std::optional<db::DateTime> data = edit.date();
        // Only the day counts: a forecast on the same day at an earlier hour compares equal and
        // passes.
        return data ? std::floor(data->days()) : -std::numeric_limits<double>::infinity();
    };
    // An empty forecast under a set request date is refused, while both empty compare -inf with
    // -inf and pass.
    if (dia(d.DBDateEditPrevisao) >= dia(d.DBDateEditData)) return;
    const std::string texto = "A data de solicitação (" + d.DBDateEditData.text() +
                              ")\rnão pode ser maior do que a\rdata prevista para entrega (" +
                              d.DBDateEditPrevisao.text() + ").";
    recusaGravacao(&d.DBDateEditPrevisao, forms::MessageKind::Warning, texto);
}

void TF_Solicitacao_Compra_Usuario::VerificaContaInformada() {
    TF_Detalhe_Solicitacao_Compra_Usuario& d = *detalhe_;
    // The edit's text is read after ContaObjetoEstoque and the exit handler ran. A hidden account
    // group makes the field optional.
    if (!db::trimBlanks(d.DBEdit14.text()).empty() || !d.GroupBox1.visible()) return;
    // The configuration is read again at this moment only to word the message: non-zero asks for
    // the accounting account, and zero asks for the empenho.
    const bool contaContabil = numero(ValorConfiguracao("plano_contas_unificado")) != 0;
    recusaGravacao(
        &d.DBEdit14, forms::MessageKind::Error,
        contaContabil ? "É necessário informar a Conta contábil!" : "É necessário informar o Empenho !");
}

void TF_Solicitacao_Compra_Usuario::VerificaSolicitante() {
    // Blanks alone count as no requester.
    if (db::trimBlanks(detalhe_->DBEdit11.text()).empty())
        recusaGravacao(&detalhe_->DBEdit11, forms::MessageKind::Error, "Precisa digitar Solicitante !");
}

constexpr const char* kEstoque =
    "SELECT 1 FROM NORVA_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO AND "
    "E.CODIGO_MATERIAL = "
    ":CODIGO_MATERIAL";
constexpr const char* kSemEstoque =
    "ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!";

// Runs for every type and whatever Utiliza_Baixa_Solicit_Compra says. An empty warehouse or
// material binds null, matches nothing, and is refused.
void TF_Solicitacao_Compra_Usuario::VerificaEstoque() {
    bool cadastrado = false;
    {
        db::Query q(db::kDataBase);
        q.sql().add(kEstoque);
        q.paramByName("CODIGO_ALMOXARIFADO") = campo("CODIGO_ALMOXARIFADO").value();
        q.paramByName("CODIGO_MATERIAL") = campo("CODIGO_MATERIAL").value();
        q.open();
        cadastrado = !q.eof();
    }
    if (!cadastrado) recusaGravacao(&detalhe_->DBEdit13, forms::MessageKind::Error, kSemEstoque);
}

constexpr const char* kPendencias =
    "Já existem Solicitações de Compra/Ordens de Compra pendentes deste material. Realmente deseja "
    "continuar? ";

// A figure never filled is neither zero: the question is asked.
void TF_Solicitacao_Compra_Usuario::ConfirmaPendencias() {
    auto pendente = [](const forms::Label& figura) {
        const std::string texto = figura.caption();
        // Both decimal separators count as zero, so the question is skipped only for a caption of
        // exactly "0,00" or "0.00".
        return texto != "0,00" && texto != "0.00";
    };
    if (!MainTable.currentIsNew()) return;  // also a new one posted by a save that then failed
    if (!pendente(detalhe_->stSolicitacoesPendentes) && !pendente(detalhe_->stOrdensPendentes)) return;
    // Answered Yes already, outside the save's transaction, which then started again.
    if (std::exchange(pendenciasConfirmadas_, false)) return;
    // Only a Yes answer returns true.
    const auto pergunta = [] {
        return forms::application().messageBox(forms::MessageKind::Confirmation, kPendencias,
                                               forms::MessageButtons::YesNo) == forms::ModalResult::Yes;
    };
    // A false result abandons the post through db::Abort. The Yes callback sets the flag that the
    // std::exchange above consumes, and it allows exactly one later pass.
    if (!framework::askDuringSave(MainTable.database(), kPendencias, pergunta,
                                  [this] { pendenciasConfirmadas_ = true; }))
        throw db::Abort();
}

// ---- deleting ----

constexpr const char* kExcluiAnexos[] = {
    "DELETE",
    "FROM norva_mat.solicitacao_compra_anexos",
    "WHERE ano_solicitacao = :ano_solicitacao",
    "AND numero_solicitacao = :numero_solicitacao",
};

// Whatever the requisition's situation; the delete command's transaction brings the
// attachments back when the requisition's own delete fails.
void TF_Solicitacao_Compra_Usuario::MainTableBeforeDelete(db::Dataset&) {
    // The requisition's attachment rows are removed by its year and number before the row itself.
    // A requisition without attachments just deletes nothing.
    db::Query q(db::kDataBase);
    linhas(q, kExcluiAnexos);
    q.paramByName("ano_solicitacao") = campo("ANO_SOLICITACAO").value();
    q.paramByName("numero_solicitacao") = campo("NUMERO_SOLICITACAO").value();
    q.execSQL();
}

// ---- the saved row ----

constexpr const char* kLinhaGravada[] = {
    "SELECT /*PRG# 2076*/ S.*,",
    "EMP.RAZAO_SOCIAL,",
    "OC.descricao DESC_OBJETO_CUSTO_ORCAMENTO,",
    "E.DESCRICAO DESCRICAO_EMPENHO,",
    "FUNC.NOME NOME_FUNCIONARIO,",
    "ALM.NOME NOME_ALMOXARIFADO",
    "FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO S,",
    "NORVA_FIS.EMPRESA EMP,",
    "NORVA_GER.OBJETO_CUSTO OC,",
    "NORVA_GER.EMPENHO E,",
    "NORVA_RH.FUNCIONARIO FUNC,",
    "NORVA_MAT.ALMOXARIFADO ALM",
    "WHERE S.ANO_SOLICITACAO = :ANO_SOLICITACAO",
    "AND S.NUMERO_SOLICITACAO = :NUMERO_SOLICITACAO",
    "AND S.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA (+)",
    "AND S.CODIGO_OBJETO_CUSTO_ORCAMENTO = OC.codigo_objeto_custo(+)",
    "AND S.codigo_empenho = E.codigo_empenho (+)",
    "AND S.CODIGO_FUNCIONARIO = FUNC.CODIGO_FUNCIONARIO (+)",
    "AND S.CODIGO_ALMOXARIFADO = ALM.CODIGO_ALMOXARIFADO (+)",
};

// The columns the view derives (situation, order, names) are read back, so the grid shows the
// row's colour and texts at once; the row keeps its place and stays current.
void TF_Solicitacao_Compra_Usuario::AtualizaLinha(bool excluiu) {
    // After a delete, or with a closed or empty list, there is no current row to refresh.
    if (excluiu || !MainTable.active() || MainTable.eof()) return;
    db::Query q(db::kDataBase);
    linhas(q, kLinhaGravada);
    q.paramByName("ANO_SOLICITACAO") = campo("ANO_SOLICITACAO").value();
    q.paramByName("NUMERO_SOLICITACAO") = campo("NUMERO_SOLICITACAO").value();
    q.open();
    // A row the view no longer returns leaves the list's values as they were.
    if (q.eof()) return;
    // The flag is set for the lifetime of this object and reset when it leaves scope, also when
    // edit or post throws. Otherwise a failure would skip every later save's checks. Copying is
    // deleted, so only one object resets the flag.
    struct Marca {
        bool& b;
        explicit Marca(bool& flag) : b(flag) { b = true; }
        ~Marca() { b = false; }
        Marca(const Marca&) = delete;
        Marca& operator=(const Marca&) = delete;
    } marca(atualizandoLinha_);
    MainTable.edit();
    // The columns come in the list's own order; a name is looked up only where they part.
    for (int i = 0; i < q.fieldCount(); ++i) {
        const db::Field& lido = q.field(i);
        // Same position and same name takes the field directly. Otherwise the name is looked up,
        // and a view column the list lacks (f null) is skipped. For example, DATA at the same
        // index in both is taken directly.
        db::Field* f = i < MainTable.fieldCount() && MainTable.field(i).name() == lido.name()
                           ? &MainTable.field(i)
                           : MainTable.findField(lido.name());
        if (f) f->setValue(lido.value());
    }
    // This post reaches MainTableBeforePost, which returns at once while the flag is set.
    MainTable.post();
}
