#pragma once
// The program's cryptography, computed by the system's maintained library:
// OpenSSL's libcrypto on Linux (crypto_openssl.cpp), the system's CNG on
// Windows (crypto_windows.cpp). Nothing here is computed by hand.
// Failures throw CryptoError with the reason the library gave.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace raffolo {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Digest = std::array<unsigned char, 32>;

// Fills `out` with `size` bytes from the system's cryptographic generator.
void systemRandomBytes(unsigned char* out, std::size_t size);

// SHA-256 over data given in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t size);
    void update(std::string_view text) { update(text.data(), text.size()); }
    // The digest of everything given; the object is spent.
    Digest finish();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

Digest sha256(std::string_view data);

// HMAC-SHA-256 under one key, for many messages.
class HmacSha256 {
public:
    HmacSha256(const unsigned char* key, std::size_t keySize);
    ~HmacSha256();
    HmacSha256(const HmacSha256&) = delete;
    HmacSha256& operator=(const HmacSha256&) = delete;

    Digest mac(const void* message, std::size_t size);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Lowercase hexadecimal, two digits a byte.
std::string toHex(const unsigned char* data, std::size_t size);
inline std::string toHex(const Digest& digest) { return toHex(digest.data(), digest.size()); }
// Parses lowercase or uppercase hexadecimal of exactly `size` bytes; false
// when `text` is not that.
bool fromHex(std::string_view text, unsigned char* out, std::size_t size);

}  // namespace raffolo
