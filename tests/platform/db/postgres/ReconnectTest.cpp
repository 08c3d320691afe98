// A connection the server lost: the backend ended from another session, the server restarted or
// away. The next statement outside a transaction opens it again, set up as before; a transaction
// cut stays refused until its caller ends it, and none of it is stored.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ServerTest.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/postgres/Connection.h"
#include "platform/db/postgres/SessionSettings.h"
#include "tests/support/PrivateCluster.h"

namespace {

using db::ServerTrouble;

const db::ParamLookup kNoParams = [](const std::string&) { return db::Variant(); };

class Reconnect : public testpg::ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        db::postgres::exec(conn(), "CREATE TABLE public.item (id numeric(10) PRIMARY KEY)");
        open(conninfo());
    }

    void open(const std::string& conninfo) {
        driver_.reset();
        driver_ = std::make_unique<db::postgres::Connection>(db::postgres::ConnectionOptions{conninfo});
        setup();
        // What an owner sets up once, as the data module and the host do, replayed after a loss.
        driver_->addSessionSetup(this, [this] {
            ++setups_;
            setup();
        });
    }
    // Raw: set_config is no Oracle function, and the Oracle path refuses it.
    void setup() { own("SELECT set_config('norva.teste', 'set up', false)"); }

    void run(const std::string& sql) { driver_->prepare(sql, kNoParams)->runToEnd(); }
    // Raw on the driver's own server session, past its checks.
    std::string own(const std::string& sql) {
        db::postgres::RawResult r = db::postgres::exec(driver_->raw(), sql);
        return r.rows() ? std::string(r.value(0, 0)) : std::string();
    }
    std::string pid() { return own("SELECT pg_backend_pid()"); }
    // From the test's second connection; waits until the backend is gone.
    void terminate(const std::string& backend) {
        EXPECT_EQ(scalar("SELECT pg_terminate_backend(" + backend + ", 10000)"), "t");
    }
    long long stored() { return std::stoll(scalar("SELECT count(*) FROM public.item")); }
    // The trouble the statement raised; None when it ran.
    ServerTrouble troubleOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const db::Error& e) {
            EXPECT_NE(e.trouble(), ServerTrouble::None) << e.what();
            return e.trouble();
        }
        return ServerTrouble::None;
    }

    std::unique_ptr<db::postgres::Connection> driver_;
    int setups_ = 0;
};

TEST_F(Reconnect, AnEndedBackendIsOpenedAgainOnTheNextStatementWithItsSessionSetUp) {
    const std::string before = pid();
    own("SELECT set_config('norva.teste', 'lost with the session', false)");
    terminate(before);
    EXPECT_FALSE(driver_->alive());

    run("INSERT INTO public.item (id) VALUES (1)");
    EXPECT_EQ(stored(), 1);
    EXPECT_NE(pid(), before);
    EXPECT_EQ(setups_, 1);
    EXPECT_EQ(own("SELECT current_setting('norva.teste')"), "set up");
    EXPECT_EQ(own("SHOW lock_timeout"), "5s");
    EXPECT_FALSE(driver_->inTransaction());
    // Reopened once: the next statements run on the new session.
    run("INSERT INTO public.item (id) VALUES (2)");
    EXPECT_EQ(setups_, 1);
}

TEST_F(Reconnect, AResultStillStreamingKeepsItsRowsAndTheNextStatementRuns) {
    db::postgres::exec(conn(), "INSERT INTO public.item SELECT generate_series(1, 1000)");
    auto reading = driver_->prepare("SELECT id FROM public.item ORDER BY id", kNoParams);
    ASSERT_TRUE(reading->step());
    terminate(pid());
    run("DELETE FROM public.item WHERE id = 1");
    EXPECT_EQ(stored(), 999);
    reading.reset();
}

// Every statement and the commit after the loss say so; only the caller's rollback ends the
// transaction, and the next statement then opens a new session.
TEST_F(Reconnect, ATransactionCutIsRefusedUntilRolledBackAndNothingOfItIsStored) {
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "statement");
        driver_->begin();
        run("INSERT INTO public.item (id) VALUES (10)");
        terminate(pid());
        if (commit) {
            EXPECT_EQ(troubleOf([&] { driver_->commit(); }), ServerTrouble::Lost);
            EXPECT_FALSE(driver_->inTransaction());
        } else {
            EXPECT_EQ(troubleOf([&] { run("INSERT INTO public.item (id) VALUES (11)"); }),
                      ServerTrouble::Lost);
            EXPECT_TRUE(driver_->inTransaction());
            EXPECT_EQ(troubleOf([&] { run("INSERT INTO public.item (id) VALUES (12)"); }),
                      ServerTrouble::Lost);
            driver_->rollback();
        }
        EXPECT_EQ(stored(), 0);
        EXPECT_FALSE(driver_->inTransaction());
        run("INSERT INTO public.item (id) VALUES (20)");
        EXPECT_EQ(stored(), 1);
        run("DELETE FROM public.item");
    }
}

// A statement the server ends as it runs: reported as lost, and the one after it runs.
TEST_F(Reconnect, AStatementCutWhileRunningIsReportedAndTheNextRuns) {
    const std::string backend = pid();
    // The statement waits for a row another session holds, and its backend is ended meanwhile.
    db::postgres::exec(conn(), "INSERT INTO public.item (id) VALUES (1)");
    db::postgres::RawConnection holder(conninfo());
    db::postgres::exec(holder.get(), "BEGIN");
    db::postgres::exec(holder.get(), "SELECT * FROM public.item FOR UPDATE");
    driver_->trace = [&](std::string_view statement) {
        if (statement.find("UPDATE public.item") != std::string_view::npos) {
            db::postgres::RawConnection killer(conninfo());
            db::postgres::exec(killer.get(), "SELECT pg_terminate_backend(" + backend + ")");
        }
    };
    EXPECT_EQ(troubleOf([&] { run("UPDATE public.item SET id = 3"); }), ServerTrouble::Lost);
    driver_->trace = nullptr;
    db::postgres::exec(holder.get(), "ROLLBACK");
    run("INSERT INTO public.item (id) VALUES (2)");
    EXPECT_EQ(stored(), 2);
}

TEST_F(Reconnect, ASetupThatFailsOnTheNewSessionIsTriedAgainByTheNextStatement) {
    bool refuse = true;
    driver_->addSessionSetup(&refuse, [&] {
        if (refuse)
            throw db::Error(db::ErrorKind::Database, "ORA-01979: missing or invalid password for role");
    });
    terminate(pid());
    EXPECT_EQ(troubleOf([&] { run("INSERT INTO public.item (id) VALUES (1)"); }), ServerTrouble::Unreachable);
    EXPECT_EQ(stored(), 0);
    refuse = false;
    run("INSERT INTO public.item (id) VALUES (1)");
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(own("SELECT current_setting('norva.teste')"), "set up");
}

// A component that opens its own connection from its parameter list has its after-connect hook
// run again on the connection opened anew, as the data module's role, conventions and company.
TEST_F(Reconnect, ADatabaseOpenedByItselfRunsItsAfterConnectAgain) {
    db::Database database("Reconnect_Base");
    db::ParamList params;
    params.set("DRIVER NAME", "POSTGRES");
    params.set("SERVER NAME", conninfo());
    database.setParams(params);
    int connects = 0;
    database.afterConnect = [&](db::Database& self) {
        ++connects;
        db::postgres::exec(dynamic_cast<db::postgres::Connection&>(self.connection()).raw(),
                           "SELECT set_config('norva.teste', 'after connect', false)");
    };
    auto& c = dynamic_cast<db::postgres::Connection&>(database.connection());
    EXPECT_EQ(connects, 1);
    terminate(std::string(db::postgres::exec(c.raw(), "SELECT pg_backend_pid()").value(0, 0)));
    c.prepare("INSERT INTO public.item (id) VALUES (1)", kNoParams)->runToEnd();
    EXPECT_EQ(connects, 2);
    EXPECT_EQ(std::string(db::postgres::exec(c.raw(), "SELECT current_setting('norva.teste')").value(0, 0)),
              "after connect");
    EXPECT_EQ(stored(), 1);
}

// The waits of the installation: a lock held by another session, and a statement too long.
TEST_F(Reconnect, WaitsLongerThanTheSettingsEndWithATimeout) {
    db::postgres::ConnectionOptions options{conninfo()};
    options.lockTimeoutSeconds = 1;
    options.statementTimeoutSeconds = 2;
    db::postgres::Connection waiting(options);
    db::postgres::exec(conn(), "INSERT INTO public.item (id) VALUES (1)");
    db::postgres::exec(conn(), "BEGIN");
    db::postgres::exec(conn(), "SELECT * FROM public.item FOR UPDATE");
    EXPECT_EQ(troubleOf([&] { waiting.prepare("UPDATE public.item SET id = 2", kNoParams)->runToEnd(); }),
              ServerTrouble::LockTimeout);
    db::postgres::exec(conn(), "ROLLBACK");
    // A statement past its time: a session that waits for locks without limit, held on one.
    db::postgres::ConnectionOptions patient{conninfo()};
    patient.lockTimeoutSeconds = 0;
    patient.statementTimeoutSeconds = 1;
    db::postgres::Connection slow(patient);
    db::postgres::exec(conn(), "BEGIN");
    db::postgres::exec(conn(), "SELECT * FROM public.item FOR UPDATE");
    EXPECT_EQ(troubleOf([&] { slow.prepare("UPDATE public.item SET id = 2", kNoParams)->runToEnd(); }),
              ServerTrouble::StatementTimeout);
    db::postgres::exec(conn(), "ROLLBACK");
    // The session goes on.
    waiting.prepare("UPDATE public.item SET id = 2", kNoParams)->runToEnd();
    EXPECT_EQ(scalar("SELECT id FROM public.item"), "2");
}

TEST_F(Reconnect, TheSessionIsNamedAfterTheProgramAndTheWorkstation) {
    const std::string name = own("SHOW application_name");
    EXPECT_EQ(name, db::postgres::applicationName());
    EXPECT_EQ(name.rfind("test_db_postgres@", 0), 0u) << name;
    EXPECT_GT(name.size(), std::string("test_db_postgres@").size());
    // A name the connection string gives is kept.
    open(conninfo() + " application_name=compras-setor-3");
    EXPECT_EQ(own("SHOW application_name"), "compras-setor-3");
}

// The whole server goes away: restarted, the next statement runs on a new session; away, each
// statement says so in one error, and once it is back the next one runs.
TEST_F(Reconnect, TheServerRestartedOrAwayUnderAnOpenSession) {
    testsupport::PrivateCluster cluster;
    open(cluster.conninfo());
    run("CREATE TABLE public.item (id numeric(10) PRIMARY KEY)");
    const std::string before = pid();

    cluster.restart();
    run("INSERT INTO public.item (id) VALUES (1)");
    EXPECT_NE(pid(), before);
    EXPECT_EQ(setups_, 1);
    EXPECT_EQ(own("SELECT current_setting('norva.teste')"), "set up");

    cluster.halt();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(troubleOf([&] { run("INSERT INTO public.item (id) VALUES (2)"); }),
                  ServerTrouble::Unreachable);
    cluster.restart();
    run("INSERT INTO public.item (id) VALUES (2)");
    EXPECT_EQ(own("SELECT count(*) FROM public.item"), "2");
    EXPECT_EQ(setups_, 2);
    driver_.reset();
}

}  // namespace
