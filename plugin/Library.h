#pragma once

#include <functional>
#include <memory>
#include <string>

#include "errordialog/U_Erro.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/DateTime.h"
#include "platform/forms/Application.h"

// The library's own state between the host's calls: its application object (which owns the
// modeless windows), where it stands in its life, and the last failure at the boundary.
class Library {
  public:
    enum class State { Loaded, Attached, Released };

    // Start-up, when the library is loaded: the single instances, in their order. One at a time.
    // Never throws: a failure is kept, reported by lastError and by every later export.
    Library();
    // Unload: whatever LibExit left, and the application object with its windows.
    ~Library();

    void DBSync(const void* handle);
    void ex_solicitacao_compra_usuario(bool modal);
    void LibExit();
    int runScenario(const std::string& scriptPath);
    // A new requisition filled with the four numbers, in the detail window of the open list (or
    // of one opened hidden); returns when the window closes. With nextScenario set, that script
    // runs the window instead of the user, and the result is the script's, as runScenario's.
    int criaSolicitacao(double material, double quantidade, double objetoCusto, double solicitante);
    // Where the "screenshot" command of a scenario saves its pictures.
    std::string screenshotFolder;
    // The script that the next criaSolicitacao replays; used once.
    std::string nextScenario;
    // The server's and the workstation's clocks differ by three hours at most, either way.
    static bool clocksAgree(db::DateTime server, db::DateTime local);

    State state() const { return state_; }
    std::string lastError;

    // The application object: Qt's when the host runs a desktop application, else headless.
    forms::Application& application();

    // Runs an export's body: nothing escapes; a failure is kept and reported.
    void guarded(const std::function<void()>& body);

  private:
    void start();
    void checkStarted() const;
    void report(std::exception_ptr error);
    void releaseSearchDialogs();
    // Replays a script, with `then` running after its lines while its answers stand.
    int replay(const std::string& scriptPath, const std::function<void()>& then);

    std::unique_ptr<forms::Application> application_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    // The single instances, from start-up to LibExit (the multi-select dialog to unload).
    forms::FormPtr<TF_PesquisaGlobal> pesquisa_;
    forms::FormPtr<TF_PesquisaGlobal2> pesquisa2_;
    forms::FormPtr<TF_PesquisaGlobal5> pesquisa5_;
    forms::FormPtr<TF_PesquisaGlobal5Report> pesquisa5Report_;
    forms::FormPtr<TF_Erro> erro_;
    State state_ = State::Loaded;
    std::string startFailure_;
};
