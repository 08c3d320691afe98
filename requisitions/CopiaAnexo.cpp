#include "requisitions/CopiaAnexo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/db/Error.h"

namespace {

// Below the 255 bytes a file name may take, with room for what a viewer adds to it.
constexpr std::size_t kNomeMaximo = 200;
constexpr std::size_t kExtensaoMaxima = 10;

bool nomeSimples(std::string_view nome) {
    if (nome.empty() || nome == "." || nome == ".." || nome.size() > kNomeMaximo) return false;
    for (char c : nome) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

std::string extensao(std::string_view nome) {
    const std::size_t ponto = nome.rfind('.');
    if (ponto == std::string_view::npos) return {};
    const std::string_view ext = nome.substr(ponto + 1);
    if (ext.empty() || ext.size() > kExtensaoMaxima) return {};
    for (char c : ext)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
    return "." + std::string(ext);
}

[[noreturn]] void falhaGravacao(const std::string& caminho, int erro) {
    throw db::Error(db::ErrorKind::Usage,
                    "Não foi possível gravar a cópia do anexo \"" + caminho + "\": " + std::strerror(erro));
}

// Closes the descriptor and removes the unfinished file on every path, unless kept.
struct ArquivoNovo {
    std::string caminho;
    int fd = -1;
    bool manter = false;
    ~ArquivoNovo() {
        if (fd >= 0) ::close(fd);
        if (!manter && !caminho.empty()) ::unlink(caminho.c_str());
    }
};

}  // namespace

std::string NomeCopiaAnexo(std::string_view nomeArquivo, long long id) {
    const std::size_t barra = nomeArquivo.find_last_of("/\\");
    const std::string_view nome =
        barra == std::string_view::npos ? nomeArquivo : nomeArquivo.substr(barra + 1);
    if (nomeSimples(nome)) return std::string(nome);
    return "anexo_" + std::to_string(id) + extensao(nome);
}

std::string GravaCopiaAnexo(const std::string& pasta, const std::string& nome, const db::Bytes& bytes) {
    if (!nomeSimples(nome) || nome.find_first_of("/\\") != std::string::npos)
        db::throwUsage("Nome de cópia de anexo inválido: \"" + nome + "\"");
    const std::string destino = pasta + nome;
    // Written under a new name of its own (never an existing entry, so never through a link),
    // then renamed over the name: a link there is replaced, not followed.
    std::vector<char> modelo(pasta.begin(), pasta.end());
    const char sufixo[] = ".norva-anexo-XXXXXX";
    modelo.insert(modelo.end(), sufixo, sufixo + sizeof sufixo);
    ArquivoNovo novo;
    novo.fd = ::mkstemp(modelo.data());
    if (novo.fd < 0) falhaGravacao(destino, errno);
    novo.caminho = modelo.data();
    std::size_t escrito = 0;
    while (escrito < bytes.size()) {
        const ssize_t n = ::write(novo.fd, bytes.data() + escrito, bytes.size() - escrito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) falhaGravacao(destino, n < 0 ? errno : ENOSPC);
        escrito += static_cast<std::size_t>(n);
    }
    const int fd = novo.fd;
    novo.fd = -1;
    if (::close(fd) != 0) falhaGravacao(destino, errno);
    if (::rename(novo.caminho.c_str(), destino.c_str()) != 0) falhaGravacao(destino, errno);
    novo.manter = true;
    return destino;
}
