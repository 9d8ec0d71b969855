/*
 * Obtains and frees one block of memory, either as its own anonymous mapping or from operator new.
 * The mapping_ field records which of the two it was, and release() relies on it. Moves hand over
 * all four fields together, so one buffer at a time owns the block.
 */
#include "StencilCore/graphics/LargeBuffer.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace stencil {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kMappedFrom = size_t(1) << 20;

}  // namespace

LargeBuffer::LargeBuffer(size_t bytes) : size_(bytes) {
    if (bytes == 0) return;
    // The upper limit keeps the rounding and the extra huge page from overflowing size_t.
    if (bytes >= kMappedFrom && bytes <= SIZE_MAX - 2 * kHugePage) {
        // One huge page more than needed, so that an aligned start can be chosen inside the mapping.
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        // For 3 MiB, rounded is 4 MiB and length 6 MiB.
        const size_t length = rounded + kHugePage;
        void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            const auto start = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) / kHugePage * kHugePage;
            data_ = reinterpret_cast<uint8_t*>(start);
#ifdef MADV_HUGEPAGE
            ::madvise(data_, rounded, MADV_HUGEPAGE);  // a hint: without huge pages it stays 4 KiB pages
#endif
            // munmap needs the original address and length, not the aligned start in data_.
            mapping_ = p;
            mappedBytes_ = length;
            return;
        }
    }
    // Also the fallback when mmap fails.
    data_ = static_cast<uint8_t*>(::operator new(bytes));
}

LargeBuffer::~LargeBuffer() { release(); }

// Leaves the source empty, so its destructor frees nothing.
LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mappedBytes_(std::exchange(other.mappedBytes_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappedBytes_ = std::exchange(other.mappedBytes_, 0);
    }
    return *this;
}

void LargeBuffer::release() {
    if (mapping_) ::munmap(mapping_, mappedBytes_);
    else if (data_) ::operator delete(data_);
    data_ = nullptr;
    size_ = 0;
    mapping_ = nullptr;
    mappedBytes_ = 0;
}

}  // namespace stencil
