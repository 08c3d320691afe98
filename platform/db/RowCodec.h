#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Variant.h"

namespace db::codec {

// A record kept as one packed byte string: per value a tag byte, then 4 or 8 bytes for numbers
// and dates, or a 1- or 4-byte length and the bytes for texts and blobs. A million rows stay
// compact, and fewer bytes written is most of the cost of reading a large result.
enum Tag : std::uint8_t {
    kNull = 0,
    kInteger,
    kFloat,
    kText,
    kDateTime,
    kBoolean,
    kBytes,
    kInteger32,
    kShortText
};

void appendNull(std::string& out);
void appendInteger(std::string& out, std::int64_t v);
void appendFloat(std::string& out, double v);
void appendDateTime(std::string& out, double days);
void appendText(std::string& out, std::string_view text);  // empty text is stored as null
void appendBytes(std::string& out, const void* data, size_t size);
void appendValue(std::string& out, const Variant& v);

// Appends one packed row to a string, value by value, in the format of the append functions.
// Room for every fixed-size value is made once per row, so reading a large result costs no
// capacity check or call per value; only texts and blobs longer than that room grow the string.
class RowWriter {
  public:
    // `expectedBytes`: the size rows of this result are likely to have (the longest so far), so
    // that their texts fit the room made at once. A text takes the room of the slots after it
    // only while a full slot is left for each of them, so the room is the slots and that size.
    RowWriter(std::string& out, size_t values, size_t expectedBytes = 0)
        : out_(out), pos_(out.size()), left_(values) {
        out_.resize(pos_ + left_ * kSlot + expectedBytes);
    }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    void null() { tag(kNull); }
    void integer(std::int64_t v) {
        if (v >= INT32_MIN && v <= INT32_MAX) {
            tag(kInteger32);
            raw(static_cast<std::int32_t>(v));
        } else {
            tag(kInteger);
            raw(v);
        }
    }
    void real(double v) {
        tag(kFloat);
        raw(v);
    }
    void dateTime(double days) {
        tag(kDateTime);
        raw(days);
    }
    // An empty text is stored as null.
    void text(const char* data, size_t size) {
        if (size > 0 && size < 256 && pos_ + 2 + size + (left_ - 1) * kSlot <= out_.size()) {
            --left_;
            char* p = out_.data() + pos_;
            p[0] = static_cast<char>(kShortText);
            p[1] = static_cast<char>(static_cast<std::uint8_t>(size));
            std::memcpy(p + 2, data, size);
            pos_ += 2 + size;
            return;
        }
        anyText(data, size);
    }
    void bytes(const void* data, size_t size);
    // Cuts the string to the bytes written.
    void finish() { out_.resize(pos_); }
    size_t written() const { return pos_; }

  private:
    static constexpr size_t kSlot = 9;  // a tag and eight bytes
    // Each value starts in a slot of its own; the slot's room moves on with the value.
    void tag(Tag t) {
        --left_;
        out_[pos_++] = static_cast<char>(t);
    }
    template <typename T>
    void raw(T v) {
        std::memcpy(out_.data() + pos_, &v, sizeof(T));
        pos_ += sizeof(T);
    }
    void sized(Tag t, const void* data, size_t size, bool shortLength);
    void anyText(const char* data, size_t size);

    std::string& out_;
    size_t pos_;
    size_t left_;
};

void decodeRow(std::string_view packed, std::vector<Variant>& out);
// The value at `index` of a packed row (null past its end), skipping the ones before it.
Variant valueAt(std::string_view packed, int index);
std::string encodeRow(const std::vector<Variant>& values);

}  // namespace db::codec
