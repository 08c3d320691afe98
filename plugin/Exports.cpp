/*
 * Exports with C linkage that forward to one Library object created on first use. Each call runs
 * inside Library::guarded, which clears lastError and turns anything thrown into its text, so a
 * caller reads norva_last_error after each call.
 */
#include "Exports.h"

#include <iostream>

#include "Library.h"

namespace {

// The library's state lives from load to unload, as the host expects.
Library& library() {
    static Library instance;
    return instance;
}

// Start-up runs when the library is loaded.
[[maybe_unused]] const bool started = (library(), true);

}  // namespace

NORVA_EXPORT void DBSync(std::intptr_t, const void* handle, std::intptr_t) {
    library().guarded([&] { library().DBSync(handle); });
}

NORVA_EXPORT void ex_solicitacao_compra_usuario(std::intptr_t, std::intptr_t modal) {
    // Only the low byte counts: 0x100 reads as 0, so the list opens modeless.
    library().guarded([&] { library().ex_solicitacao_compra_usuario((modal & 0xFF) != 0); });
}

NORVA_EXPORT void LibExit() {
    library().guarded([] { library().LibExit(); });
}

NORVA_EXPORT const char* norva_last_error() { return library().lastError.c_str(); }

NORVA_EXPORT int norva_run_scenario(const char* scriptPath) {
    // Stays 2 when the body throws before assigning.
    int result = 2;
    library().guarded([&] { result = library().runScenario(scriptPath ? scriptPath : ""); });
    // The error goes to standard output after the transcript printed by the replay.
    if (!library().lastError.empty()) std::cout << "error: " << library().lastError << std::endl;
    return result;
}

NORVA_EXPORT void norva_screenshot_folder(const char* folder) {
    library().guarded([&] { library().screenshotFolder = folder ? folder : ""; });
}

NORVA_EXPORT int norva_cria_solicitacao(double material, double quantidade, double objetoCusto,
                                        double solicitante) {
    int result = 2;
    library().guarded(
        [&] { result = library().criaSolicitacao(material, quantidade, objetoCusto, solicitante); });
    // A recorded failure gives 2 whatever result holds.
    if (!library().lastError.empty()) return 2;
    return result;
}

NORVA_EXPORT void norva_next_scenario(const char* scriptPath) {
    library().guarded([&] { library().nextScenario = scriptPath ? scriptPath : ""; });
}
