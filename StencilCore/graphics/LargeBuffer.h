#pragma once
// Working memory for one large, short-lived array (a tracer's grid, a mask read from a file). Blocks of
// 1 MiB and more are mapped on their own, aligned to 2 MiB and marked for transparent huge pages, so that
// touching them costs one page fault per 2 MiB instead of one per 4 KiB (on a virtual machine each fault
// is a trap to the kernel and often to the host). Smaller blocks come from operator new. The contents
// start undefined; the buffer cannot be copied.

#include <cstddef>
#include <cstdint>
#include <span>

namespace stencil {

class LargeBuffer {
public:
    LargeBuffer() = default;
    // Throws std::bad_alloc when no memory can be had.
    explicit LargeBuffer(size_t bytes);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    std::span<uint8_t> bytes() { return {data_, size_}; }
    std::span<const uint8_t> bytes() const { return {data_, size_}; }

private:
    void release();

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    void* mapping_ = nullptr;  // the whole mapping, or null for operator new memory
    size_t mappedBytes_ = 0;
};

}  // namespace stencil
