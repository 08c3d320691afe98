#include "tests/platform/forms/TestSupport.h"

#include <unistd.h>

#include <atomic>

#include "platform/db/Session.h"

namespace formstest {

Fixture::Fixture() {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("norva_forms_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    db::sqlite::ConnectionOptions options;
    options.directory = dir_.string();
    options.createSchemas = {"NORVA"};
    connection_ = db::Session::defaultSession().openConnection(options);
    database_ = std::make_unique<db::Database>("Data_Base");
    database_->attachHandle(connection_);
}

Fixture::~Fixture() {
    database_.reset();
    db::Session::defaultSession().closeConnection(connection_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::unique_ptr<db::Query> Fixture::open(const std::string& sql) {
    auto q = std::make_unique<db::Query>();
    q->cachedUpdates = true;
    q->sql().setText(sql);
    q->open();
    return q;
}

void Fixture::exec(const std::string& sql) {
    db::Query q;
    q.sql().setText(sql);
    q.execSQL();
}

}  // namespace formstest
