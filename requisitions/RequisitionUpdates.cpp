/*
 * Builds the insert, change and delete statements that write a purchase requisition, all from one
 * table of column and parameter pairs. The insert lists every pair in table order. The change
 * assigns each column except the approval date through atribuicaoDaAlteracao and drops a column
 * whose assignment text comes back empty. It then selects the row by its key as read and appends
 * comparaSolicitacaoLida's comparison with the values read. The delete selects by the key as read
 * only.
 */
#include "RequisitionUpdates.h"

#include <string>
#include <utility>

#include "requisitions/RequisitionConflict.h"

namespace {

// Column and the parameter it takes; the change writes all but DATA_APROVACAO.
constexpr std::pair<const char*, const char*> kColumns[] = {
    {"ANO_SOLICITACAO", "ANO_SOLICITACAO"},
    {"NUMERO_SOLICITACAO", "NUMERO_SOLICITACAO"},
    {"CODIGO_OBJETO_CUSTO", "CODIGO_OBJETO_CUSTO_ORCAMENTO"},
    {"CODIGO_MATERIAL", "CODIGO_MATERIAL"},
    {"ANO_PROCESSO", "ANO_PROCESSO"},
    {"NUMERO_PROCESSO", "NUMERO_PROCESSO"},
    {"DATA", "DATA"},
    {"QUANTIDADE", "QUANTIDADE"},
    {"PREVISAO_ENTREGA", "PREVISAO_ENTREGA"},
    {"APROVADO", "APROVADO"},
    {"AUTORIZANTE", "AUTORIZANTE"},
    {"MARCA", "MARCA"},
    {"CODIGO_USUARIO", "CODIGO_USUARIO"},
    {"TIPO", "TIPO"},
    {"FORMA", "FORMA"},
    {"CODIGO_OBJETO_CUSTO_ORCAMENTO", "CODIGO_OBJETO_CUSTO_ORCAMENTO"},
    {"CODIGO_EMPENHO", "CODIGO_EMPENHO"},
    {"OBSERVACAO", "OBSERVACAO"},
    {"CODIGO_FUNCIONARIO", "CODIGO_FUNCIONARIO"},
    {"USO_INTERNO", "USO_INTERNO"},
    {"CODIGO_UNIDADE_MEDIDA", "CODIGO_UNIDADE_MEDIDA"},
    {"CODIGO_EMPRESA", "CODIGO_EMPRESA"},
    {"DATA_APROVACAO", "DATA_APROVACAO"},
    {"PRIORIDADE", "PRIORIDADE"},
    {"CODIGO_ALMOXARIFADO", "CODIGO_ALMOXARIFADO"},
    {"SEQUENCIAL_ORDEM_SERVICO", "SEQUENCIAL_ORDEM_SERVICO"},
};

// The change skips this column, while the insert still writes it from its parameter.
constexpr const char* kNotChanged = "DATA_APROVACAO";

// The key is compared with the OLD_ parameters, the values as read, so a row whose key was edited
// in the window is still found by its stored key.
void byKey(db::StatementLines& sql) {
    sql.add("where");
    sql.add("  ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO and");
    sql.add("  NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO");
}

}  // namespace

void preencheUPD_MainTable(db::UpdateSQL& upd) {
    const size_t n = std::size(kColumns);
    upd.insertSQL.clear();
    upd.insertSQL.add("insert into /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA(");
    for (size_t i = 0; i < n; ++i)
        upd.insertSQL.add(std::string("  ") + kColumns[i].first + (i + 1 < n ? "," : ")"));
    upd.insertSQL.add("values");
    // The first value line opens the list, for example "  (:ANO_SOLICITACAO,", and the others are
    // indented to line up, as in "   :NUMERO_SOLICITACAO,". The last line ends with ")".
    for (size_t i = 0; i < n; ++i)
        upd.insertSQL.add(std::string(i == 0 ? "  (:" : "   :") + kColumns[i].second +
                          (i + 1 < n ? "," : ")"));

    upd.modifySQL.clear();
    upd.modifySQL.add("update /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA");
    upd.modifySQL.add("set");
    // Each assignment is held back one step so that every line gets a trailing comma except the
    // last. With assignments a, b and c the lines are "a,", "b," and "c".
    std::string pending;
    for (const auto& [column, param] : kColumns) {
        if (std::string_view(column) == kNotChanged) continue;
        std::string assignment = atribuicaoDaAlteracao(column, param);
        if (assignment.empty()) continue;
        if (!pending.empty()) upd.modifySQL.add(pending + ",");
        pending = std::move(assignment);
    }
    upd.modifySQL.add(pending);
    byKey(upd.modifySQL);
    comparaSolicitacaoLida(upd.modifySQL);

    upd.deleteSQL.clear();
    upd.deleteSQL.add("delete from /*PRG# 2076*/ NORVA_MAT.SOLICITACAO_COMPRA");
    byKey(upd.deleteSQL);
}
