// Reading the file chosen to attach: only a plain file of the size found, never blocking on a
// FIFO, and its size said honestly in the screen's decimal separator.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/db/Error.h"
#include "requisitions/ArquivoAnexo.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uintmax_t kMb = 1024 * 1024;

TEST(ArquivoAnexo, TheSizeRoundsHonestlyWithTheScreensSeparator) {
    const std::tuple<std::uintmax_t, char, const char*> cases[] = {
        {32 * kMb, ',', "32 MB"},
        {32 * kMb + 1, ',', "mais de 32 MB"},
        {32 * kMb - 1, ',', "mais de 31,9 MB"},
        {3 * kMb / 2, ',', "1,5 MB"},
        {3 * kMb / 2, '.', "1.5 MB"},
        {3 * kMb / 2 + 1, '.', "mais de 1.5 MB"},
        {0, ',', "0 MB"},
        {1, ',', "mais de 0 MB"},
    };
    for (const auto& [bytes, separator, text] : cases)
        EXPECT_EQ(TamanhoEmMb(bytes, separator), text) << bytes;
}

TEST(ArquivoAnexo, OnlyAPlainFileOfTheSizeFoundIsRead) {
    testsupport::TempFolder folder("norva-arquivo-anexo");
    const fs::path file = folder.path() / "orçamento.pdf";
    std::ofstream(file, std::ios::binary) << std::string("%PDF\0x", 6);
    EXPECT_EQ(MotivoNaoAnexavel(file), std::nullopt);
    EXPECT_EQ(MotivoNaoAnexavel(folder.path() / "nada"), std::nullopt);
    const db::Bytes bytes = LeArquivoAnexo(file, 6);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("%PDF\0x", 6));
    // The size changed since it was found.
    EXPECT_THROW(LeArquivoAnexo(file, 5), db::Error);
    EXPECT_THROW(LeArquivoAnexo(file, 7), db::Error);
    EXPECT_THROW(LeArquivoAnexo(folder.path() / "nada", 0), db::Error);

    EXPECT_NE(MotivoNaoAnexavel(folder.path()), std::nullopt);
    EXPECT_NE(MotivoNaoAnexavel("/dev/null"), std::nullopt);
}

// The file was checked, then became a FIFO nobody writes to: reading refuses it at once instead of
// waiting for a writer forever.
TEST(ArquivoAnexo, AFileThatTurnedIntoAFifoIsRefusedWithoutBlocking) {
    testsupport::TempFolder folder("norva-arquivo-fifo");
    const fs::path fifo = folder.path() / "proposta.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        LeArquivoAnexo(fifo, 10);
        ADD_FAILURE() << "read";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("é um FIFO (pipe), não um arquivo comum"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(LeArquivoAnexo("/dev/zero", 10), db::Error);
}

}  // namespace
