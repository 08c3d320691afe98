// libFuzzer target: any text given to the translator either translates or raises the engine's
// Unsupported error; it never crashes, hangs or trips a sanitizer, however deep the nesting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/Error.h"
#include "platform/db/sqlite/ConnectionContext.h"
#include "platform/db/sqlite/OracleDialect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static db::sqlite::ConnectionContext context = [] {
        db::sqlite::ConnectionContext c;
        c.user = "NORVA";
        for (const char* r :
             {"NORVA.SET_NLS_PARAMETERS", "NORVA.PKG_NORVA.GET_EMPRESA", "NORVA.PKG_NORVA.SET_EMPRESA",
              "NORVA.PERMISSAO_EMPRESA", "NORVA_MAT.SAIDAS", "NORVA.PKG_ERRO.MENSAGEM_ERRO"})
            c.routines.insert(r);
        return c;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto t = db::sqlite::translateOracle(text, context);
        (void)t;
    } catch (const db::Error&) {
    }
    (void)db::sqlite::redactSecrets(text);
    // The same text nested as deep as its first two bytes say: up to 510 levels, around the
    // limit of 100, or now and then 10,000 to 20,200 levels, far past it.
    if (size >= 2) {
        size_t depth = data[1] == 0xFF ? 10000 + data[0] * 40u : data[0] * 2u;
        std::string nested = "SELECT " + std::string(depth, '(') + std::string(text.substr(2)) +
                             std::string(depth, ')') + " X FROM DUAL";
        try {
            (void)db::sqlite::translateOracle(nested, context);
        } catch (const db::Error&) {
        }
    }
    return 0;
}
