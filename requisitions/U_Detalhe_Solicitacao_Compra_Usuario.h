#pragma once

#include "framework/C_DetailGrid2.h"

// The window in which one requisition of the list is typed or changed. The list screen creates
// one instance and hands it its record set for every command; the commands, the save and the
// delete are those of the detail template.
class TF_Detalhe_Solicitacao_Compra_Usuario : public TF_DetailGrid2 {
  public:
    TF_Detalhe_Solicitacao_Compra_Usuario();
};

// The detail window of the open list screen, or null.
extern TF_Detalhe_Solicitacao_Compra_Usuario* F_Detalhe_Solicitacao_Compra_Usuario;
