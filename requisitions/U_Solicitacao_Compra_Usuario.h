#pragma once

#include "framework/C_Form5.h"

// The user purchase-requisition list. For now it carries the behaviour of its base window only
// (the toolbar with "&Sair", Escape closes); the list itself comes with its own screen.
class TF_Solicitacao_Compra_Usuario : public TF_Single_Form5 {
  public:
    TF_Solicitacao_Compra_Usuario();
};

// The list form most recently created by ex_solicitacao_compra_usuario.
extern TF_Solicitacao_Compra_Usuario* F_Solicitacao_Compra_Usuario;
