#pragma once

#include <string>
#include <string_view>

#include "platform/db/Variant.h"

// An attachment is opened from a copy in the workstation's temporary folder. Its stored name
// comes from whoever added the file, so the copy's name is reduced to a plain file name there.

// The stored name without any folder part ('/' or '\'); a name that is still not a plain file
// name (empty, "." or "..", a control character, longer than a file name may be) becomes
// "anexo_<id>" with the stored name's extension when that is made of letters and digits.
std::string NomeCopiaAnexo(std::string_view nomeArquivo, long long id);

// Writes `bytes` as the file `nome` (a name from NomeCopiaAnexo) in `pasta`, replacing what is
// there under that name, a link included, without writing through it; returns the file's path.
std::string GravaCopiaAnexo(const std::string& pasta, const std::string& nome, const db::Bytes& bytes);
