#include "framework/C_Consult_Form5.h"

#include "platform/db/Query.h"
#include "platform/forms/Application.h"

namespace {

constexpr const char* kWhereMarker = "/* Clausula WHERE */";
constexpr const char* kOrderMarker = "/* Clausula ORDER BY */";

std::string quotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

TF_Consult_Form5::TF_Consult_Form5(std::string name)
    : TF_Single_Form5(std::move(name)),
      ToolButton1(ToolBar1.add<forms::Bevel>("ToolButton1")),
      B_Localiza(framework::addToolButton(ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro")),
      b_detalhe(framework::addToolButton(ToolBar1, "b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado")),
      b_imprime(framework::addToolButton(ToolBar1, "b_imprime", "&Imprime", "Imprimir os dados da consulta")),
      b_grafico(framework::addToolButton(ToolBar1, "b_grafico", "&Gráfico", "Exibir o gráfico da consulta")) {
    ToolButton1.setSize(8, 26);
    b_grafico.setVisible(false);
    B_Sair.setHint("Fechar a janela");
    maximizeButton = true;
    B_Localiza.onClick = [this](forms::Control& sender) { B_LocalizaClick(sender); };
}

void TF_Consult_Form5::B_LocalizaClick(forms::Control&) { focusControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(forms::GridColumn& column) {
    forms::BusyCursor busy;
    auto* query = dynamic_cast<db::Query*>(column.grid().dataset());
    if (!query) return;
    const std::string field = column.fieldName;  // reopening may rebuild the grid's columns
    db::StatementLines& sql = query->sql();
    int orderLine = 0;
    for (int i = 0; i < sql.count(); ++i)
        if (sql[i].find(kOrderMarker) != std::string::npos) orderLine = i;
    // Line 0 stands for "no marker", as the list routines treat it.
    if (orderLine != 0) {
        while (sql.count() > orderLine) sql.remove(sql.count() - 1);
    } else {
        sql.add(kWhereMarker);
    }
    sql.add(kOrderMarker);
    sql.add("ORDER BY " + quotedName(field));
    query->open();
}
