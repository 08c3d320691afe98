/*
 * Enables a database role without sending its password, in the manner of SCRAM-SHA-256, using
 * OpenSSL. enableErpRole asks the server for a challenge of iteration count, salt and nonce. It
 * derives the client key from the password with PBKDF2 and HMAC, and hashes it into the stored
 * key. It signs the nonce with the stored key and sends back the client key XORed with that
 * signature, in hex. rolePasswordVerifier builds the same stored key from a fresh salt, for the
 * server to keep. Intermediate secrets are wiped with OPENSSL_cleanse once used.
 */
#include "RoleEnabling.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <vector>

#include "../Error.h"
#include "RawConnection.h"

namespace db::postgres {
namespace {

using Bytes = std::vector<unsigned char>;
using Key = std::array<unsigned char, 32>;

// Lower-case hex, two digits per byte, high nibble first: byte 0xA7 gives "a7".
std::string hex(const unsigned char* data, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An odd length or any non-hex digit yields an empty vector rather than an error; parsedChallenge
// treats an empty salt or nonce as unreadable.
Bytes unhex(std::string_view text) {
    Bytes out;
    if (text.size() % 2 != 0) return {};
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hexValue(text[i]), low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) return {};
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return out;
}

[[noreturn]] void cryptoFailure() {
    throw Error(ErrorKind::Connection, "The role password's proof could not be computed (OpenSSL failed)");
}

// Fails unless OpenSSL reports a full 32-byte SHA-256 MAC, so a Key is never returned half filled.
Key hmac(const unsigned char* key, size_t keySize, const unsigned char* data, size_t size) {
    Key out{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key, static_cast<int>(keySize), data, size, out.data(), &length) ||
        length != out.size())
        cryptoFailure();
    return out;
}

Key sha256(const Key& data) {
    Key out{};
    unsigned int length = 0;
    if (!EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha256(), nullptr) ||
        length != out.size())
        cryptoFailure();
    return out;
}

// SCRAM's client key: hmac(pbkdf2(password, salt, iterations), "Client Key").
Key clientKey(std::string_view password, const Bytes& salt, int iterations) {
    // PBKDF2-HMAC-SHA256 stretches the password over the challenge's salt and iteration count into
    // the 32-byte salted password, which is wiped once the client key is made from it.
    Key salted{};
    if (!PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), iterations, EVP_sha256(), salted.size(),
                           salted.data()))
        cryptoFailure();
    static constexpr std::string_view kLabel = "Client Key";
    const Key key = hmac(salted.data(), salted.size(), reinterpret_cast<const unsigned char*>(kLabel.data()),
                         kLabel.size());
    OPENSSL_cleanse(salted.data(), salted.size());
    return key;
}

struct Challenge {
    int iterations = 0;
    Bytes salt;
    Bytes nonce;
};

// "<iterations>$<salt hex>$<nonce hex>" as norva.desafio_papel gives it.
Challenge parsedChallenge(std::string_view text) {
    Challenge c;
    const size_t first = text.find('$');
    // second stays npos when there is no first '$', so text without two separators falls through
    // to the error below with zero iterations and empty vectors.
    const size_t second = first == std::string_view::npos ? first : text.find('$', first + 1);
    if (second != std::string_view::npos) {
        for (char ch : text.substr(0, first)) {
            // Checking the bound before each multiply keeps the int from overflowing: it can reach
            // at most 10,000,000 × 10 + 9 before the next digit is refused. Example:
            // "4096$0a0b$ff" gives 4096 iterations, a two-byte salt and a one-byte nonce.
            if (ch < '0' || ch > '9' || c.iterations > 10'000'000) return {};
            c.iterations = c.iterations * 10 + (ch - '0');
        }
        c.salt = unhex(text.substr(first + 1, second - first - 1));
        c.nonce = unhex(text.substr(second + 1));
    }
    if (c.iterations < 1 || c.iterations > 10'000'000 || c.salt.empty() || c.nonce.empty())
        throw Error(ErrorKind::Connection, "The database server's role challenge cannot be read");
    return c;
}

}  // namespace

void enableErpRole(pg_conn* conn, std::string_view role, std::string_view password) {
    const Param roleName = Param::text(std::string(role));
    RawResult r = exec(conn, "SELECT norva.desafio_papel($1)", {roleName});
    // The first column of the first row must hold the challenge text, or parsedChallenge throws.
    const Challenge c = parsedChallenge(r.value(0, 0));
    Key key = clientKey(password, c.salt, c.iterations);
    const Key stored = sha256(key);
    // The signature binds the proof to this one nonce, so a proof seen once cannot answer a later
    // challenge.
    const Key signature = hmac(stored.data(), stored.size(), c.nonce.data(), c.nonce.size());
    for (size_t i = 0; i < key.size(); ++i) key[i] ^= signature[i];
    const std::string proof = hex(key.data(), key.size());
    // The client key is wiped once its hex proof exists. The same role parameter is reused for the
    // second call.
    OPENSSL_cleanse(key.data(), key.size());
    exec(conn, "SELECT norva.habilita_papel($1, $2)", {roleName, Param::text(proof)});
}

std::string rolePasswordVerifier(std::string_view password, int iterations) {
    // A fresh 16-byte salt on each call means two verifiers for the same password differ.
    Bytes salt(16);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) cryptoFailure();
    const Key stored = sha256(clientKey(password, salt, iterations));
    return "scram-sha256$" + std::to_string(iterations) + "$" + hex(salt.data(), salt.size()) + "$" +
           hex(stored.data(), stored.size());
}

}  // namespace db::postgres
