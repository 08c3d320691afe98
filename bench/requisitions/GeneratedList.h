#pragma once

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/forms/HeadlessApplication.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"

namespace benchsupport {

// The list screen shown on a headless application over an open connection (which it closes at
// the end), with "Data_Base" attached as the host hands it over.
template <class ConnectionType>
struct ListScreen {
    explicit ListScreen(ConnectionType* opened) : connection(opened) {
        database = std::make_unique<db::Database>("Data_Base");
        database->attachHandle(connection);
        scope = std::make_unique<forms::ApplicationScope>(app);
        list = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list->show();
    }
    ~ListScreen() {
        list.reset();
        scope.reset();
        database.reset();
        db::Session::defaultSession().closeConnection(connection);
    }
    ListScreen(const ListScreen&) = delete;
    ListScreen& operator=(const ListScreen&) = delete;

    // Every company in every situation.
    void listEverything() {
        list->DBComboBoxEmpresa.setKeyValue(db::Variant(0LL));
        for (forms::CheckBox* box :
             {&list->ckbAguardandoAprovacao, &list->ckbAprovadas, &list->ckbNaoAprovado, &list->ckbEmCompra,
              &list->ckbCompradas, &list->ckbBaixadas})
            box->setChecked(true);
    }

    // The screen's own search: MainTable closed, parameters set, opened, every row read.
    long long searchAndReadAll() {
        db::Query& table = list->MainTable;
        list->B_LocalizaClick(list->B_Localiza);
        table.fetchUpTo(std::numeric_limits<int>::max());
        std::vector<db::Variant> values;
        for (int i = 0; i < table.fetchedCount(); ++i) {
            table.rowValues(i, values);
            benchmark::DoNotOptimize(values.data());
        }
        return table.fetchedCount();
    }

    ConnectionType* connection = nullptr;
    std::unique_ptr<db::Database> database;
    forms::HeadlessApplication app;
    std::unique_ptr<forms::ApplicationScope> scope;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list;
};

// The generated database of 1,000,000 requisitions over about ten years (about 100,000 in any
// one year) in `folder`, made on first use; open as the demo user.
struct GeneratedList : ListScreen<db::sqlite::Connection> {
    static constexpr long long kRequisitions = 1000000;
    static constexpr int kHistoryDays = 3660;

    explicit GeneratedList(const std::string& folder) : ListScreen(open(folder)) {}

  private:
    static db::sqlite::Connection* open(const std::string& folder) {
        if (!hostdb::databaseExists(folder))
            hostdb::generateDatabase(folder, kRequisitions, hostdb::Overwrite::Refuse, 20240607,
                                     kHistoryDays);
        db::sqlite::ConnectionOptions options;
        options.directory = folder;
        options.user = hostdb::kDemoUser;
        return db::Session::defaultSession().openConnection(options);
    }
};

}  // namespace benchsupport
