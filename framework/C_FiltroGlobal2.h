#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/StatementText.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/forms/Controls.h"
#include "platform/forms/CtrlGrid.h"
#include "platform/forms/DataControls.h"
#include "platform/forms/Form.h"

namespace framework {

// The empty criteria store shared by the list template and the filter dialog: five text
// columns (conector, campo, operador, valor1, valor2) and no rows. Its update statements are
// comments, so the rows live only in the query's cache.
void setCriteriaStore(db::Query& query, db::UpdateSQL& update);

// A drop-down list of fixed entries bound to a field: choosing an entry writes it at once.
class DBComboBox : public forms::ComboBox, public forms::DataLink, public forms::FieldBound {
  public:
    DBComboBox(forms::Control* parent, std::string name) : ComboBox(parent, std::move(name)) {}
    ~DBComboBox() override;
    void bind(forms::DataSource* source, std::string fieldName);
    db::Field* field() const { return link_.field(); }
    const forms::FieldLink& fieldLink() const override { return link_; }
    void choose(int index, bool fromList = true) override;
    void dataChanged(db::DatasetEvent event, int fieldIndex) override;
    void sourceGone(forms::DataSource& source) override {
        if (link_.source == &source) link_.source = nullptr;
    }

  private:
    void refresh();
    forms::FieldLink link_;
};

}  // namespace framework

// The filter criteria dialog: the user fills a small table of criteria; on OK they become the
// WHERE lines of the filtered query, which is replaced only when the new statement runs.
// Field names come only from the filtered query's own fields and values only as literals of
// the field's kind, so nothing typed into a criterion can change the statement's structure.
class TF_FiltroGlobal2 : public forms::Form {
  public:
    TF_FiltroGlobal2();
    ~TF_FiltroGlobal2() override;

    db::UpdateSQL Upd_Criterio;
    db::Query Q_Criterio{db::kDataBase};
    db::Query QryTeste{db::kDataBase};
    forms::DataSource& DS_Criterio;

    forms::Panel& Panel_ToolBar;
    forms::Button& B_OK;
    forms::Button& B_Cancela;
    forms::Label& Label1;  // "Critério de Seleção"
    forms::Label& Label2;  // "Campo"
    forms::Label& Label3;  // "Operador"
    forms::Label& Label4;  // "Valor"
    forms::Panel& DBNavigator1;
    forms::SpeedButton& nbInsert;
    forms::SpeedButton& nbDelete;
    // The repeating panel: one criterion per panel; its controls edit the current one.
    forms::CtrlGrid& DBCtrlGrid1;
    static constexpr int kRowCount = 8;
    framework::DBComboBox& DBComboBox1;  // CAMPO
    framework::DBComboBox& DBComboBox2;  // OPERADOR
    forms::DBEdit& DBEdit1;              // VALOR1
    forms::DBEdit& DBEdit2;              // VALOR2
    framework::DBComboBox& DBComboBox3;  // CONECTOR

    std::string CampoDefault;
    std::vector<db::Variant> ParametersValues;
    bool OK = false;

    // Runs the dialog over `MTable`; afterwards OK tells whether it was replaced and reopened.
    void Filtro(db::Query& MTable);

    void B_OK1Click(forms::Control& sender);
    void B_Cancela1Click(forms::Control& sender);
    void Q_CriterioAfterInsert(db::Dataset& dataset);
    void DBEdit1Click(forms::Control& sender);
    void DBEdit2Click(forms::Control& sender);
    void DBComboBox2Change(forms::Control& sender);

  private:
    struct Criterion {
        std::string conector, campo, operador, valor1, valor2;
    };
    std::vector<Criterion> criteria();
    // The condition line of one criterion, or nullopt when it is not valid. Raises the
    // silent abort after the date message for a value that is not a date.
    std::optional<std::string> conditionLine(db::Query& table, const Criterion& c, bool first);
    std::optional<std::string> literal(const db::Field& field, const std::string& value);
    bool TestaCriterio(const std::vector<std::string>& lines, bool hasCriteria);
    void postCurrent();
};
