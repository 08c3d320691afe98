/*
 * Gives typed access to one column of a dataset's current record. Reads and writes go to the
 * owning Dataset by column index, and each value stored through setValue is first converted to the
 * column's kind by coerce. fieldKindName gives a kind in words.
 */
#include "Field.h"

#include <cmath>

#include "ConversionError.h"
#include "Dataset.h"
#include "Error.h"

namespace db {

const char* fieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Integer: return "whole number";
        case FieldKind::Float: return "decimal number";
        case FieldKind::Text: return "text";
        case FieldKind::DateTime: return "date-time";
        case FieldKind::Blob: return "binary";
    }
    // Reached only for a value outside the named kinds.
    return "?";
}

const Variant& Field::value() const { return dataset_.currentValue(index_); }

Variant Field::oldValue() const { return dataset_.originalValue(index_); }

bool Field::modified() const { return dataset_.blobModified(index_); }

void Field::setValue(const Variant& v) { dataset_.setCurrentValue(index_, coerce(v)); }

void Field::setAsString(std::string_view text) { setValue(text.empty() ? Variant() : Variant(text)); }

Variant Field::coerce(const Variant& v) const {
    if (v.isNull()) return v;
    switch (def_.kind) {
        case FieldKind::Integer: {
            if (v.type() == VariantType::Integer) return v;
            if (v.type() == VariantType::Text) {
                std::int64_t i;
                // Text first tries an exact whole number, then a decimal with no fraction: "12.0"
                // gives 12 while "12.5" raises; the 9e18 bound keeps the cast inside 64 bits.
                if (tryParseInteger(v.textRef(), i)) return Variant(static_cast<long long>(i));
                double d;
                if (tryParseFloat(v.textRef(), d) && d == std::trunc(d) && std::fabs(d) < 9e18)
                    return Variant(static_cast<long long>(d));
                throwConversion(Wanted::WholeNumber, v.textRef(), def_.name);
            }
            return Variant(static_cast<long long>(v.asInteger()));
        }
        case FieldKind::Float:
            // A value that the Variant reports as numeric is kept as it is.
            if (v.isNumeric()) return v;
            if (v.type() == VariantType::Text) {
                double d;
                if (tryParseFloat(v.textRef(), d)) return Variant(d);
                throwConversion(Wanted::Number, v.textRef(), def_.name);
            }
            return Variant(v.asFloat());
        case FieldKind::DateTime:
            if (v.type() == VariantType::Text) {
                if (auto dt = DateTime::tryParse(v.textRef())) return Variant(*dt);
                throwConversion(Wanted::Date, v.textRef(), def_.name);
            }
            return Variant(v.asDateTime());
        case FieldKind::Text: {
            std::string s = v.asString();
            // Text that converts to an empty string is stored as null, matching setAsString.
            return s.empty() ? Variant() : Variant(std::move(s));
        }
        case FieldKind::Blob: return v.type() == VariantType::Bytes ? v : Variant(v.asBytes());
    }
    return v;
}

}  // namespace db
