// A damaged database file is named with what to do, and left as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/db/Error.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/Statement.h"

namespace {

namespace fs = std::filesystem;

// One damage case: name labels the instance and its folder, file is the database file it damages,
// apply does the damage, and message is text the error must contain.
struct Damage {
    const char* name;
    const char* file;  // in the folder
    std::function<void(const fs::path&)> apply;
    const char* message;
};

// A folder or missing path reads as a fixed marker, so the before-and-after comparison also works
// for the folder case.
std::string bytesOf(const fs::path& p) {
    if (!fs::is_regular_file(p)) return "(not a file)";
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class DamagedFile : public ::testing::TestWithParam<Damage> {
  protected:
    void SetUp() override {
        // The process id and the case name keep folders from parallel runs and different cases
        // apart. Leftovers are removed first.
        dir_ = fs::temp_directory_path() /
               ("norva-damaged-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(dir_);
        db::sqlite::ConnectionOptions options;
        options.directory = dir_.string();
        options.createSchemas = {"NORVA", "NORVA_MAT"};
        // The connection is destroyed at the end of SetUp, before any damage is applied.
        db::sqlite::Connection c(options);
        // Enough pages that a file cut in half is seen to be short.
        db::sqlite::execSimple(c.raw(), "CREATE TABLE NORVA_MAT.T (B BLOB)");
        db::sqlite::execSimple(c.raw(), "INSERT INTO NORVA_MAT.T VALUES (zeroblob(200000))");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(DamagedFile, IsNamedWithWhatToDoAndLeftUntouched) {
    const fs::path file = dir_ / GetParam().file;
    GetParam().apply(file);
    // The snapshot is taken after the damage, so the final check shows that the failed open left
    // the damaged file unchanged.
    const std::string before = bytesOf(file);
    db::sqlite::ConnectionOptions options;
    options.directory = dir_.string();
    try {
        db::sqlite::Connection c(options);
        FAIL() << "opened";
    } catch (const db::Error& e) {
        std::string message = e.what();
        EXPECT_EQ(e.kind(), db::ErrorKind::Connection);
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
        // The message must name the damaged file, what is wrong with it, and the command that
        // recreates the folder.
        EXPECT_NE(message.find("norvadb create " + dir_.string() + " --demo --force"), std::string::npos)
            << message;
    }
    EXPECT_EQ(bytesOf(file), before);
    // The failed open also left no -wal file beside the database file.
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
}

// Each instance is named after its Damage name.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFile,
    ::testing::Values(
        Damage{"empty", "NORVA.db", [](const fs::path& f) { write(f, ""); }, "is empty (0 bytes)"},
        Damage{"garbage", "NORVA_MAT.db", [](const fs::path& f) { write(f, std::string(4096, '\x5a')); },
               "is not a database"},
        Damage{"text", "NORVA.db", [](const fs::path& f) { write(f, "CREATE TABLE X (A NUMBER);\n"); },
               "is not a database"},
        Damage{"truncated", "NORVA_MAT.db",
               [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, "is cut short"},
        Damage{"folder", "NORVA_FIS.db", [](const fs::path& f) { fs::create_directory(f); },
               "is not a file"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

}  // namespace
