#pragma once

#include "platform/db/UpdateSQL.h"

// The three statements with which the list's record set writes a requisition: every column of
// the record in table order; the change and the delete select the row by its key as read; the
// approval date is written by the insert only, so a change keeps the one stored. The change
// writes only over the row as the window read it (RequisitionConflict.h).
void preencheUPD_MainTable(db::UpdateSQL& upd);
