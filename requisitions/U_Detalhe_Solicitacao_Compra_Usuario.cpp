#include "U_Detalhe_Solicitacao_Compra_Usuario.h"

TF_Detalhe_Solicitacao_Compra_Usuario* F_Detalhe_Solicitacao_Compra_Usuario = nullptr;

TF_Detalhe_Solicitacao_Compra_Usuario::TF_Detalhe_Solicitacao_Compra_Usuario()
    : TF_DetailGrid2("F_Detalhe_Solicitacao_Compra_Usuario") {
    setCaption("Detalhe Solicitação de Compra");
    setSize(867, 649);
}
