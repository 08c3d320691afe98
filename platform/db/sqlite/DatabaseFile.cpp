/*
 * Checks run before schema files are attached: the folder must be writable, and an existing file
 * must be a regular, readable and writable file that starts with the SQLite header and is not
 * shorter than its header's page count times its page size. A missing file passes, so SQLite can
 * create it. Each failure throws a Connection error, and refuse adds recovery advice naming the
 * folder.
 */
#include "DatabaseFile.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../Error.h"

namespace db::sqlite {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void refuse(const std::string& path, const std::string& what) {
    std::string folder = fs::path(path).parent_path().string();
    throw Error(ErrorKind::Connection,
                "The database file " + path + " " + what +
                    ". It was left untouched: restore the folder from a backup, or make a new database with "
                    "\"norvadb create " +
                    folder + " --demo --force\" (its data is then lost).");
}

// Most significant byte first: bytes 0x10 0x00 give 4096.
std::uint32_t bigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// A non-empty -wal file may hold committed pages not yet copied into the main file, so a short
// main file is then expected.
bool hasPendingJournal(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path + "-wal", ec);
    return !ec && size > 0;
}

}  // namespace

void checkWritableFolder(const std::string& directory) {
    if (access(directory.c_str(), W_OK) != 0)
        throw Error(
            ErrorKind::Connection,
            "The database folder " + fs::absolute(directory).string() +
                " is read-only: the embedded database writes its journal files (-wal, -shm) next to its "
                "files even to read them. Make the folder writable for this user, or copy the database to "
                "a folder that is.");
}

void checkDatabaseFile(const std::string& path, bool mayBeEmpty) {
    std::error_code ec;
    // A path whose existence cannot be determined is treated as missing.
    if (!fs::exists(path, ec)) return;
    if (!fs::is_regular_file(path, ec)) refuse(path, "is not a file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) refuse(path, "cannot be read (" + ec.message() + ")");
    if (size == 0) {
        if (mayBeEmpty) return;
        refuse(path, "is empty (0 bytes): the database is damaged");
    }
    if (access(path.c_str(), R_OK | W_OK) != 0)
        throw Error(ErrorKind::Connection,
                    "The database file " + path +
                        " is read-only or cannot be read by this user: give the user read "
                        "and write permission on it.");
    std::array<unsigned char, 100> header{};
    std::ifstream in(path, std::ios::binary);
    // The header is the first 100 bytes; a shorter file is refused.
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in.gcount() != static_cast<std::streamsize>(header.size()) ||
        std::memcmp(header.data(), "SQLite format 3", 16) != 0)
        refuse(path, "is not a database (it may be damaged, or a file of another kind)");
    std::uint32_t pageSize = bigEndian(&header[16], 2);
    // In the file format, the value 1 stands for a page size of 65536.
    if (pageSize == 1) pageSize = 65536;
    const std::uint32_t pages = bigEndian(&header[28], 4);
    // The page count is valid when the change counter matches the version that wrote it; a
    // checkpoint running in another process may still be extending the file.
    const bool countValid = bigEndian(&header[24], 4) == bigEndian(&header[92], 4) && pages > 0;
    // With 10 pages of 4096 bytes the header claims 40960 bytes, so a 32768-byte file is refused.
    // The product is taken in uintmax_t so that it cannot overflow 32 bits.
    if (countValid && !hasPendingJournal(path) && std::uintmax_t(pages) * pageSize > size)
        refuse(path, "is cut short: its header counts " + std::to_string(std::uintmax_t(pages) * pageSize) +
                         " bytes, the file holds " + std::to_string(size));
}

}  // namespace db::sqlite
