/*
 * The user's requisition list. A filter panel (company, period, situation boxes) supplies the
 * parameters of one query, and a read-only grid shows its rows with each text coloured by
 * situation. Creating, changing and deleting go through the detail window built in FormCreate.
 * After changes and deletes, the list is re-read if an update conflict was flagged, and after
 * every detail action a tracker is told the detail closed. FormCreate must run before FormShow and
 * the button handlers, since they use detalhe_ and acompanha_.
 */
#include "U_Solicitacao_Compra_Usuario.h"

#include <cmath>
#include <utility>

#include "framework/ToolbarFrame.h"
#include "lookup/U_Listagem5.h"
#include "platform/forms/Application.h"
#include "requisitions/RequisitionConflict.h"
#include "requisitions/RequisitionUpdates.h"
#include "requisitions/U_Solicitacao_Compra2_Novo_Legenda.h"
#include "session/SessionRoutines.h"

TF_Solicitacao_Compra_Usuario* F_Solicitacao_Compra_Usuario = nullptr;

namespace {

constexpr const char* kEmpresas[] = {
    "select /*PRG# 2076*/ * from(",
    "select codigo_empresa,",
    "'('||to_char(codigo_empresa,'09')||') '||razao_social razao_social",
    "from norva_fis.empresa",
    "where norva.permissao_empresa(empresa.codigo_empresa) = 1",
    "union all",
    "select 0, '<Todos>' from dual",
    ")order by razao_social",
};

// Cost object and employee of a login name, compared case-insensitively.
constexpr const char* kFuncionario[] = {
    "SELECT /*PRG# 2073*/ codigo_objeto_custo, codigo_funcionario",
    "FROM NORVA_RH.Funcionario",
    "WHERE UPPER(username) = UPPER(:username)",
};

// A requisition is listed when any of its situations is ticked; "open" means not written off
// when write-offs are in use.
constexpr const char* kLista[] = {
    "SELECT T.*",
    "FROM (",
    "SELECT /*PRG# 2076*/ S.*,",
    "EMP.RAZAO_SOCIAL,",
    "OC.descricao DESC_OBJETO_CUSTO_ORCAMENTO,",
    "E.DESCRICAO DESCRICAO_EMPENHO,",
    "FUNC.NOME NOME_FUNCIONARIO,",
    "ALM.NOME NOME_ALMOXARIFADO",
    "FROM NORVA_MAT.V_SOLICITACAO_COMPRA_USUARIO S,",
    "NORVA_FIS.EMPRESA EMP,",
    "NORVA_GER.OBJETO_CUSTO OC,",
    "NORVA_GER.EMPENHO E,",
    "NORVA_RH.FUNCIONARIO FUNC,",
    "NORVA_MAT.ALMOXARIFADO ALM",
    "WHERE S.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,S.CODIGO_EMPRESA,:CODIGO_EMPRESA)",
    "AND S.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA (+)",
    "AND S.CODIGO_OBJETO_CUSTO_ORCAMENTO = OC.codigo_objeto_custo(+)",
    "AND S.codigo_empenho = E.codigo_empenho (+)",
    "AND S.CODIGO_FUNCIONARIO = FUNC.CODIGO_FUNCIONARIO (+)",
    "AND S.CODIGO_ALMOXARIFADO = ALM.CODIGO_ALMOXARIFADO (+)",
    "/* filtro situacao */",
    "AND (",
    "((:AGUARDANDO = 'S')   AND (S.APROVADO = 'P')AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0))) OR",
    "((:APROVADA = 'S')     AND (S.APROVADO = 'S') AND (S.NUMERO_PROCESSO IS NULL OR S.NUMERO_PROCESSO = 0) AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0))) OR",
    "((:NAO_APROVADA = 'S') AND (S.APROVADO = 'N') AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0))) OR",
    "((:EM_COMPRA = 'S')    AND (S.NUMERO_PROCESSO IS NOT NULL AND S.NUMERO_PROCESSO <> 0) AND (S.ORDEM_COMPRA = 0) and (S.APROVADO <> 'N') AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0))) OR",
    "((:COMPRADA = 'S')     AND (S.ORDEM_COMPRA > 0)  AND ((:UTILIZA_BAIXA = 1 AND S.DATA_BAIXA IS NULL) OR (:UTILIZA_BAIXA = 0))) OR",
    "((:UTILIZA_BAIXA = 1) AND (:BAIXADA = 'S') AND (S.DATA_BAIXA IS NOT NULL))",
    ")",
    "AND  S.DATA BETWEEN trunc(:DATA_INICIAL) AND trunc(:DATA_FINAL) + 0.99999",
    ")T",
};

// The type of the material's latest block-history entry. When the material has no history, the
// second branch returns its own SITUACAO instead, so the two branches never both return rows for
// one material.
constexpr const char* kMaterialBloqueado[] = {
    "SELECT H.TIPO",
    "FROM NORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL H",
    "WHERE H.ID_HISTORICO_BLOQUEIO_MATERIAL = (SELECT MAX(H2.ID_HISTORICO_BLOQUEIO_MATERIAL)",
    "FROM NORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL H2",
    "WHERE H2.CODIGO_MATERIAL = :CODIGO_MATERIAL)",
    "UNION ALL",
    "SELECT M.SITUACAO TIPO",
    "FROM NORVA_MAT.MATERIAL M",
    "WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL",
    "AND NOT EXISTS (SELECT 1 FROM NORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL H3 WHERE H3.CODIGO_MATERIAL = :CODIGO_MATERIAL)",
};

// Appends the lines in order to the query's SQL text. Existing text is not cleared, so each query
// gets its lines once.
template <std::size_t N>
void setLines(db::Query& query, const char* const (&lines)[N]) {
    for (const char* line : lines) query.sql().add(line);
}

// Adds a label 16 pixels high to parent and returns it, so the constructor can bind its member
// reference in the initialiser list.
forms::Label& label(forms::Control& parent, const char* name, const char* caption, int left, int top,
                    int width) {
    auto& l = parent.add<forms::Label>(name);
    l.setCaption(caption);
    l.setBounds(left, top, width, 16);
    return l;
}

// Every situation box sits at top 76. Its font colour is also the text colour the grid uses for
// rows in that situation, so changing a colour here changes the list too.
forms::CheckBox& situationBox(forms::Control& parent, const char* name, const char* caption, bool checked,
                              forms::Color colour, int left, int width) {
    auto& box = parent.add<forms::CheckBox>(name);
    box.setCaption(caption);
    box.setChecked(checked);
    box.setFontColor(colour);
    box.setBounds(left, 76, width, 17);
    box.setTabStop(true);
    return box;
}

// The column name is the grid name followed by the field name. Headers are centred and cells
// read-only. Columns built with visible false are only read by the cell painter.
forms::GridColumn& gridColumn(forms::DataGrid& grid, const char* field, const char* caption, int width = 64,
                              bool visible = true) {
    forms::GridColumn& c = grid.addColumn(std::string("cxGridPrincipalDBTV") + field, caption, field, width);
    c.setHeaderAlignment(forms::Alignment::Center);
    c.setEditable(false);
    c.setVisible(visible);
    return c;
}

// "S" when the situation is asked for.
const char* yesNo(bool ticked) { return ticked ? "S" : "N"; }

// Null, or text that converts to an empty string.
bool textEmpty(const db::Variant& v) { return v.isNull() || v.asString().empty(); }
// False for null, non-numeric, zero or negative values. A process number of 7 is positive; 0 is
// not.
bool positive(const db::Variant& v) { return !v.isNull() && v.isNumeric() && v.asFloat() > 0; }

}  // namespace

// Members are initialised in declaration order, so Panel_Filtro and the grid are built before the
// labels, boxes and columns placed on them. The boxes ticked by default are Aguardando, Aprovadas
// and Em Compra.
TF_Solicitacao_Compra_Usuario::TF_Solicitacao_Compra_Usuario()
    : TF_EntryGrid5("F_Solicitacao_Compra_Usuario"),
      DS_Empresa(addComponent<forms::DataSource>("DS_Empresa", &Q_Empresa)),
      Panel_Filtro(add<forms::Panel>("Panel_Filtro")),
      lblEmpresa(label(Panel_Filtro, "lblEmpresa", "Empresa", 8, 6, 80)),
      DBComboBoxEmpresa(Panel_Filtro.add<forms::DBLookupComboBox>("DBComboBoxEmpresa")),
      lblPeriodo(label(Panel_Filtro, "lblPeriodo", "Período", 384, 6, 80)),
      edtDataInicial(Panel_Filtro.add<forms::DateEdit>("edtDataInicial")),
      lblA(label(Panel_Filtro, "lblA", "à", 484, 27, 12)),
      edtDataFinal(Panel_Filtro.add<forms::DateEdit>("edtDataFinal")),
      lblSituacao(label(Panel_Filtro, "lblSituacao", "Situação", 8, 56, 80)),
      ckbAguardandoAprovacao(situationBox(Panel_Filtro, "ckbAguardandoAprovacao", "Aguardando Aprovação",
                                          true, forms::Color::rgb(128, 0, 128), 8, 170)),
      ckbAprovadas(situationBox(Panel_Filtro, "ckbAprovadas", "Aprovadas", true, forms::Color::rgb(0, 128, 0),
                                186, 100)),
      ckbNaoAprovado(situationBox(Panel_Filtro, "ckbNaoAprovado", "Não Aprovadas", false,
                                  forms::Color::rgb(255, 0, 0), 294, 120)),
      ckbEmCompra(situationBox(Panel_Filtro, "ckbEmCompra", "Em Compra", true, forms::Color::rgb(0, 0, 255),
                               422, 100)),
      ckbCompradas(
          situationBox(Panel_Filtro, "ckbCompradas", "Compradas", false, forms::colors::Black, 530, 100)),
      ckbBaixadas(situationBox(Panel_Filtro, "ckbBaixadas", "Baixadas", false,
                               forms::Color::rgb(128, 128, 128), 638, 100)),
      cxGridPrincipal(add<forms::Panel>("cxGridPrincipal")),
      cxGridPrincipalDBTV(
          cxGridPrincipal.add<forms::DataGrid>("cxGridPrincipalDBTV", forms::ControlKind::GridView)),
      cxGridPrincipalDBTVCODIGO_EMPRESA(gridColumn(cxGridPrincipalDBTV, "CODIGO_EMPRESA", "Empresa")),
      cxGridPrincipalDBTVDESCRICAO_ORIGIEM(
          gridColumn(cxGridPrincipalDBTV, "DESCRICAO_ORIGIEM", "Origem", 140)),
      cxGridPrincipalDBTVTIPO(gridColumn(cxGridPrincipalDBTV, "TIPO", "Tipo", 27)),
      cxGridPrincipalDBTVDATA(gridColumn(cxGridPrincipalDBTV, "DATA", "Data", 130)),
      cxGridPrincipalDBTVID_SOLICITACAO_COMPRA(
          gridColumn(cxGridPrincipalDBTV, "ID_SOLICITACAO_COMPRA", "Chave", 46)),
      cxGridPrincipalDBTVANO_SOLICITACAO(gridColumn(cxGridPrincipalDBTV, "ANO_SOLICITACAO", "Ano", 35)),
      cxGridPrincipalDBTVNUMERO_SOLICITACAO(
          gridColumn(cxGridPrincipalDBTV, "NUMERO_SOLICITACAO", "Nº Solicitação", 94)),
      cxGridPrincipalDBTVCODIGO_MATERIAL(gridColumn(cxGridPrincipalDBTV, "CODIGO_MATERIAL", "Código", 57)),
      cxGridPrincipalDBTVMATERIAL(gridColumn(cxGridPrincipalDBTV, "MATERIAL", "Material", 306)),
      cxGridPrincipalDBTVQUANTIDADE(gridColumn(cxGridPrincipalDBTV, "QUANTIDADE", "Quantidade", 76)),
      cxGridPrincipalDBTVFAMILIA(gridColumn(cxGridPrincipalDBTV, "FAMILIA", "Família", 177)),
      cxGridPrincipalDBTVGRUPO(gridColumn(cxGridPrincipalDBTV, "GRUPO", "Grupo", 175)),
      cxGridPrincipalDBTVUNIDADE_MEDIDA(gridColumn(cxGridPrincipalDBTV, "UNIDADE_MEDIDA", "Und.", 80)),
      cxGridPrincipalDBTVCODIGO_OBJETO_CUSTO_ORCAMENTO(
          gridColumn(cxGridPrincipalDBTV, "CODIGO_OBJETO_CUSTO_ORCAMENTO", "Obj. de Custo", 100)),
      cxGridPrincipalDBTVCODIGO_EMPENHO(gridColumn(cxGridPrincipalDBTV, "CODIGO_EMPENHO", "Empenho", 100)),
      cxGridPrincipalDBTVDATA_APROVACAO(
          gridColumn(cxGridPrincipalDBTV, "DATA_APROVACAO", "Data Aprovação", 90)),
      cxGridPrincipalDBTVAUTORIZANTE(
          gridColumn(cxGridPrincipalDBTV, "AUTORIZANTE", "Usuário Aprovação", 110)),
      cxGridPrincipalDBTVDATA_BAIXA(gridColumn(cxGridPrincipalDBTV, "DATA_BAIXA", "", 64, false)),
      cxGridPrincipalDBTVAPROVADO(gridColumn(cxGridPrincipalDBTV, "APROVADO", "", 64, false)),
      cxGridPrincipalDBTVORDEM_COMPRA(gridColumn(cxGridPrincipalDBTV, "ORDEM_COMPRA", "", 64, false)),
      cxGridPrincipalDBTVNUMERO_PROCESSO(gridColumn(cxGridPrincipalDBTV, "NUMERO_PROCESSO", "", 64, false)),
      b_legenda(framework::addToolButton(ToolBar1, "b_legenda", "&Legenda", "Legenda das cores")),
      ExecutarConsultaF91(PopupMenu1.insert(N2, "ExecutarConsultaF91", "Executar Consulta",
                                            {forms::vk::F9, forms::NoModifier})),
      Legenda1(PopupMenu1.add("Legenda1", "Legenda", {'L', forms::Ctrl})) {
    setCaption("Solicitação de Compra Usuário");
    setClientSize(1046, 600);
    // Listing printout used by the inherited print path.
    printList = ImprimeListagem;
    // The list query and its update object are set up before any parameter is bound in
    // B_LocalizaClick.
    setLines(MainTable, kLista);
    preencheUPD_MainTable(UPD_MainTable);
    setLines(Q_Empresa, kEmpresas);
    setLines(Q_Funcionario, kFuncionario);
    // The employee query starts with an empty user name bound.
    Q_Funcionario.paramByName("username") = db::Variant(std::string());

    // The inherited search button is hidden and disabled; searches run through B_Localiza.
    B_Pesquisa_Principal.setEnabled(false);
    B_Pesquisa_Principal.setVisible(false);

    buildFilterPanel();
    buildGrid();

    // Dataset events, toolbar buttons and the menu item are routed to this window's handlers. The
    // Legenda menu item and the toolbar button share one command.
    MainTable.afterInsert = [this](db::Dataset& d) { MainTableAfterInsert(d); };
    MainTable.beforePost = [this](db::Dataset& d) { MainTableBeforePost(d); };
    MainTable.beforeDelete = [this](db::Dataset& d) { MainTableBeforeDelete(d); };
    B_Novo.onClick = [this](forms::Control& s) { B_NovoClick(s); };
    b_legenda.onClick = [this](forms::Control& s) { b_legendaClick(s); };
    Legenda1.onClick = [this](forms::MenuItem& s) { Legenda1Click(s); };
    Legenda1.setCommand(&b_legenda);
}

// Detaches the company data source from Q_Empresa, so the source no longer refers to the query
// while the window is taken apart.
TF_Solicitacao_Compra_Usuario::~TF_Solicitacao_Compra_Usuario() { DS_Empresa.setDataset(nullptr); }

// The filter strip is 104 high at the top. The combo shows RAZAO_SOCIAL and keys on CODIGO_EMPRESA
// from Q_Empresa. Closing its drop-down re-reads the list at once.
void TF_Solicitacao_Compra_Usuario::buildFilterPanel() {
    Panel_Filtro.setAlign(forms::Align::Top);
    Panel_Filtro.setHeight(104);
    DBComboBoxEmpresa.setBounds(8, 24, 360, 21);
    DBComboBoxEmpresa.setList(&DS_Empresa, "CODIGO_EMPRESA", "RAZAO_SOCIAL");
    DBComboBoxEmpresa.setTabStop(true);
    DBComboBoxEmpresa.onCloseUp = [this](forms::Control& s) { DBComboBoxEmpresaCloseUp(s); };
    edtDataInicial.setBounds(384, 24, 94, 21);
    edtDataFinal.setBounds(498, 24, 94, 21);
    for (forms::DateEdit* date : {&edtDataInicial, &edtDataFinal}) date->setTabStop(true);
}

// The grid fills the client area, is bound to the main table's data source and never edits. It
// uses PopupMenu1, which holds the F9 search and Ctrl+L legend items.
void TF_Solicitacao_Compra_Usuario::buildGrid() {
    cxGridPrincipal.setAlign(forms::Align::Client);
    forms::DataGrid& grid = cxGridPrincipalDBTV;
    grid.setAlign(forms::Align::Client);
    grid.bind(&DS_MainTable);
    grid.setEditing(false);
    grid.setSortable(true);  // the rows come unordered; a header click sorts them
    grid.setTabStop(true);
    grid.setPopupMenu(&PopupMenu1);
    // The "Windows Standard" style sheet.
    forms::GridStyles styles = grid.styles();
    styles.content = {forms::colors::Black, forms::colors::White, {}};
    styles.contentEven = forms::CellStyle{forms::colors::Black, forms::Color::rgb(241, 240, 237), {}};
    styles.contentOdd = styles.content;
    styles.selection = {forms::colors::White, forms::Color::rgb(10, 36, 106), {}};
    styles.header = {forms::colors::Black, forms::Color::rgb(222, 222, 188), {}};
    styles.footer = {forms::colors::Black, forms::Color::rgb(212, 208, 200), {}};
    styles.contentFontName = "Verdana";
    styles.contentFontPoints = 8;
    grid.setStyles(std::move(styles));
    // Each cell's text colour is chosen from its row's hidden situation columns.
    grid.onCustomDrawCell = [this](forms::DataGrid& g, const forms::CellDraw& cell, forms::CellStyle& style) {
        cxGridPrincipalDBTVCustomDrawCell(g, cell, style);
    };
    grid.onDblClick = [this](forms::Control& s) { cxGridPrincipalDBTVDblClick(s); };
}

// The base window is created first. Then the detail window is made with this list as its owner,
// and the global pointer is aimed at it.
void TF_Solicitacao_Compra_Usuario::FormCreate(forms::Form& sender) {
    TF_EntryGrid5::FormCreate(sender);
    detalhe_ = forms::createForm<TF_Detalhe_Solicitacao_Compra_Usuario>(*this);
    F_Detalhe_Solicitacao_Compra_Usuario = detalhe_.get();
    // After the window's own commit work, the saved row is read back as the list shows it.
    registraTextosConflito(siLang_F_EntryGrid5);
    AcompanhaSolicitacoes::registraTextos(siLang_F_EntryGrid5);
    acompanha_ = std::make_unique<AcompanhaSolicitacoes>(*this);
    // A refused update only raises conflito_. releAposConflito consumes it after a change or
    // delete ends.
    recusaSolicitacaoAlterada(UPD_MainTable, siLang_F_EntryGrid5, [this] { conflito_ = true; });
    // Wraps the detail window's existing commit handler: that handler runs first, then the list
    // row is refreshed, and excluiu tells whether the record was deleted.
    detalhe_->OnCommit = [this, proprio = detalhe_->OnCommit](bool excluiu) {
        if (proprio) proprio(excluiu);
        AtualizaLinha(excluiu);
    };
}

// The tracker goes first, while the base teardown still has a live window. The global pointer is
// cleared only if it still refers to this window's detail, so a pointer set elsewhere is left
// alone.
void TF_Solicitacao_Compra_Usuario::FormDestroy(forms::Form& sender) {
    acompanha_.reset();
    TF_EntryGrid5::FormDestroy(sender);
    if (F_Detalhe_Solicitacao_Compra_Usuario == detalhe_.get())
        F_Detalhe_Solicitacao_Compra_Usuario = nullptr;
    detalhe_.reset();
}

// Every show reopens the company list and selects the current company. It resets the period, reads
// the write-off setting and then runs a search, so any filters from the last show are replaced.
void TF_Solicitacao_Compra_Usuario::FormShow(forms::Form& sender) {
    TF_EntryGrid5::FormShow(sender);
    Q_Empresa.close();
    Q_Empresa.open();
    DBComboBoxEmpresa.setKeyValue(EmpresaAtual());
    // Server time is floored to whole days. If the server reads day N plus 0.6, the period runs
    // from day N minus 365 to day N.
    const db::DateTime today(std::floor(DataHoraServidor().days()));
    edtDataInicial.setDate(db::DateTime(today.days() - 365));
    edtDataFinal.setDate(today);
    utiliza_baixa = ValorConfiguracao("Utiliza_Baixa_Solicit_Compra");
    // The Baixadas box is shown and enabled only when the setting is exactly 1.
    const bool baixa = !utiliza_baixa.isNull() && utiliza_baixa.isNumeric() && utiliza_baixa.asFloat() == 1;
    ckbBaixadas.setVisible(baixa);
    ckbBaixadas.setEnabled(baixa);
    // The first search runs here, after the setting is known, because both the BAIXADA and
    // UTILIZA_BAIXA parameters depend on it.
    B_LocalizaClick(B_Localiza);
    const db::Variant unificado = ValorConfiguracao("plano_contas_unificado");
    const bool contaContabil = !unificado.isNull() && unificado.isNumeric() && unificado.asFloat() == 1;
    // With the unified chart of accounts (setting 1), the account column is titled "Conta
    // Contábil".
    cxGridPrincipalDBTVCODIGO_EMPENHO.setCaption(contaContabil ? "Conta Contábil" : "Empenho");
    // Tracking starts only after the first list is open.
    acompanha_->inicia();
}

// The inherited search step runs first.
void TF_Solicitacao_Compra_Usuario::B_LocalizaClick(forms::Control& sender) {
    TF_EntryGrid5::B_LocalizaClick(sender);
    // A period that is not a date fails here, before the last list is closed.
    auto dateOnly = [](const std::optional<db::DateTime>& d) {
        // Flooring drops the time of day. An empty date gives null, and a BETWEEN against a null
        // bound matches no rows, so the list comes back empty.
        return d ? db::Variant(db::DateTime(std::floor(d->days()))) : db::Variant();
    };
    const db::Variant dataInicial = dateOnly(edtDataInicial.date());
    const db::Variant dataFinal = dateOnly(edtDataFinal.date());
    forms::BusyCursor busy;
    MainTable.close();
    // The company comes from Q_Empresa's current row.
    MainTable.paramByName("CODIGO_EMPRESA") = Q_Empresa.fieldByName("CODIGO_EMPRESA").value();
    MainTable.paramByName("AGUARDANDO") = yesNo(ckbAguardandoAprovacao.checked());
    MainTable.paramByName("APROVADA") = yesNo(ckbAprovadas.checked());
    MainTable.paramByName("NAO_APROVADA") = yesNo(ckbNaoAprovado.checked());
    MainTable.paramByName("EM_COMPRA") = yesNo(ckbEmCompra.checked());
    MainTable.paramByName("COMPRADA") = yesNo(ckbCompradas.checked());
    // Written-off rows are asked for only when the box is visible, which means write-offs are in
    // use, and ticked.
    MainTable.paramByName("BAIXADA") = yesNo(ckbBaixadas.visible() && ckbBaixadas.checked());
    // A null setting is sent as 0. The query reads 1 as write-offs in use and 0 as not in use.
    // With any other value no situation clause can match, so no rows are listed.
    MainTable.paramByName("UTILIZA_BAIXA") =
        db::Variant(utiliza_baixa.isNull() ? 0LL : utiliza_baixa.asInteger());
    MainTable.paramByName("DATA_INICIAL") = dataInicial;
    // The query adds 0.99999 of a day to the final date, so rows up to 23:59:59 of that day are
    // included.
    MainTable.paramByName("DATA_FINAL") = dataFinal;
    MainTable.open();
}

// The period and situations stay those of the last search, whatever the boxes show now.
void TF_Solicitacao_Compra_Usuario::DBComboBoxEmpresaCloseUp(forms::Control&) {
    forms::BusyCursor busy;
    MainTable.close();
    const db::Variant key = DBComboBoxEmpresa.keyValue();
    // Nothing chosen becomes 0, which the query reads as all companies.
    MainTable.paramByName("CODIGO_EMPRESA") = key.isNull() ? db::Variant(0LL) : key;
    MainTable.open();
}

// The tracker is told the detail closed once NovoRegistro returns.
void TF_Solicitacao_Compra_Usuario::B_NovoClick(forms::Control&) {
    detalhe_->NovoRegistro(MainTable);
    acompanha_->detalheFechado();
}

// releAposConflito runs whether the change succeeds or throws. The rethrow keeps the original
// error for the caller.
void TF_Solicitacao_Compra_Usuario::B_AlteraClick(forms::Control& sender) {
    TF_EntryGrid5::B_AlteraClick(sender);
    try {
        detalhe_->AlteraRegistro(MainTable);
    } catch (...) {
        releAposConflito();
        throw;
    }
    releAposConflito();
    acompanha_->detalheFechado();
}

// Same pattern as B_AlteraClick, for deleting.
void TF_Solicitacao_Compra_Usuario::B_ExcluiClick(forms::Control& sender) {
    TF_EntryGrid5::B_ExcluiClick(sender);
    try {
        detalhe_->ExcluiRegistro(MainTable);
    } catch (...) {
        releAposConflito();
        throw;
    }
    releAposConflito();
    acompanha_->detalheFechado();
}

// The list as the last search left it, read again, on the same requisition while it is stored.
void TF_Solicitacao_Compra_Usuario::releAposConflito() {
    // exchange clears the flag before any check, so one conflict leads to at most one re-read.
    if (!std::exchange(conflito_, false)) return;
    // The list is left alone while closed, being edited or holding updates not yet applied.
    if (!MainTable.active() || MainTable.editing() || MainTable.updatesPending()) return;
    // The number is read before close, because the current row is lost when the table reopens.
    const db::Variant numero = MainTable.fieldByName("NUMERO_SOLICITACAO").value();
    forms::BusyCursor busy;
    MainTable.close();
    MainTable.open();
    MainTable.locate("NUMERO_SOLICITACAO", numero);
}

// A disabled "Altera" (an empty list) opens nothing.
void TF_Solicitacao_Compra_Usuario::cxGridPrincipalDBTVDblClick(forms::Control&) {
    // Double-clicking does what the Altera button does, and only when that button is enabled.
    if (B_Altera.enabled()) B_Altera.click();
}

void TF_Solicitacao_Compra_Usuario::B_PrintClick(forms::Control& sender) {
    // The inherited print step prints the grid cxGridTV points to, so it is set first.
    cxGridTV = &cxGridPrincipalDBTV;
    TF_EntryGrid5::B_PrintClick(sender);
}

// The first rule that applies gives the text colour, taken from the situation's check box.
void TF_Solicitacao_Compra_Usuario::cxGridPrincipalDBTVCustomDrawCell(forms::DataGrid&,
                                                                      const forms::CellDraw& cell,
                                                                      forms::CellStyle& style) {
    // Selected cells keep the selection style. Example: APROVADO 'S', process 7, purchase order 0,
    // no write-off date. That row fails the first four rules, has a positive process and a
    // non-positive order, and so gets the Em Compra blue.
    if (cell.selected) return;
    const db::Variant aprovado = cell.valueOf(cxGridPrincipalDBTVAPROVADO);
    const db::Variant processo = cell.valueOf(cxGridPrincipalDBTVNUMERO_PROCESSO);
    const std::string codigo = aprovado.isNull() ? std::string() : aprovado.asString();
    // The write-off colour applies only while write-offs are in use, and it wins over every other
    // rule.
    if (ckbBaixadas.visible() && !textEmpty(cell.valueOf(cxGridPrincipalDBTVDATA_BAIXA)))
        style.text = ckbBaixadas.fontColor();
    else if (codigo == "N")
        style.text = ckbNaoAprovado.fontColor();
    else if (codigo == "S" && textEmpty(processo))
        style.text = ckbAprovadas.fontColor();
    else if (codigo == "P")
        style.text = ckbAguardandoAprovacao.fontColor();
    else if (positive(processo))
        style.text = positive(cell.valueOf(cxGridPrincipalDBTVORDEM_COMPRA)) ? ckbCompradas.fontColor()
                                                                             : ckbEmCompra.fontColor();
}

// The legend is shown modally, so this handler returns only after it closes.
void TF_Solicitacao_Compra_Usuario::b_legendaClick(forms::Control&) {
    auto legenda = forms::createForm<TF_Solicitacao_Compra2_Novo_Legenda>();
    legenda->showModal();
}

// The menu item goes through the button, so both run the same code.
void TF_Solicitacao_Compra_Usuario::Legenda1Click(forms::MenuItem&) { b_legenda.click(); }

// True only when the returned TIPO is "B". An unknown material gives no row and false.
bool TF_Solicitacao_Compra_Usuario::Material_Bloqueado(double codigo_material) {
    db::Query query(db::kDataBase);
    setLines(query, kMaterialBloqueado);
    query.paramByName("CODIGO_MATERIAL") = codigo_material;
    query.open();
    if (query.isEmpty()) return false;
    const db::Variant tipo = query.fieldByName("TIPO").value();
    return !tipo.isNull() && tipo.asString() == "B";
}
