#pragma once

#include "platform/db/Query.h"
#include "platform/forms/Form.h"

// The window in which one requisition of the list is typed or changed. The list screen creates
// one instance and hands it its record set for every command. Editing is not offered yet: the
// commands leave the list's record untouched.
class TF_Detalhe_Solicitacao_Compra_Usuario : public forms::Form {
  public:
    TF_Detalhe_Solicitacao_Compra_Usuario();

    void NovoRegistro(db::Query& MTable);
    void AlteraRegistro(db::Query& MTable);
    void ExcluiRegistro(db::Query& MTable);
    void ConsultaRegistro(db::Query& MTable);
};

// The detail window of the open list screen, or null.
extern TF_Detalhe_Solicitacao_Compra_Usuario* F_Detalhe_Solicitacao_Compra_Usuario;
