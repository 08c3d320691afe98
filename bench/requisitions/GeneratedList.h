#pragma once

#include <memory>
#include <string>

#include "hostdb/HostDb.h"
#include "hostdb/build/Builder.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/forms/HeadlessApplication.h"
#include "requisitions/U_Solicitacao_Compra_Usuario.h"

namespace benchsupport {

// The generated database of 1,000,000 requisitions over about ten years (about 100,000 in any
// one year) in `folder`, made on first use; open as the demo user with "Data_Base" attached, as
// the host hands it over, and the list screen shown on a headless application.
struct GeneratedList {
    static constexpr long long kRequisitions = 1000000;
    static constexpr int kHistoryDays = 3660;

    explicit GeneratedList(const std::string& folder) {
        if (!hostdb::databaseExists(folder))
            hostdb::generateDatabase(folder, kRequisitions, hostdb::Overwrite::Refuse, 20240607,
                                     kHistoryDays);
        db::sqlite::ConnectionOptions options;
        options.directory = folder;
        options.user = hostdb::kDemoUser;
        connection = db::Session::defaultSession().openConnection(options);
        database = std::make_unique<db::Database>("Data_Base");
        database->attachHandle(connection);
        scope = std::make_unique<forms::ApplicationScope>(app);
        list = forms::createForm<TF_Solicitacao_Compra_Usuario>();
        list->show();
    }
    ~GeneratedList() {
        list.reset();
        scope.reset();
        database.reset();
        db::Session::defaultSession().closeConnection(connection);
    }
    GeneratedList(const GeneratedList&) = delete;
    GeneratedList& operator=(const GeneratedList&) = delete;

    db::sqlite::Connection* connection = nullptr;
    std::unique_ptr<db::Database> database;
    forms::HeadlessApplication app;
    std::unique_ptr<forms::ApplicationScope> scope;
    forms::FormPtr<TF_Solicitacao_Compra_Usuario> list;
};

}  // namespace benchsupport
