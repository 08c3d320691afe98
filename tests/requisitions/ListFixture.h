#pragma once

// The requisition list as the host opens it: a session on a demo database of the backend the
// test runs on, the search dialog the fields open, and the list shown; the detail window opened
// from it with "Novo" and "Altera" and answered by the test.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostdb/HostDb.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/forms/HeadlessApplication.h"
#include "platform/forms/UserInput.h"
#include "requisitions/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"
#include "tests/requisitions/Backends.h"
#include "tests/requisitions/ValidRequisition.h"

namespace reqtest {

// The headless application, which also notes the names of the forms destroyed.
class ListApplication : public forms::HeadlessApplication {
  public:
    std::vector<std::string> destroyed;
    void formDestroyed(forms::Form& form) override { destroyed.push_back(form.name()); }
};

// What a fixture of the list holds and does; ListFixture is the one the tests derive from.
class ListScreen {
  protected:
    using Detail = TF_Detalhe_Solicitacao_Compra_Usuario;
    using Defaults = std::vector<std::pair<const char*, db::Variant>>;

    // The session as `user` and the search dialog; the list opens with showList, so that a test
    // can set the database up in between.
    void openSession(const DemoDatabase& demo, const std::string& user = hostdb::kDemoUser) {
        closeList();
        session_ = std::make_unique<DemoSession>(demo, user);
        scope_ = std::make_unique<forms::ApplicationScope>(app_);
        search_ = forms::createForm<TF_PesquisaGlobal5>();
        F_PesquisaGlobal5 = search_.get();
    }
    void showList() {
        list_ = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list_->show();
    }
    // Everything openSession and showList opened, in the reverse order.
    void closeList() {
        list_.reset();
        F_PesquisaGlobal5 = nullptr;
        search_.reset();
        scope_.reset();
        session_.reset();
    }
    // SQL of the backend itself, see DemoSession::exec.
    void exec(const std::string& sql) { session_->exec(sql); }
    // `set` is the SET list of an UPDATE of NORVA.CONFIG_NORVA.
    void configure(const std::string& set) { exec("UPDATE NORVA.CONFIG_NORVA SET " + set); }
    // The first column of the statement's first row; null when it has none.
    db::Variant value(const std::string& sql) {
        db::Query q("Data_Base");
        q.sql().add(sql);
        q.open();
        return q.eof() ? db::Variant() : q.field(0).value();
    }

    Detail& detail() { return list_->Detalhe(); }
    db::Field& field(const char* name) { return list_->MainTable.fieldByName(name); }

    // A stock requisition that passes every check: two reams of paper for the central warehouse.
    Defaults valid() { return validRequisition(2.0); }
    // The valid requisition with `values` over it; a type is chosen first, as the user does.
    void fill(Detail& d, const Defaults& values) {
        for (const auto& [name, v] : values)
            if (std::string_view(name) == "TIPO")
                forms::user::choose(d.DBRadioGroupTipo, static_cast<int>(v.asInteger()) - 1);
        for (const auto& [name, v] : valid()) field(name).setValue(v);
        for (const auto& [name, v] : values)
            if (std::string_view(name) != "TIPO") field(name).setValue(v);
    }

    // The messages shown since the last call, each as "kind: text".
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& m : app_.takeMessages())
            out.push_back(std::string(forms::messageKindName(m.kind)) + ": " + m.text);
        return out;
    }

    // Runs `action` in the detail window that `open` opens; a window still open afterwards is
    // closed, discarding what was not saved.
    void inWindow(const std::function<void()>& open, const std::function<void(Detail&)>& action) {
        bool shown = false;
        app_.answerModal("F_Detalhe_Solicitacao_Compra_Usuario", [&](forms::Form& f) {
            shown = true;
            if (!keepOpeningMessages_) app_.takeMessages();
            action(static_cast<Detail&>(f));
            if (f.visible()) {
                app_.answerMessage(forms::ModalResult::No);  // "Dados alterados": discard
                f.close();
            }
        });
        open();
        EXPECT_TRUE(shown);
        app_.clearAnswers();
        if (!keepClosingMessages_) app_.takeMessages();
    }
    // The requisition in the detail window, opened with "Altera" on the list read again.
    void change(int numero, const std::function<void(Detail&)>& action) {
        list_->MainTable.close();
        list_->MainTable.open();
        ASSERT_TRUE(list_->MainTable.locate("NUMERO_SOLICITACAO", numero)) << numero;
        inWindow([&] { forms::user::click(list_->B_Altera); }, action);
    }
    // A new requisition, opened with "Novo": the list's own defaults first, then `defaults`.
    void create(const Defaults& defaults, const std::function<void(Detail&)>& action) {
        withDefaults(defaults, [&] { inWindow([&] { forms::user::click(list_->B_Novo); }, action); });
    }
    // Runs `run` with `defaults` given to a new record of the list after the list's own.
    void withDefaults(const Defaults& defaults, const std::function<void()>& run) {
        auto listDefaults = list_->MainTable.afterInsert;
        list_->MainTable.afterInsert = [&](db::Dataset& d) {
            if (listDefaults) listDefaults(d);
            for (const auto& [name, v] : defaults) d.fieldByName(name).setValue(v);
        };
        run();
        list_->MainTable.afterInsert = listDefaults;
    }

    // What inWindow leaves for messages(): by default only what the action itself caused.
    bool keepOpeningMessages_ = false;  // those shown while the window opened
    bool keepClosingMessages_ = false;  // those shown while it closed, and after

    std::unique_ptr<DemoSession> session_;
    ListApplication app_;
    std::unique_ptr<forms::ApplicationScope> scope_;
    forms::FormPtr<TF_PesquisaGlobal5> search_;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list_;
};

// The fixture, parameterised by the backend or by a tuple that holds it.
template <class Param>
class ListFixtureOf : public ::testing::TestWithParam<Param>, public ListScreen {
  protected:
    void TearDown() override { closeList(); }
};
using ListFixture = ListFixtureOf<Backend>;

}  // namespace reqtest
