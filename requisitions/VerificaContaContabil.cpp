/*
 * Prepares a caller's query with the statement of the accounts valid for a material group, in one
 * of two forms that differ only in the last line. The statement is kept as an array of lines whose
 * last line, at index kLinhaFiltroCodigo, holds the code filter. PreparaVerificaContaContabil
 * loads the whole text only when temOEnunciado finds the query holding something else. Otherwise
 * it touches just that last line, so switching forms on the same query leaves the other lines as
 * they are.
 */
#include "requisitions/VerificaContaContabil.h"

#include <iterator>

namespace {

// Accounts valid for a group (:CODIGO_FAMILIA, :CODIGO_GRUPO) in a company. MENSAGEM '0': the
// active financial commitments that are leaf accounts of the company, when the group names no
// leaf account of its own; '1': the accounts the group names that are leaf accounts of the company.
// The last line is the check form's filter; the list form has it emptied.
constexpr const char* kVerificaContaContabil[] = {
    "SELECT * FROM (",
    "SELECT X.\"DESCRIÇÃO\", X.\"CÓDIGO\",",
    "       X.MENSAGEM",
    "  FROM (",
    "        SELECT S.*,",
    "               '0' MENSAGEM",
    "          FROM (",
    "                SELECT DESCRICAO \"DESCRIÇÃO\",",
    "                       CODIGO_EMPENHO \"CÓDIGO\"",
    "                  FROM NORVA_GER.EMPENHO",
    "                 WHERE ATIVO = 1",
    "                   AND TIPO_EMPENHO_FINANCEIRO = 1",
    "               )S",
    "         WHERE EXISTS (",
    "               SELECT 1",
    "                 FROM NORVA_FIS.CONTA_CONTABIL C",
    "                WHERE C.CONTA = S.\"CÓDIGO\"",
    "                  AND ((C.CODIGO_EMPRESA = :CODIGO_EMPRESA) OR",
    "                       (C.CODIGO_EMPRESA IN (",
    "                            SELECT F.CODIGO_EMPRESA",
    "                              FROM NORVA_FIS.FILIAL F",
    "                             WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA",
    "                       )))",
    "                  AND NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0",
    "               )",
    "       )X",
    " WHERE NOT EXISTS (",
    "       SELECT 1",
    "         FROM NORVA_FIS.CONTA_CONTABIL CC,",
    "              (",
    "               SELECT GOE.CODIGO_EMPENHO",
    "                 FROM NORVA_MAT.GRUPO_OBJETO_EMPENHO GOE,",
    "                      NORVA_GER.EMPENHO EG",
    "                WHERE GOE.CODIGO_EMPENHO = EG.CODIGO_EMPENHO",
    "                  AND GOE.CODIGO_FAMILIA = :CODIGO_FAMILIA",
    "                  AND GOE.CODIGO_GRUPO = :CODIGO_GRUPO",
    "               UNION ALL",
    "               SELECT G.CODIGO_EMPENHO",
    "                 FROM NORVA_MAT.GRUPO G,",
    "                      NORVA_MAT.FAMILIA FA,",
    "                      NORVA_GER.EMPENHO EG",
    "                WHERE G.CODIGO_FAMILIA = FA.CODIGO_FAMILIA",
    "                  AND G.CODIGO_EMPENHO = EG.CODIGO_EMPENHO",
    "                  AND G.CODIGO_FAMILIA = :CODIGO_FAMILIA",
    "                  AND G.CODIGO_GRUPO = :CODIGO_GRUPO",
    "              ) CG",
    "        WHERE CC.CONTA = CG.CODIGO_EMPENHO",
    "AND  ((CC.CODIGO_EMPRESA = 1) OR",
    "      (CC.CODIGO_EMPRESA IN (",
    "           SELECT F.CODIGO_EMPRESA",
    "             FROM NORVA_FIS.FILIAL F",
    "            WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA",
    "      )))",
    "          AND NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0",
    "       )",
    "UNION",
    "SELECT CT.DESCRICAO \"DESCRIÇÃO\",",
    "       CT.CODIGO_EMPENHO \"CÓDIGO\",",
    "       '1' MENSAGEM",
    "  FROM NORVA_GER.EMPENHO CT,",
    "       (",
    "        SELECT GOE.CODIGO_EMPENHO",
    "          FROM NORVA_MAT.GRUPO_OBJETO_EMPENHO GOE,",
    "               NORVA_GER.EMPENHO EG",
    "         WHERE GOE.CODIGO_EMPENHO = EG.CODIGO_EMPENHO",
    "           AND GOE.CODIGO_FAMILIA = :CODIGO_FAMILIA",
    "           AND GOE.CODIGO_GRUPO = :CODIGO_GRUPO",
    "        UNION ALL",
    "        SELECT G.CODIGO_EMPENHO",
    "          FROM NORVA_MAT.GRUPO G,",
    "               NORVA_MAT.FAMILIA FA,",
    "               NORVA_GER.EMPENHO EG",
    "         WHERE G.CODIGO_FAMILIA = FA.CODIGO_FAMILIA",
    "           AND G.CODIGO_EMPENHO = EG.CODIGO_EMPENHO",
    "           AND G.CODIGO_FAMILIA = :CODIGO_FAMILIA",
    "           AND G.CODIGO_GRUPO = :CODIGO_GRUPO",
    "       ) CG",
    " WHERE CT.CODIGO_EMPENHO = CG.CODIGO_EMPENHO",
    "   AND EXISTS (",
    "       SELECT 1",
    "         FROM NORVA_FIS.CONTA_CONTABIL C",
    "        WHERE C.CONTA = CT.CODIGO_EMPENHO",
    "          AND ((C.CODIGO_EMPRESA = :CODIGO_EMPRESA) OR",
    "               (C.CODIGO_EMPRESA IN (",
    "                    SELECT F.CODIGO_EMPRESA",
    "                      FROM NORVA_FIS.FILIAL F",
    "                     WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA",
    "               )))",
    "          AND NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0",
    "       )",
    ")",
    "WHERE CÓDIGO = :CODIGO_EMPENHO",
};
// Index of the filter line. It must stay the last one, since temOEnunciado compares every line
// before it and the list form empties only this one.
constexpr int kLinhaFiltroCodigo = 91;
// Adding or removing a line of the statement without updating the index stops the build here,
// rather than emptying the wrong line.
static_assert(std::size(kVerificaContaContabil) == kLinhaFiltroCodigo + 1);

bool temOEnunciado(const db::Query& query) {
    if (query.sql().count() != static_cast<int>(std::size(kVerificaContaContabil))) return false;
    for (int i = 0; i < kLinhaFiltroCodigo; ++i)
        if (query.sql()[i] != kVerificaContaContabil[i]) return false;
    return true;
}

}  // namespace

void PreparaVerificaContaContabil(db::Query& query, FormaVerificaConta forma) {
    // The query is closed before its text changes, so the caller has to open it again after
    // setting the parameters.
    query.close();
    if (!temOEnunciado(query)) {
        query.sql().clear();
        for (const char* linha : kVerificaContaContabil) query.sql().add(linha);
    }
    // The list form is the check form with its last line, the code filter, emptied; the
    // parameters keep their values across the change.
    const char* filtro =
        forma == FormaVerificaConta::Checagem ? kVerificaContaContabil[kLinhaFiltroCodigo] : "";
    // Written only when it differs, so a repeated call in the form already held leaves the text as
    // it is.
    if (query.sql()[kLinhaFiltroCodigo] != filtro) query.sql().set(kLinhaFiltroCodigo, filtro);
}
