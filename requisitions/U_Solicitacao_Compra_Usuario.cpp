#include "U_Solicitacao_Compra_Usuario.h"

TF_Solicitacao_Compra_Usuario* F_Solicitacao_Compra_Usuario = nullptr;

TF_Solicitacao_Compra_Usuario::TF_Solicitacao_Compra_Usuario() : TF_Single_Form5("F_Solicitacao_Compra_Usuario") {
    setCaption("Solicitação de Compra Usuário");
}
