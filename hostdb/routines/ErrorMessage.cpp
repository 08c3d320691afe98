// norva.pkg_erro.mensagem_erro: the sentence a user can act on for a raw database error text.
// Constraints named in NORVA.MENSAGEM_CONSTRAINT get their own sentence, known error codes a
// general one; any other text is passed through without the engine's statement appendix.

#include <sqlite3.h>

#include <regex>

#include "hostdb/routines/RoutineSupport.h"
#include "hostdb/routines/Routines.h"
#include "platform/db/Text.h"
#include "platform/db/sqlite/ConnectionContext.h"

namespace hostdb::routines {
namespace {

using db::sqlite::ConnectionContext;
using db::sqlite::contextOf;

// Holds what parse finds in an error text; each member stays empty when its pattern is absent.
struct ParsedError {
    std::string code;        // "00001", or empty
    std::string constraint;  // "NORVA_MAT.PK_X" or "CK_X", or empty
    std::string column;      // column of a NOT NULL or size error, or empty
};

std::string withoutStatement(const std::string& raw) {
    // The engine appends the failing statement for support; the user's message leaves it out.
    std::string text = raw.substr(0, raw.find("\nStatement:"));
    // PL/SQL call-stack lines say nothing to the user.
    std::string out;
    std::size_t start = 0;
    // Walks the text line by line and keeps each line that does not start with ORA-06512, joining
    // the kept lines with '\n'.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.rfind("ORA-06512", 0) != 0) {
            if (!out.empty()) out += '\n';
            out += line;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return db::trimBlanks(out);
}

ParsedError parse(const std::string& text) {
    ParsedError p;
    std::smatch m;
    // The first ORA-nnnnn gives the code, "constraint (NAME)" gives the constraint, and the third
    // quoted part of ("SCHEMA"."TABLE"."COL") gives the column, e.g. ("NORVA"."ITEM"."NOME") gives
    // NOME.
    if (std::regex_search(text, m, std::regex(R"re(ORA-(\d{5}))re"))) p.code = m[1];
    if (std::regex_search(text, m, std::regex(R"re(constraint \(([A-Za-z0-9_$#.]+)\))re")))
        p.constraint = m[1];
    if (std::regex_search(text, m, std::regex(R"re(\("[^"]+"\."[^"]+"\."([^"]+)"\))re"))) p.column = m[1];
    // Any Oracle code found wins; SQLite's wording is tried only when none was.
    if (!p.code.empty()) return p;
    // The same failures in SQLite's words, when they did not pass through the ERP's triggers.
    if (std::regex_search(text, m, std::regex(R"re(CHECK constraint failed: ([A-Za-z0-9_$#.]+))re"))) {
        p.code = "02290";
        p.constraint = m[1];
    } else if (std::regex_search(
                   text, m,
                   std::regex(R"re(NOT NULL constraint failed: [A-Za-z0-9_]+\.([A-Za-z0-9_]+))re"))) {
        p.code = "01400";
        p.column = m[1];
    } else if (text.find("UNIQUE constraint failed") != std::string::npos) {
        p.code = "00001";
    } else if (text.find("FOREIGN KEY constraint failed") != std::string::npos) {
        p.code = "02291";
    } else if (text.find("database is locked") != std::string::npos ||
               text.find("database table is locked") != std::string::npos) {
        p.code = "00054";
    } else if (text.find("database or disk is full") != std::string::npos) {
        p.code = "01653";
    } else if (text.find("attempt to write a readonly database") != std::string::npos) {
        p.code = "16000";
    }
    return p;
}

std::string constraintSentence(sqlite3* db, const std::string& name) {
    // With no constraint there is no query and the sentence is empty.
    if (name.empty()) return {};
    std::string upper = db::upperAscii(name);
    // Matches the upper-cased name either exactly or as the tail of a schema-qualified entry; the
    // ORDER BY puts an exact match first, so PK_X prefers PK_X's message over NORVA_MAT.PK_X's.
    db::Variant v = queryValue(db,
                               "SELECT MENSAGEM FROM NORVA.MENSAGEM_CONSTRAINT "
                               "WHERE NOME_CONSTRAINT = ?1 OR NOME_CONSTRAINT LIKE '%.' || ?1 "
                               "ORDER BY NOME_CONSTRAINT = ?1 DESC LIMIT 1",
                               {db::Variant(upper)});
    return v.isNull() ? std::string() : v.asString();
}

std::string applicationMessage(const std::string& text) {
    // RAISE_APPLICATION_ERROR texts are written for the user: everything after the code.
    std::smatch m;
    // For ORA-20000 to ORA-20999, keeps the text after the code and one optional space, up to the
    // end of that line.
    if (std::regex_search(text, m, std::regex(R"re(ORA-20\d{3}: ?([^\n]*))re")))
        return db::trimBlanks(m[1].str());
    return {};
}

std::string codeSentence(const ParsedError& p, const std::string& text) {
    // A known column is inserted with a leading space, giving "O campo NOME é de..."; without one
    // the sentence reads "O campo é de...".
    const std::string column = p.column.empty() ? std::string() : " " + p.column;
    if (p.code == "00001") return "Registro já cadastrado: a chave informada já existe.";
    if (p.code == "01400" || p.code == "01407")
        return "O campo" + column + " é de preenchimento obrigatório.";
    if (p.code == "01722") return "Valor numérico inválido.";
    if (p.code == "01858" || p.code == "01861" || p.code == "01843" || p.code == "01847" || p.code == "01839")
        return "Data inválida.";
    if (p.code == "12899")
        return "O valor informado para o campo" + column + " excede o tamanho máximo permitido.";
    if (p.code == "01438")
        return "O valor informado para o campo" + column + " excede o número de dígitos permitido.";
    if (p.code == "02290") return "O valor informado não é permitido (regra " + p.constraint + ").";
    if (p.code == "02291") return "Registro relacionado não encontrado: verifique os códigos informados.";
    if (p.code == "02292")
        return "O registro não pode ser excluído ou alterado, pois existem registros dependentes dele.";
    if (p.code == "00054")
        return "O registro está sendo alterado por outro usuário. Tente novamente em instantes.";
    if (p.code == "01653")
        return "O banco de dados está cheio: não há espaço para gravar. Libere espaço no disco "
               "do banco de dados e tente novamente.";
    if (p.code == "16000")
        return "O banco de dados está somente para leitura: não é possível gravar. Verifique a "
               "permissão de escrita dos arquivos do banco de dados e tente novamente.";
    if (p.code == "02289") return "Sequência não encontrada no banco de dados.";
    if (p.code == "01031") return "Usuário sem privilégios suficientes para esta operação.";
    if (p.code == "01979") return "Senha inválida para o papel do sistema.";
    if (p.code == "01919") return "Papel inexistente no banco de dados.";
    // Codes starting with 20 use the application's own text; an empty result there lets
    // mensagemErro fall back to the cleaned text.
    if (p.code.rfind("20", 0) == 0) return applicationMessage(text);
    // Unknown codes give an empty string, which makes the caller fall back.
    return {};
}

void mensagemErro(sqlite3_context* fn, int, sqlite3_value** argv) {
    guarded(fn, [&] {
        auto raw = textArg(argv[0]);
        // A NULL error text gives a NULL result.
        if (!raw) {
            sqlite3_result_null(fn);
            return;
        }
        std::string text = withoutStatement(*raw);
        ParsedError p = parse(text);
        // Order of preference: a sentence stored for the constraint, then one for the code, then
        // the cleaned text itself.
        std::string sentence = constraintSentence(contextOf(fn).db, p.constraint);
        if (sentence.empty()) sentence = codeSentence(p, text);
        setResult(fn, db::Variant(sentence.empty() ? text : sentence));
    });
}

}  // namespace

void registerErrorMessage(ConnectionContext& context) {
    // Registered with exactly one argument, the raw error text.
    context.addRoutine("NORVA.PKG_ERRO.MENSAGEM_ERRO", 1, mensagemErro);
}

}  // namespace hostdb::routines
