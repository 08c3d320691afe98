#pragma once

#include <string>
#include <vector>

namespace testsupport {

// One statement of tests/fixtures/oracle_corpus.sql: its id and its text, exactly as the
// library sends it.
struct CorpusStatement {
    std::string id;
    std::string text;
};

// Every statement of the corpus file, in file order: the text after a "-- @statement <id>" line
// up to the next such line or the end of the file, without the line break that ends it.
std::vector<CorpusStatement> readOracleCorpus();

// The corpus's file name, for tools that read it themselves.
const char* oracleCorpusPath();

}  // namespace testsupport
