// The classification group of the detail window: the account (a commitment, or an account of the
// unified chart), the cost object, their searches and the cost-centre rules of an account.

#include <string>
#include <string_view>

#include "U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "framework/SaveRefusal.h"
#include "framework/StatementText.h"
#include "lookup/C_PesquisaGlobalBase.h"
#include "platform/db/Error.h"
#include "platform/db/Text.h"
#include "platform/forms/Application.h"
#include "platform/forms/TypedValue.h"
#include "requisitions/Inteiro.h"
#include "requisitions/VerificaContaContabil.h"
#include "session/SessionRoutines.h"

namespace {

// For one commitment code in the requisition's company, or in a company of which that company is
// given as the branch, reads whether its account needs a cost centre and how many cost objects the
// account links. The MAX with HAVING COUNT(1) = 1 yields the linked cost object only when there is
// exactly one, and null otherwise. The (+) outer join still returns the row, with a null
// description, when there is no such single object.
constexpr const char* kContaContabil[] = {
    "SELECT /*PRG #1598*/ Tmp.*,",
    "       o.descricao",
    "  FROM (SELECT e.codigo_empenho,",
    "               c.possui_centro_custo,",
    "               (SELECT COUNT(1)",
    "                  FROM norva_fis.conta_contabil_objeto_custo co",
    "                 WHERE co.codigo_conta_contabil = c.codigo_conta_contabil) possui_objeto_custo,",
    "               (SELECT MAX(co.codigo_objeto_custo)",
    "                  FROM norva_fis.conta_contabil_objeto_custo co",
    "                 WHERE co.codigo_conta_contabil = c.codigo_conta_contabil",
    "                HAVING COUNT(1) = 1) codigo_objeto_custo,",
    "               c.codigo_conta_contabil,",
    "               c.conta",
    "          FROM norva_ger.empenho e,",
    "               norva_fis.conta_contabil c",
    "         WHERE e.codigo_empenho = c.conta",
    "           AND e.codigo_empenho = :codigo_empenho",
    "           AND ((c.codigo_empresa = :codigo_empresa) OR",
    "                (c.codigo_empresa IN (SELECT f.codigo_empresa",
    "                                        FROM norva_fis.filial f",
    "                                       WHERE f.codigo_empresa_filial = :codigo_empresa)))) Tmp,",
    "       norva_ger.objeto_custo o",
    " WHERE Tmp.codigo_objeto_custo = o.codigo_objeto_custo(+)",
};
// Reads the cost object configured for the material's family and group together with the chosen
// commitment. DBEdit14Exit uses it outside the unified chart to fill the cost object by itself.
constexpr const char* kChecagem3[] = {
    "SELECT /*PRG #1598*/ CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO",
    "FROM NORVA_MAT.GRUPO_OBJETO_EMPENHO",
    "WHERE CODIGO_FAMILIA = :familia",
    "AND   CODIGO_GRUPO = :grupo",
    "AND   CODIGO_EMPENHO = :empenho",
};
// COUNT(1) OVER() repeats the total number of matching rows on every row, so one fetch gives both
// a commitment and how many the family and group have.
constexpr const char* kChecagem2[] = {
    "SELECT /*PRG #1598*/ CODIGO_EMPENHO, COUNT(1) OVER() CONTADOR",
    " FROM NORVA_MAT.GRUPO",
    "WHERE CODIGO_FAMILIA=:familia",
    "AND   CODIGO_GRUPO=:grupo",
};

// The user name is compared case-insensitively. The alias "Empenho" is the column name
// HabilitaEmpenho reads.
constexpr const char* kHabilitaEmpenho[] = {
    "SELECT /*PRG #1598*/ f.alterar_empenho_solicit_compra \"Empenho\" ",
    "  FROM norva_rh.funcionario f ",
    " WHERE UPPER(f.Username) = UPPER(:username)",
};
// Tells existence (a row) apart from being active (the ativo column), so the two refusals can
// differ.
constexpr const char* kEmpenho[] = {
    "SELECT /*PRG #1598*/ Codigo_Empenho, ativo FROM NORVA_GER.Empenho",
    "WHERE Codigo_Empenho = :empenho",
};
constexpr const char* kFamiliaGrupo[] = {
    "SELECT /*PRG #1598*/ codigo_familia, codigo_grupo FROM NORVA_MAT.Material",
    "WHERE codigo_material = :cod_material",
};
// Reads more columns than kFamiliaGrupo, but familiaGrupo takes only family and group from either
// statement.
constexpr const char* kMaterialDaPesquisa[] = {
    "SELECT /*PRG #1598*/ codigo_familia, codigo_grupo, codigo_material, codigo_almoxarifado, "
    "nvl(aplicacao_direta,0)aplicacao_direta, tipo_material FROM NORVA_MAT.Material",
    "WHERE codigo_material = :cod_material",
};
constexpr const char* kObjetoCusto[] = {
    "SELECT /*PRG #1598*/ Codigo_Objeto_Custo, ativo FROM NORVA_GER.Objeto_Custo",
    "WHERE Codigo_Objeto_Custo = :objeto",
};

// The account search. Every active financial commitment; with the unified chart, only the
// accounts valid for the material's group in the requisition's company (the two parts of
// Q_Verifica_conta_contabil). %EMPRESA%, %FAMILIA% and %GRUPO% become whole numbers.
constexpr const char* kPesquisaContaInicio =
    "SELECT *   FROM ( SELECT X.*   FROM (         SELECT S.*           FROM (                 SELECT "
    "CODIGO_EMPENHO \"Código\", DESCRICAO \"Descrição\" FROM NORVA_GER.EMPENHO                  WHERE ATIVO "
    "= 1 "
    "AND TIPO_EMPENHO_FINANCEIRO = 1                )S ";
// Closes the two subqueries that kPesquisaContaInicio leaves open after ")S", so outside the
// unified chart the search lists every active financial commitment.
constexpr const char* kPesquisaEmpenhoFim = " )x) ";
// Keeps commitments with a leaf account (no child accounts) in the company, then closes the X
// level. When the material's group has any leaf-account commitments in the company, the NOT EXISTS
// drops every row of X and only the UNION part, the group's commitments, remains. Otherwise X's
// rows stay and the UNION adds nothing. UNION also removes duplicates. The last parenthesis closes
// the outermost level.
constexpr const char* kPesquisaContaFim[] = {
    "         WHERE EXISTS (SELECT 1 FROM NORVA_FIS.CONTA_CONTABIL C WHERE C.CONTA = S.\"Código\" ",
    "                          AND ((C.CODIGO_EMPRESA = %EMPRESA%) OR ",
    "                               (C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORVA_FIS.FILIAL F "
    "WHERE F.CODIGO_EMPRESA_FILIAL = %EMPRESA%))) ",
    "                          AND NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0) ",
    "       )X ",
    " WHERE NOT EXISTS (SELECT 1 FROM NORVA_FIS.CONTA_CONTABIL CC, ",
    "                          (SELECT GOE.CODIGO_EMPENHO FROM NORVA_MAT.GRUPO_OBJETO_EMPENHO GOE, "
    "NORVA_GER.EMPENHO EG "
    "WHERE GOE.CODIGO_EMPENHO = EG.CODIGO_EMPENHO AND GOE.CODIGO_FAMILIA = %FAMILIA% AND GOE.CODIGO_GRUPO = "
    "%GRUPO% ",
    "                           UNION ALL ",
    "                           SELECT G.CODIGO_EMPENHO FROM NORVA_MAT.GRUPO G, NORVA_MAT.FAMILIA FA, "
    "NORVA_GER.EMPENHO EG "
    "WHERE G.CODIGO_FAMILIA = FA.CODIGO_FAMILIA AND G.CODIGO_EMPENHO = EG.CODIGO_EMPENHO "
    "AND G.CODIGO_FAMILIA = %FAMILIA% AND G.CODIGO_GRUPO = %GRUPO%) CG ",
    "                    WHERE CC.CONTA = CG.CODIGO_EMPENHO ",
    "AND  ((CC.CODIGO_EMPRESA = %EMPRESA%) OR ",
    "      (CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORVA_FIS.FILIAL F "
    "WHERE F.CODIGO_EMPRESA_FILIAL = %EMPRESA%))) ",
    "                      AND NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0) ",
    "UNION ",
    "SELECT CT.CODIGO_EMPENHO \"Código\", CT.DESCRICAO \"Descrição\" FROM NORVA_GER.EMPENHO CT, ",
    "       (SELECT GOE.CODIGO_EMPENHO FROM NORVA_MAT.GRUPO_OBJETO_EMPENHO GOE, NORVA_GER.EMPENHO EG "
    "WHERE GOE.CODIGO_EMPENHO = EG.CODIGO_EMPENHO AND GOE.CODIGO_FAMILIA = %FAMILIA% AND GOE.CODIGO_GRUPO = "
    "%GRUPO% ",
    "        UNION ALL ",
    "        SELECT G.CODIGO_EMPENHO FROM NORVA_MAT.GRUPO G, NORVA_MAT.FAMILIA FA, NORVA_GER.EMPENHO EG "
    "WHERE G.CODIGO_FAMILIA = FA.CODIGO_FAMILIA AND G.CODIGO_EMPENHO = EG.CODIGO_EMPENHO "
    "AND G.CODIGO_FAMILIA = %FAMILIA% AND G.CODIGO_GRUPO = %GRUPO%) CG ",
    " WHERE CT.CODIGO_EMPENHO = CG.CODIGO_EMPENHO ",
    "   AND EXISTS (SELECT 1 FROM NORVA_FIS.CONTA_CONTABIL C WHERE C.CONTA = CT.CODIGO_EMPENHO ",
    "                  AND ((C.CODIGO_EMPRESA = %EMPRESA%) OR ",
    "                       (C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORVA_FIS.FILIAL F "
    "WHERE F.CODIGO_EMPRESA_FILIAL = %EMPRESA%))) ",
    "                  AND NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0) ",
    ") ",
};

// The cost-object search: the user's active cost objects. The user name goes in as a text
// literal with its quotes doubled, so a name holding a quote cannot change the statement.
constexpr const char* kPesquisaObjetoCusto[] = {
    "SELECT /*PRG #1598*/ DISTINCT \"Código\", \"Descrição\"  FROM ( SELECT O.Descricao \"Descrição\", "
    "O.Codigo_Objeto_Custo \"Código\"  FROM NORVA_GER.Objeto_Custo O, NORVA_GER.Objeto_Custo_Funcionario C, "
    "NORVA_RH.Funcionario F WHERE C.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo    AND F.Codigo_Funcionario "
    "= "
    "C.Codigo_Funcionario    AND F.UserName = %USUARIO%",
    "   And O.Ativo = 1 ",
    "UNION ALL ",
    "SELECT O.Descricao \"Descrição\", O.Codigo_Objeto_Custo \"Código\" ",
    "  FROM NORVA_GER.Objeto_Custo O, NORVA_RH.Funcionario F",
    " WHERE F.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo ",
    "   AND F.UserName = %USUARIO%",
    "   And O.Ativo = 1 ",
    " )T ",
};
// Only the cost objects of an account that links more than one; %CONTA% is its whole number.
constexpr const char* kPesquisaObjetoCustoDaConta[] = {
    "   where exists (select 1 from norva_fis.conta_contabil_objeto_custo co ",
    "                where co.codigo_objeto_custo = T.\"Código\" ",
    "                  and co.codigo_conta_contabil = %CONTA%",
    ") ",
};

// Chosen when plano_contas_unificado is nonzero; kMaterialAntesDoEmpenho is chosen otherwise.
constexpr const char* kMaterialAntesDaContaUnificado =
    "Material deve ser informado antes de selecionar  a Conta contábil !";
constexpr const char* kMaterialAntesDoEmpenho = "Material deve ser informado antes de selecionar o empenho !";
// Shown by the search button, while the two above are shown by the typed-account check.
constexpr const char* kMaterialAntesDaPesquisa = "Material deve ser informado antes de selecionar o empenho!";
constexpr const char* kContaInexistente = "Conta contábil inexistente !";
constexpr const char* kEmpenhoInexistente = "Empenho Inexistente !";
constexpr const char* kEmpenhoDesativado = "Empenho Desativado!!";
constexpr const char* kMaterialInexistente = "Material não Existente !";
constexpr const char* kContaInvalidaEmpresa = "Conta contábil inválida para esta empresa";
constexpr const char* kContaNaoExiste = "Código conta contábil informado não existe";
constexpr const char* kObjetoInexistente = "Objeto de Custo Inexistente !";
constexpr const char* kObjetoInativo = "Objeto de Custo não esta Ativo!!";

// Builds a query's text line by line. The other linhas overload, in the attachments file, takes a
// StatementLines.
template <std::size_t N>
void linhas(db::Query& query, const char* const (&texto)[N]) {
    for (const char* linha : texto) query.sql().add(linha);
}

// Lines are joined with no separator, so each line must carry its own leading or trailing blank.
// Without one, two words would run together.
template <std::size_t N>
std::string juntas(const char* const (&texto)[N]) {
    std::string out;
    for (const char* linha : texto) out += linha;
    return out;
}

// Every occurrence is replaced. The search resumes after the inserted value, so a value that
// contains the mark is not expanded again. For example, "%E%=%E%" with "12" becomes "12=12".
void substitui(std::string& texto, std::string_view marca, const std::string& valor) {
    for (auto pos = texto.find(marca); pos != std::string::npos; pos = texto.find(marca, pos + valor.size()))
        texto.replace(pos, marca.size(), valor);
}

// A whole number of the record or of a row, as a statement's text takes it; empty as NULL,
// which matches no row.
std::string inteiroSql(const db::Variant& v) {
    if (v.isNull()) return "NULL";
    // The result is only an optional minus sign and digits, so nothing but a number or NULL
    // reaches the statement text.
    return std::to_string(v.isNumeric() ? inteiroTruncado(v) : v.asInteger());
}

int inteiroDe(const db::Variant& v) { return inteiroPequeno(v); }

// A null becomes 0.0, so the parameter is always numeric. An empty material then looks up code 0.
db::Variant numeroOuZero(const db::Variant& v) {
    return v.isNull() ? db::Variant(0.0) : db::Variant(v.asFloat());
}

// Family and group of a material; both null when the material does not exist.
struct FamiliaGrupo {
    // Default Variants, the same values returned by `return {}` when the material is not found.
    db::Variant familia, grupo;
    // False only in the default-built result; each found row sets it true.
    bool existe = false;
};

// Opens its own query for each call. Either material statement works, because both select
// codigo_familia and codigo_grupo.
template <std::size_t N>
FamiliaGrupo familiaGrupo(const char* const (&texto)[N], const db::Variant& material) {
    db::Query q(db::kDataBase);
    linhas(q, texto);
    q.paramByName("cod_material") = numeroOuZero(material);
    q.open();
    if (q.eof()) return {};
    return {q.fieldByName("codigo_familia").value(), q.fieldByName("codigo_grupo").value(), true};
}

}  // namespace

// Loads the statements of the form's queries. Their parameters are set each time they are
// reopened.
void TF_Detalhe_Solicitacao_Compra_Usuario::buildConta() {
    linhas(Q_ContaContabil, kContaContabil);
    linhas(Q_Checagem3, kChecagem3);
    linhas(Q_Checagem2, kChecagem2);
}

// Refusals go through framework::refuse with the record's database. The message and the refocus
// run in the callback it is given.
void TF_Detalhe_Solicitacao_Compra_Usuario::recusaConta(forms::Control& foco, forms::MessageKind kind,
                                                        const std::string& texto) {
    // texto is captured by value, so the callback keeps its own copy even of a local text such as
    // aviso in DBEdit14Exit. foco is captured by reference, being a control of the form.
    framework::refuse(tabela().database(), texto, [this, &foco, kind, texto] {
        forms::application().messageBox(kind, texto);
        // While the window is opening (abrindo_), only the message is shown and focus is not
        // moved.
        if (!abrindo_ && foco.canFocus()) {
            // Moving on from the field being checked would run its check again.
            if (activeControl() != &foco) forgetFocus();
            foco.setFocus();
        }
    });
}

// ---- permission ----

void TF_Detalhe_Solicitacao_Compra_Usuario::HabilitaEmpenho() {
    db::Query q(db::kDataBase);
    linhas(q, kHabilitaEmpenho);
    q.paramByName("username") = db::Variant(UsuarioBanco());
    q.open();
    // A user with no employee row gets both the edit and the search button disabled. Label15 keeps
    // whatever state it had.
    if (q.eof()) {
        DBEdit14.setEnabled(false);
        SpeedButton5.setEnabled(false);
        return;
    }
    // Only the value 1 grants the right to change the commitment; any other value disables the
    // controls.
    const bool pode = inteiroDe(q.fieldByName("Empenho").value()) == 1;
    DBEdit14.setEnabled(pode);
    SpeedButton5.setEnabled(pode);
    Label15.setEnabled(pode);
}

// ---- account ----

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit14Exit(forms::Control&) {
    const std::string digitado = db::trimBlanks(DBEdit14.text());
    // An empty account, or the first option of the type group, skips every check below.
    if (digitado.empty() || DBRadioGroupTipo.itemIndex() == 0) return;
    // Any nonzero value picks the chart-of-accounts messages, while the branches below test for
    // exactly 1 and exactly 0.
    const bool unificado = plano_contas_unificado != 0;

    if (db::trimBlanks(DBEdit2.text()).empty()) {
        campo("CODIGO_EMPENHO").clear();  // the edit shows the field: both end empty
        recusaConta(DBEdit2, forms::MessageKind::Warning,
                    unificado ? kMaterialAntesDaContaUnificado : kMaterialAntesDoEmpenho);
    }

    // The typed text is taken as a whole number, and the same value is used for every lookup
    // below.
    const db::Variant conta = forms::typedWholeNumber(digitado);
    bool existe = false, ativo = false;
    {
        db::Query q(db::kDataBase);
        linhas(q, kEmpenho);
        q.paramByName("empenho") = conta;
        q.open();
        existe = !q.eof();
        if (existe) ativo = inteiroDe(q.fieldByName("ativo").value()) != 0;
    }
    if (!existe) {
        campo("DESCRICAO_EMPENHO").clear();
        recusaConta(DBEdit14, forms::MessageKind::Error, unificado ? kContaInexistente : kEmpenhoInexistente);
    }
    // Reached also when the account does not exist, since ativo then stays false.
    if (!ativo) recusaConta(DBEdit14, forms::MessageKind::Warning, kEmpenhoDesativado);

    campo("DESCRICAO_EMPENHO")
        .setValue(BuscaValor("NORVA_GER.EMPENHO", "descricao", "codigo_empenho", "", conta));

    // Checks the code stored in the record rather than the typed one, with null sent as 0.
    if (plano_contas_unificado == 1) {
        const db::Variant registrada = campo("CODIGO_EMPENHO").value();
        verifica_conta_contabil(registrada.isNull() ? 0 : registrada.asFloat());
    }

    // Outside the unified chart, a cost object configured for the material's group and this
    // commitment is filled in. DBEdit12Exit then validates it and fills its description, and the
    // rest of the check is skipped.
    if (plano_contas_unificado == 0 && GroupBox1.visible()) {
        const FamiliaGrupo material = familiaGrupo(kFamiliaGrupo, campo("CODIGO_MATERIAL").value());
        // A missing material ends the check silently here, unlike the unified path below, which
        // refuses it.
        if (!material.existe) return;
        // Closed before its parameters change, so the open runs with the new family, group and
        // commitment.
        Q_Checagem3.close();
        Q_Checagem3.paramByName("familia") = material.familia;
        Q_Checagem3.paramByName("grupo") = material.grupo;
        Q_Checagem3.paramByName("empenho") = conta;
        Q_Checagem3.open();
        const db::Variant objeto =
            Q_Checagem3.eof() ? db::Variant() : Q_Checagem3.fieldByName("CODIGO_OBJETO_CUSTO").value();
        Q_Checagem3.close();
        // Without a configured object, the cost object already in the record is kept.
        if (objeto.isNull()) return;
        campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(objeto);
        DBEdit12Exit(DBEdit12);
        return;
    }
    // The group-and-company validation applies only to the second option of the type group.
    if (DBRadioGroupTipo.itemIndex() != 1) return;

    const FamiliaGrupo material = familiaGrupo(kFamiliaGrupo, campo("CODIGO_MATERIAL").value());
    if (!material.existe) recusaConta(DBEdit2, forms::MessageKind::Error, kMaterialInexistente);
    db::Query& q = Q_Verifica_conta_contabil;
    // PreparaVerificaContaContabil sets the query for the given form of check. Company, group and
    // family go in as integers, and the account as typed.
    auto abre = [&](FormaVerificaConta forma) {
        PreparaVerificaContaContabil(q, forma);
        q.paramByName("Codigo_empresa") = db::Variant(inteiroTruncado(campo("CODIGO_EMPRESA").value()));
        q.paramByName("Codigo_grupo") = db::Variant(inteiroTruncado(material.grupo));
        q.paramByName("Codigo_familia") = db::Variant(inteiroTruncado(material.familia));
        q.paramByName("Codigo_empenho") = conta;
        q.open();
    };
    // Any row from the Checagem form means the account is valid for this material and company.
    abre(FormaVerificaConta::Checagem);
    if (!q.eof()) return;
    // The Lista form only picks the message: no row means the account does not exist, MENSAGEM "1"
    // means it is outside the group's configured accounts, and anything else means it is invalid
    // for the company.
    abre(FormaVerificaConta::Lista);
    std::string aviso;
    if (q.eof())
        aviso = kContaNaoExiste;
    else if (q.fieldByName("MENSAGEM").asString() == "1")
        aviso =
            "Conta contábil inválida para o material informado (Material: " + campo("MATERIAL").asString() +
            ").\rSó serão permitidas o uso das contas contábeis configuradas na aba \"Consumo\" do cadastro "
            "do "
            "grupo deste material(Grupo: " +
            campo("GRUPO").asString() + ").";
    else
        aviso = kContaInvalidaEmpresa;
    // The description is cleared so that a refused account does not show the description of the
    // one looked up.
    campo("DESCRICAO_EMPENHO").clear();
    recusaConta(DBEdit14, forms::MessageKind::Warning, aviso);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::verifica_conta_contabil(double codigo_empenho) {
    Q_ContaContabil.close();
    Q_ContaContabil.paramByName("codigo_empenho") = db::Variant(codigo_empenho);
    Q_ContaContabil.paramByName("codigo_empresa") = campo("CODIGO_EMPRESA").value();
    Q_ContaContabil.open();
    // The record must be in edit before the cost-object fields can be set below.
    if (!tabela().editing()) tabela().edit();

    const bool achou = !Q_ContaContabil.eof();
    const int centroCusto = achou ? inteiroDe(Q_ContaContabil.fieldByName("possui_centro_custo").value()) : 0;
    const int objetos = achou ? inteiroDe(Q_ContaContabil.fieldByName("possui_objeto_custo").value()) : 0;
    // An account that needs a cost centre and links exactly one cost object fixes that object. For
    // example, possui_centro_custo 1 and possui_objeto_custo 1 fill codigo_objeto_custo and its
    // description, and lock both the edit and its search.
    if (centroCusto == 1 && objetos == 1) {
        campo("CODIGO_OBJETO_CUSTO_ORCAMENTO")
            .setValue(Q_ContaContabil.fieldByName("codigo_objeto_custo").value());
        campo("DESC_OBJETO_CUSTO_ORCAMENTO").setValue(Q_ContaContabil.fieldByName("descricao").value());
        SpeedButton4.setEnabled(false);
        DBEdit12.setReadOnly(true);
        return;
    }
    // A cost centre with zero or several linked objects is chosen by the user, unless the stored
    // requisition is approved.
    if (centroCusto != 0) {
        // Approved as stored: a new requisition's code is only decided by its first save.
        const bool aprovado = !tabela().currentIsNew() && campo("APROVADO").asString() == "S";
        SpeedButton4.setEnabled(!aprovado);
        DBEdit12.setReadOnly(aprovado);
        return;
    }
    // No cost centre needed, or no account found: the cost object is cleared and locked.
    campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").clear();
    campo("DESC_OBJETO_CUSTO_ORCAMENTO").clear();
    SpeedButton4.setEnabled(false);
    DBEdit12.setReadOnly(true);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton5Click(forms::Control&) {
    if (db::trimBlanks(DBEdit2.text()).empty())
        recusaConta(DBEdit2, forms::MessageKind::Warning, kMaterialAntesDaPesquisa);
    // Focus goes to the account edit first, so leaving it after the search runs its check.
    if (DBEdit14.canFocus()) DBEdit14.setFocus();
    // A material that is not found leaves family and group null, so they enter the text as NULL.
    // The group parts then match nothing, and the search lists every active financial commitment
    // with a leaf account in the company.
    const FamiliaGrupo material = familiaGrupo(kMaterialDaPesquisa, campo("CODIGO_MATERIAL").value());

    std::string sql = kPesquisaContaInicio;
    // Only the value 1 adds the company and group filter; any other value lists all active
    // financial commitments.
    if (plano_contas_unificado == 1) {
        std::string resto = juntas(kPesquisaContaFim);
        substitui(resto, "%EMPRESA%", inteiroSql(campo("CODIGO_EMPRESA").value()));
        substitui(resto, "%FAMILIA%", inteiroSql(material.familia));
        substitui(resto, "%GRUPO%", inteiroSql(material.grupo));
        sql += resto;
    } else {
        sql += kPesquisaEmpenhoFim;
    }
    // A null result means nothing was chosen, and the record is left unchanged.
    const db::Variant escolhida = pesquisa(sql);
    if (escolhida.isNull()) return;
    campo("CODIGO_EMPENHO").setValue(escolhida);
    // The chosen code is checked exactly as if it had been typed.
    DBEdit14Exit(DBEdit14);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit14KeyDown(forms::Control&, forms::KeyStroke& key) {
    teclaPesquisa(key, SpeedButton5);
}

// ---- cost object ----

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit12Exit(forms::Control&) {
    const std::string digitado = db::trimBlanks(DBEdit12.text());
    // A blank edit, or a hidden cost-object group, skips the check.
    if (digitado.empty() || !GroupBox1.visible()) return;
    const db::Variant objeto = forms::typedWholeNumber(digitado);
    bool existe = false, ativo = false;
    {
        db::Query q(db::kDataBase);
        linhas(q, kObjetoCusto);
        q.paramByName("objeto") = objeto;
        q.open();
        existe = !q.eof();
        if (existe) ativo = inteiroDe(q.fieldByName("ativo").value()) != 0;
    }
    if (!existe) {
        campo("DESC_OBJETO_CUSTO_ORCAMENTO").clear();
        recusaConta(DBEdit12, forms::MessageKind::Error, kObjetoInexistente);
    }
    // Reached also for an object that does not exist, since ativo then stays false.
    if (!ativo) recusaConta(DBEdit12, forms::MessageKind::Warning, kObjetoInativo);
    campo("DESC_OBJETO_CUSTO_ORCAMENTO")
        .setValue(BuscaValor("NORVA_GER.OBJETO_CUSTO", "descricao", "codigo_objeto_custo", "", objeto));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton4Click(forms::Control&) {
    if (DBEdit12.canFocus()) DBEdit12.setFocus();
    // Reopens Q_ContaContabil for the stored account, so the test below reads the current account.
    // This also reapplies its fill-and-lock rules.
    if (plano_contas_unificado == 1) {
        const db::Variant conta = campo("CODIGO_EMPENHO").value();
        verifica_conta_contabil(conta.isNull() ? 0 : conta.asFloat());
    }
    std::string sql = juntas(kPesquisaObjetoCusto);
    // Both %USUARIO% marks take the same quoted literal.
    substitui(sql, "%USUARIO%", framework::quotedText(UsuarioBanco()));
    // The search is narrowed only when the account links more than one object. With exactly one,
    // verifica_conta_contabil has already filled it and disabled this button.
    if (plano_contas_unificado == 1 && Q_ContaContabil.active() && !Q_ContaContabil.eof() &&
        inteiroDe(Q_ContaContabil.fieldByName("possui_objeto_custo").value()) > 1) {
        // Appended after the closing " )T ", it becomes a where clause on T's rows.
        std::string daConta = juntas(kPesquisaObjetoCustoDaConta);
        substitui(daConta, "%CONTA%",
                  inteiroSql(Q_ContaContabil.fieldByName("codigo_conta_contabil").value()));
        sql += daConta;
    }
    const db::Variant escolhido = pesquisa(sql);
    if (escolhido.isNull()) return;
    campo("CODIGO_OBJETO_CUSTO_ORCAMENTO").setValue(escolhido);
    // The chosen object goes through the same check as a typed one, which also fills its
    // description.
    DBEdit12Exit(DBEdit12);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit12KeyDown(forms::Control&, forms::KeyStroke& key) {
    teclaPesquisa(key, SpeedButton4);
}
