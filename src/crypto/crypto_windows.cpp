// The cryptography on Windows: the system's CNG (bcrypt.dll).
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "crypto/crypto.h"

namespace raffolo {

namespace {

// Formats the NTSTATUS as eight hex digits after the message and throws CryptoError; each failing
// CNG call in this file ends here.
[[noreturn]] void fail(const char* what, NTSTATUS status) {
    char code[32];
    std::snprintf(code, sizeof code, "status 0x%08lx", static_cast<unsigned long>(status));
    throw CryptoError(std::string(what) + ": " + code);
}

// NTSTATUS codes with the high bit set are errors and read as negative when signed, so success and
// informational codes both count as ok.
bool ok(NTSTATUS status) { return status >= 0; }

// One provider per kind, opened once for the program's life.
BCRYPT_ALG_HANDLE provider(bool hmac) {
    static BCRYPT_ALG_HANDLE plain = nullptr;
    static BCRYPT_ALG_HANDLE keyed = nullptr;
    BCRYPT_ALG_HANDLE& handle = hmac ? keyed : plain;
    if (handle == nullptr) {
        const NTSTATUS status = BCryptOpenAlgorithmProvider(
            &handle, BCRYPT_SHA256_ALGORITHM, nullptr, hmac ? BCRYPT_ALG_HANDLE_HMAC_FLAG : 0);
        if (!ok(status)) {
            // Resets the handle so the next call tries to open the provider again instead of
            // returning a half-set handle.
            handle = nullptr;
            fail("SHA-256 is not available", status);
        }
    }
    return handle;
}

}  // namespace

void systemRandomBytes(unsigned char* out, std::size_t size) {
    while (size > 0) {
        // BCryptGenRandom takes a ULONG count, so a larger request is filled in pieces: with a
        // 32-bit ULONG, a 5 GiB request takes a first piece of 4294967295 bytes and a second piece
        // for the rest.
        const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, ULONG_MAX));
        const NTSTATUS status =
            BCryptGenRandom(nullptr, out, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (!ok(status)) fail("The system's random generator failed", status);
        out += piece;
        size -= piece;
    }
}

class Sha256::Impl {
public:
    Impl() {
        // Uses the plain, unkeyed provider with no caller-supplied object buffer and no secret, so
        // CNG allocates the hash object itself.
        const NTSTATUS status = BCryptCreateHash(provider(false), &hash, nullptr, 0, nullptr, 0, 0);
        if (!ok(status)) fail("SHA-256 could not be started", status);
    }
    ~Impl() { BCryptDestroyHash(hash); }
    BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {}
Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
    // CNG's signature takes a non-const PUCHAR, hence the const_cast; the loop splits sizes above
    // ULONG_MAX just as systemRandomBytes does.
    auto bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    while (size > 0) {
        const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, ULONG_MAX));
        const NTSTATUS status = BCryptHashData(impl_->hash, bytes, piece, 0);
        if (!ok(status)) fail("SHA-256 failed", status);
        bytes += piece;
        size -= piece;
    }
}

Digest Sha256::finish() {
    Digest digest{};
    // The hash is created without the reusable flag, so after this call CNG accepts no more data
    // on the handle and one Sha256 object hashes one message.
    const NTSTATUS status = BCryptFinishHash(impl_->hash, digest.data(), digest.size(), 0);
    if (!ok(status)) fail("SHA-256 failed", status);
    return digest;
}

class HmacSha256::Impl {
public:
    std::vector<UCHAR> key;
};

HmacSha256::HmacSha256(const unsigned char* key, std::size_t keySize)
    : impl_(std::make_unique<Impl>()) {
    // The key is copied so the caller's buffer need not outlive the object; provider(true) opens
    // the HMAC provider now, so a missing algorithm fails at construction and not at the first
    // mac.
    impl_->key.assign(key, key + keySize);
    provider(true);
}
HmacSha256::~HmacSha256() = default;

Digest HmacSha256::mac(const void* message, std::size_t size) {
    BCRYPT_HASH_HANDLE hash = nullptr;
    // Each call builds a fresh keyed hash object from the stored key, so mac can be called any
    // number of times with one key.
    NTSTATUS status = BCryptCreateHash(provider(true), &hash, nullptr, 0, impl_->key.data(),
                                       static_cast<ULONG>(impl_->key.size()), 0);
    if (!ok(status)) fail("HMAC-SHA-256 could not be started", status);
    Digest digest{};
    status = BCryptHashData(hash, static_cast<PUCHAR>(const_cast<void*>(message)),
                            static_cast<ULONG>(size), 0);
    if (ok(status)) status = BCryptFinishHash(hash, digest.data(), digest.size(), 0);
    // The status is carried past this line so the handle is destroyed before any throw.
    BCryptDestroyHash(hash);
    if (!ok(status)) fail("HMAC-SHA-256 failed", status);
    return digest;
}

}  // namespace raffolo
