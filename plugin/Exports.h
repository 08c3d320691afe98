#pragma once

#include <cstdint>

// The library's C boundary. Arguments are pointer-sized where the host's 32-bit handles were;
// nothing thrown inside ever crosses it.
#define NORVA_EXPORT extern "C" __attribute__((visibility("default")))

// Hands over the host's open connection (argument 2; 1 and 3 are ignored) and copies the host's
// session parameters. Failures go to the error handler when one is installed; the text of the
// last failure is kept for norva_last_error.
NORVA_EXPORT void DBSync(std::intptr_t ignored1, const void* handle, std::intptr_t ignored3);
// Opens the requisition list; only the low byte of `modal` is read (0 modeless, else modal).
NORVA_EXPORT void ex_solicitacao_compra_usuario(std::intptr_t ignored, std::intptr_t modal);
// Releases the library's single instances before the host unloads it.
NORVA_EXPORT void LibExit();

// Not in the original boundary: the text of the last failure of an export ("" when the last
// call succeeded). Valid until the next call of an export.
NORVA_EXPORT const char* norva_last_error();
// Scripted runs: opens the list modeless and replays a scenario script on the library's
// headless application; prints the transcript to standard output; 0 when every check passed,
// 1 when a line failed, 2 when the script could not be run at all (unreadable, no commands) or
// the library failed.
NORVA_EXPORT int norva_run_scenario(const char* scriptPath);
// Scripted runs: the folder in which a scenario's "screenshot" command saves its pictures.
NORVA_EXPORT void norva_screenshot_folder(const char* folder);
// Other callers' entry: a new requisition filled with the material, the quantity, the cost object
// and the requester (then their names and the material group's account), in the detail window of
// the open list screen, or of one opened hidden; returns when the window closes. Codes are whole
// numbers from 1 to 9999999999, the quantity greater than 0; any other value (NaN, infinite,
// fractional codes) is refused and the call ends. 0 done, 2 refused or failed (norva_last_error
// says why); with a script given by norva_next_scenario, 1 when a line of it failed.
NORVA_EXPORT int norva_cria_solicitacao(double material, double quantidade, double objetoCusto,
                                        double solicitante);
// Scripted runs: the scenario script that the next norva_cria_solicitacao replays in place of the
// user (its "answer modal F_Detalhe_Solicitacao_Compra_Usuario" block runs the window); used once.
NORVA_EXPORT void norva_next_scenario(const char* scriptPath);
