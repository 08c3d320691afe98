#pragma once

#include "framework/C_EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/forms/Controls.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "requisitions/AcompanhaSolicitacoes.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"

// The user purchase-requisition list: the requisitions of one company or of all of them in a
// period, filtered by situation and drawn in the colour of their situation. Its record set is
// the requisition record the detail window edits.
class TF_Solicitacao_Compra_Usuario : public TF_EntryGrid5 {
  public:
    TF_Solicitacao_Compra_Usuario();
    ~TF_Solicitacao_Compra_Usuario() override;

    // The configuration value UTILIZA_BAIXA_SOLICIT_COMPRA as read when the window was shown.
    db::Variant utiliza_baixa;

    // Queries come before the data sources that follow them.
    db::Query Q_Empresa{db::kDataBase};
    db::Query Q_Funcionario{db::kDataBase};
    forms::DataSource& DS_Empresa;

    forms::Panel& Panel_Filtro;
    forms::Label& lblEmpresa;
    forms::DBLookupComboBox& DBComboBoxEmpresa;
    forms::Label& lblPeriodo;
    forms::DateEdit& edtDataInicial;
    forms::Label& lblA;
    forms::DateEdit& edtDataFinal;
    forms::Label& lblSituacao;
    forms::CheckBox& ckbAguardandoAprovacao;
    forms::CheckBox& ckbAprovadas;
    forms::CheckBox& ckbNaoAprovado;
    forms::CheckBox& ckbEmCompra;
    forms::CheckBox& ckbCompradas;
    forms::CheckBox& ckbBaixadas;

    forms::Panel& cxGridPrincipal;
    forms::DataGrid& cxGridPrincipalDBTV;
    forms::GridColumn& cxGridPrincipalDBTVCODIGO_EMPRESA;
    forms::GridColumn& cxGridPrincipalDBTVDESCRICAO_ORIGIEM;
    forms::GridColumn& cxGridPrincipalDBTVTIPO;
    forms::GridColumn& cxGridPrincipalDBTVDATA;
    forms::GridColumn& cxGridPrincipalDBTVID_SOLICITACAO_COMPRA;
    forms::GridColumn& cxGridPrincipalDBTVANO_SOLICITACAO;
    forms::GridColumn& cxGridPrincipalDBTVNUMERO_SOLICITACAO;
    forms::GridColumn& cxGridPrincipalDBTVCODIGO_MATERIAL;
    forms::GridColumn& cxGridPrincipalDBTVMATERIAL;
    forms::GridColumn& cxGridPrincipalDBTVQUANTIDADE;
    forms::GridColumn& cxGridPrincipalDBTVFAMILIA;
    forms::GridColumn& cxGridPrincipalDBTVGRUPO;
    forms::GridColumn& cxGridPrincipalDBTVUNIDADE_MEDIDA;
    forms::GridColumn& cxGridPrincipalDBTVCODIGO_OBJETO_CUSTO_ORCAMENTO;
    forms::GridColumn& cxGridPrincipalDBTVCODIGO_EMPENHO;
    forms::GridColumn& cxGridPrincipalDBTVDATA_APROVACAO;
    forms::GridColumn& cxGridPrincipalDBTVAUTORIZANTE;
    forms::GridColumn& cxGridPrincipalDBTVDATA_BAIXA;
    forms::GridColumn& cxGridPrincipalDBTVAPROVADO;
    forms::GridColumn& cxGridPrincipalDBTVORDEM_COMPRA;
    forms::GridColumn& cxGridPrincipalDBTVNUMERO_PROCESSO;

    forms::SpeedButton& b_legenda;
    forms::MenuItem& ExecutarConsultaF91;
    forms::MenuItem& Legenda1;

    void FormCreate(forms::Form& sender) override;
    void FormShow(forms::Form& sender) override;
    void FormDestroy(forms::Form& sender) override;
    void B_LocalizaClick(forms::Control& sender) override;
    void B_AlteraClick(forms::Control& sender) override;
    void B_ExcluiClick(forms::Control& sender) override;
    void B_PrintClick(forms::Control& sender) override;
    void B_NovoClick(forms::Control& sender);
    void DBComboBoxEmpresaCloseUp(forms::Control& sender);
    void cxGridPrincipalDBTVDblClick(forms::Control& sender);
    void cxGridPrincipalDBTVCustomDrawCell(forms::DataGrid& sender, const forms::CellDraw& cell,
                                           forms::CellStyle& style);
    void b_legendaClick(forms::Control& sender);
    void Legenda1Click(forms::MenuItem& sender);

    // True when the newest entry of the material's blocking history (or, without history, the
    // material itself) says blocked; an unknown material is not blocked.
    bool Material_Bloqueado(double codigo_material);

    // This list's own detail window, created with the list.
    TF_Detalhe_Solicitacao_Compra_Usuario& Detalhe() const { return *detalhe_; }
    // How the open list follows other workstations' changes.
    AcompanhaSolicitacoes& Acompanhamento() const { return *acompanha_; }

    // The save rules of the record set: defaults and key of a new requisition, the checks and
    // derived values of every post, and the attachments that go with a deleted requisition.
    void MainTableAfterInsert(db::Dataset& dataset);
    void MainTableBeforePost(db::Dataset& dataset);
    void MainTableBeforeDelete(db::Dataset& dataset);
    // A requisition being changed takes the approval code stored meanwhile by the approver; a new
    // one starts every save attempt without a code, so that only a successful save decides it.
    void Atualiza_Aprovado();
    // ... and the process, approver and user columns stored meanwhile by purchasing.
    void Atualiza_Compra();

    // What the save's material steps read for the later ones.
    struct GrupoMaterial {
        std::string codigo_familia, familia, codigo_grupo, grupo;
    };
    struct LiberacaoCompra {
        long long confirma_compra = 0;
        db::Variant Data_Aprovacao;  // the server's clock
    };

  private:
    // The steps of MainTableBeforePost, in their order.
    void VerificaMaterialAlmoxarifado();
    void VerificaAlmoxarifadoEmpresa();
    void VerificaMaterialBloqueado();
    GrupoMaterial VerificaMaterialPermitido();
    void VerificaAplicacaoDireta();
    void UnidadePadrao();
    LiberacaoCompra VerificaLiberacaoCompra();
    void VerificaGrupoAtivo(const GrupoMaterial& grupo);
    void CodigoAprovacao(const LiberacaoCompra& liberacao);
    void ObjetoCustoDoFuncionario();
    void VerificaObjetoCustoUsuario();
    // The record's cost object is the one its warehouse gives a stock requisition.
    bool ObjetoCustoDoAlmoxarifado(const db::Variant& objeto);
    void VerificaQuantidade();
    void VerificaContaContabil();
    void ContaObjetoEstoque();
    void VerificaDatas();
    void VerificaContaInformada();
    void VerificaSolicitante();
    void VerificaEstoque();
    void ConfirmaPendencias();
    // Shows why the save is refused, moves the focus to `foco` (none: it stays) and abandons
    // the save silently.
    [[noreturn]] void recusaGravacao(forms::Control* foco, forms::MessageKind kind, const std::string& texto);
    // The saved row as the list shows it (view columns and descriptions), read inside the save
    // transaction once the change is applied; true after a delete leaves nothing to read.
    void AtualizaLinha(bool excluiu);
    db::Field& campo(std::string_view nome);
    bool atualizandoLinha_ = false;
    // The pending-purchases question was answered Yes; the save's next run goes past it.
    bool pendenciasConfirmadas_ = false;
    // A save or delete was refused because another user changed or deleted the requisition:
    // once the window is closed the list reads it again, so that it opens on the stored values.
    bool conflito_ = false;
    void releAposConflito();

    void buildFilterPanel();
    void buildGrid();
    forms::FormPtr<TF_Detalhe_Solicitacao_Compra_Usuario> detalhe_;
    std::unique_ptr<AcompanhaSolicitacoes> acompanha_;
};

// The list form most recently created by ex_solicitacao_compra_usuario.
extern TF_Solicitacao_Compra_Usuario* F_Solicitacao_Compra_Usuario;
