/*
 * Plays one seeded run: World builds a fresh demo database, a second connection acting as another
 * program, a headless desktop and the list screen, then takes actions from the Source one at a
 * time. List actions go to performOnList. A window opened by an action reaches Desktop::runModal,
 * then modal(), then windowSession(), which takes window actions inside the modal call until a
 * list action comes or the window closes. After each action check() snapshots the tables through
 * the other connection, compares them with before_ through checkWrites, and checks the messages,
 * transactions and cached changes. It then makes the new snapshot the baseline. The first failure
 * stops the run, and runOnce returns it with every message shown.
 */
#include "tests/requisitions/sequence/World.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "errordialog/U_Erro.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/support/HostileValues.h"
#include "tests/support/TempFolder.h"

namespace sequence {

namespace {

using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
using List = TF_Solicitacao_Compra_Usuario;
using forms::ModalResult;
namespace user = forms::user;
namespace vk = forms::vk;

// Another program's connection; it sees every company.
constexpr const char* kOther = "SEQ_OUTRO_PROGRAMA";

// The detail window's edits, in the order of fieldValues(); true for those on the page "Geral".
struct FieldControl {
    std::function<forms::Control&(Detail&)> control;
    bool onGeral;
};
// Kind::Fill addresses entries 4, 5, 8 and 9 by position, so the order here must stay that of
// fieldValues().
const std::vector<FieldControl>& fieldControls() {
    // Built once per process on first use.
    static const std::vector<FieldControl> table = {
        {[](Detail& d) -> forms::Control& { return d.DBEdit1; }, false},
        {[](Detail& d) -> forms::Control& { return d.DBEdit7; }, false},
        {[](Detail& d) -> forms::Control& { return d.DBEdit8; }, false},
        {[](Detail& d) -> forms::Control& { return d.DBDateEditData; }, false},
        {[](Detail& d) -> forms::Control& { return d.DBEdit13; }, true},
        {[](Detail& d) -> forms::Control& { return d.DBEdit2; }, true},
        {[](Detail& d) -> forms::Control& { return d.DBMemo1; }, true},
        {[](Detail& d) -> forms::Control& { return d.DBEdit5; }, true},
        {[](Detail& d) -> forms::Control& { return d.DBEdit3; }, true},
        {[](Detail& d) -> forms::Control& { return d.DBDateEditPrevisao; }, true},
        {[](Detail& d) -> forms::Control& { return d.DBEdit11; }, true},
        {[](Detail& d) -> forms::Control& { return d.edtOrdemServico; }, true},
        {[](Detail& d) -> forms::Control& { return d.DBMemo2; }, true},
        {[](Detail& d) -> forms::Control& { return d.DBEdit14; }, true},
        {[](Detail& d) -> forms::Control& { return d.DBEdit12; }, true},
    };
    return table;
}

// The headless desktop with every modal answer prepared, so that no run can wait for one: each
// question gets the answer of the action being done (or the nearest the box offers), each file
// dialog the action's file, and each modal window the world's handler.
class Desktop : public forms::HeadlessApplication {
  public:
    // The action's answer for questions; perform() resets it to No after each action.
    ModalResult answer = ModalResult::No;
    std::optional<std::string> file;
    std::function<void(forms::Form&)> onModal;

    // Clears leftover answers and registers onModal for this form's name before the base loop
    // runs. windowSession therefore runs nested inside this call.
    void runModal(forms::Form& form) override {
        clearModalAnswers();
        answerModal(form.name(), [this](forms::Form& f) { onModal(f); });
        HeadlessApplication::runModal(form);
    }
    // Queues the action's file, or none when `file` is empty, before the base shows the dialog.
    std::optional<std::string> openFileDialog(const forms::FileDialogOptions& options) override {
        answerFileDialog(file);
        return HeadlessApplication::openFileDialog(options);
    }

  protected:
    ModalResult showMessage(forms::MessageKind kind, const std::string& text,
                            const MessageTexts& texts) override {
        // Only boxes with more than one button get an answer: the action's answer if offered, else
        // No, else the last result the box lists.
        if (texts.results.size() > 1) {
            auto offered = [&](ModalResult r) {
                return std::find(texts.results.begin(), texts.results.end(), r) != texts.results.end();
            };
            answerMessage(offered(answer)            ? answer
                          : offered(ModalResult::No) ? ModalResult::No
                                                     : texts.results.back());
        }
        return HeadlessApplication::showMessage(kind, text, texts);
    }
};

// Returns false without clicking when the item is disabled or hidden.
bool clickMenu(forms::MenuItem& item) {
    // A user cannot pick a disabled or hidden item.
    return item.enabled() && item.visible() && user::menu(item);
}

// The embedded demo is made once per process; each run works on a copy of its files.
const std::filesystem::path& embeddedDemo() {
    // Static, so made once; each FreshDemo copies its folder.
    static const reqtest::DemoFolder demo("norva-sequence-demo");
    return demo.path;
}

// A fresh demo database of the backend, and connections to it.
struct FreshDemo {
    // The server gets a new database per run; the embedded backend gets a copy of the demo folder
    // in a new temp folder, so runs do not see each other's writes.
    explicit FreshDemo(reqtest::Backend backend) {
        if (backend == reqtest::Backend::Server) {
            server = std::make_unique<reqtest::DemoDatabase>(backend, "norva-sequence");
            return;
        }
        folder = std::make_unique<testsupport::TempFolder>("norva-sequence");
        std::filesystem::copy(embeddedDemo(), folder->path(), std::filesystem::copy_options::recursive);
    }
    // A connection as `user`; without "Data_Base" for another program (on the server the owner's).
    std::unique_ptr<reqtest::DemoSession> connect(const std::string& user, bool dataBase) const {
        if (server)
            return std::make_unique<reqtest::DemoSession>(*server, user,
                                                          dataBase
                                                              ? reqtest::DemoSession::Attach::DataBase
                                                              : reqtest::DemoSession::Attach::OtherProgram);
        auto session = std::make_unique<reqtest::DemoSession>(folder->path(), user);
        // Dropping `database` leaves only the host handle, which the other program's connection
        // attaches to.
        if (!dataBase) session->database.reset();
        return session;
    }

    std::unique_ptr<reqtest::DemoDatabase> server;
    std::unique_ptr<testsupport::TempFolder> folder;
};

// NULL reads as 0; the float value is truncated.
long long asId(const db::Field& f) { return f.isNull() ? 0 : static_cast<long long>(f.asFloat()); }

class World {
  public:
    // Order matters: the configuration update and readFacts use the other connection; the scope
    // exists before any form; F_PesquisaGlobal5 and F_Erro are set before the list opens. The
    // first snapshot is taken after the list opens.
    World(reqtest::Backend backend, Source& source, const RunOptions& options)
        : demo_(backend),
          files_("norva-sequence-files"),
          source_(source),
          log_(options.log),
          ignored_(options.ignored) {
        other_ = demo_.connect(hostdb::kDemoUser, false);
        otherDb_ = std::make_unique<db::Database>(kOther);
        otherDb_->attachHandle(other_->host);
        otherExec(
            "UPDATE NORVA.CONFIG_NORVA SET PLANO_CONTAS_UNIFICADO = 0, UTILIZA_BAIXA_SOLICIT_COMPRA = 1, "
            "UTILIZA_GRUPO_CONTAS = 0, DATA_SOLICITACAO_COMPRA = 1, UTILIZA_REPLICACAO_DADOS = 0");
        readFacts();
        writeFiles();
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        app_.setTempFolder(files_.string() + "/");
        app_.onModal = [this](forms::Form& f) { modal(f); };
        search_ = forms::createForm<TF_PesquisaGlobal5>();
        F_PesquisaGlobal5 = search_.get();
        erro_ = forms::createForm<TF_Erro>();
        F_Erro = erro_.get();
        // An exception reaching the application goes to TF_Erro's Translate; modal() records the
        // text of the window it shows.
        app_.onException = [](std::exception_ptr e) { F_Erro->Translate(forms::application(), e); };
        connect(hostdb::kDemoUser);
        before_ = snapshot(*other_);
        // The highest id at the start; ids above it count as made in this run (Row::NewInRun).
        firstNewId_ = before_.requisitions.empty() ? 0 : before_.requisitions.rbegin()->first;
    }
    // Forms and session go first, the globals are cleared before their forms are freed, and the
    // scope goes last; the other members then go in reverse declaration order.
    ~World() {
        list_.reset();
        session_.reset();
        F_Erro = nullptr;
        erro_.reset();
        F_PesquisaGlobal5 = nullptr;
        search_.reset();
        scope_.reset();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A window action taken while no window is open is consumed and skipped.
    std::optional<Failure> run() {
        while (!failure_) {
            const Action* next = source_.peek(false);
            if (!next) break;
            const Action action = *next;
            const std::size_t index = source_.take();
            if (typeOf(action.kind).place == Place::Window) continue;  // no window is open
            perform(action, index, nullptr);
        }
        if (failure_) failure_->messages = std::move(shown_);
        return failure_;
    }

  private:
    // ---- the database, as another program sees it ----

    void otherExec(const std::string& sql,
                   const std::vector<std::pair<const char*, db::Variant>>& params = {}) {
        // Each call opens its own query on the other program's connection and binds parameters by
        // name.
        db::Query q(kOther);
        q.sql().add(sql);
        for (const auto& [name, value] : params) q.paramByName(name) = value;
        q.execSQL();
    }

    void readFacts() {
        db::Query r(kOther);
        r.sql().add("SELECT USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE FROM NORVA.USUARIO");
        // A value of 1 denies the right; any other value allows it.
        for (r.open(); !r.eof(); r.next())
            rights_[r.field(0).asString()] =
                Rights{r.field(1).asInteger() == 1, r.field(2).asInteger() == 1, r.field(3).asInteger() == 1};
        db::Query c(kOther);
        c.sql().add("SELECT USUARIO, CODIGO_EMPRESA FROM NORVA.USUARIO_EMPRESA");
        // A user without rows in USUARIO_EMPRESA gets an empty set, so every company is refused.
        for (c.open(); !c.eof(); c.next()) companies_[c.field(0).asString()].insert(c.field(1).asInteger());
        db::Query m(kOther);
        m.sql().add(
            "SELECT M.CODIGO_MATERIAL FROM NORVA_MAT.MATERIAL M, NORVA_MAT.IDENTIFICACAO I "
            "WHERE I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO AND NVL(I.CONFIRMA, 0) <> 0");
        // Materials whose identification has CONFIRMA other than 0 or NULL.
        for (m.open(); !m.eof(); m.next()) confirm_.insert(m.field(0).asInteger());
        db::Query t(kOther);
        t.sql().add("SELECT TRUNC(SYSDATE) FROM DUAL");
        t.open();
        // Whole days: floor drops any time of day.
        today_ = std::floor(t.field(0).asDateTime().days());
    }

    void writeFiles() {
        // Files 1 to 4, named by fileName(index); file 4 is empty.
        const std::pair<int, std::string> contents[] = {{1, "%PDF-1.4 orcamento"},
                                                        {2, "%PDF-1.4 final"},
                                                        {3, std::string("\xFF\xD8\xFF\0jpg", 7)},
                                                        {4, ""}};
        for (const auto& [index, bytes] : contents) std::ofstream(filePath(index), std::ios::binary) << bytes;
    }
    std::string filePath(int index) const { return (files_.path() / fileName(index)).string(); }

    // ---- the user's workstation ----

    void connect(const std::string& name) {
        // The list goes before the session it works on.
        list_.reset();
        session_.reset();
        session_ = demo_.connect(name, true);
        user_ = name;
        openList();
    }
    void openList() {
        list_.reset();
        list_ = forms::createForm<List>();
        app_.dispatch([&] { list_->show(); });
    }

    void modal(forms::Form& form) {
        if (auto* d = dynamic_cast<Detail*>(&form)) {
            windowSession(*d);
            return;
        }
        if (auto* erro = dynamic_cast<TF_Erro*>(&form)) {
            erroTexts_.push_back(erro->Memo1.text());
            form.setModalResult(ModalResult::Ok);
            return;
        }
        form.setModalResult(ModalResult::Cancel);  // a search dialog or another window: left as it came
    }

    void windowSession(Detail& d) {
        // Per-window state is reset; approvedAtOpening_ comes from the latest snapshot.
        window_ = &d;
        typed_.clear();
        insertedByWindow_.clear();
        approvedAtOpening_.clear();
        for (const auto& [id, r] : before_.requisitions)
            if (r.aprovado == "S") approvedAtOpening_.insert(id);
        // Stops on failure, when the window hides, when actions run out, or before a list action,
        // which stays in the source for run().
        while (!failure_ && d.visible()) {
            const Action* next = source_.peek(true);
            if (!next || typeOf(next->kind).place == Place::List) break;
            const Action action = *next;
            perform(action, source_.take(), &d);
        }
        // A window still open when its actions end is closed without saving.
        if (d.visible()) closeWindow(d);
        window_ = nullptr;
    }

    // Closing without saving, as a user leaving for the list does.
    void closeWindow(Detail& d) {
        app_.answer = ModalResult::No;
        // Answers No to any save question and tries three times.
        for (int attempt = 0; attempt < 3 && d.visible(); ++attempt) user::closeWindow(d);
        if (!d.visible()) return;
        // Reported after the last action, then hidden so the modal call can return.
        fail(source_.actions().size(), {"a window can always be closed", "the detail window stays open"});
        d.hide();
    }

    // ---- actions ----

    void perform(const Action& action, std::size_t index, Detail* d) {
        if (log_) *log_ << "  " << index + 1 << ". " << describe(action) << "\n";
        // Marked done before it runs, so even an action that throws is counted as done.
        source_.markDone(index);
        app_.answer = action.answer;
        try {
            if (d)
                performInWindow(action, *d);
            else
                performOnList(action);
            // Actions of the Anywhere place also run the other program's SQL after the user's
            // part.
            if (typeOf(action.kind).place == Place::Anywhere) performElsewhere(action);
            // Reset before check() and again after the try, so the defaults hold even after a
            // throw.
            app_.answer = ModalResult::No;
            app_.file.reset();
            if (!failure_) check(action);
        } catch (const std::exception& e) {
            // Any exception escaping the screen breaks "the generator runs".
            fail(index, {"the generator runs", describe(action) + ": " + e.what()});
        }
        app_.answer = ModalResult::No;
        app_.file.reset();
    }

    void performOnList(const Action& a) {
        List& l = *list_;
        switch (a.kind) {
            case Kind::New:
                if (a.path == 0) user::click(l.B_Novo);
                if (a.path == 1) clickMenu(l.Novo1);
                if (a.path == 2) user::press(l, {vk::Insert, forms::NoModifier});
                break;
            case Kind::Open:
                selectRow(a);
                if (a.path == 0) user::click(l.B_Altera);
                if (a.path == 1) user::doubleClick(l.cxGridPrincipalDBTV);
                if (a.path == 2) user::press(l, {vk::Return, forms::Alt});
                break;
            case Kind::Delete:
                selectRow(a);
                if (a.path == 0) user::click(l.B_Exclui);
                if (a.path == 1) user::press(l, {vk::Delete, forms::Ctrl});
                break;
            case Kind::Search:
                if (a.path == 0) {
                    forms::CheckBox* boxes[] = {&l.ckbAguardandoAprovacao, &l.ckbAprovadas,
                                                &l.ckbNaoAprovado,         &l.ckbEmCompra,
                                                &l.ckbCompradas,           &l.ckbBaixadas};
                    // The low six bits of value pick the boxes: value 69 gives 69 % 64 = 5 =
                    // 0b000101, so boxes 0 and 2 are checked and the rest unchecked. Only boxes
                    // that differ are clicked.
                    for (int i = 0; i < 6; ++i)
                        if (boxes[i]->checked() != (((a.value % 64) >> i) & 1)) user::click(*boxes[i]);
                    user::click(l.B_Localiza);
                } else if (!l.DBComboBoxEmpresa.items().empty()) {
                    // Example: value 13 and 3 companies give 13 % 8 = 5, then 5 % 3 = 2.
                    user::choose(l.DBComboBoxEmpresa,
                                 a.value % 8 % static_cast<int>(l.DBComboBoxEmpresa.items().size()));
                }
                break;
            case Kind::SwitchUser: connect(userOf(a)); break;
            case Kind::Rights: {
                // Bit 1 is NO_INSERT, bit 2 NO_UPDATE, bit 4 NO_DELETE: value 14 gives 6, denying
                // update and delete. rights_ is kept in step with the table.
                const int r = a.value % 8;
                otherExec(
                    "UPDATE NORVA.USUARIO SET NO_INSERT = :I, NO_UPDATE = :U, NO_DELETE = :D WHERE USUARIO = :USUARIO",
                    {{"I", r & 1 ? 1 : 0}, {"U", r & 2 ? 1 : 0}, {"D", r & 4 ? 1 : 0}, {"USUARIO", user_}});
                rights_[user_] = Rights{(r & 1) != 0, (r & 2) != 0, (r & 4) != 0};
                openList();  // the user opens the screen again under the new rights
                break;
            }
            default: break;
        }
    }

    void performInWindow(const Action& a, Detail& d) {
        forms::DataGrid& files = d.cxGridAnexosDBTV;
        auto fileRow = [&]() -> int {
            user::showPage(d.Anexos);
            const int rows = files.rowCount();
            // Example: target 7 with 2 rows gives 7 % 4 = 3, then 3 % 2 = 1; -1 means no file to
            // act on.
            return rows == 0 ? -1 : a.target % 4 % rows;
        };
        switch (a.kind) {
            case Kind::Type: {
                const FieldControl& f = fieldControls()[fieldIndexOf(a)];
                // Path 0 leaves the field with Tab; other paths stay in it.
                typeInto(d, f, storedNumber(typedText(a, today_)), a.path == 0);
                break;
            }
            case Kind::Fill: {
                // Positions in fieldControls(): DBEdit13, DBEdit2, DBEdit3 and DBDateEditPrevisao.
                const std::pair<std::size_t, std::string> values[] = {
                    {4, "11"},
                    {5, fillMaterialOf(a)},
                    {8, "2"},
                    {9, db::DateTime(today_ + 10).toDateString()}};
                for (const auto& [field, text] : values) typeInto(d, fieldControls()[field], text, true);
                break;
            }
            case Kind::ChooseType: user::choose(d.DBRadioGroupTipo, a.value % 2); break;
            case Kind::Save:
                if (a.path == 0) user::click(d.B_Grava);
                if (a.path == 1) clickMenu(d.Grava1);
                if (a.path == 2) user::press(d, {'S', forms::Ctrl});
                if (a.path == 3) user::click(d.B_Novo);
                if (a.path == 4) clickMenu(d.Novo1);
                if (a.path == 5) user::press(d, {vk::Insert, forms::NoModifier});
                break;
            case Kind::Close:
                if (a.path == 0) user::click(d.B_Sair);
                if (a.path == 1) user::press(d, {vk::Escape, forms::NoModifier});
                if (a.path == 2) user::closeWindow(d);
                break;
            case Kind::AddFile:
                user::showPage(d.Anexos);
                // With file 0 no path is queued, so the dialog receives no file.
                if (fileOf(a) != 0) app_.file = filePath(fileOf(a));
                if (a.path == 0) user::click(d.B_AdicionaAnexo);
                if (a.path == 1) clickMenu(d.Adiciona1);
                break;
            case Kind::DescribeFile: {
                const int row = fileRow();
                if (row < 0) break;
                const auto& hostiles = hostile::values();
                const std::string text =
                    a.value % 2 ? "Cotação do fornecedor"
                                : hostiles[static_cast<std::size_t>(a.value / 2) % hostiles.size()].text;
                typed_.push_back(text);
                user::editCell(files, row, *files.columnByField("OBSERVACAO"), text);
                if (a.path == 0) user::press(d, {vk::Down, forms::NoModifier});
                break;
            }
            case Kind::FlagFile: {
                const int row = fileRow();
                if (row >= 0) user::toggleCheck(files, row, *files.columnByField("ENVIAR_FORNECEDOR"));
                break;
            }
            case Kind::RemoveFile:
            case Kind::ViewFile: {
                const int row = fileRow();
                // Nothing happens when the row cannot be selected.
                if (row < 0 || !user::selectRow(files, row)) break;
                if (a.kind == Kind::ViewFile)
                    user::click(d.B_VisualizaAnexo);
                else if (a.path == 0)
                    user::click(d.B_ExcluiAnexo);
                else
                    clickMenu(d.Exclui1);
                break;
            }
            default: break;
        }
    }

    // "#stored": the number of the newest stored requisition of the record's year, so that the key
    // typed is taken.
    std::string storedNumber(const std::string& text) {
        if (text != "#stored") return text;
        // The year comes from the list's current record; 0 when NULL.
        const db::Field& ano = list_->MainTable.fieldByName("ANO_SOLICITACAO");
        const long long year = ano.isNull() ? 0 : static_cast<long long>(ano.asFloat());
        long long numero = 1;
        // Keeps the last match in id order, so the highest id of that year wins; 1 when the year
        // has none.
        for (const auto& [id, r] : before_.requisitions)
            if (r.ano == year) numero = r.numero;
        return std::to_string(numero);
    }

    // Types into the field as the user does, when the user can reach it, and leaves it with Tab.
    void typeInto(Detail& d, const FieldControl& f, const std::string& text, bool leave) {
        if (f.onGeral) user::showPage(d.TabSheet1);
        forms::Control& edit = f.control(d);
        // An unreachable field is skipped and nothing is added to typed_.
        if (!edit.canFocus() || edit.readOnly()) return;
        user::focus(edit);
        // When focus stays in the field being left, nothing is typed.
        if (d.activeControl() != &edit) return;  // held in the field being left
        typed_.push_back(text);
        hostile::typeInto(edit, text);
        if (leave) user::press(d, {vk::Tab, forms::NoModifier});
    }

    // Another program's SQL, between two of the user's actions.
    void performElsewhere(const Action& a) {
        const long long id = rowId(a);
        // No target requisition: the other program does nothing.
        if (id == 0) return;
        const db::Variant key(static_cast<double>(id));
        if (a.kind == Kind::Approve)
            otherExec(
                "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'S', DATA_APROVACAO = TRUNC(SYSDATE), "
                "AUTORIZANTE = 'CARLOS.SOUZA' WHERE ID_SOLICITACAO_COMPRA = :ID",
                {{"ID", key}});
        if (a.kind == Kind::Refuse)
            otherExec(
                "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'N', AUTORIZANTE = 'CARLOS.SOUZA' "
                "WHERE ID_SOLICITACAO_COMPRA = :ID",
                {{"ID", key}});
        // Buy also fills the process columns that checkWrites compares as purchase columns.
        if (a.kind == Kind::Buy)
            otherExec(
                "UPDATE NORVA_MAT.SOLICITACAO_COMPRA SET APROVADO = 'S', ANO_PROCESSO = ANO_SOLICITACAO, "
                "NUMERO_PROCESSO = ID_SOLICITACAO_COMPRA WHERE ID_SOLICITACAO_COMPRA = :ID",
                {{"ID", key}});
    }

    // The requisition the action aims at, among those of the user's companies; 0 for none.
    long long rowId(const Action& a) {
        // Current takes the list's current record, with no company filter.
        if (rowOf(a) == Row::Current) {
            if (!list_->MainTable.active() || list_->MainTable.isEmpty()) return 0;
            return asId(list_->MainTable.fieldByName("ID_SOLICITACAO_COMPRA"));
        }
        std::vector<long long> ids;
        const auto& mine = companies_[user_];
        std::set<std::pair<long long, long long>> withFiles;
        for (const auto& [id, f] : before_.attachments) withFiles.insert({f.ano, f.numero});
        for (const auto& [id, r] : before_.requisitions) {
            const bool inPurchase = r.processo > 0;
            bool fits = false;
            switch (rowOf(a)) {
                case Row::NewInRun: fits = id > firstNewId_; break;
                case Row::Approved: fits = r.aprovado == "S" && !inPurchase; break;
                case Row::Pending: fits = r.aprovado == "P"; break;
                case Row::InPurchase: fits = inPurchase; break;
                // Any other row kind picks requisitions that have files.
                default: fits = withFiles.count({r.ano, r.numero}) > 0;
            }
            if (fits && mine.count(r.empresa)) ids.push_back(id);
        }
        // Candidates are in ascending id order: with 3 candidates, index 7 picks ids[1].
        return ids.empty() ? 0 : ids[static_cast<std::size_t>(indexOf(a)) % ids.size()];
    }

    void selectRow(const Action& a) {
        const long long id = rowId(a);
        db::Query& t = list_->MainTable;
        if (id == 0 || !t.active()) return;
        // When the id is not in the list's record set, nothing is selected.
        if (t.locate("ID_SOLICITACAO_COMPRA", db::Variant(static_cast<double>(id))))
            user::selectRow(list_->cxGridPrincipalDBTV, t.recNo());
    }

    // ---- invariants ----

    void fail(std::size_t index, Broken broken) {
        // Only the first failure not ignored is kept; later ones are dropped.
        if (!failure_ && !ignored_.count(broken.invariant)) failure_ = Failure{std::move(broken), index, {}};
    }

    // After `action`; a failure is reported after the last action taken, which is `action` itself
    // unless it opened the window.
    void check(const Action& action) {
        const std::size_t index = source_.lastTaken();
        Snapshot now = snapshot(*other_);
        std::vector<std::string> texts;
        // Messages from the desktop and texts from error windows are checked alike and kept in
        // shown_.
        for (const auto& m : app_.takeMessages()) texts.push_back(m.text);
        for (auto& t : erroTexts_) texts.push_back(std::move(t));
        erroTexts_.clear();
        for (const std::string& t : texts) {
            shown_.push_back(t);
            if (log_) *log_ << "     the user sees \"" << t << "\"\n";
            if (!sentence(t, typed_)) fail(index, {"messages are sentences", t});
        }
        // After the other program's SQL the write check is skipped, but before_ is still replaced,
        // so its writes become the baseline.
        if (typeOf(action.kind).place != Place::Anywhere) {
            Allowed allowed{user_,    rights_[user_],     companies_[user_],
                            confirm_, &insertedByWindow_, window_ ? &approvedAtOpening_ : nullptr};
            if (auto b = checkWrites(before_, now, allowed)) fail(index, *b);
        }
        // Ids new in this action, with a window open, join insertedByWindow_, so a file added to
        // them later counts as part of the insert.
        if (window_)
            for (const auto& [id, r] : now.requisitions)
                if (!before_.requisitions.count(id)) insertedByWindow_.insert(id);
        if (session_->database->inTransaction()) fail(index, {"no transaction left open", describe(action)});
        // Only after the window has closed: cached changes must not remain in the list's record
        // sets.
        if (!window_ && list_) {
            const db::Query& anexos = list_->Detalhe().Q_Anexos;
            if (list_->MainTable.updatesPending() || list_->MainTable.editing())
                fail(index, {"no cached change outlives its window", "the list's record set keeps a change"});
            else if (anexos.updatesPending() || anexos.editing())
                fail(index, {"no cached change outlives its window", "the file list keeps a change"});
        }
        before_ = std::move(now);
    }

    // Declared first so destroyed last, after every connection and form that uses it.
    FreshDemo demo_;
    std::unique_ptr<reqtest::DemoSession> other_;
    std::unique_ptr<db::Database> otherDb_;
    testsupport::TempFolder files_;
    Desktop app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_PesquisaGlobal5> search_;
    forms::FormPtr<TF_Erro> erro_;
    std::unique_ptr<reqtest::DemoSession> session_;
    forms::FormPtr<List> list_;

    // Not owned: runOnce's caller keeps the source, which records what was taken and done.
    Source& source_;
    std::ostream* log_;
    std::set<std::string> ignored_;
    std::string user_;
    std::map<std::string, Rights> rights_;
    std::map<std::string, std::set<long long>> companies_;
    std::set<long long> confirm_, insertedByWindow_, approvedAtOpening_;
    Snapshot before_;
    long long firstNewId_ = 0;
    double today_ = 0;
    Detail* window_ = nullptr;
    std::vector<std::string> erroTexts_, shown_;
    std::vector<std::string> typed_;  // in the open window: a message may quote them
    std::optional<Failure> failure_;
};

}  // namespace

// A new World per call, so every run starts from a fresh database and fresh forms.
std::optional<Failure> runOnce(reqtest::Backend backend, Source& source, const RunOptions& options) {
    World world(backend, source, options);
    return world.run();
}

}  // namespace sequence
