/*
 * Checks the SHA-256 and HMAC-SHA-256 routines against published vectors, then the stored password
 * hash. The stored form never holds the password, differs on each call, verifies only the exact
 * password, and malformed stored strings verify nothing.
 */
#include <gtest/gtest.h>

#include "hostdb/routines/PasswordHash.h"

namespace hostdb {
namespace {

// Turns a digest into hex text so it compares directly with the published vectors.
std::string hex(const Sha256Digest& d) { return toHex(d.data(), d.size()); }

TEST(PasswordHash, Sha256AndHmacMatchPublishedVectors) {
    EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(sha256(std::string(1000, 'a'))),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    // RFC 4231, test case 2.
    EXPECT_EQ(hex(hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // RFC 4231, test case 6: a key longer than a block is hashed first.
    EXPECT_EQ(
        hex(hmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
        "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(PasswordHash, ALongPasswordIsHashedOnceAndStillVerified) {
    // 100,000 characters: with the key hashed in every round this took minutes.
    const std::string longPassword(100000, 'p');
    // The password must hash and verify in reasonable time, and adding one character must make
    // verification fail.
    std::string stored = hashPassword(longPassword, 2000);
    EXPECT_TRUE(verifyPassword(longPassword, stored));
    EXPECT_FALSE(verifyPassword(longPassword + "q", stored));
}

TEST(PasswordHash, StoresNoPasswordAndVerifiesOnlyTheRightOne) {
    std::string stored = hashPassword("K7Q2ROLEPASS", 50);
    EXPECT_EQ(stored.find("K7Q2ROLEPASS"), std::string::npos);
    // Two hashes of the same password differ, so each call mixes in its own salt.
    EXPECT_NE(stored, hashPassword("K7Q2ROLEPASS", 50));  // fresh salt each time
    EXPECT_TRUE(verifyPassword("K7Q2ROLEPASS", stored));
    EXPECT_FALSE(verifyPassword("K7Q2ROLEPASs", stored));
    // An empty password is refused against a stored hash of a non-empty one.
    EXPECT_FALSE(verifyPassword("", stored));
    // The malformed strings are an empty string, the bare password, a non-numeric second field and
    // a non-hex field. Each must give false.
    for (const char* malformed : {"", "K7Q2ROLEPASS", "pbkdf2-sha256$x$00$00", "pbkdf2-sha256$10$zz$00"})
        EXPECT_FALSE(verifyPassword("K7Q2ROLEPASS", malformed)) << malformed;
}

}  // namespace
}  // namespace hostdb
