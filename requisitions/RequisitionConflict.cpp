/*
 * Builds SQL fragments and handlers that keep a save from overwriting another user's change.
 * comparaSolicitacaoLida and comparaAnexoLido add WHERE conditions, so an update matches only
 * while the stored columns equal what the window read (the :OLD_ values) and the requisition is
 * not approved. When no row matches, the onNoRow handlers set by recusaSolicitacaoAlterada and
 * recusaAnexoAlterado check whether the row still exists and throw a SaveRefusal that shows the
 * matching translated warning. atribuicaoDaAlteracao writes the SET items and leaves purchasing's
 * columns out. The handlers read texts that registraTextosConflito must have added to the same
 * translator.
 */
#include "requisitions/RequisitionConflict.h"

#include <string>
#include <string_view>

#include "framework/SaveRefusal.h"
#include "platform/db/DataBaseAlias.h"
#include "platform/db/Query.h"
#include "platform/forms/Application.h"

namespace {

// What the user's side writes and reads back; the key is compared already.
constexpr const char* kColunasDoUsuario[] = {
    "CODIGO_OBJETO_CUSTO",
    "CODIGO_MATERIAL",
    "DATA",
    "QUANTIDADE",
    "PREVISAO_ENTREGA",
    "MARCA",
    "TIPO",
    "FORMA",
    "CODIGO_OBJETO_CUSTO_ORCAMENTO",
    "CODIGO_EMPENHO",
    "OBSERVACAO",
    "CODIGO_FUNCIONARIO",
    "USO_INTERNO",
    "CODIGO_UNIDADE_MEDIDA",
    "CODIGO_EMPRESA",
    "PRIORIDADE",
    "CODIGO_ALMOXARIFADO",
    "SEQUENCIAL_ORDEM_SERVICO",
};
// Purchasing's columns: atribuicaoDaAlteracao never assigns them from the user's side.
constexpr const char* kColunasDaCompra[] = {"ANO_PROCESSO", "NUMERO_PROCESSO", "AUTORIZANTE",
                                            "CODIGO_USUARIO"};
// Held as a string_view, so the test in atribuicaoDaAlteracao compares content, not pointers.
constexpr std::string_view kAprovado = "APROVADO";

// Names of the translated warnings registered below and chosen by the handlers.
constexpr const char* kAlterada = "IDS_SOLICITACAO_ALTERADA";
constexpr const char* kExcluida = "IDS_SOLICITACAO_EXCLUIDA";
constexpr const char* kAnexoAlterado = "IDS_ANEXO_ALTERADO";
constexpr const char* kAnexoExcluido = "IDS_ANEXO_EXCLUIDO";

// Looks the requisition up by year and number, to tell a changed row from a deleted one.
constexpr const char* kSolicitacaoGravada[] = {
    "SELECT 1 FROM NORVA_MAT.SOLICITACAO_COMPRA",
    "WHERE ANO_SOLICITACAO = :ANO_SOLICITACAO",
    "AND NUMERO_SOLICITACAO = :NUMERO_SOLICITACAO",
};
constexpr const char* kAnexoGravado[] = {
    "SELECT 1 FROM NORVA_MAT.SOLICITACAO_COMPRA_ANEXOS",
    "WHERE ID_SOLICITACAO_COMPRA_ANEXOS = :ID_SOLICITACAO_COMPRA_ANEXOS",
};

// Null-safe equality, since "=" is never true when both sides are null; for QUANTIDADE it adds "
// and (QUANTIDADE = :OLD_QUANTIDADE or QUANTIDADE is null and :OLD_QUANTIDADE is null)".
void compara(db::StatementLines& sql, const char* coluna) {
    const std::string c = coluna, lido = std::string(":OLD_") + coluna;
    sql.add("  and (" + c + " = " + lido + " or " + c + " is null and " + lido + " is null)");
}

// Only in the refusal's path: changed or deleted, for the sentence.
template <std::size_t N>
bool existe(const char* const (&texto)[N], std::initializer_list<std::pair<const char*, db::Variant>> chave) {
    // A query of its own on db::kDataBase; true when any row comes back.
    db::Query q(db::kDataBase);
    for (const char* linha : texto) q.sql().add(linha);
    for (const auto& [nome, valor] : chave) q.paramByName(nome) = valor;
    q.open();
    return !q.eof();
}

[[noreturn]] void recusa(const std::string& texto, const std::function<void()>& recusada) {
    // The action copies the text and the callback because it runs after this call returns; it
    // shows the warning, runs the callback if one is set, and returns false.
    throw framework::SaveRefusal(texto, [texto, recusada] {
        forms::application().messageBox(forms::MessageKind::Warning, texto);
        if (recusada) recusada();
        return false;
    });
}

}  // namespace

// Gives an empty string for purchasing's columns. APROVADO becomes "  APROVADO = NVL(APROVADO,
// :param)", so a stored approval is kept and only an empty one takes the user's value.
std::string atribuicaoDaAlteracao(const char* column, const char* param) {
    for (const char* compra : kColunasDaCompra)
        if (std::string_view(column) == compra) return {};
    if (column == kAprovado) return std::string("  ") + column + " = NVL(" + column + ", :" + param + ")";
    return std::string("  ") + column + " = :" + param;
}

void comparaSolicitacaoLida(db::StatementLines& sql) {
    for (const char* coluna : kColunasDoUsuario) compara(sql, coluna);
    // An approval given since the window read the row ends the change: the approver approved what
    // was stored, not what the user typed since. A refusal is kept by the approval code's re-read.
    sql.add("  and (APROVADO is null or APROVADO <> 'S')");
}

void comparaAnexoLido(db::StatementLines& sql) {
    // The attachment's own two columns are compared, and then its requisition must not be
    // approved.
    for (const char* coluna : {"OBSERVACAO", "ENVIAR_FORNECEDOR"}) compara(sql, coluna);
    requisicaoNaoAprovada(sql);
}

void requisicaoNaoAprovada(db::StatementLines& sql) {
    // The files are part of what the approver approved: approved since the window read it, the
    // requisition's files are written by no change or removal.
    sql.add("  and not exists (select 1 from NORVA_MAT.SOLICITACAO_COMPRA s");
    // The condition refers to the outer table as SOLICITACAO_COMPRA_ANEXOS, so it only fits a
    // statement on that table.
    sql.add("   where s.ANO_SOLICITACAO = SOLICITACAO_COMPRA_ANEXOS.ANO_SOLICITACAO");
    sql.add("     and s.NUMERO_SOLICITACAO = SOLICITACAO_COMPRA_ANEXOS.NUMERO_SOLICITACAO");
    sql.add("     and s.APROVADO = 'S')");
}

void registraTextosConflito(forms::Translator& textos) {
    // Three texts each, in the order Portuguese, Spanish, English; "\r" starts a new line of the
    // message.
    textos.addText(
        kAlterada,
        {"Outro usuário alterou esta solicitação depois que ela foi aberta. Nada foi gravado.\r"
         "Feche a tela sem gravar e abra a solicitação de novo para ver os valores gravados.",
         "Otro usuario modificó esta solicitud después de que fue abierta. No se grabó nada.\r"
         "Cierre la pantalla sin grabar y abra la solicitud de nuevo para ver los valores grabados.",
         "Another user changed this requisition after it was opened. Nothing was saved.\r"
         "Close the window without saving and open the requisition again to see the stored values."});
    textos.addText(kExcluida,
                   {"Outro usuário excluiu esta solicitação depois que ela foi aberta. Nada foi gravado.",
                    "Otro usuario borró esta solicitud después de que fue abierta. No se grabó nada.",
                    "Another user deleted this requisition after it was opened. Nothing was saved."});
    textos.addText(
        kAnexoAlterado,
        {"Outro usuário alterou este anexo depois que a solicitação foi aberta. Nada foi gravado.\r"
         "Abra a solicitação de novo para ver os valores gravados.",
         "Otro usuario modificó este anexo después de que la solicitud fue abierta. No se grabó "
         "nada.\rAbra la solicitud de nuevo para ver los valores grabados.",
         "Another user changed this attachment after the requisition was opened. Nothing was "
         "saved.\rOpen the requisition again to see the stored values."});
    textos.addText(
        kAnexoExcluido,
        {"Outro usuário excluiu este anexo depois que a solicitação foi aberta. Nada foi gravado.",
         "Otro usuario borró este anexo después de que la solicitud fue abierta. No se grabó nada.",
         "Another user deleted this attachment after the requisition was opened. Nothing was "
         "saved."});
}

void recusaSolicitacaoAlterada(db::UpdateSQL& upd, const forms::Translator& textos,
                               std::function<void()> recusada) {
    // The translator is captured by reference and must outlive the UpdateSQL; the callback is
    // moved into the handler.
    upd.onNoRow = [&textos, recusada = std::move(recusada)](db::UpdateKind, const db::RowValues& values) {
        // The OLD_ key values find the row as it was read: if it still exists it was changed,
        // otherwise it was deleted.
        const bool gravada =
            existe(kSolicitacaoGravada, {{"ANO_SOLICITACAO", values.lookup("OLD_ANO_SOLICITACAO")},
                                         {"NUMERO_SOLICITACAO", values.lookup("OLD_NUMERO_SOLICITACAO")}});
        recusa(textos.text(gravada ? kAlterada : kExcluida), recusada);
    };
}

void recusaAnexoAlterado(db::UpdateSQL& upd, const forms::Translator& textos) {
    // The same check for attachments, with no callback to run after the warning.
    upd.onNoRow = [&textos](db::UpdateKind, const db::RowValues& values) {
        const bool gravado =
            existe(kAnexoGravado,
                   {{"ID_SOLICITACAO_COMPRA_ANEXOS", values.lookup("OLD_ID_SOLICITACAO_COMPRA_ANEXOS")}});
        recusa(textos.text(gravado ? kAnexoAlterado : kAnexoExcluido), {});
    };
}
