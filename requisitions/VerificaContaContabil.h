#pragma once

#include "platform/db/Query.h"

// The accounts valid for a material group in a company: the group's own accounts (the
// commitments of GRUPO_OBJETO_EMPENHO and the group's CODIGO_EMPENHO) that are leaf accounts of
// the company, marked MENSAGEM '1'; or, when the group names no leaf account of company 1 or of
// the company's head company, every active financial leaf account of the company, marked '0'. Columns
// "DESCRIÇÃO", "CÓDIGO", MENSAGEM. Parameters CODIGO_EMPRESA, CODIGO_GRUPO, CODIGO_FAMILIA and, in the check
// form only, CODIGO_EMPENHO.
enum class FormaVerificaConta {
    Lista,     // every valid account
    Checagem,  // only the account CODIGO_EMPENHO
};

// Closes `query` and gives it the statement in the form asked for; the code filter is the line
// of index 91, emptied in the list form. Parameter values survive a change of form.
void PreparaVerificaContaContabil(db::Query& query, FormaVerificaConta forma);
