/*
 * Describes the actions a randomised requisition test draws, and maps each action's drawn numbers
 * onto concrete choices. `target` selects a field, user or row kind and index, and `value` selects
 * the typed text, hostile value, material or file. `swarm` weights the action table once per run,
 * and `draw` picks one action that fits whether the detail window is open. `describe` renders an
 * action as readable text, and `encode`/`decode` turn a list into "kind.path.target.value.answer"
 * text and back. The lookups reduce the numbers modulo their tables' sizes, so any decoded action
 * resolves to some choice.
 */
#include "tests/requisitions/sequence/Actions.h"

#include <cstdio>
#include <stdexcept>

#include "platform/db/DateTime.h"
#include "tests/support/HostileValues.h"

namespace sequence {

namespace {

// Every drawn number lies in [0, 2^20); `decode` refuses numbers outside this range.
constexpr int kAnyNumber = 1 << 20;
// One typed value in this many is a hostile one.
constexpr int kHostileEvery = 5;

// Index 0 stands for a cancelled dialog rather than a file.
const char* const kFiles[] = {"(cancel)", "orcamento.pdf", "Orçamento final.pdf",
                              "foto.jpg", "vazio.txt",     "sumiu.pdf"};

// Any answer other than Yes or No is labelled Cancel.
const char* answerName(forms::ModalResult answer) {
    switch (answer) {
        case forms::ModalResult::Yes: return "Yes";
        case forms::ModalResult::No: return "No";
        default: return "Cancel";
    }
}

// The default covers `Row::WithFiles`.
const char* rowName(Row row) {
    switch (row) {
        case Row::Current: return "the current row";
        case Row::NewInRun: return "a requisition made in this run";
        case Row::Approved: return "an approved requisition";
        case Row::Pending: return "a requisition awaiting approval";
        case Row::InPurchase: return "a requisition in purchase";
        default: return "a requisition with files";
    }
}

}  // namespace

// Holds one row per `Kind`; `decode` uses the table's size as the count of kinds. The weights
// total 33 for the list, 72 for the window and 7 for anywhere.
const std::vector<ActionType>& actionTypes() {
    static const std::vector<ActionType> table = {
        {Kind::New, "New", Place::List, 10, {"the button Novo", "the menu item Novo", "the key Ins"}},
        {Kind::Open, "Open", Place::List, 12, {"the button Altera", "a double click", "Alt+Enter"}},
        {Kind::Delete, "Delete", Place::List, 3, {"the button Exclui", "Ctrl+Del"}},
        {Kind::Search, "Search", Place::List, 3, {"Localiza with the situations", "the company box"}},
        {Kind::SwitchUser, "Switch user", Place::List, 2, {"a new connection"}},
        {Kind::Rights, "Change rights", Place::List, 3, {"the administrator"}},
        {Kind::Approve, "Another program approves", Place::Anywhere, 3, {"SQL"}},
        {Kind::Refuse, "Another program refuses", Place::Anywhere, 2, {"SQL"}},
        {Kind::Buy, "Another program buys", Place::Anywhere, 2, {"SQL"}},
        {Kind::Type, "Type", Place::Window, 34, {"leaving with Tab", "staying in the field"}},
        {Kind::Fill, "Fill in a requisition", Place::Window, 5, {"the keyboard"}},
        {Kind::ChooseType, "Choose the type", Place::Window, 3, {"the radio group"}},
        {Kind::Save,
         "Save",
         Place::Window,
         12,
         {"the button Grava", "the menu item Grava", "Ctrl+S", "the button Novo", "the menu item Novo",
          "the key Ins"}},
        {Kind::Close, "Close", Place::Window, 5, {"the button Sair", "Esc", "the close box"}},
        {Kind::AddFile, "Add a file", Place::Window, 4, {"the button", "the menu item Adiciona"}},
        {Kind::DescribeFile, "Describe a file", Place::Window, 3, {"leaving the row", "staying on the row"}},
        {Kind::FlagFile, "Tick \"Envia p/ Fornecedor\"", Place::Window, 3, {"the check box"}},
        {Kind::RemoveFile, "Remove a file", Place::Window, 2, {"the button", "the menu item Exclui"}},
        {Kind::ViewFile, "Open a file", Place::Window, 1, {"the button"}},
    };
    return table;
}

const ActionType& typeOf(Kind kind) {
    for (const ActionType& t : actionTypes())
        if (t.kind == kind) return t;
    // Reached only when a kind has no row in the table.
    throw std::logic_error("an action kind without its row in the table");
}

const std::vector<FieldValues>& fieldValues() {
    // The weights total 33. Repeated values, such as "#stored", "11" and "9001", are drawn twice
    // as often.
    static const std::vector<FieldValues> table = {
        {"Empresa", 2, {"1", "2", "3", "4", "99", ""}},
        {"Número", 2, {"#stored", "#stored", "1", "123456", ""}},
        {"Ano", 1, {"2026", "2024", "0", ""}},
        {"Data", 1, {"@+0", "@-3", "@+5", ""}},
        {"Almoxarifado", 3, {"11", "11", "12", "13", "14", "21", "31", "999", ""}},
        {"Material",
         6,
         {"9001", "9001", "9009", "9009", "9017", "9005", "9006", "9007", "9008", "9002", "9011", "9012",
          "9015", "9041", "2147483648", "0", ""}},
        {"Observação", 1, {"Urgente", "Para a obra\nda ala norte", ""}},
        {"Marca", 1, {"ACME", ""}},
        {"Quantidade", 5, {"2", "2", "1,5", "0", "-1", "abc", "99999999999", ""}},
        {"Previsão", 3, {"@+10", "@+10", "@+0", "@-1", ""}},
        {"Solicitante", 2, {"1", "8", "10", "999999", ""}},
        {"Ordem de serviço", 1, {"90001", "90002", "90003", "1", ""}},
        {"Uso interno", 1, {"Setor 4", ""}},
        {"Conta", 2, {"3201", "3101", "3103", "3000", "3299", "300", ""}},
        {"Objeto de custo", 2, {"110", "120", "121", "160", "199", "999", ""}},
    };
    return table;
}

// Makes a weighted pick by `target`. For example, target 40 gives pick 7 of 33: Empresa, Número,
// Ano and Data take 2, 2, 1 and 1, leaving 1, which falls within Almoxarifado's 3, so the result
// is index 4.
std::size_t fieldIndexOf(const Action& action) {
    int total = 0;
    for (const FieldValues& f : fieldValues()) total += f.weight;
    int pick = action.target % total;
    for (std::size_t i = 0; i < fieldValues().size(); ++i) {
        if (pick < fieldValues()[i].weight) return i;
        pick -= fieldValues()[i].weight;
    }
    return 0;
}

const char* fieldOf(const Action& action) { return fieldValues()[fieldIndexOf(action)].field; }

const std::vector<const char*>& fillMaterials() {
    // Plain; asking for the approver's confirmation; with the group's own commitment.
    static const std::vector<const char*> table = {"9001", "9009", "9017"};
    return table;
}
// Uses `value % 3`, so consecutive values cycle through the three materials.
const char* fillMaterialOf(const Action& action) {
    return fillMaterials()[static_cast<std::size_t>(action.value) % fillMaterials().size()];
}
// One group of three consecutive values in four gives "0". Values 0–2 give "0" and 3–5 give "2",
// so every material meets both quantities within 12 consecutive values.
const char* fillQuantityOf(const Action& action) { return action.value / 3 % 4 == 0 ? "0" : "2"; }

namespace {

// Multiples of 5 give a hostile value, and `value / 5` chooses which one; value 10, for instance,
// takes hostile entry 2, modulo the number of entries.
const hostile::Value* hostileOf(const Action& action) {
    if (action.value % kHostileEvery != 0) return nullptr;
    const auto& hostiles = hostile::values();
    return &hostiles[static_cast<std::size_t>(action.value / kHostileEvery) % hostiles.size()];
}

// Uses `value / 5`, the same index as the hostile pick, to choose from the field's own values;
// value 7 takes entry 1, modulo the count.
std::string tableValue(const Action& action) {
    const auto& values = fieldValues()[fieldIndexOf(action)].values;
    return values[static_cast<std::size_t>(action.value / kHostileEvery) % values.size()];
}

}  // namespace

std::string typedText(const Action& action, double today) {
    if (const hostile::Value* h = hostileOf(action)) return h->text;
    const std::string text = tableValue(action);
    // Text without a leading '@' comes back unchanged, "#stored" included.
    if (text.rfind('@', 0) != 0) return text;
    // For "@+10", `stoi("+10")` gives 10, and today's day number plus 10 becomes a date string.
    return db::DateTime(today + std::stoi(text.substr(1))).toDateString();
}

std::string valueLabel(const Action& action) {
    if (const hostile::Value* h = hostileOf(action)) return std::string("<") + h->name + ">";
    std::string text = tableValue(action);
    // "@+0" reads "today" and "@-3" reads "today-3 days".
    if (text.rfind('@', 0) == 0)
        return text == "@+0" ? std::string("today") : "today" + text.substr(1) + " days";
    // Replaces newlines with spaces so that the description stays on one line.
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

const std::vector<const char*>& users() {
    // The demo user most of the time; a user without cost object, a clerk of the branch who may
    // not delete, the approver who sees every company.
    static const std::vector<const char*> table = {"NORVA_DEMO",   "NORVA_DEMO", "NORVA_DEMO",
                                                   "MARIA.SANTOS", "JOAO.LIMA",  "CARLOS.SOUZA"};
    return table;
}

const char* userOf(const Action& action) {
    return users()[static_cast<std::size_t>(action.target) % users().size()];
}

// Row kind and index both come from `target`: target 20 gives kind 2 (`Row::Approved`) and index
// 3.
Row rowOf(const Action& action) { return static_cast<Row>(action.target % 6); }
int indexOf(const Action& action) { return action.target / 6; }
// A result of 0 means the dialog is cancelled.
int fileOf(const Action& action) { return action.value % static_cast<int>(std::size(kFiles)); }

// Maps each uniform factor 0–3 to a multiplier of 0, 1, 2 or 4. New, Open, Save and Close draw
// factors from 1 upward, so they are never left out. The weights follow the action table's order,
// which `draw` relies on.
std::vector<int> swarm(std::mt19937_64& random) {
    std::vector<int> weights;
    for (const ActionType& t : actionTypes()) {
        const bool needed =
            t.kind == Kind::New || t.kind == Kind::Open || t.kind == Kind::Save || t.kind == Kind::Close;
        const int factor = std::uniform_int_distribution<int>(needed ? 1 : 0, 3)(random);
        weights.push_back(t.weight * (factor == 0 ? 0 : factor == 3 ? 4 : factor));
    }
    return weights;
}

Action draw(std::mt19937_64& random, bool windowOpen, const std::vector<int>& weights) {
    const auto& types = actionTypes();
    // Anywhere actions always fit; list actions fit only while the window is closed, and window
    // actions only while it is open.
    auto fits = [&](const ActionType& t) {
        return t.place == Place::Anywhere || (t.place == Place::Window) == windowOpen;
    };
    int total = 0;
    for (std::size_t i = 0; i < types.size(); ++i)
        if (fits(types[i])) total += weights[i];
    // Walks the fitting actions, subtracting each weight until `pick` falls within one of them.
    int pick = std::uniform_int_distribution<int>(0, total - 1)(random);
    const ActionType* chosen = nullptr;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (!fits(types[i])) continue;
        if (pick < weights[i]) {
            chosen = &types[i];
            break;
        }
        pick -= weights[i];
    }
    // The remaining numbers are drawn in a fixed order, so one seed always yields the same
    // actions.
    std::uniform_int_distribution<int> any(0, kAnyNumber - 1);
    Action a;
    a.kind = chosen->kind;
    a.path = any(random) % static_cast<int>(chosen->paths.size());
    a.target = any(random);
    a.value = any(random);
    // Draws from 0 to 19: 0–11 answer Yes (12 in 20), 12–16 No (5 in 20) and 17–19 Cancel (3 in
    // 20).
    const int answer = any(random) % 20;
    a.answer = answer < 12   ? forms::ModalResult::Yes
               : answer < 17 ? forms::ModalResult::No
                             : forms::ModalResult::Cancel;
    return a;
}

std::string describe(const Action& a) {
    const ActionType& t = typeOf(a.kind);
    std::string what = t.name;
    switch (a.kind) {
        case Kind::Open:
        case Kind::Delete:
        case Kind::Approve:
        case Kind::Refuse:
        case Kind::Buy:
            what += std::string(" ") + rowName(rowOf(a)) + " #" + std::to_string(indexOf(a));
            break;
        case Kind::Search:
            // Path 0 shows one of 64 situation settings; any other path shows one of 8 company
            // entries.
            what += a.path == 0 ? " (situations " + std::to_string(a.value % 64) + ")"
                                : " (company entry " + std::to_string(a.value % 8) + ")";
            break;
        case Kind::SwitchUser: what += std::string(" to ") + userOf(a); break;
        case Kind::Rights: {
            // Each bit of `r` withholds one right; r = 5 reads " to NO_INSERT NO_DELETE", and r =
            // 0 reads " to all allowed".
            const int r = a.value % 8;
            what += std::string(" to") + (r & 1 ? " NO_INSERT" : "") + (r & 2 ? " NO_UPDATE" : "") +
                    (r & 4 ? " NO_DELETE" : "") + (r == 0 ? " all allowed" : "");
            break;
        }
        case Kind::Type: what += " \"" + valueLabel(a) + "\" into " + fieldOf(a); break;
        case Kind::Fill:
            what +=
                std::string(" of material ") + fillMaterialOf(a) + " (warehouse 11, quantity 2, in 10 days)";
            break;
        case Kind::ChooseType: what += a.value % 2 == 0 ? " Estoque" : " Aplicação Direta"; break;
        case Kind::AddFile: what += std::string(" ") + kFiles[fileOf(a)]; break;
        case Kind::DescribeFile:
        case Kind::FlagFile:
        case Kind::RemoveFile:
        case Kind::ViewFile: what += " in row " + std::to_string(a.target % 4); break;
        default: break;
    }
    // `path` is reduced again, so a hand-built action outside its path range still names a path.
    return what + ", by " + t.paths[static_cast<std::size_t>(a.path) % t.paths.size()] + ", answering " +
           answerName(a.answer);
}

std::string encode(const std::vector<Action>& actions) {
    std::string out;
    for (const Action& a : actions) {
        if (!out.empty()) out += ",";
        // The kind and answer are written as their underlying integers.
        out += std::to_string(static_cast<int>(a.kind)) + "." + std::to_string(a.path) + "." +
               std::to_string(a.target) + "." + std::to_string(a.value) + "." +
               std::to_string(static_cast<int>(a.answer));
    }
    return out;
}

// Empty text gives an empty list, and a trailing comma ends the loop cleanly. An empty item
// between two commas fails to parse and gives nullopt.
std::optional<std::vector<Action>> decode(const std::string& text) {
    std::vector<Action> actions;
    std::size_t at = 0;
    while (at < text.size()) {
        // `find` returns npos at the last item, and the `min` clamps that to the text's end.
        const std::size_t end = std::min(text.find(',', at), text.size());
        int n[5] = {};
        if (std::sscanf(text.substr(at, end - at).c_str(), "%d.%d.%d.%d.%d", &n[0], &n[1], &n[2], &n[3],
                        &n[4]) != 5)
            return std::nullopt;
        for (int v : n)
            if (v < 0 || v >= kAnyNumber) return std::nullopt;
        // The kind must index a row of the action table.
        if (n[0] >= static_cast<int>(actionTypes().size())) return std::nullopt;
        const auto answer = static_cast<forms::ModalResult>(n[4]);
        if (answer != forms::ModalResult::Yes && answer != forms::ModalResult::No &&
            answer != forms::ModalResult::Cancel)
            return std::nullopt;
        Action a{static_cast<Kind>(n[0]),
                 n[1] % static_cast<int>(typeOf(static_cast<Kind>(n[0])).paths.size()), n[2], n[3], answer};
        actions.push_back(a);
        at = end + 1;
    }
    return actions;
}

const char* fileName(int index) { return kFiles[index]; }
// Gives 6, the index 0 cancel entry included.
int fileCount() { return static_cast<int>(std::size(kFiles)); }

}  // namespace sequence
