/*
 * Turns rows of connector, field, operator and values into a WHERE clause for another query. The
 * rows live in a cached query whose statement selects nothing, edited through data-aware combo
 * boxes and edits repeated by a control grid. Filtro loads the target's field names and parameter
 * values and shows the dialog modally. On OK it rebuilds the target's statement: the old filter
 * after the WHERE marker is dropped, any ORDER part is set aside, and one line per row is
 * appended. The result is first tried with a 1 = 0 condition on QryTeste; only a statement that
 * opens there is written back and reopened with OK set.
 */
#include "framework/C_FiltroGlobal2.h"

#include <algorithm>
#include <utility>

#include "platform/db/DateTime.h"
#include "platform/forms/Application.h"

namespace {

// The criteria store pads its columns with blanks.
std::string trimmed(const std::string& s) {
    // Only blanks are stripped: "  AB  " gives "AB", and a text of blanks alone gives an empty
    // string.
    const auto begin = s.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

using framework::kOrderMarker;
using framework::kWhereMarker;

}  // namespace

namespace framework {

void setCriteriaStore(db::Query& query, db::UpdateSQL& update) {
    query.sql().clear();
    // The single row of blank-padded columns, with widths 2, 30, 15, 40 and 40, defines the
    // criteria layout, and "where 1 = 0" keeps the store empty. The update statements are SQL
    // comments only, so the rows are kept in the dataset's cache.
    query.sql() << "select  rpad(' ',2) conector, "
                << "rpad(' ',30) campo,"
                << "rpad(' ',15) operador,"
                << "rpad(' ',40) valor1,"
                << "rpad(' ',40) valor2"
                << "from dual"
                << "where 1 = 0";
    update.modifySQL.setText("/* inserido para permitir alterar */");
    update.insertSQL.setText("/* inserido para permitir inserir */");
    update.deleteSQL.setText("/* inserido para permitir excluir */");
}

// Unbinding removes this control from its data source's links before it goes.
DBComboBox::~DBComboBox() { bind(nullptr, {}); }

// Leaves the old source before joining the new one, so the control is linked to at most one
// source. refresh then shows the bound field's value.
void DBComboBox::bind(forms::DataSource* source, std::string fieldName) {
    if (link_.source) link_.source->removeLink(this);
    link_.source = source;
    link_.fieldName = std::move(fieldName);
    if (source) source->addLink(this);
    refresh();
}

// Read-only controls and out-of-range indexes are ignored. When bound, the row is put into edit
// first; if that fails, the field and the base choose are both skipped.
void DBComboBox::choose(int index, bool fromList) {
    if (readOnly() || index < 0 || index >= static_cast<int>(items().size())) return;
    if (link_.source) {
        if (!link_.edit()) return;
        if (db::Field* f = field()) f->setAsString(items()[index]);
    }
    ComboBox::choose(index, fromList);
}

// Changes to other fields of the row are ignored; every other dataset event refreshes the shown
// item.
void DBComboBox::dataChanged(db::DatasetEvent event, int fieldIndex) {
    if (event == db::DatasetEvent::FieldChanged && !link_.isField(fieldIndex)) return;
    refresh();
}

// The criteria store pads its columns, so the entry is found by the trimmed value.
void DBComboBox::refresh() {
    // A value missing from the list shows no item (index -1).
    const std::string value = trimmed(link_.displayText());
    auto it = std::find(items().begin(), items().end(), value);
    showItemIndex(it == items().end() ? -1 : static_cast<int>(it - items().begin()));
}

}  // namespace framework

namespace {

struct Operator {
    const char* name;
    const char* sql;
};
// INICIADO, FINALIZADO and CONTENDO all map to LIKE, and conditionLine places the % wildcards. The
// names match DBComboBox2's items.
constexpr Operator kOperators[] = {
    {"IGUAL", "="},         {"DIFERENTE", "<>"},   {"MAIOR", ">"},       {"MAIOR IGUAL", ">="},
    {"MENOR", "<"},         {"MENOR IGUAL", "<="}, {"ENTRE", "BETWEEN"}, {"INICIADO", "LIKE"},
    {"FINALIZADO", "LIKE"}, {"CONTENDO", "LIKE"},  {"DENTRO", "IN"},     {"NULO", "IS NULL"},
};

// An unknown name gives nullptr, which makes conditionLine reject the row.
const Operator* findOperator(const std::string& name) {
    for (const Operator& op : kOperators)
        if (name == op.name) return &op;
    return nullptr;
}

// The number as typed, once it reads as one: only digits, a point, signs and an exponent reach
// SQL, and every digit typed is compared (a number printed back would round 17 digits).
std::optional<std::string> numberLiteral(const std::string& value) {
    // tryParseFloat only checks the text; the literal is the trimmed input. Examples: "+42" gives
    // "42" and "1,5" gives "1.5", while a text that already holds a point keeps its commas.
    double number = 0;
    if (!db::tryParseFloat(value, number)) return std::nullopt;
    std::string text = trimmed(value);
    if (text.front() == '+') text.erase(0, 1);
    if (text.find('.') == std::string::npos) std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// A value may not break a line nor carry a marker: the marker routines work line by line and
// would take a literal for the statement's own layout.
bool acceptableValue(const std::string& value) {
    // Rejects every byte below 0x20 and 0x7f.
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f) return false;
    return value.find(kWhereMarker) == std::string::npos && value.find(kOrderMarker) == std::string::npos;
}

// The index of the last line holding `marker`; 0 stands for none, as a marker on line 0 does.
int markerLine(const std::vector<std::string>& lines, const char* marker) {
    // lastLineHolding's negative result for "none" becomes 0.
    return std::max(0, framework::lastLineHolding(lines, marker));
}

void setLines(db::StatementLines& sql, const std::vector<std::string>& lines) {
    sql.clear();
    for (const std::string& line : lines) sql.add(line);
}

void setParamsByPosition(db::Query& query, const std::vector<db::Variant>& values) {
    // Copies only as many values as both sides have; extra values or parameters are left alone.
    const int n = std::min(query.paramCount(), static_cast<int>(values.size()));
    for (int i = 0; i < n; ++i) query.param(i).setValue(values[i]);
}

// Thrown by the literal writer after the date message: the filter ends without a second box.
struct DateRejected {};

}  // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2()
    : Form("F_FiltroGlobal2"),
      DS_Criterio(addComponent<forms::DataSource>("DS_Criterio", &Q_Criterio)),
      Panel_ToolBar(add<forms::Panel>("Panel_ToolBar")),
      B_OK(Panel_ToolBar.add<forms::Button>("B_OK")),
      B_Cancela(Panel_ToolBar.add<forms::Button>("B_Cancela")),
      Label1(add<forms::Label>("Label1")),
      Label2(add<forms::Label>("Label2")),
      Label3(add<forms::Label>("Label3")),
      Label4(add<forms::Label>("Label4")),
      DBNavigator1(add<forms::Panel>("DBNavigator1")),
      nbInsert(DBNavigator1.add<forms::SpeedButton>("nbInsert")),
      nbDelete(DBNavigator1.add<forms::SpeedButton>("nbDelete")),
      DBCtrlGrid1(add<forms::CtrlGrid>("DBCtrlGrid1")),
      DBComboBox1(DBCtrlGrid1.add<framework::DBComboBox>("DBComboBox1")),
      DBComboBox2(DBCtrlGrid1.add<framework::DBComboBox>("DBComboBox2")),
      DBEdit1(DBCtrlGrid1.add<forms::DBEdit>("DBEdit1")),
      DBEdit2(DBCtrlGrid1.add<forms::DBEdit>("DBEdit2")),
      DBComboBox3(DBCtrlGrid1.add<framework::DBComboBox>("DBComboBox3")) {
    setCaption("Filtro");
    setBorderStyle(forms::BorderStyle::Single);
    setSystemMenu(true);
    setMinimizeButton(false);
    setMaximizeButton(false);
    setPosition(forms::FormPosition::ScreenCenter);
    setClientSize(572, 325);

    // A new criteria row gets its defaults from Q_CriterioAfterInsert.
    Q_Criterio.cachedUpdates = true;
    Q_Criterio.updateObject = &Upd_Criterio;
    framework::setCriteriaStore(Q_Criterio, Upd_Criterio);
    Q_Criterio.afterInsert = [this](db::Dataset& d) { Q_CriterioAfterInsert(d); };

    Panel_ToolBar.setAlign(forms::Align::Top);
    Panel_ToolBar.setHeight(37);
    Panel_ToolBar.setColor(forms::colors::White);
    B_OK.setBounds(4, 5, 75, 27);
    B_Cancela.setBounds(81, 5, 75, 27);
    B_OK.setCaption("&OK");
    B_OK.setModalResult(forms::ModalResult::Ok);
    B_Cancela.setCaption("&Cancela");
    B_Cancela.setModalResult(forms::ModalResult::Cancel);
    B_OK.onClick = [this](forms::Control& s) { B_OK1Click(s); };
    B_Cancela.onClick = [this](forms::Control& s) { B_Cancela1Click(s); };

    Label1.setCaption("Critério de Seleção");
    Label1.setFontStyle({.bold = true});
    Label1.setBounds(8, 44, 200, 16);
    Label2.setCaption("Campo");
    Label2.setBounds(12, 62, 150, 16);
    Label3.setCaption("Operador");
    Label3.setBounds(166, 62, 110, 16);
    Label4.setCaption("Valor");
    Label4.setBounds(280, 62, 220, 16);

    DBNavigator1.setBounds(8, 286, 60, 25);
    nbInsert.setBounds(0, 0, 30, 25);
    nbDelete.setBounds(30, 0, 30, 25);
    nbInsert.setCaption("+");
    nbDelete.setCaption("-");
    nbInsert.setHint("Insert record");
    nbDelete.setHint("Delete record");
    // The navigator deletes without asking.
    nbInsert.onClick = [this](forms::Control&) { Q_Criterio.insert(); };
    nbDelete.onClick = [this](forms::Control&) {
        if (Q_Criterio.active() && !Q_Criterio.isEmpty()) Q_Criterio.remove();
    };

    // The control grid repeats the row of five controls kRowCount times, 25 pixels each, one per
    // row of DS_Criterio.
    DBCtrlGrid1.setBounds(8, 78, 556, kRowCount * 25);
    DBCtrlGrid1.setRowCount(kRowCount);
    DBCtrlGrid1.bind(&DS_Criterio);
    DBComboBox1.setBounds(4, 2, 150, 21);
    DBComboBox2.setBounds(158, 2, 110, 21);
    DBEdit1.setBounds(272, 2, 110, 21);
    DBEdit2.setBounds(386, 2, 110, 21);
    DBComboBox3.setBounds(500, 2, 52, 21);
    DBComboBox1.bind(&DS_Criterio, "CAMPO");
    DBComboBox2.setItems({"CONTENDO", "DENTRO", "DIFERENTE", "ENTRE", "FINALIZADO", "IGUAL", "INICIADO",
                          "MAIOR", "MAIOR IGUAL", "MENOR", "MENOR IGUAL", "NULO"});
    DBComboBox2.bind(&DS_Criterio, "OPERADOR");
    DBComboBox2.onChange = [this](forms::Control& s) { DBComboBox2Change(s); };
    DBEdit1.bind(&DS_Criterio, "VALOR1");
    DBEdit1.onClick = [this](forms::Control& s) { DBEdit1Click(s); };
    DBEdit2.bind(&DS_Criterio, "VALOR2");
    // Clicking, double-clicking or entering the second value all re-check whether it may be typed.
    for (auto* handler : {&DBEdit2.onClick, &DBEdit2.onDblClick, &DBEdit2.onEnter})
        *handler = [this](forms::Control& s) { DBEdit2Click(s); };
    // These are the two connectors conditionLine turns into AND and OR.
    DBComboBox3.setItems({"E", "OU"});
    DBComboBox3.bind(&DS_Criterio, "CONECTOR");
}

// The form frees its data sources after the queries, which are members of this class.
TF_FiltroGlobal2::~TF_FiltroGlobal2() { DS_Criterio.setDataset(nullptr); }

void TF_FiltroGlobal2::B_OK1Click(forms::Control&) { setModalResult(forms::ModalResult::Ok); }
void TF_FiltroGlobal2::B_Cancela1Click(forms::Control&) { setModalResult(forms::ModalResult::Cancel); }

// A new row starts as E with IGUAL. CAMPO takes CampoDefault, the first field of the filtered
// query, only when the field combo shows no entry.
void TF_FiltroGlobal2::Q_CriterioAfterInsert(db::Dataset& dataset) {
    dataset.fieldByName("CONECTOR").setAsString("E");
    dataset.fieldByName("OPERADOR").setAsString("IGUAL");
    if (DBComboBox1.itemIndex() < 0) dataset.fieldByName("CAMPO").setAsString(CampoDefault);
}

namespace {
// A missing field reads as empty text.
std::string fieldText(forms::DataSource& source, const char* name) {
    db::Field* f = source.field(name);
    return f ? trimmed(f->asString()) : std::string();
}
// A value that takes no typing says so with the "no" cursor.
void allowTyping(forms::Control& edit, bool allowed) {
    edit.setReadOnly(!allowed);
    edit.setCursor(allowed ? forms::Cursor::IBeam : forms::Cursor::No);
}
}  // namespace

// The first value may be typed for every operator except NULO; the second only for ENTRE (see
// DBEdit2Click).
void TF_FiltroGlobal2::DBEdit1Click(forms::Control&) {
    allowTyping(DBEdit1, fieldText(DS_Criterio, "OPERADOR") != "NULO");
}

void TF_FiltroGlobal2::DBEdit2Click(forms::Control&) {
    allowTyping(DBEdit2, fieldText(DS_Criterio, "OPERADOR") == "ENTRE");
}

// Only a row in edit is changed. Example: switching to IGUAL clears VALOR2, and switching to NULO
// clears both values.
void TF_FiltroGlobal2::DBComboBox2Change(forms::Control&) {
    const std::string op = DBComboBox2.text();
    if (!Q_Criterio.active() || !Q_Criterio.editing()) return;
    if (op == "NULO") Q_Criterio.fieldByName("VALOR1").clear();
    if (op != "ENTRE") Q_Criterio.fieldByName("VALOR2").clear();
}

// A row still in edit when OK is pressed is posted here, so criteria() reads it.
void TF_FiltroGlobal2::postCurrent() {
    if (!Q_Criterio.editing()) return;
    DS_Criterio.updateRecord();
    Q_Criterio.post();
}

// Reads every row, trimmed and in dataset order, leaving the cursor past the last row. An inactive
// store gives an empty list.
std::vector<TF_FiltroGlobal2::Criterion> TF_FiltroGlobal2::criteria() {
    std::vector<Criterion> out;
    if (!Q_Criterio.active()) return out;
    auto text = [this](const char* name) { return trimmed(Q_Criterio.fieldByName(name).asString()); };
    for (Q_Criterio.first(); !Q_Criterio.eof(); Q_Criterio.next())
        out.push_back({text("CONECTOR"), text("CAMPO"), text("OPERADOR"), text("VALOR1"), text("VALOR2")});
    return out;
}

// Text is quoted, numbers go through numberLiteral and dates become TO_DATE calls. Blobs and
// unacceptable values give nullopt, which fails the filter. A bad date shows its own message and
// throws DateRejected, so Filtro skips its general error box.
std::optional<std::string> TF_FiltroGlobal2::literal(const db::Field& field, const std::string& value) {
    if (!acceptableValue(value)) return std::nullopt;
    switch (field.kind()) {
        case db::FieldKind::Text: return framework::quotedText(value);
        case db::FieldKind::DateTime: {
            auto date = db::DateTime::tryParse(value);
            if (!date) {
                forms::application().messageBox(forms::MessageKind::Error,
                                                "Data Inválida!\n\rFormato válido : DD/MM/AAAA");
                throw DateRejected{};
            }
            // A time typed with the date is kept, not dropped.
            if (date->timeOfDay() != 0) return "TO_DATE('" + date->toString() + "', 'DD-MM-YYYY HH24:MI:SS')";
            return "TO_DATE('" + date->toDateString() + "', 'DD-MM-YYYY')";
        }
        case db::FieldKind::Integer:
        case db::FieldKind::Float: return numberLiteral(value);
        case db::FieldKind::Blob: break;
    }
    return std::nullopt;
}

std::optional<std::string> TF_FiltroGlobal2::conditionLine(db::Query& table, const Criterion& c, bool first) {
    // Example: a later row OU, CODIGO, IGUAL, "7" on an integer field gives "OR", two blanks, the
    // quoted CODIGO and " = 7". The first row's connector is ignored, so its line starts with the
    // two blanks.
    std::string connector;
    if (!first) {
        if (c.conector == "E")
            connector = "AND";
        else if (c.conector == "OU")
            connector = "OR";
        else
            return std::nullopt;
    }
    const Operator* op = findOperator(c.operador);
    // The field is looked up in the filtered query by the typed name. An unknown field or operator
    // rejects the row.
    db::Field* field = table.findField(c.campo);
    if (!op || !field) return std::nullopt;

    std::string value;
    const std::string name = op->name;
    if (name == "NULO") {
        // nothing follows the operator
    } else if (name == "DENTRO") {
        // VALOR1 is split on commas and each trimmed piece becomes a literal. Example on an
        // integer field: "1, 2,3" gives "(1, 2, 3)". Any piece that fails rejects the row.
        std::string list;
        std::string rest = c.valor1;
        for (;;) {
            const auto comma = rest.find(',');
            auto element = literal(*field, trimmed(rest.substr(0, comma)));
            if (!element) return std::nullopt;
            list += (list.empty() ? "" : ", ") + *element;
            if (comma == std::string::npos) break;
            rest.erase(0, comma + 1);
        }
        value = "(" + list + ")";
    } else {
        // Example: INICIADO with "AB" on a text field becomes the literal of "AB%", and CONTENDO
        // gives "%AB%".
        std::string v1 = c.valor1;
        if (name == "INICIADO") v1 = v1 + "%";
        if (name == "FINALIZADO") v1 = "%" + v1;
        if (name == "CONTENDO") v1 = "%" + v1 + "%";
        auto first1 = literal(*field, v1);
        if (!first1) return std::nullopt;
        value = *first1;
        if (name == "ENTRE") {
            auto second = literal(*field, c.valor2);
            if (!second) return std::nullopt;
            value += " AND " + *second;
        }
    }
    // The name written is the query's own, never the text of the criterion.
    return connector + "  " + framework::quotedIdentifier(trimmed(field->name())) + " " + op->sql + " " +
           value;
}

// The lines passed in end before any ORDER part, so the appended test condition closes the
// statement. "AND 1 = 0" follows an added WHERE line, and "WHERE 1 = 0" is used when no rows were
// given; either way no rows come back. Any exception counts as a failed test.
bool TF_FiltroGlobal2::TestaCriterio(const std::vector<std::string>& lines, bool hasCriteria) {
    setLines(QryTeste.sql(), lines);
    QryTeste.sql().add(hasCriteria ? "AND 1 = 0" : "WHERE 1 = 0");
    setParamsByPosition(QryTeste, ParametersValues);
    try {
        QryTeste.open();
    } catch (...) {
        // a statement that does not run fails the test
    }
    const bool passed = QryTeste.active();
    QryTeste.close();
    return passed;
}

// ForgetParams clears the saved parameter values on every exit, including the early returns.
void TF_FiltroGlobal2::Filtro(db::Query& MTable) {
    struct ForgetParams {
        std::vector<db::Variant>& values;
        ~ForgetParams() { values.clear(); }
    } forget{ParametersValues};

    std::vector<std::string> names;
    for (const db::FieldDef& def : MTable.fieldDefs()) names.push_back(def.name);
    DBComboBox1.setItems(names);
    CampoDefault = names.empty() ? std::string() : names.front();
    ParametersValues.clear();
    for (int i = 0; i < MTable.paramCount(); ++i) ParametersValues.push_back(MTable.param(i).value());
    // The statement is copied before the dialog shows. OK starts false, so any early return tells
    // the caller that nothing was applied.
    std::vector<std::string> lines = MTable.sql().lines();
    if (!Q_Criterio.active()) Q_Criterio.open();
    Q_Criterio.first();
    OK = false;

    if (showModal() != forms::ModalResult::Ok) return;
    postCurrent();

    // Example: given "select ...", the WHERE marker, "WHERE ", "  A = 1", the ORDER marker and
    // "ORDER BY A", orderLine 4 moves the last two lines to tail, and whereLine 1 then leaves only
    // the select line. A WHERE marker past the ORDER marker lies beyond the shortened list and is
    // kept.
    const int whereLine = markerLine(lines, kWhereMarker);
    const int orderLine = markerLine(lines, kOrderMarker);
    std::vector<std::string> tail;
    if (orderLine != 0) {
        tail.assign(lines.begin() + orderLine, lines.end());
        lines.resize(orderLine);
    }
    if (whereLine != 0 && whereLine < static_cast<int>(lines.size())) lines.resize(whereLine);

    bool valid = true;
    const std::vector<Criterion> list = criteria();
    try {
        for (size_t i = 0; i < list.size() && valid; ++i) {
            auto line = conditionLine(MTable, list[i], i == 0);
            if (!line) {
                valid = false;
                break;
            }
            // The marker and "WHERE " go in only before the first condition, so with no rows the
            // statement ends up with no filter at all.
            if (i == 0) {
                lines.push_back(kWhereMarker);
                lines.push_back("WHERE ");
            }
            lines.push_back(*line);
        }
    } catch (const DateRejected&) {
        // A rejected date has already shown its message; MTable and OK stay untouched.
        return;
    }

    // Only a tested statement reaches MTable. The ORDER part goes back at the end, the saved
    // parameter values are restored by position and the query is reopened.
    if (valid && TestaCriterio(lines, !list.empty())) {
        lines.insert(lines.end(), tail.begin(), tail.end());
        setLines(MTable.sql(), lines);
        setParamsByPosition(MTable, ParametersValues);
        MTable.open();
        OK = true;
    } else {
        forms::application().messageBox(forms::MessageKind::Error, "Erro no Critério de Seleção!");
    }
}
