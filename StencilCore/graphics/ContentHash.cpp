#include "StencilCore/graphics/ContentHash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace stencil {

namespace {

// libcrypto keeps a state per thread that uses it, freed when the thread ends. Its own clean-up at exit
// would drop that of threads still alive then, such as the engine's worker pool, which is joined only
// after it: each such state is lost for good. Without that clean-up, a worker's state is freed when the
// pool joins it, and what the process holds at exit stays reachable.
void initialiseCryptoOnce()
{
    static const bool initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    (void)initialised;
}

}  // namespace

struct ContentHash::State {
    EVP_MD_CTX* context = nullptr;
};

ContentHash::ContentHash() : state_(std::make_unique<State>())
{
    initialiseCryptoOnce();
    state_->context = EVP_MD_CTX_new();
    if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

ContentHash::~ContentHash()
{
    EVP_MD_CTX_free(state_->context);
}

void ContentHash::add(std::span<const uint8_t> bytes)
{
    if (!bytes.empty()) EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
}

ContentHash::Digest ContentHash::result()
{
    Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->context, digest.data(), &length);
    return digest;
}

ContentHash::Digest ContentHash::of(std::span<const uint8_t> bytes)
{
    ContentHash hash;
    hash.add(bytes);
    return hash.result();
}

std::optional<ContentHash::Digest> ContentHash::ofFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    ContentHash hash;
    std::vector<uint8_t> slice(std::size_t(1) << 20);
    for (;;) {
        const ssize_t n = ::read(fd, slice.data(), slice.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        hash.add(std::span<const uint8_t>(slice.data(), std::size_t(n)));
    }
    ::close(fd);
    return hash.result();
}

}  // namespace stencil
