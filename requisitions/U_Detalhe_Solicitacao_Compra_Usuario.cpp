#include "U_Detalhe_Solicitacao_Compra_Usuario.h"

TF_Detalhe_Solicitacao_Compra_Usuario* F_Detalhe_Solicitacao_Compra_Usuario = nullptr;

TF_Detalhe_Solicitacao_Compra_Usuario::TF_Detalhe_Solicitacao_Compra_Usuario()
    : Form("F_Detalhe_Solicitacao_Compra_Usuario") {
    setCaption("Detalhe Solicitação de Compra");
    setClientSize(867, 649);
    position = forms::FormPosition::ScreenCenter;
}

void TF_Detalhe_Solicitacao_Compra_Usuario::NovoRegistro(db::Query&) {}
void TF_Detalhe_Solicitacao_Compra_Usuario::AlteraRegistro(db::Query&) {}
void TF_Detalhe_Solicitacao_Compra_Usuario::ExcluiRegistro(db::Query&) {}
void TF_Detalhe_Solicitacao_Compra_Usuario::ConsultaRegistro(db::Query&) {}
