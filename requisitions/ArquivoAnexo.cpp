/*
 * Checks and reads a file the user chose to attach, using POSIX calls. motivoDo turns a file mode
 * into the user's refusal sentence. MotivoNaoAnexavel applies it to stat of the path, and
 * LeArquivoAnexo applies it to fstat of the descriptor it opened, then reads exactly the expected
 * size. Failures are raised as usage errors through db::throwUsage. TamanhoEmMb formats a size for
 * the screen.
 */
#include "requisitions/ArquivoAnexo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/db/Error.h"

namespace {

[[noreturn]] void naoLido(const std::filesystem::path& caminho) {
    db::throwUsage("Não foi possível ler o arquivo \"" + caminho.string() + "\".");
}

std::string naoComum(const std::filesystem::path& caminho, const char* oQue) {
    return "\"" + caminho.string() + "\" " + oQue + ", não um arquivo comum, e não pode ser anexado.";
}

std::optional<std::string> motivoDo(const std::filesystem::path& caminho, mode_t modo) {
    if (S_ISREG(modo)) return std::nullopt;
    if (S_ISDIR(modo)) return naoComum(caminho, "é uma pasta");
    if (S_ISFIFO(modo)) return naoComum(caminho, "é um FIFO (pipe)");
    if (S_ISCHR(modo) || S_ISBLK(modo)) return naoComum(caminho, "é um dispositivo");
    return naoComum(caminho, "é um socket ou outro tipo especial");
}

struct Descritor {
    int fd;
    ~Descritor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string> MotivoNaoAnexavel(const std::filesystem::path& caminho) {
    struct stat info {};
    // When stat fails (the path is missing or cannot be reached), no reason is given.
    if (::stat(caminho.c_str(), &info) != 0) return std::nullopt;
    return motivoDo(caminho, info.st_mode);
}

db::Bytes LeArquivoAnexo(const std::filesystem::path& caminho, std::uintmax_t tamanho) {
    // Descritor closes the descriptor on every exit, thrown errors included.
    const Descritor arquivo{::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (arquivo.fd < 0) naoLido(caminho);
    struct stat info {};
    if (::fstat(arquivo.fd, &info) != 0) naoLido(caminho);
    if (auto motivo = motivoDo(caminho, info.st_mode)) db::throwUsage(*motivo);
    // Exactly the size found: a file that changed meanwhile is not stored cut short.
    if (static_cast<std::uintmax_t>(info.st_size) != tamanho) naoLido(caminho);
    db::Bytes bytes(static_cast<std::size_t>(tamanho));
    std::size_t lidos = 0;
    while (lidos < bytes.size()) {
        const ssize_t n = ::read(arquivo.fd, bytes.data() + lidos, bytes.size() - lidos);
        // An interrupted read is retried; a zero before the size is reached means the file shrank.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) naoLido(caminho);
        lidos += static_cast<std::size_t>(n);
    }
    unsigned char mais = 0;
    // One more read must hit end of file, so a file that grew since fstat is refused.
    if (::read(arquivo.fd, &mais, 1) != 0) naoLido(caminho);
    return bytes;
}

std::string TamanhoEmMb(std::uintmax_t bytes, char separadorDecimal) {
    // Tenths of a megabyte, counted whole so that no rounding hides a byte.
    constexpr std::uintmax_t kDecimo = 1024u * 1024u;
    // Tenths of a megabyte, cut down. Example: 33554433 bytes gives 320 tenths with a remainder,
    // so "mais de 32 MB"; 1572864 bytes gives exactly 15 tenths, so "1,5 MB" with ','.
    const std::uintmax_t decimos = bytes * 10 / kDecimo;
    const bool exato = bytes * 10 % kDecimo == 0;
    std::string texto = std::to_string(decimos / 10);
    if (decimos % 10 != 0) texto += separadorDecimal + std::to_string(decimos % 10);
    return (exato ? "" : "mais de ") + texto + " MB";
}
