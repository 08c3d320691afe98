#pragma once

#include <functional>

#include "platform/db/StatementLines.h"
#include "platform/db/UpdateSQL.h"
#include "platform/forms/Translation.h"

// Two workstations on one requisition: a change written over a row that another user changed or
// deleted since the window read it is refused, not written. The change statement itself compares
// what the window read (the OLD_ values), so the check costs no statement of its own and nothing
// can slip in between it and the write.

// How the change statement writes `column` from `param`: the approval code decided meanwhile by
// the approver is kept as stored, and the process, approver and user columns, which only the
// purchasing side changes, are not written at all (empty text).
std::string atribuicaoDaAlteracao(const char* column, const char* param);

// Appends to a change statement's condition the requisition's columns that the user's side writes,
// each equal to the value as read (two empty values are equal).
void comparaSolicitacaoLida(db::StatementLines& sql);
// ... and an attachment row's description and supplier flag, its requisition not approved.
void comparaAnexoLido(db::StatementLines& sql);
// Appends to an attachment row's statement that its requisition is not approved.
void requisicaoNaoAprovada(db::StatementLines& sql);

// The sentences of the refusals, in the three languages, as texts of `textos`.
void registraTextosConflito(forms::Translator& textos);

// A change or delete of the requisition that found no row is refused with the sentence of
// `textos` in the screen's language, told after the save's rollback; `recusada` runs then.
void recusaSolicitacaoAlterada(db::UpdateSQL& upd, const forms::Translator& textos,
                               std::function<void()> recusada);
// The same for a row of the attachment list.
void recusaAnexoAlterado(db::UpdateSQL& upd, const forms::Translator& textos);
