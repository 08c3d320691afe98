#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/db/Variant.h"

// The file a user chose to attach, read from disk.

// Why the path is no file to attach (a folder, a device, a FIFO or a socket), as the user reads it;
// nothing when it is a plain file or does not exist.
std::optional<std::string> MotivoNaoAnexavel(const std::filesystem::path& caminho);

// The file's whole content, exactly `tamanho` bytes. It is opened without blocking, so a file that
// turned into a FIFO or a device after it was checked is refused at once instead of hanging the
// window; so is one that changed size meanwhile.
db::Bytes LeArquivoAnexo(const std::filesystem::path& caminho, std::uintmax_t tamanho);

// A size in megabytes with one decimal and the screen's decimal separator; a size between two
// tenths says "mais de" the lower one, so 32 MB and one byte never reads as 32 MB.
std::string TamanhoEmMb(std::uintmax_t bytes, char separadorDecimal);
