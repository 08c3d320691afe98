#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Variant.h"

namespace db::codec {

// A record kept as one packed byte string: per value a tag byte, then 4 or 8 bytes for numbers
// and dates, or a 1- or 4-byte length and the bytes for texts and blobs. A million rows stay
// compact, and fewer bytes written is most of the cost of reading a large result.
enum Tag : std::uint8_t { kNull = 0, kInteger, kFloat, kText, kDateTime, kBoolean, kBytes, kInteger32, kShortText };

void appendNull(std::string& out);
void appendInteger(std::string& out, std::int64_t v);
void appendFloat(std::string& out, double v);
void appendDateTime(std::string& out, double days);
void appendText(std::string& out, std::string_view text);  // empty text is stored as null
void appendBytes(std::string& out, const void* data, size_t size);
void appendValue(std::string& out, const Variant& v);

void decodeRow(std::string_view packed, std::vector<Variant>& out);
std::string encodeRow(const std::vector<Variant>& values);

}  // namespace db::codec
