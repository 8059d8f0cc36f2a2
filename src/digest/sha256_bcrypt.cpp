// SHA-256 from the system's cryptography library on Windows: BCrypt's hash objects on the
// process's one SHA-256 algorithm provider.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <new>

#include "digest/sha256.h"

namespace ostrevane::digest {

namespace {

bool succeeded(NTSTATUS status) { return status >= 0; }

// The SHA-256 provider, opened on first use and shared by every hash: creating hashes on one
// provider from several threads at once is allowed.
BCRYPT_ALG_HANDLE provider() {
  static const BCRYPT_ALG_HANDLE handle = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    // Every Windows has this provider: opening it fails only when memory runs out.
    if (!succeeded(::BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
      throw std::bad_alloc();
    }
    return opened;
  }();
  return handle;
}

// A new hash object, its memory the system's.
BCRYPT_HASH_HANDLE new_hash() {
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!succeeded(::BCryptCreateHash(provider(), &hash, nullptr, 0, nullptr, 0, 0))) {
    throw std::bad_alloc();
  }
  return hash;
}

}  // namespace

struct Sha256::Context {
  struct Destroy {
    void operator()(void* hash) const noexcept { ::BCryptDestroyHash(hash); }
  };
  std::unique_ptr<void, Destroy> handle{new_hash()};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const std::uint8_t> bytes) {
  // BCryptHashData takes a 32-bit count.
  while (!bytes.empty()) {
    const auto count = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 0x40000000));
    ::BCryptHashData(context_->handle.get(), const_cast<PUCHAR>(bytes.data()), count, 0);
    bytes = bytes.subspan(count);
  }
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  ::BCryptFinishHash(context_->handle.get(), digest.data(), static_cast<ULONG>(digest.size()), 0);
  // A finished hash takes no more data: the next one starts on a new object.
  context_->handle.reset(new_hash());
  return digest;
}

}  // namespace ostrevane::digest

#endif  // _WIN32
