#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Api.h"
#include "Variant.h"

namespace db {

class Dataset;

enum class FieldKind { Integer, Float, Text, DateTime, Blob };

DB_API const char* fieldKindName(FieldKind kind);

struct FieldDef {
    std::string name;  // as the database reports it
    FieldKind kind = FieldKind::Text;
};

// One column of a dataset's current record.
class DB_API Field {
  public:
    Field(Dataset& dataset, int index, FieldDef def)
        : dataset_(dataset), index_(index), def_(std::move(def)) {}

    const std::string& name() const { return def_.name; }
    FieldKind kind() const { return def_.kind; }
    int index() const { return index_; }
    Dataset& dataset() const { return dataset_; }
    bool isBlob() const { return def_.kind == FieldKind::Blob; }
    bool isNumeric() const { return def_.kind == FieldKind::Integer || def_.kind == FieldKind::Float; }

    // The current record's value (the edit buffer while editing or inserting).
    const Variant& value() const;
    // The value as read from the database, also after edits kept in the cache.
    Variant oldValue() const;
    // Stores a value converted to the field's kind; allowed only while editing or inserting.
    // A value that does not convert raises the conversion error naming it.
    void setValue(const Variant& v);
    void clear() { setValue(Variant()); }

    bool isNull() const { return value().isNull(); }
    std::string asString() const { return value().asString(); }
    std::int64_t asInteger() const { return value().asInteger(); }
    double asFloat() const { return value().asFloat(); }
    DateTime asDateTime() const { return value().asDateTime(); }
    bool asBoolean() const { return value().asBoolean(); }

    void setAsString(std::string_view text);  // "" stores null
    // Blobs: set when a new value was stored since the record was last posted or cancelled.
    bool modified() const;

    // How grids and bound controls show a number ("###,##0.00"); empty: the plain value.
    std::string displayFormat;

    // Converts to this field's kind; raises the conversion error for a value that cannot.
    Variant coerce(const Variant& v) const;

  private:
    Dataset& dataset_;
    int index_;
    FieldDef def_;
};

}  // namespace db
