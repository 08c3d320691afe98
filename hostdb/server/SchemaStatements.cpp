/*
 * Splits the embedded Oracle schema scripts into statements and sorts the creating ones into three
 * lists. scriptStatements walks the SQL lexer's tokens, skipping comments and cutting at each
 * semicolon, except inside a trigger, whose body is cut only at a semicolon right after END.
 * schemaStatements feeds it every script and files each statement by its leading words.
 */
#include "hostdb/server/SchemaStatements.h"

#include "hostdb/build/SchemaSql.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/Text.h"

namespace hostdb::server {
namespace {

// This is a case-insensitive prefix test. rfind from position 0 matches only at the start, so
// `words` must be given in upper case.
bool startsWith(const std::string& statement, const char* words) {
    return db::upperAscii(statement).rfind(words, 0) == 0;
}

}  // namespace

std::vector<std::string> scriptStatements(const std::string& script) {
    std::vector<std::string> out;
    std::string current, lastWord;
    bool trigger = false;
    for (const db::Token& t : db::tokenizeSql(script)) {
        if (t.kind == db::TokenKind::Comment) continue;
        if (t.kind == db::TokenKind::Word) {
            // TRIGGER counts only as the statement's first word or right after CREATE, so a column
            // named TRIGGER elsewhere does not hold back the cut.
            if (db::trimBlanks(current).empty() || lastWord == "CREATE")
                trigger = trigger || db::equalsNoCase(t.text, "TRIGGER");
            lastWord = db::upperAscii(t.text);
        }
        // Inside a trigger, "END IF;" leaves lastWord as IF and is not cut, while the final "END;"
        // cuts.
        if (t.kind == db::TokenKind::Symbol && t.text == ";" && (!trigger || lastWord == "END")) {
            if (!db::trimBlanks(current).empty()) out.push_back(db::trimBlanks(current));
            current.clear();
            trigger = false;
            lastWord.clear();
            continue;
        }
        // Text is copied from the script by offset, so spacing and quoting stay as written.
        current += script.substr(t.offset, t.length);
    }
    // A last statement without a closing semicolon is still kept.
    if (!db::trimBlanks(current).empty()) out.push_back(db::trimBlanks(current));
    return out;
}

SchemaStatements schemaStatements() {
    SchemaStatements out;
    for (const SchemaScript& script : schemaScripts()) {
        // Statements that match none of the prefixes below, such as triggers and INSERTs, are
        // dropped.
        for (std::string& st : scriptStatements(script.sql)) {
            // A foreign key may need the unique index made right after its parent table.
            if (startsWith(st, "CREATE TABLE") || startsWith(st, "CREATE SEQUENCE") ||
                startsWith(st, "CREATE UNIQUE INDEX"))
                out.tables.push_back(std::move(st));
            else if (startsWith(st, "CREATE INDEX"))
                out.indexes.push_back(std::move(st));
            else if (startsWith(st, "CREATE VIEW") || startsWith(st, "CREATE OR REPLACE VIEW"))
                out.views.push_back(std::move(st));
        }
    }
    return out;
}

}  // namespace hostdb::server
