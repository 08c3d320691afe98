/*
 * Checks the library data module against a demo database: its state right after construction, how
 * its own Database1 opens and picks the company, which after-connect statements it sends and in
 * what order, and that a role password never shows in errors. It also checks that an unreadable
 * translation file leaves the built-in texts. The fixture stores the role password before building
 * the module and destroys the module before the environment variable and the base fixture go.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "SessionTestSupport.h"
#include "UnreadableFile.h"
#include "platform/db/Error.h"
#include "session/SessionRoutines.h"
#include "session/U_Datamodule_Library.h"

using sessiontest::ErpDatabaseTest;

namespace {
constexpr const char* kRolePassword = "ROLEPASSWORD2024DEMO";
}

class DataModuleTest : public ErpDatabaseTest {
  protected:
    void SetUp() override {
        attachDataBase = false;  // the module's own Database1 takes the alias
        ErpDatabaseTest::SetUp();
        // The password is stored with the demo database in dir_ and also put in the environment
        // variable that the connection uses, so a test that changes only the variable makes the
        // role statement fail.
        hostdb::setRolePassword(dir_.string(), kRolePassword);
        setenv("NORVA_ROLE_PASSWORD", kRolePassword, 1);
        module_ = std::make_unique<TDataModule_Library>();
        sent.clear();
    }
    void TearDown() override {
        // The module goes first, so its connection closes while the environment variable and the
        // base fixture's database still exist.
        module_.reset();
        unsetenv("NORVA_ROLE_PASSWORD");
        ErpDatabaseTest::TearDown();
    }

    void selfOpen(const std::string& defaultCompany) {
        db::ParamList p;
        p.set("SERVER NAME", dir_.string());
        p.set("USER NAME", hostdb::kDemoUser);
        p.set("DEFAULT COMPANY", defaultCompany);
        module_->Database1.setParams(p);
        module_->Database1.open();
    }

    std::unique_ptr<TDataModule_Library> module_;
};

TEST_F(DataModuleTest, IsCreatedWithoutATranslationFileAndWithoutConnecting) {
    EXPECT_FALSE(module_->cxLocalizer.active());
    EXPECT_FALSE(module_->Database1.connected());
    EXPECT_EQ(module_->siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_EQ(module_->Database1.params().value("SQLPASSTHRU MODE"), "SHARED AUTOCOMMIT");
    EXPECT_EQ(module_->Database1.params().value("DEFAULT COMPANY"), "1");
}

TEST_F(DataModuleTest, SelfOpenedConnectionTakesTheDefaultCompanyOrOne) {
    // Neither "abc" nor an empty string is a number, so both fall back to company 1, while "2"
    // gives 2. Closing after each pass lets the next open run the after-connect steps again.
    for (auto [given, expected] : {std::pair{"abc", 1}, {"", 1}, {"2", 2}}) {
        selfOpen(given);
        EXPECT_EQ(EmpresaAtual().asInteger(), expected) << given;
        module_->Database1.close();
    }
}

TEST_F(DataModuleTest, AfterConnectRunsRoleLanguageAndCompanyInOrder) {
    std::vector<std::string> statements;
    // The wrapper installs the trace on the live connection before calling the module's own
    // handler, so every statement that handler sends is captured in order.
    module_->Database1.afterConnect = [&](db::Database& sender) {
        sender.connection().trace = [&](std::string_view s) { statements.emplace_back(s); };
        module_->Database1AfterConnect(sender);
    };
    selfOpen("1");
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0], "SET ROLE NORVA_USER IDENTIFIED BY ***\r\n");  // never the password itself
    EXPECT_EQ(statements[1], "BEGIN NORVA.SET_NLS_PARAMETERS; END;\r\n");
    EXPECT_EQ(statements[2], "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;\r\n");
}

TEST_F(DataModuleTest, WrongRolePasswordRefusesTheConnectionWithoutShowingIt) {
    setenv("NORVA_ROLE_PASSWORD", "SENHAERRADA123", 1);
    try {
        selfOpen("1");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(std::string(e.what()).find("SENHAERRADA123"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(module_->Database1.connected());
    setenv("NORVA_ROLE_PASSWORD", "x' OR '1", 1);  // cannot be spliced into the statement
    EXPECT_THROW(selfOpen("1"), db::Error);
}

TEST_F(DataModuleTest, AttachingTheHostHandleRunsNoAfterConnectStatement) {
    // Taking over the host's open handle connects without running the after-connect steps, but the
    // company can still be set afterwards through SetEmpresa.
    module_->Database1.attachHandle(host_);
    EXPECT_TRUE(module_->Database1.connected());
    EXPECT_TRUE(sent.empty());
    module_->SetEmpresa(2);
    EXPECT_EQ(EmpresaAtual().asInteger(), 2);
}

// Made while the host loads the library: a translation file it may not read counts as missing.
TEST(DataModule, ATranslationFileThatCannotBeReadLeavesTheBuiltInTexts) {
    std::vector<sessiontest::UnreadableFile::Kind> kinds{sessiontest::UnreadableFile::Kind::Socket};
    if (geteuid() != 0)
        kinds.push_back(sessiontest::UnreadableFile::Kind::NoPermission);  // root reads anything
    for (auto kind : kinds) {
        // For this pass, a file of the given kind sits at the path the module looks for, so it
        // exists but cannot be read.
        sessiontest::UnreadableFile file(TDataModule_Library::translationFilePath(), kind);
        ASSERT_TRUE(file.ready());
        ASSERT_TRUE(std::filesystem::exists(TDataModule_Library::translationFilePath()));
        std::unique_ptr<TDataModule_Library> module;
        EXPECT_NO_THROW(module = std::make_unique<TDataModule_Library>());
        ASSERT_NE(module, nullptr);
        EXPECT_FALSE(module->cxLocalizer.active());
        EXPECT_EQ(module->cxLocalizer.text("GridNoData", "<No data>"), "<No data>");
    }
}

TEST(ToolkitLocalizer, SelectsTheSectionOfTheLanguageIndex) {
    // The process id in the name keeps concurrent runs apart. Section [1] holds the text that
    // language index 1 must select, and [0] holds a different one.
    auto path = std::filesystem::temp_directory_path() / ("norva-loc-" + std::to_string(getpid()) + ".ini");
    std::ofstream(path)
        << "; toolkit texts\r\n[0]\r\nGridNoData=<Sem dados>\r\n[1]\r\nGridNoData=<Sin datos>\r\n";
    ToolkitLocalizer loc;
    loc.loadFromFile(path.string());
    EXPECT_EQ(loc.text("GridNoData", "<No data>"), "<No data>");  // inactive
    loc.setLanguageIndex(1);
    loc.setActive(true);
    EXPECT_EQ(loc.text("GridNoData", "<No data>"), "<Sin datos>");
    EXPECT_EQ(loc.text("Other", "built-in"), "built-in");
    std::filesystem::remove(path);
    EXPECT_THROW(loc.loadFromFile(path.string()), db::Error);
}
