// A growable byte buffer for large bodies. On Linux it lives in a mapping of its own that grows
// in place or is moved by the kernel (mremap), so bytes that arrived are never copied again, and
// large buffers are backed by huge pages, which makes filling fresh memory cheap. A buffer that
// knows the most it will hold takes the addresses for all of it once it is large and never moves
// again: moving a mapping of a gigabyte or more takes 10 to 20 ms with the address space locked.
// Elsewhere it falls back to realloc. Growing never throws: a failure is reported to the caller.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarnwick {

class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_, size_}; }

    // The most the buffer will be asked to hold (a hint: more still fits, by moving). Once past
    // a few MiB it takes the addresses up to there (no memory) and grows in place. Kept by clear().
    void expect_at_most(std::size_t most) noexcept { most_ = most; }

    // Appends `n` bytes; false (and nothing appended) when the memory cannot be had.
    bool append(const char* bytes, std::size_t n) noexcept;
    bool append(std::string_view bytes) noexcept { return append(bytes.data(), bytes.size()); }

    // Gives the memory of the first `n` bytes back to the system: they are not read again
    // (their content becomes unspecified). Used while converting a large buffer into another
    // form, so both forms are never held whole at once.
    void release_front(std::size_t n) noexcept;

    // Frees the memory.
    void clear() noexcept;

private:
    bool grow(std::size_t needed) noexcept;
    bool take_range(std::size_t capacity) noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;  // writable
    std::size_t reserved_ = 0;  // the addresses held when they were taken ahead: capacity_ and more
    std::size_t most_ = 0;
};

// Gives back the whole pages inside [begin, begin + n) of memory its owner will free without
// reading it again (a release in steps while converting it).
void release_pages(const char* begin, std::size_t n) noexcept;

// Asks for the whole huge pages inside [begin, begin + n) of a large allocation that is about
// to be written to be backed by huge pages: on some machines touching fresh memory a 4 KiB
// page at a time costs more than all the work on the bytes in it. Small ranges are left alone.
void advise_huge_pages(const void* begin, std::size_t n) noexcept;

}  // namespace tarnwick
