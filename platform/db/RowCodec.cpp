/*
 * Encodes rows of Variants into the packed tag-and-length format and decodes them back. The append
 * functions grow a string value by value, while RowWriter writes into room reserved once per row
 * and falls back to sized when a value outgrows it. decodeRow and valueAt read either output,
 * since both use the same tags and native-order lengths. decodeRow checks each length against the
 * buffer, and an unknown tag raises a Usage error. An empty text goes in as null and comes back as
 * null.
 */
#include "RowCodec.h"

#include <cstdint>
#include <cstring>

#include "Error.h"

namespace db::codec {
namespace {

template <typename T>
void appendRaw(std::string& out, T v) {
    char buf[sizeof(T)];
    std::memcpy(buf, &v, sizeof(T));
    out.append(buf, sizeof(T));
}

template <typename T>
T readRaw(std::string_view s, size_t& pos) {
    // Each read through here is bounds-checked, so a row cut short throws instead of reading past
    // its end.
    if (pos + sizeof(T) > s.size()) throw Error(ErrorKind::Usage, "Corrupt record buffer");
    T v;
    std::memcpy(&v, s.data() + pos, sizeof(T));
    pos += sizeof(T);
    return v;
}

void appendSized(std::string& out, Tag tag, const void* data, size_t size) {
    // The length field is 32 bits, so a longer value is refused before anything is appended and
    // the row stays as it was.
    if (size > 0xFFFFFFFFu) throw Error(ErrorKind::Usage, "Value larger than 4 GB");
    out.push_back(static_cast<char>(tag));
    appendRaw(out, static_cast<std::uint32_t>(size));
    out.append(static_cast<const char*>(data), size);
}

}  // namespace

void appendNull(std::string& out) { out.push_back(static_cast<char>(kNull)); }

void appendInteger(std::string& out, std::int64_t v) {
    // A value that fits 32 bits takes 5 bytes instead of 9: 100 is stored as kInteger32 and four
    // bytes, 3000000000 as kInteger and eight.
    if (v >= INT32_MIN && v <= INT32_MAX) {
        out.push_back(static_cast<char>(kInteger32));
        appendRaw(out, static_cast<std::int32_t>(v));
        return;
    }
    out.push_back(static_cast<char>(kInteger));
    appendRaw(out, v);
}

void appendFloat(std::string& out, double v) {
    out.push_back(static_cast<char>(kFloat));
    appendRaw(out, v);
}

void appendDateTime(std::string& out, double days) {
    out.push_back(static_cast<char>(kDateTime));
    appendRaw(out, days);
}

void appendText(std::string& out, std::string_view text) {
    if (text.empty()) {
        appendNull(out);
    } else if (text.size() < 256) {
        out.push_back(static_cast<char>(kShortText));
        out.push_back(static_cast<char>(static_cast<std::uint8_t>(text.size())));
        out.append(text);
    } else {
        appendSized(out, kText, text.data(), text.size());
    }
}

void appendBytes(std::string& out, const void* data, size_t size) { appendSized(out, kBytes, data, size); }

void appendValue(std::string& out, const Variant& v) {
    switch (v.type()) {
        case VariantType::Null: appendNull(out); break;
        case VariantType::Integer: appendInteger(out, v.asInteger()); break;
        case VariantType::Float: appendFloat(out, v.asFloat()); break;
        case VariantType::Text: appendText(out, v.textRef()); break;
        case VariantType::DateTime: appendDateTime(out, v.asDateTime().days()); break;
        case VariantType::Boolean:
            out.push_back(static_cast<char>(kBoolean));
            out.push_back(v.asBoolean() ? 1 : 0);
            break;
        case VariantType::Bytes: appendBytes(out, v.bytesRef().data(), v.bytesRef().size()); break;
    }
}

void RowWriter::sized(Tag t, const void* data, size_t size, bool shortLength) {
    // Short texts have a one-byte length after the tag; other texts and blobs have four.
    const size_t header = shortLength ? 2 : 5;
    // The value may outgrow its slot: keep room for it and for the slots still to come.
    const size_t needed = pos_ + header + size + (left_ - 1) * kSlot;
    // Only grows, so room already made by the constructor is kept. With pos_ 10, three values left
    // and a 300-byte text, needed is 10 + 5 + 300 + 2 * 9 = 333.
    if (needed > out_.size()) out_.resize(needed);
    --left_;
    char* p = out_.data() + pos_;
    *p++ = static_cast<char>(t);
    if (shortLength) {
        *p++ = static_cast<char>(static_cast<std::uint8_t>(size));
    } else {
        const auto n = static_cast<std::uint32_t>(size);
        std::memcpy(p, &n, sizeof n);
        p += sizeof n;
    }
    std::memcpy(p, data, size);
    pos_ += header + size;
}

// Reached when text cannot take its fast path: the text is empty, is 256 bytes or more, or is
// short but leaves no room for the slots after it.
void RowWriter::anyText(const char* data, size_t size) {
    if (size == 0) {
        null();
    } else if (size < 256) {
        sized(kShortText, data, size, true);
    } else {
        if (size > 0xFFFFFFFFu) throw Error(ErrorKind::Usage, "Value larger than 4 GB");
        sized(kText, data, size, false);
    }
}

void RowWriter::bytes(const void* data, size_t size) {
    // Blobs always carry a 4-byte length, even short ones, as appendBytes writes them.
    if (size > 0xFFFFFFFFu) throw Error(ErrorKind::Usage, "Value larger than 4 GB");
    sized(kBytes, data, size, false);
}

void decodeRow(std::string_view s, std::vector<Variant>& out) {
    size_t pos = 0, i = 0;
    while (pos < s.size()) {
        // Variants already in out are overwritten in place, and new ones are added only past its
        // end. The value count comes from the bytes, not from a schema.
        if (i >= out.size()) out.emplace_back();
        Variant& v = out[i++];
        auto tag = static_cast<Tag>(s[pos++]);
        switch (tag) {
            case kNull: v.setNull(); break;
            case kInteger: v.setInteger(readRaw<std::int64_t>(s, pos)); break;
            case kInteger32: v.setInteger(readRaw<std::int32_t>(s, pos)); break;
            case kShortText: {
                auto n = static_cast<std::uint8_t>(readRaw<char>(s, pos));
                if (pos + n > s.size()) throw Error(ErrorKind::Usage, "Corrupt record buffer");
                v.setText(s.substr(pos, n));
                pos += n;
                break;
            }
            case kFloat: v.setFloat(readRaw<double>(s, pos)); break;
            case kDateTime: v.setDateTime(DateTime(readRaw<double>(s, pos))); break;
            // Any nonzero byte reads as true.
            case kBoolean: v = Variant(readRaw<char>(s, pos) != 0); break;
            case kText:
            case kBytes: {
                auto n = readRaw<std::uint32_t>(s, pos);
                if (pos + n > s.size()) throw Error(ErrorKind::Usage, "Corrupt record buffer");
                if (tag == kText)
                    v.setText(s.substr(pos, n));
                else
                    v.setBytes(reinterpret_cast<const std::uint8_t*>(s.data() + pos), n);
                pos += n;
                break;
            }
            default: throw Error(ErrorKind::Usage, "Corrupt record buffer");
        }
    }
    // Drops entries left over from a longer row decoded earlier into the same vector.
    out.resize(i);
}

Variant valueAt(std::string_view s, int index) {
    size_t pos = 0;
    // Stops at the row's end, so an index past the last value returns null at the check below.
    for (int i = 0; i < index && pos < s.size(); ++i) {
        switch (static_cast<Tag>(s[pos++])) {
            case kNull: break;
            case kInteger:
            case kFloat:
            case kDateTime: pos += 8; break;
            case kInteger32: pos += 4; break;
            case kBoolean: pos += 1; break;
            case kShortText: {
                const auto n = static_cast<std::uint8_t>(readRaw<char>(s, pos));
                pos += n;
                break;
            }
            case kText:
            case kBytes: {
                const auto n = readRaw<std::uint32_t>(s, pos);
                pos += n;
                break;
            }
            default: throw Error(ErrorKind::Usage, "Corrupt record buffer");
        }
    }
    if (pos >= s.size()) return Variant();
    // One value: cut the row after it, so that only it is decoded.
    size_t end = pos + 1;
    switch (static_cast<Tag>(s[pos])) {
        case kInteger:
        case kFloat:
        case kDateTime: end += 8; break;
        case kInteger32: end += 4; break;
        case kBoolean: end += 1; break;
        // When the length byte lies past the buffer it counts as zero, and decodeRow then throws
        // on the truncated value.
        case kShortText: end += 1 + (end < s.size() ? static_cast<std::uint8_t>(s[end]) : 0); break;
        case kText:
        case kBytes: {
            size_t p = end;
            // Reads through the copy p, so end still points at the length field; end then spans
            // the four length bytes and the data.
            end += 4 + readRaw<std::uint32_t>(s, p);
            break;
        }
        // Null and unknown tags span only the tag byte; decodeRow throws on an unknown one.
        default: break;
    }
    std::vector<Variant> one;
    // For a row [kInteger32 7][kShortText 'ab'] at index 1, the loop skips 1 + 4 bytes to pos 5.
    // end becomes 6 + 1 + 2 = 9, and only bytes 5 to 8 are decoded.
    decodeRow(s.substr(pos, std::min(end, s.size()) - pos), one);
    return one.empty() ? Variant() : one.front();
}

std::string encodeRow(const std::vector<Variant>& values) {
    std::string out;
    // decodeRow returns these values one for one, except that empty texts come back as null.
    for (const auto& v : values) appendValue(out, v);
    return out;
}

}  // namespace db::codec
