/*
 * Maps each kind of database-server trouble to one fixed sentence in Portuguese, Spanish or
 * English. The sentences are compiled in because the database that normally supplies such text is
 * the party that failed. textsOf picks the three translations for a trouble, and
 * serverTroubleSentence turns the screen's language number into an index into them.
 */
#include "errordialog/ServerTroubleText.h"

#include <array>

namespace {

using Texts = std::array<const char*, 3>;  // Portuguese, Spanish, English

// Returns all three translations together, in the order of the Texts alias. The caller then
// chooses one by index.
Texts textsOf(db::ServerTrouble trouble) {
    switch (trouble) {
        // None gets empty strings, so a caller that passes it shows nothing.
        case db::ServerTrouble::None: return {"", "", ""};
        case db::ServerTrouble::Lost:
            return {
                "A conexão com o servidor de banco de dados foi perdida. A operação não foi concluída e nada "
                "dela foi gravado. Repita a operação.",
                "Se perdió la conexión con el servidor de base de datos. La operación no se completó y no se "
                "grabó nada de ella. Repita la operación.",
                "The connection to the database server was lost. The operation was not completed and "
                "nothing of it was saved. Please do it again."};
        // Unlike Lost, this case does not claim that nothing was saved. The commit may have
        // reached the server, so the user is told to check the record before saving it again.
        case db::ServerTrouble::LostWhileCommitting:
            return {
                "A conexão com o servidor de banco de dados foi perdida durante a gravação e não é possível "
                "saber se ela foi concluída. Confira o registro antes de gravá-lo de novo.",
                "Se perdió la conexión con el servidor de base de datos durante la grabación y no se puede "
                "saber si se completó. Verifique el registro antes de grabarlo de nuevo.",
                "The connection to the database server was lost while saving, and whether the save was "
                "completed cannot be known. Check the record before saving it again."};
        case db::ServerTrouble::Unreachable:
            return {
                "O servidor de banco de dados não está acessível e nada foi gravado. Tente novamente mais "
                "tarde ou avise o administrador do sistema.",
                "El servidor de base de datos no está accesible y no se grabó nada. Intente de nuevo más "
                "tarde o avise al administrador del sistema.",
                "The database server cannot be reached and nothing was saved. Try again later or tell the "
                "system administrator."};
        // Both timeout cases say the operation was cancelled with nothing saved. Only this one
        // suggests narrowing the search, because it concerns a slow answer rather than a lock.
        case db::ServerTrouble::StatementTimeout:
            return {
                "O servidor de banco de dados demorou mais que o permitido para responder e a operação foi "
                "cancelada; nada dela foi gravado. Tente novamente ou restrinja a consulta.",
                "El servidor de base de datos tardó más de lo permitido en responder y la operación fue "
                "cancelada; no se grabó nada de ella. Intente de nuevo o restrinja la consulta.",
                "The database server took longer than allowed to answer and the operation was cancelled; "
                "nothing of it was saved. Try again or narrow the search."};
        // This case names another user holding the record, which is why it advises waiting a
        // moment instead of narrowing the query.
        case db::ServerTrouble::LockTimeout:
            return {
                "O registro está sendo alterado por outro usuário e a espera passou do tempo permitido; a "
                "operação foi cancelada e nada dela foi gravado. Tente novamente em instantes.",
                "Otro usuario está modificando el registro y la espera superó el tiempo permitido; la "
                "operación fue cancelada y no se grabó nada de ella. Intente de nuevo en unos instantes.",
                "Another user is changing the record and the wait took longer than allowed; the operation "
                "was cancelled and nothing of it was saved. Try again in a moment."};
    }
    // Reached only for a value outside the listed enumerators. It gives the same empty result as
    // None.
    return {"", "", ""};
}

}  // namespace

std::string serverTroubleSentence(db::ServerTrouble trouble, int language) {
    const Texts texts = textsOf(trouble);
    // Languages 1..3 map to indices 0..2; for example, 3 picks the English text. Any other number,
    // such as 0 or 4, falls back to index 0, which is Portuguese.
    return texts[language >= 1 && language <= 3 ? language - 1 : 0];
}
