#pragma once

#include <cstdint>
#include <optional>

#include "framework/C_DetailGrid2.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/forms/Controls.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/DataSource.h"
#include "platform/forms/Grid.h"

class TF_Solicitacao_Compra_Usuario;

// The window in which one requisition of the list is typed or changed. Every data control is
// bound to the list's data source, so what the user types lands in the list's current record;
// saving is the detail template's. The list that creates the window is given to it and outlives
// it.
class TF_Detalhe_Solicitacao_Compra_Usuario : public TF_DetailGrid2 {
  public:
    explicit TF_Detalhe_Solicitacao_Compra_Usuario(TF_Solicitacao_Compra_Usuario& lista);
    ~TF_Detalhe_Solicitacao_Compra_Usuario() override;

    // Window height with the classification group; without it, less the group's height.
    static constexpr int kAltura = 660;

    // Read from the configuration row each time the window opens.
    int plano_contas_unificado = 0;
    int Utiliza_Baixa_Solicit_Compra = 0;

    // The material field's queries.
    db::Query q_validacao{db::kDataBase};
    db::Query Q_Checagem{db::kDataBase};
    db::Query Q_Pesquisa_Material{db::kDataBase};
    db::Query Q_Lead_Time{db::kDataBase};
    // The accounts valid for a group and a company; each use first sets the form it needs.
    db::Query Q_Verifica_conta_contabil{db::kDataBase};
    // The cost-centre facts of the last account given to verifica_conta_contabil.
    db::Query Q_ContaContabil{db::kDataBase};
    // The cost object a group pairs with a commitment; the group's own commitment.
    db::Query Q_Checagem3{db::kDataBase};
    db::Query Q_Checagem2{db::kDataBase};

    // The next requisition number, for the list's new-record defaults.
    db::Query Q_Numero_Solicitacao{db::kDataBase};

    // The requisition's attachments; queries come before the data sources that follow them.
    // Listed without the files' bytes: a file is read when it is opened.
    db::UpdateSQL UPD_Anexos;
    db::Query Q_Anexos{db::kDataBase};
    forms::DataSource& DS_Anexos;

    // Header.
    forms::Panel& Panel1;
    forms::Label& lblTipo;
    forms::DBRadioGroup& DBRadioGroupTipo;
    forms::Label& lblEmpresa;
    forms::DBEdit& DBEdit1;
    forms::SpeedButton& b_Empresa;
    forms::DBText& DBTxtEmpresa;
    forms::Label& lblSolicitacao;
    forms::DBEdit& DBEdit8;
    forms::DBEdit& DBEdit7;
    forms::Label& lblData;
    forms::DBDateEdit& DBDateEditData;

    forms::PageControl& PageControl1;
    forms::TabSheet& TabSheet1;
    forms::TabSheet& Anexos;

    // Page "Geral", in tab order.
    forms::Label& lblAlmoxarifado;
    forms::DBEdit& DBEdit13;
    forms::SpeedButton& B_Almoxarifado;
    forms::DBText& DBTxtAlmoxarifado;
    forms::Label& lblMaterial;
    forms::DBEdit& DBEdit2;
    forms::SpeedButton& SpeedButton6;
    forms::DBText& DBTxtMaterial;
    forms::Label& lblFamilia;
    forms::DBText& DBText2;
    forms::Label& lblGrupo;
    forms::DBText& DBText3;
    forms::Label& lblObservacao;
    forms::DBMemo& DBMemo1;
    forms::Label& lblMarca;
    forms::DBEdit& DBEdit5;
    forms::Label& lblQtde;
    forms::DBEdit& DBEdit3;
    forms::DBText& DBTxtQuantidade;
    forms::Label& lblPrevisao;
    forms::DBDateEdit& DBDateEditPrevisao;
    forms::Label& lblSolicitante;
    forms::DBEdit& DBEdit11;
    forms::SpeedButton& b_usuario;
    forms::DBText& DBTxtSolicitante;
    forms::Label& lblOrdemServico;
    forms::DBEdit& edtOrdemServico;
    forms::SpeedButton& btnOrdemServico;
    forms::Label& txtOrdemServico;
    forms::Label& lblUsoInterno;
    forms::DBMemo& DBMemo2;
    forms::DBCheckBox& DBCheckBox1;
    forms::GroupBox& GroupBox1;
    forms::Label& Label15;
    forms::DBEdit& DBEdit14;
    forms::SpeedButton& SpeedButton5;
    forms::DBText& DBText1;
    forms::Label& Label14;
    forms::DBEdit& DBEdit12;
    forms::SpeedButton& SpeedButton4;
    forms::DBText& DBText4;

    // The read-only stock panel beside the fields.
    forms::GroupBox& GroupBox2;  // "Estoque"
    forms::Label& lblAtual;
    forms::Label& stEstoqueInicial;
    forms::Label& lblMinimo;
    forms::Label& stEstoqueMinimo;
    forms::Label& lblMaximo;
    forms::Label& stEstoqueMaximo;
    forms::GroupBox& GroupBox3;  // "Consumo"
    forms::Label& lblMesAtual;
    forms::Label& stConsumoAtual;
    forms::Label& lblMesAnterior;
    forms::Label& stConsumoAnterior;
    forms::Label& lblConsumoMedio;
    forms::Label& stConsumoTrimestral;
    forms::GroupBox& GroupBox4;
    forms::Label& lblSolicitacoesPendentes;
    forms::Label& stSolicitacoesPendentes;
    forms::SpeedButton& B_SolicitacoesPendentes;
    forms::Label& lblOrdensPendentes;
    forms::Label& stOrdensPendentes;
    forms::Label& lblPrecoUltimaCompra;
    forms::Label& stPrecoUltimaCompra;

    // Page "Anexos".
    forms::Panel& Panel2;
    forms::SpeedButton& B_AdicionaAnexo;
    forms::SpeedButton& B_ExcluiAnexo;
    forms::SpeedButton& B_VisualizaAnexo;
    forms::Panel& cxGridAnexos;
    forms::DataGrid& cxGridAnexosDBTV;
    // The grid's menu entry that opens the file (after the inherited Adiciona, Modifica, Exclui).
    forms::MenuItem* VisualizaAnexo1 = nullptr;

    // Largest file that can be attached; larger ones are refused with a message.
    static constexpr std::uintmax_t kTamanhoMaximoAnexo = 32u * 1024 * 1024;

    void FormShow(forms::Form& sender) override;
    void FormClose(forms::Form& sender, forms::CloseAction& action) override;
    void B_NovoClick(forms::Control& sender) override;
    void DBRadioGroupTipoClick(forms::Control& sender);
    // Refuses "Estoque" for a direct-application material that is not a service: the type goes
    // back to "Aplicação Direta" and the action ends.
    void VerificaAplicacaoDireta();
    void DBEdit1Exit(forms::Control& sender);
    void b_EmpresaClick(forms::Control& sender);
    void DBEdit13Exit(forms::Control& sender);
    void B_AlmoxarifadoClick(forms::Control& sender);
    void DBEdit11Exit(forms::Control& sender);
    void b_usuarioClick(forms::Control& sender);
    // F3 in a code edit clicks its search button when the button is enabled.
    void DBEdit1KeyDown(forms::Control& sender, forms::KeyStroke& key);
    void DBEdit13KeyDown(forms::Control& sender, forms::KeyStroke& key);
    void DBEdit11KeyDown(forms::Control& sender, forms::KeyStroke& key);

    // The material field: its check, its search (also F3) and the stock panel's button.
    void DBEdit2Exit(forms::Control& sender);
    void DBEdit2KeyDown(forms::Control& sender, forms::KeyStroke& key);
    void SpeedButton6Click(forms::Control& sender);
    void B_SolicitacoesPendentesClick(forms::Control& sender);
    // Fills the stock panel for the material (0 or less: nine zeros, no statement); run by the
    // opening and by the material check.
    void AtualizaPainelMaterial(double codigo_material);

    // Account and cost object of the classification group.
    void HabilitaEmpenho();
    // Applies the account's cost-centre rules to the cost-object field.
    void verifica_conta_contabil(double codigo_empenho);
    void DBEdit14Exit(forms::Control& sender);
    void DBEdit14KeyDown(forms::Control& sender, forms::KeyStroke& key);
    void SpeedButton5Click(forms::Control& sender);
    void DBEdit12Exit(forms::Control& sender);
    void DBEdit12KeyDown(forms::Control& sender, forms::KeyStroke& key);
    void SpeedButton4Click(forms::Control& sender);

    // Other callers' entry: a new requisition of MTable already holding the material, quantity,
    // cost object and requester, with names and the group's account filled; shows the window and
    // returns when it closes. Refused, before anything changes, to a user who may not insert.
    void CriaSolicitacao(db::Query& MTable, double CodigoMaterial, double Quantidade,
                         double CodigoObjetoCusto, double CodigoSolicitante);
    // Inserts the new record; the one CriaSolicitacao asked for is filled right after.
    void Novo() override;
    // The service-order field: search (also F3) and check.
    void btnOrdemServicoClick(forms::Control& sender);
    void edtOrdemServicoExit(forms::Control& sender);
    void edtOrdemServicoKeyDown(forms::Control& sender, forms::KeyStroke& key);
    // The page "Anexos": add a file (the requisition is saved first), delete one, open one;
    // each post or delete in the grid is written at once.
    void B_AdicionaAnexoClick(forms::Control& sender);
    void B_ExcluiAnexoClick(forms::Control& sender);
    void B_VisualizaAnexoClick(forms::Control& sender);
    void Q_AnexosAfterPost(db::Dataset& dataset);
    void Q_AnexosAfterDelete(db::Dataset& dataset);

  private:
    struct Criacao {
        double material, quantidade, objetoCusto, solicitante;
    };
    // The values of the record CriaSolicitacao starts.
    void PreencheCriacao(const Criacao& c);
    // The account of a new record: the one its group pairs with the current account, else the
    // group's own (empty when it has none).
    void ContaDoGrupo();
    void buildOrdemServico();
    // A column's value as a number; Null is 0.
    static double ValorOuZero(const db::Variant& valor);
    // The account that follows an accepted material, from the stock row's family and group.
    void ContaPadrao(const db::Variant& familia, const db::Variant& grupo);
    // The delivery date of a new requisition from the material's lead time.
    void PrevisaoPeloLeadTime();

    db::Query& tabela() const;
    db::Field& campo(std::string_view nome) const;
    // The locks of a stored record (a change, or a look in the Browse state): key and type fixed,
    // the material of a requisition in purchase, the company under replication, and an approved
    // requisition read-only.
    void BloqueiosRegistroGravado(db::DatasetState estado);
    // Classification group, its label and the window height for the type item given.
    void AjustaClassificacao(int itemIndex);
    // The service-order field is offered to direct-application requisitions only.
    void DisponibilidadeOrdemServico();
    // The attachments of the record's year and number.
    void AbreAnexos();
    // Tells why a field is refused, gives it the focus back and ends the action silently.
    [[noreturn]] void recusa(forms::Control& campo, forms::MessageKind kind, const std::string& texto);
    // Opens the search dialog; null when the user cancelled.
    db::Variant pesquisa(const std::string& sql);
    void teclaPesquisa(forms::KeyStroke& key, forms::SpeedButton& botao);
    void buildHeader();
    void buildGeral();
    void buildClassificacao();
    void buildEstoque();
    void buildAnexos();
    // The attachment grid's statements, handlers and menu.
    void buildAnexosComandos();
    // A row of the attachment list being typed is written before the list is read again.
    void GravaAnexoPendente();
    // Adds the file chosen; the id of the row written, or 0 when nothing was written.
    long long InsereAnexo();
    void buildConta();
    // Shows why the account or cost object is refused and moves the focus to `foco` without
    // running the check of the field being left again.
    [[noreturn]] void recusaConta(forms::Control& foco, forms::MessageKind kind, const std::string& texto);

    TF_Solicitacao_Compra_Usuario& lista_;
    // While the window opens a new requisition, a refused default does not end the opening.
    bool abrindo_ = false;
    // The record is approved: the window is read-only.
    bool aprovado_ = false;
    // Set by CriaSolicitacao until its record is inserted.
    std::optional<Criacao> criacao_;
};

// The detail window of the list screen most recently created, or null.
extern TF_Detalhe_Solicitacao_Compra_Usuario* F_Detalhe_Solicitacao_Compra_Usuario;
