// The cryptography on Linux: OpenSSL's libcrypto.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/core_names.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

#include "crypto/crypto.h"

namespace raffolo {

namespace {

// Reports the earliest error OpenSSL queued, or "no reason given" when the queue is empty. It then
// clears the queue so a later failure does not show a stale reason.
[[noreturn]] void fail(const char* what) {
    const unsigned long code = ERR_get_error();
    char reason[256] = "no reason given";
    if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
    ERR_clear_error();
    throw CryptoError(std::string(what) + ": " + reason);
}

}  // namespace

void systemRandomBytes(unsigned char* out, std::size_t size) {
    while (size > 0) {
        // RAND_priv_bytes takes an int count, so large requests go in pieces of at most INT_MAX
        // bytes.
        const int piece = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
        if (RAND_priv_bytes(out, piece) != 1) fail("The system's random generator failed");
        out += piece;
        size -= static_cast<std::size_t>(piece);
    }
}

class Sha256::Impl {
public:
    Impl() : context(EVP_MD_CTX_new()) {
        if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
            fail("SHA-256 could not be started");
    }
    ~Impl() { EVP_MD_CTX_free(context); }
    EVP_MD_CTX* context;
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {}
Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
    // Zero-length input skips the library call and leaves the hash unchanged.
    if (size > 0 && EVP_DigestUpdate(impl_->context, data, size) != 1)
        fail("SHA-256 failed");
}

Digest Sha256::finish() {
    Digest digest{};
    unsigned int length = 0;
    // The digest must fill all 32 bytes; any other length is treated as a failure.
    if (EVP_DigestFinal_ex(impl_->context, digest.data(), &length) != 1 || length != digest.size())
        fail("SHA-256 failed");
    return digest;
}

class HmacSha256::Impl {
public:
    Impl(const unsigned char* key, std::size_t keySize) {
        mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        context = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
        char digestName[] = "SHA256";
        // The HMAC algorithm is fetched by name and told to use SHA256 as its digest, through a
        // parameter list closed by construct_end.
        const OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
            OSSL_PARAM_construct_end()};
        if (context == nullptr || EVP_MAC_init(context, key, keySize, params) != 1) {
            // A constructor that throws does not run ~Impl, so what was fetched is freed here
            // first.
            release();
            fail("HMAC-SHA-256 could not be started");
        }
    }
    ~Impl() { release(); }
    // Both free calls do nothing on null, so release works whichever step failed.
    void release() {
        EVP_MAC_CTX_free(context);
        EVP_MAC_free(mac);
    }
    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* context = nullptr;
};

HmacSha256::HmacSha256(const unsigned char* key, std::size_t keySize)
    : impl_(std::make_unique<Impl>(key, keySize)) {}
HmacSha256::~HmacSha256() = default;

// Each call is independent of earlier messages; a result shorter than 32 bytes counts as a
// failure.
Digest HmacSha256::mac(const void* message, std::size_t size) {
    Digest digest{};
    std::size_t length = 0;
    // Started again with the key given at construction.
    if (EVP_MAC_init(impl_->context, nullptr, 0, nullptr) != 1 ||
        EVP_MAC_update(impl_->context, static_cast<const unsigned char*>(message), size) != 1 ||
        EVP_MAC_final(impl_->context, digest.data(), &length, digest.size()) != 1 ||
        length != digest.size())
        fail("HMAC-SHA-256 failed");
    return digest;
}

}  // namespace raffolo
