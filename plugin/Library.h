#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/forms/Application.h"
#include "session/U_Erro.h"

// The library's own state between the host's calls: its application object (which owns the
// modeless windows), where it stands in its life, and the last failure at the boundary.
class Library {
  public:
    enum class State { Loaded, Attached, Released };

    // Start-up, when the library is loaded: the single instances, in their order. One at a time.
    Library();
    // Unload: whatever LibExit left, and the application object with its windows.
    ~Library();

    void DBSync(const void* handle);
    void ex_solicitacao_compra_usuario(bool modal);
    void LibExit();
    int runScenario(const std::string& scriptPath);

    State state() const { return state_; }
    std::string lastError;

    // The application object: Qt's when the host runs a desktop application, else headless.
    forms::Application& application();

    // Runs an export's body: nothing escapes; a failure is kept and reported.
    void guarded(const std::function<void()>& body);

  private:
    void report(std::exception_ptr error);

    std::unique_ptr<forms::Application> application_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_Erro> erro_;  // F_Erro, from start-up to LibExit
    State state_ = State::Loaded;
};
