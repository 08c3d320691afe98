/*
 * Splits the corpus file into statements, each headed by a "-- @statement <id>" line whose
 * remainder is the id, its text running to the next such header or the end of the file.
 */
#include "tests/support/OracleCorpus.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

const char* oracleCorpusPath() { return NORVA_ORACLE_CORPUS; }

std::vector<CorpusStatement> readOracleCorpus() {
    std::ifstream in(oracleCorpusPath(), std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + oracleCorpusPath());
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    const std::string marker = "-- @statement ";
    std::vector<CorpusStatement> out;
    // A marker counts only at the very start of the file or right after a line break; the found
    // position is that line break, so the next line steps past it.
    size_t at = all.rfind(marker, 0) == 0 ? 0 : all.find("\n" + marker);
    if (at != std::string::npos && at > 0) ++at;
    while (at != std::string::npos) {
        const size_t eol = std::min(all.find('\n', at), all.size());
        const size_t next = all.find("\n" + marker, eol);
        const size_t end = next == std::string::npos ? all.size() : next;
        // For every statement but the last, `end` is the line break before the next header, so it
        // is left out; the last one's trailing break is popped below. For example, "-- @statement
        // a\nselect 1\n-- @statement b\nx\n" gives {a, "select 1"} and {b, "x"}, and a header with
        // no line after it gives empty text.
        std::string text = eol < end ? all.substr(eol + 1, end - eol - 1) : std::string();
        if (next == std::string::npos && !text.empty() && text.back() == '\n') text.pop_back();
        out.push_back({all.substr(at + marker.size(), eol - at - marker.size()), std::move(text)});
        at = next == std::string::npos ? next : next + 1;
    }
    return out;
}

}  // namespace testsupport
