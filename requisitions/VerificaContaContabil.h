#pragma once

#include "platform/db/Query.h"

// The accounts valid for a material group in a company: the group's own accounts (the
// commitments of GRUPO_OBJETO_EMPENHO and the group's CODIGO_EMPENHO) that are leaf accounts of
// the company, marked MENSAGEM '1'; or, when the group names no leaf account, every active
// financial commitment of the company, marked '0'. Columns "DESCRIÇÃO", "CÓDIGO", MENSAGEM.
// Parameters CODIGO_EMPRESA, CODIGO_GRUPO, CODIGO_FAMILIA and, in the check form only,
// CODIGO_EMPENHO.
enum class FormaVerificaConta {
    Lista,     // every valid account
    Checagem,  // only the account CODIGO_EMPENHO
};

// Fills `query` with the statement in the form asked for, closing it first.
void PreparaVerificaContaContabil(db::Query& query, FormaVerificaConta forma);
