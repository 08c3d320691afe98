#include "requisitions/VerificaContaContabil.h"

#include <initializer_list>

namespace {

// Closes a test on the account row CC: a leaf account of the company or of its head company.
constexpr const char* kContaDaEmpresa[] = {
    "                  AND NORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0",
    "                  AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR",
    "                       CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM NORVA_FIS.FILIAL FI",
    "                                              WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)))",
};

// CG: the accounts the group names, its commitments paired with cost objects, then its own.
constexpr const char* kContasDoGrupo[] = {
    "        (SELECT GE.CODIGO_EMPENHO",
    "           FROM NORVA_MAT.GRUPO_OBJETO_EMPENHO GE, NORVA_GER.EMPENHO E1",
    "          WHERE GE.CODIGO_FAMILIA = :CODIGO_FAMILIA",
    "            AND GE.CODIGO_GRUPO = :CODIGO_GRUPO",
    "            AND E1.CODIGO_EMPENHO = GE.CODIGO_EMPENHO",
    "         UNION ALL",
    "         SELECT G.CODIGO_EMPENHO",
    "           FROM NORVA_MAT.GRUPO G, NORVA_MAT.FAMILIA FA, NORVA_GER.EMPENHO E2",
    "          WHERE G.CODIGO_FAMILIA = :CODIGO_FAMILIA",
    "            AND G.CODIGO_GRUPO = :CODIGO_GRUPO",
    "            AND FA.CODIGO_FAMILIA = G.CODIGO_FAMILIA",
    "            AND E2.CODIGO_EMPENHO = G.CODIGO_EMPENHO) CG,",
};

// Part '0': every active financial commitment of the company, when the group names no leaf
// account of it.
constexpr const char* kTodasDaEmpresa[] = {
    "SELECT * FROM (",
    "SELECT E.DESCRICAO \"DESCRIÇÃO\", E.CODIGO_EMPENHO \"CÓDIGO\", '0' MENSAGEM",
    "  FROM NORVA_GER.EMPENHO E",
    " WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1",
    "   AND EXISTS (SELECT 1 FROM NORVA_FIS.CONTA_CONTABIL CC",
    "                WHERE CC.CONTA = E.CODIGO_EMPENHO",
};
constexpr const char* kSemContaDoGrupo[] = {
    "   AND NOT EXISTS (SELECT 1 FROM",
};
constexpr const char* kContaDoGrupoNaEmpresa[] = {
    "                   NORVA_FIS.CONTA_CONTABIL CC",
    "                WHERE CC.CONTA = CG.CODIGO_EMPENHO",
};
// Part '1': the group's own accounts that are leaf accounts of the company.
constexpr const char* kDoGrupo[] = {
    "UNION ALL",
    "SELECT E.DESCRICAO \"DESCRIÇÃO\", CG.CODIGO_EMPENHO \"CÓDIGO\", '1' MENSAGEM",
    "  FROM",
};
constexpr const char* kDoGrupoComDescricao[] = {
    "       NORVA_GER.EMPENHO E",
    " WHERE E.CODIGO_EMPENHO = CG.CODIGO_EMPENHO",
    "   AND EXISTS (SELECT 1 FROM NORVA_FIS.CONTA_CONTABIL CC",
    "                WHERE CC.CONTA = CG.CODIGO_EMPENHO",
};
constexpr const char* kFim[] = {
    ")",
    "WHERE CÓDIGO = :CODIGO_EMPENHO",
};

struct Trecho {
    const char* const* linhas;
    std::size_t tamanho;
    template <std::size_t N>
    Trecho(const char* const (&l)[N]) : linhas(l), tamanho(N) {}
};

}  // namespace

void PreparaVerificaContaContabil(db::Query& query, FormaVerificaConta forma) {
    query.close();
    query.sql().clear();
    for (const Trecho& t : std::initializer_list<Trecho>{
             kTodasDaEmpresa, kContaDaEmpresa, kSemContaDoGrupo, kContasDoGrupo, kContaDoGrupoNaEmpresa,
             kContaDaEmpresa, kDoGrupo, kContasDoGrupo, kDoGrupoComDescricao, kContaDaEmpresa, kFim})
        for (std::size_t i = 0; i < t.tamanho; ++i) query.sql().add(t.linhas[i]);
    // The list form is the check form with its last line, the code filter, emptied.
    if (forma == FormaVerificaConta::Lista) query.sql().set(query.sql().count() - 1, "");
}
