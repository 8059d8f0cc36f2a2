// SHA-256 from OpenSSL's libcrypto: the EVP digest interface.
#include <openssl/evp.h>

#include <new>

#include "digest/sha256.h"

namespace ostrevane::digest {

namespace {

// The algorithm, fetched once: fetching it by name on every use takes a lock shared by all
// threads, which would make parallel digests wait on one another.
const EVP_MD* sha256_algorithm() {
  static const EVP_MD* const algorithm = [] {
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (fetched == nullptr) throw std::bad_alloc();
    return fetched;
  }();
  return algorithm;
}

}  // namespace

struct Sha256::Context {
  struct Free {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> handle;

  Context() : handle(EVP_MD_CTX_new()) {
    // The library fails here only when it cannot allocate.
    if (!handle || EVP_DigestInit_ex2(handle.get(), sha256_algorithm(), nullptr) != 1) {
      throw std::bad_alloc();
    }
  }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(context_->handle.get(), bytes.data(), bytes.size());
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->handle.get(), digest.data(), &length);
  EVP_DigestInit_ex2(context_->handle.get(), sha256_algorithm(), nullptr);
  return digest;
}

}  // namespace ostrevane::digest
