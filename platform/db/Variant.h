#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "Api.h"
#include "DateTime.h"

namespace db {

using Bytes = std::vector<std::uint8_t>;

enum class VariantType { Null, Integer, Float, Text, DateTime, Boolean, Bytes };

DB_API const char* typeName(VariantType type);

// A tagged value: what a column yields and a parameter takes. Null means no row or no value.
class DB_API Variant {
  public:
    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(int v) : v_(std::int64_t{v}) {}
    Variant(long v) : v_(std::int64_t{v}) {}
    Variant(long long v) : v_(std::int64_t{v}) {}
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(const char* v) : v_(std::string(v)) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(std::string_view v) : v_(std::string(v)) {}
    Variant(DateTime v) : v_(v) {}
    Variant(Bytes v) : v_(std::move(v)) {}

    VariantType type() const { return static_cast<VariantType>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }
    bool isNumeric() const { return type() == VariantType::Integer || type() == VariantType::Float; }

    // Conversions; a value that cannot be read as the wanted type raises a conversion error
    // naming the value and the type. Null reads as "", 0, false or date 0.
    std::string asString() const;
    std::int64_t asInteger() const;
    double asFloat() const;
    DateTime asDateTime() const;
    bool asBoolean() const;
    Bytes asBytes() const;

    // Borrowing accessors for the hot paths (no copy); only valid for the matching type.
    const std::string& textRef() const { return std::get<std::string>(v_); }
    const Bytes& bytesRef() const { return std::get<Bytes>(v_); }

    // In-place setters for the hot paths: a text reuses the storage of the text held before.
    void setText(std::string_view text) {
        if (auto* s = std::get_if<std::string>(&v_))
            s->assign(text);
        else
            v_.emplace<std::string>(text);
    }
    void setBytes(const std::uint8_t* data, size_t size) {
        if (auto* b = std::get_if<Bytes>(&v_))
            b->assign(data, data + size);
        else
            v_.emplace<Bytes>(data, data + size);
    }
    void setNull() { v_.emplace<std::monostate>(); }
    void setInteger(std::int64_t v) { setScalar(v); }
    void setFloat(double v) { setScalar(v); }
    void setDateTime(DateTime v) { setScalar(v); }

    // Same type and value; Integer and Float compare by number.
    bool operator==(const Variant& other) const;

  private:
    template <typename T>
    void setScalar(T v) {
        if (auto* held = std::get_if<T>(&v_))
            *held = v;
        else
            v_.emplace<T>(v);
    }

    std::variant<std::monostate, std::int64_t, double, std::string, DateTime, bool, Bytes> v_;
};

// Text of a number as the library shows it: whole numbers without decimals, others with up to
// 15 significant digits and '.' as the separator.
DB_API std::string formatFloat(double value);
// Reads a number written with '.' or ',' as decimal separator; blanks around it are allowed.
DB_API bool tryParseFloat(std::string_view text, double& out);
DB_API bool tryParseInteger(std::string_view text, std::int64_t& out);

}  // namespace db
