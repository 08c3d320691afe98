#include "Executor.h"

#include <sqlite3.h>

#include "../Error.h"
#include "../Text.h"

namespace db::sqlite {
namespace {

void bindValue(sqlite3_stmt* st, int i, const Variant& v) {
    switch (v.type()) {
        case VariantType::Null: sqlite3_bind_null(st, i); break;
        case VariantType::Integer: sqlite3_bind_int64(st, i, v.asInteger()); break;
        case VariantType::Float: sqlite3_bind_double(st, i, v.asFloat()); break;
        case VariantType::DateTime: sqlite3_bind_double(st, i, v.asDateTime().days()); break;
        case VariantType::Boolean: sqlite3_bind_int(st, i, v.asBoolean() ? 1 : 0); break;
        case VariantType::Text:
            // Oracle keeps no empty texts: an empty text is NULL.
            if (v.textRef().empty())
                sqlite3_bind_null(st, i);
            else
                sqlite3_bind_text64(st, i, v.textRef().data(), v.textRef().size(), SQLITE_STATIC,
                                    SQLITE_UTF8);
            break;
        case VariantType::Bytes:
            // Unlike a text, an empty binary value is a value (Oracle's empty BLOB), not NULL.
            if (v.bytesRef().empty())
                sqlite3_bind_zeroblob(st, i, 0);
            else
                sqlite3_bind_blob64(st, i, v.bytesRef().data(), v.bytesRef().size(), SQLITE_STATIC);
            break;
    }
}

}  // namespace

Execution::Execution(Connection& connection, const std::string& oracleSql, const ParamLookup& lookup)
    : connection_(connection),
      translation_(connection.translate(oracleSql)),
      lookup_(lookup),
      shown_(redactSecrets(oracleSql)) {
    if (connection_.trace) connection_.trace(shown_);
    connection_.faults.statementStarting(shown_);
    const auto& statements = translation_->statements;
    if (statements.empty()) throw Error(ErrorKind::Usage, "Empty statement");
    for (size_t i = 0; i + 1 < statements.size(); ++i) {
        RawStatement st(connection_.raw(), statements[i], shown_);
        bind(st);
        runOne(st);
    }
    last_ = std::make_unique<RawStatement>(connection_.raw(), statements.back(), shown_);
    bind(*last_);
}

void Execution::bind(RawStatement& st) {
    if (st.empty()) return;
    sqlite3_stmt* s = st.get();
    int n = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(s, i);
        if (!raw || raw[0] != ':')
            throw Error(ErrorKind::Unsupported,
                        "Only named parameters (:NAME) are supported\nStatement:\n" + shown_);
        std::string name = upperAscii(raw + 1);
        const Variant* value = nullptr;
        for (const auto& [hiddenName, hiddenValue] : translation_->hiddenParameters)
            if (equalsNoCase(hiddenName, name)) value = &hiddenValue;
        if (!value) {
            kept_.push_back(std::make_unique<Variant>(lookup_(name)));
            value = kept_.back().get();
        }
        bindValue(s, i, *value);
    }
}

void Execution::runOne(RawStatement& st) {
    if (st.empty()) return;
    bool writes = !sqlite3_stmt_readonly(st.get());
    while (st.step()) {
    }
    if (writes) {
        wrote_ = true;
        changes_ += static_cast<int>(sqlite3_changes64(connection_.raw()));
    }
}

void Execution::replaceLast(const std::string& sqliteText) {
    auto replacement = std::make_unique<RawStatement>(connection_.raw(), sqliteText, shown_);
    bind(*replacement);
    last_ = std::move(replacement);
}

const std::string& Execution::lastText() const { return translation_->statements.back(); }

bool Execution::returnsRows() const { return !last_->empty() && sqlite3_column_count(last_->get()) > 0; }

int Execution::runToEnd() {
    runOne(*last_);
    return changes_;
}

}  // namespace db::sqlite
