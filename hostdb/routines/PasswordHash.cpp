/*
 * Computes SHA-256, HMAC-SHA-256 and single-block PBKDF2-SHA-256, and uses them to turn a role
 * password into a stored text and to check a password against that text. sha256 pads the message
 * and feeds each 64-byte block to compress. hmacKey prepares a key once, so that hmac can sign any
 * number of messages with two sha256 calls each, and derive chains those signatures into a 32-byte
 * key. hashPassword draws a fresh salt and writes the count, salt and key as fields separated by
 * '$'; verifyPassword parses that text and recomputes the key from the stored salt and count.
 */
#include "hostdb/routines/PasswordHash.h"

#include <cstring>
#include <random>
#include <vector>

namespace hostdb {
namespace {

// One constant per round, added in round i of compress; the table must keep exactly 64 entries to
// match that loop.
constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Mixes one 64-byte block into the eight-word state h in place; block must point at 64 readable
// bytes.
void compress(std::array<std::uint32_t, 8>& h, const std::uint8_t* block) {
    std::uint32_t w[64];
    // The first 16 schedule words are the block read big-endian, so bytes 01 02 03 04 give
    // 0x01020304.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(block[4 * i]) << 24) | (std::uint32_t(block[4 * i + 1]) << 16) |
               (std::uint32_t(block[4 * i + 2]) << 8) | std::uint32_t(block[4 * i + 3]);
    // Each of the other 48 words depends on four earlier ones, so the words must be filled in
    // rising order.
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t t1 =
            hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        hh = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The block's result is added to the state, not stored over it, which chains each block onto
    // all earlier ones.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += hh;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes pairs of hex digits, high digit first, so "0aFF" gives bytes 10 and 255. Odd length,
// empty input or any other character fails, and out may then hold part of a result.
bool fromHex(std::string_view hex, std::string& out) {
    if (hex.size() % 2 != 0 || hex.empty()) return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// HMAC's key, hashed when longer than a block and padded, made once for all the messages of one
// key: PBKDF2 signs thousands of them, so the password's length counts once, not per round.
struct HmacKey {
    std::string inner, outer;
};

// A key longer than 64 bytes is replaced by its 32-byte digest. Every key is then zero-filled to
// 64 bytes and XORed with the HMAC inner and outer pad bytes, so a 5-byte password still gives two
// 64-byte prefixes.
HmacKey hmacKey(std::string_view key) {
    std::string k(key);
    if (k.size() > 64) {
        Sha256Digest kd = sha256(k);
        k.assign(reinterpret_cast<const char*>(kd.data()), kd.size());
    }
    k.resize(64, '\0');
    HmacKey out{std::string(64, '\0'), std::string(64, '\0')};
    for (int i = 0; i < 64; ++i) {
        out.inner[i] = static_cast<char>(k[i] ^ 0x36);
        out.outer[i] = static_cast<char>(k[i] ^ 0x5c);
    }
    return out;
}

Sha256Digest hmac(const HmacKey& key, std::string_view message) {
    std::string inner = key.inner;
    inner.append(message);
    Sha256Digest innerDigest = sha256(inner);
    std::string outer = key.outer;
    outer.append(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size());
    return sha256(outer);
}

std::string derive(std::string_view password, std::string_view salt, int iterations) {
    // PBKDF2 with one block: the digest is exactly the 32 bytes we keep.
    const HmacKey key = hmacKey(password);
    // The salt is followed by block index 1 as four big-endian bytes.
    std::string first(salt);
    first += std::string("\0\0\0\1", 4);
    Sha256Digest u = hmac(key, first);
    Sha256Digest t = u;
    // Each round signs the previous digest and XORs it into t. A count of 1 keeps the first digest
    // alone, and 20000 makes 20000 HMAC calls.
    for (int i = 1; i < iterations; ++i) {
        u = hmac(key, std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
        for (std::size_t k = 0; k < t.size(); ++k) t[k] ^= u[k];
    }
    return std::string(reinterpret_cast<const char*>(t.data()), t.size());
}

}  // namespace

Sha256Digest sha256(std::string_view data) {
    std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::vector<std::uint8_t> msg(data.begin(), data.end());
    std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
    // The padding is a 0x80 byte, zeros up to 56 bytes past a block boundary, then the bit length
    // as 8 big-endian bytes. "abc" fits in one 64-byte block, while a 56-byte message needs 128
    // bytes.
    msg.push_back(0x80);
    while (msg.size() % 64 != 56) msg.push_back(0);
    for (int i = 7; i >= 0; --i) msg.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    for (std::size_t off = 0; off < msg.size(); off += 64) compress(h, msg.data() + off);
    Sha256Digest out{};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<std::uint8_t>(h[i] >> (24 - 8 * k));
    return out;
}

Sha256Digest hmacSha256(std::string_view key, std::string_view message) {
    return hmac(hmacKey(key), message);
}

std::string toHex(const std::uint8_t* data, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Each of the 16 salt bytes keeps the low 8 bits of one random_device draw.
std::string hashPassword(std::string_view password, int iterations) {
    std::random_device rd;
    std::uint8_t salt[16];
    for (auto& b : salt) b = static_cast<std::uint8_t>(rd());
    std::string saltBytes(reinterpret_cast<const char*>(salt), sizeof salt);
    std::string dk = derive(password, saltBytes, iterations);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + toHex(salt, sizeof salt) + "$" +
           toHex(reinterpret_cast<const std::uint8_t*>(dk.data()), dk.size());
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    constexpr std::string_view prefix = "pbkdf2-sha256$";
    if (stored.substr(0, prefix.size()) != prefix) return false;
    std::string_view rest = stored.substr(prefix.size());
    auto d1 = rest.find('$');
    if (d1 == std::string_view::npos) return false;
    auto d2 = rest.find('$', d1 + 1);
    if (d2 == std::string_view::npos) return false;
    int iterations = 0;
    for (char c : rest.substr(0, d1)) {
        // The bound is checked before the digit is added, so the count stays below 100,000,010 and
        // the int cannot overflow. An empty count gives 0, which the next test rejects.
        if (c < '0' || c > '9' || iterations > 10'000'000) return false;
        iterations = iterations * 10 + (c - '0');
    }
    std::string salt, expected;
    if (iterations < 1 || !fromHex(rest.substr(d1 + 1, d2 - d1 - 1), salt) ||
        !fromHex(rest.substr(d2 + 1), expected))
        return false;
    std::string actual = derive(password, salt, iterations);
    // The expected key comes from any even-length hex, so a length other than 32 bytes is refused
    // before the comparison.
    if (actual.size() != expected.size()) return false;
    unsigned char diff = 0;  // constant time: no early exit on the first differing byte
    for (std::size_t i = 0; i < actual.size(); ++i)
        diff |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return diff == 0;
}

}  // namespace hostdb
