/*
 * Holds the library's global state: the forms created at load and published through global
 * pointers, the data module, and an application object made on first need. Every export runs
 * through guarded. A failure at start is remembered, and checkStarted raises it on each later
 * entry. The expected order is DBSync to attach the host's connection, then list or requisition
 * calls, then LibExit, which releases most globals and marks the state Released so that later
 * entries refuse. Scripted runs replay a scenario file against the forms and return 0, 1 or 2.
 */
#include "Library.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <utility>

#include "errordialog/U_Erro.h"
#include "platform/db/Error.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/Scenario.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QtApplication.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "session/SessionRoutines.h"
#include "session/U_Datamodule_Library.h"

namespace {

// The server and the workstation may differ by three hours at most, either way.
constexpr double kClockTolerance = 0.125;

// db::Abort maps to an empty message, which report leaves out of the error handler and the exports
// treat as no error text.
std::string messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::Abort&) {
        return {};
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace

// Runs inside the host's dlopen: a failure is kept for the first export to report, never thrown.
Library::Library() {
    try {
        start();
    } catch (...) {
        // Objects made before the throw stay alive; checkStarted refuses every later entry with
        // this message.
        startFailure_ = messageOf(std::current_exception());
        lastError = startFailure_;
    }
}

void Library::start() {
    // In the order the library has always made them; the data module does not connect yet.
    pesquisa_ = forms::createForm<TF_PesquisaGlobal>();
    F_PesquisaGlobal = pesquisa_.get();
    pesquisa2_ = forms::createForm<TF_PesquisaGlobal2>();
    F_PesquisaGlobal2 = pesquisa2_.get();
    pesquisa5_ = forms::createForm<TF_PesquisaGlobal5>();
    F_PesquisaGlobal5 = pesquisa5_.get();
    pesquisa5Report_ = forms::createForm<TF_PesquisaGlobal5Report>();
    F_PesquisaGlobal5Report = pesquisa5Report_.get();
    erro_ = forms::createForm<TF_Erro>();
    F_Erro = erro_.get();
    DataModule_Library = new TDataModule_Library();
}

Library::~Library() {
    // Each global is cleared before its object goes. scope_ refers to the application, so it is
    // destroyed first, and the data module goes last.
    try {
        F_Solicitacao_Compra_Usuario = nullptr;
        releaseSearchDialogs();
        F_PesquisaGlobal5Report = nullptr;
        pesquisa5Report_.reset();
        F_Erro = nullptr;
        erro_.reset();
        scope_.reset();
        application_.reset();  // the modeless windows go with it
        delete DataModule_Library;
        DataModule_Library = nullptr;
    } catch (...) {
    }
}

forms::Application& Library::application() {
    if (!application_) {
        // A Qt application when a desktop is running, otherwise a headless one for scripted runs.
        if (qtview::desktopRunning())
            application_ = std::make_unique<qtview::QtApplication>();
        else
            application_ = std::make_unique<forms::HeadlessApplication>();
        scope_ = std::make_unique<forms::ApplicationScope>(*application_);
        // The language dispatcher is attached only while the data module exists, so not after
        // LibExit.
        if (DataModule_Library) application_->setDispatcher(&DataModule_Library->siLangDispatcher_Main);
    }
    return *application_;
}

void Library::report(std::exception_ptr error) {
    lastError = messageOf(error);
    // The handler is called only once an application exists and the message is not empty. Anything
    // it throws is dropped, so guarded never throws.
    if (application_ && !lastError.empty()) {
        try {
            application_->handleException(error);
        } catch (...) {
        }
    }
}

void Library::guarded(const std::function<void()>& body) {
    lastError.clear();
    try {
        body();
    } catch (...) {
        report(std::current_exception());
    }
}

void Library::checkStarted() const {
    if (!startFailure_.empty())
        throw db::Error(db::ErrorKind::Usage, "The library could not start: " + startFailure_);
}

void Library::DBSync(const void* handle) {
    checkStarted();
    if (state_ == State::Released || !DataModule_Library)
        throw db::Error(db::ErrorKind::Usage, "DBSync called after LibExit");
    // Installed on every DBSync and replaces any earlier handler.
    application().onException = [](std::exception_ptr error) {
        if (!F_Erro) std::rethrow_exception(error);  // released: the plain message box shows it
        F_Erro->Translate(forms::application(), error);
    };
    db::Database& database = DataModule_Library->Database1;
    // The handle is attached so SincronizaSessao can read the session. It is detached while the
    // returned parameter text replaces the database's parameters, then attached again.
    database.close();  // closes every query; a host handle is only detached
    database.attachHandle(handle);
    // Set before SincronizaSessao, so the state stays Attached even if that call throws.
    state_ = State::Attached;
    std::string parameters = SincronizaSessao();
    database.detachHandle();
    database.setParams(db::ParamList::fromText(parameters));
    database.attachHandle(handle);
    std::int64_t language = 1;
    auto value = database.params().value("LANGUAGE");
    // A missing or non-integer LANGUAGE falls back to 1: "3" gives 3, "pt" gives 1.
    if (!value || !db::tryParseInteger(*value, language)) language = 1;
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(static_cast<int>(language));
}

void Library::ex_solicitacao_compra_usuario(bool modal) {
    checkStarted();
    if (state_ == State::Released)
        throw db::Error(db::ErrorKind::Usage, "The library was released by LibExit");
    forms::Application& app = application();
    auto form = forms::createForm<TF_Solicitacao_Compra_Usuario>();
    F_Solicitacao_Compra_Usuario = form.get();
    db::DateTime server, local;
    // If reading a clock fails, the form is handed to the application so it is not destroyed, and
    // F_Solicitacao_Compra_Usuario keeps pointing to it.
    try {
        server = DataHoraServidor();
        local = db::DateTime::now();
    } catch (...) {
        app.adoptForm(std::move(form));  // neither shown nor destroyed
        throw;
    }
    if (!modal) {
        // The reference is taken before the move empties `form`. The application owns the modeless
        // list and the global pointer stays set.
        TF_Solicitacao_Compra_Usuario& list = *form;
        app.adoptForm(std::move(form));
        list.show();
        return;
    }
    // The modal form goes when this call returns, whichever way: so does the reference to it.
    struct ClearReference {
        const TF_Solicitacao_Compra_Usuario* form;
        // The pointer is cleared only if it still names this form, so a form set meanwhile is left
        // in place.
        ~ClearReference() {
            if (F_Solicitacao_Compra_Usuario == form) F_Solicitacao_Compra_Usuario = nullptr;
        }
    } clearReference{form.get()};
    // The clock check applies only to the modal form. When the clocks disagree, the warning shows
    // and the form is destroyed on return without being shown.
    if (clocksAgree(server, local))
        form->showModal();
    else
        app.messageBox(forms::MessageKind::Warning,
                       "Data/hora do servidor é muito diferente do computador local.");
}

bool Library::clocksAgree(db::DateTime server, db::DateTime local) {
    // 0.125 days is three hours. Server 10.0 and local 10.1 agree; local 10.2 differs by 0.2 and
    // is refused. A difference of exactly 0.125 still agrees.
    return !(server.days() - kClockTolerance > local.days() ||
             server.days() + kClockTolerance < local.days());
}

// Each global reference is cleared before its object goes.
void Library::releaseSearchDialogs() {
    F_PesquisaGlobal = nullptr;
    pesquisa_.reset();
    F_PesquisaGlobal2 = nullptr;
    pesquisa2_.reset();
    F_PesquisaGlobal5 = nullptr;
    pesquisa5_.reset();
}

void Library::LibExit() {
    // The application and its modeless windows are left alive.
    releaseSearchDialogs();  // the multi-select dialog stays until the library is unloaded
    F_Erro = nullptr;
    erro_.reset();
    // The global is cleared before the delete, so nothing reaches the module through it while it
    // is destroyed.
    TDataModule_Library* module = DataModule_Library;
    DataModule_Library = nullptr;
    if (application_) application_->setDispatcher(nullptr);  // the words of message boxes went with it
    delete module;                                           // detaches the host's handle, never closes it
    state_ = State::Released;
}

int Library::runScenario(const std::string& scriptPath) {
    // The application is made first, so the list and the replay use the same object.
    application();
    ex_solicitacao_compra_usuario(false);
    return replay(scriptPath, {});
}

int Library::replay(const std::string& scriptPath, const std::function<void()>& then) {
    // Null under the Qt application, in which case no transcript is printed.
    auto* headless = dynamic_cast<forms::HeadlessApplication*>(&application());
    forms::ScenarioRunner runner(application());
    runner.screenshotFolder = screenshotFolder;
    // Only the requisition list can be named by a script; any other name resolves to null.
    runner.resolveForm = [](std::string_view name) -> forms::Form* {
        if (F_Solicitacao_Compra_Usuario && F_Solicitacao_Compra_Usuario->name() == name)
            return F_Solicitacao_Compra_Usuario;
        return nullptr;
    };
    auto printTranscript = [&] {
        if (headless)
            for (const auto& line : headless->transcript()) std::cout << line << "\n";
    };
    forms::ScenarioRunner::Result result;
    try {
        result = runner.runFile(scriptPath, then);
    } catch (...) {
        // The transcript is printed even when the run throws, and the exception goes on to
        // guarded.
        printTranscript();
        throw;
    }
    printTranscript();
    std::cout << result.report() << std::endl;
    // 2 means the script could not run, 1 means a check failed, 0 means every check passed.
    if (!result.error.empty()) return 2;  // nothing could be run: an error, not a failed check
    return result.ok() ? 0 : 1;
}

namespace {

// One number handed to criaSolicitacao and what it may be.
struct NumeroRecebido {
    const char* name;
    double value;
    double min, max;
    bool whole;
};

void checkNumber(const NumeroRecebido& n) {
    // Whole numbers may equal the minimum and other values must exceed it: code 1 passes, quantity
    // 0 is refused.
    const bool inRange = n.whole ? n.value >= n.min : n.value > n.min;
    // NaN and infinities fail isfinite, and a fractional code such as 2.5 fails the trunc test.
    if (std::isfinite(n.value) && inRange && n.value <= n.max && (!n.whole || std::trunc(n.value) == n.value))
        return;
    const std::string range =
        n.whole ? "a whole number from " + db::formatFloat(n.min) + " to " + db::formatFloat(n.max)
                : "a number greater than " + db::formatFloat(n.min) + " and up to " + db::formatFloat(n.max);
    // For example, a quantity of -1 is refused with "a number greater than 0 and up to …, not -1".
    const std::string given = std::isnan(n.value)   ? "NaN"
                              : std::isinf(n.value) ? (n.value > 0 ? "infinity" : "-infinity")
                                                    : db::formatFloat(n.value);
    throw db::Error(db::ErrorKind::Usage, std::string("norva_cria_solicitacao: the ") + n.name + " must be " +
                                              range + ", not " + given);
}

}  // namespace

int Library::criaSolicitacao(double material, double quantidade, double objetoCusto, double solicitante) {
    // The script is taken before any check, so even a refused call uses it up.
    const std::string script = std::exchange(nextScenario, std::string());
    checkStarted();
    if (state_ == State::Released)
        throw db::Error(db::ErrorKind::Usage, "The library was released by LibExit");
    // The columns' widths: codes NUMBER(10), the quantity NUMBER(15,4).
    constexpr double kMaxCode = 9999999999.0;
    // 11 digits before the point and 4 after, matching NUMBER(15,4).
    constexpr double kMaxQuantity = 99999999999.9999;
    const NumeroRecebido numbers[] = {{"material code", material, 1, kMaxCode, true},
                                      {"quantity", quantidade, 0, kMaxQuantity, false},
                                      {"cost object code", objetoCusto, 1, kMaxCode, true},
                                      {"requester code", solicitante, 1, kMaxCode, true}};
    for (const NumeroRecebido& n : numbers) checkNumber(n);

    forms::Application& app = application();
    // An open list is reused; otherwise a hidden one is made and published.
    TF_Solicitacao_Compra_Usuario* list = F_Solicitacao_Compra_Usuario;
    if (!list) {
        auto form = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list = form.get();
        app.adoptForm(std::move(form));  // hidden; it goes with the application object
        F_Solicitacao_Compra_Usuario = list;
        // Company box, period and rights as when it is shown, for the new record's defaults.
        list->FormShow(*list);
    }
    TF_Detalhe_Solicitacao_Compra_Usuario& detail = list->Detalhe();
    // A detail window already in use is refused rather than refilled.
    if (detail.visible())
        throw db::Error(db::ErrorKind::Usage,
                        "The requisition detail window is already open: close it first");
    auto create = [&] {
        detail.CriaSolicitacao(list->MainTable, material, quantidade, objetoCusto, solicitante);
    };
    // Without a script the requisition is created directly and 0 is returned. With one, replay
    // runs create and the script answers the modal window.
    if (script.empty()) {
        create();
        return 0;
    }
    return replay(script, create);
}
