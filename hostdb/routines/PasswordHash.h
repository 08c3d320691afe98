#pragma once

// Salted, slow hashes for the role password of the embedded database, so that the setting
// never holds the password itself.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace hostdb {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view data);
Sha256Digest hmacSha256(std::string_view key, std::string_view message);

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a fresh random salt.
std::string hashPassword(std::string_view password, int iterations = 20000);
// True when the password matches a text made by hashPassword; a malformed text never matches.
bool verifyPassword(std::string_view password, std::string_view stored);

std::string toHex(const std::uint8_t* data, std::size_t size);

}  // namespace hostdb
