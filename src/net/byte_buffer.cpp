#include "net/byte_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tarnwick {
namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
constexpr std::size_t first_capacity = std::size_t{64} << 10;

std::size_t page_size()
{
#if defined(__linux__)
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
#else
    return 4096;
#endif
}

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

#if defined(__linux__)
// Gives `advice` for the whole pages of `page` bytes inside [begin, begin + n).
void advise_whole_pages(const void* begin, std::size_t n, std::size_t page, int advice) noexcept
{
    const auto first = round_up(reinterpret_cast<std::uintptr_t>(begin), page);
    const auto last = (reinterpret_cast<std::uintptr_t>(begin) + n) / page * page;
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, advice);
}
#endif

}  // namespace

void release_pages(const char* begin, std::size_t n) noexcept
{
#if defined(__linux__)
    advise_whole_pages(begin, n, page_size(), MADV_DONTNEED);
#else
    (void)begin;
    (void)n;
#endif
}

void advise_huge_pages(const void* begin, std::size_t n) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (n >= 4 * huge_page) advise_whole_pages(begin, n, huge_page, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)n;
#endif
}

ByteBuffer::~ByteBuffer() { clear(); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      reserved_(std::exchange(other.reserved_, 0)),
      most_(other.most_)
{
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept
{
    if (this != &other) {
        clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        reserved_ = std::exchange(other.reserved_, 0);
        most_ = other.most_;
    }
    return *this;
}

void ByteBuffer::clear() noexcept
{
    if (data_ != nullptr) {
#if defined(__linux__)
        ::munmap(data_, std::max(capacity_, reserved_));
#else
        std::free(data_);
#endif
    }
    data_ = nullptr;
    size_ = capacity_ = reserved_ = 0;
}

#if defined(__linux__)
// Takes a range of addresses, aligned to huge pages, for up to the most expected (no memory:
// inaccessible until it is grown into), makes its first `capacity` bytes writable and copies
// the bytes held there (a few MiB, once: moving them would leave the range in two parts, which
// cannot be moved as one when the buffer outgrows it). False, with the buffer as it was, when
// the addresses or the memory cannot be had.
bool ByteBuffer::take_range(std::size_t capacity) noexcept
{
    const std::size_t range = round_up(std::max(most_, capacity), huge_page);
    char* const taken = static_cast<char*>(
        ::mmap(nullptr, range + huge_page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (taken == MAP_FAILED) return false;
    char* const base = reinterpret_cast<char*>(round_up(reinterpret_cast<std::uintptr_t>(taken), huge_page));
    if (base > taken) ::munmap(taken, static_cast<std::size_t>(base - taken));
    ::munmap(base + range, static_cast<std::size_t>(taken + huge_page - base));
#if defined(MADV_HUGEPAGE)
    ::madvise(base, range, MADV_HUGEPAGE);
#endif
    if (::mprotect(base, capacity, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(base, range);
        return false;
    }
    if (data_ != nullptr) {
        std::memcpy(base, data_, size_);
        ::munmap(data_, capacity_);
    }
    data_ = base;
    capacity_ = capacity;
    reserved_ = range;
    return true;
}
#endif

bool ByteBuffer::grow(std::size_t needed) noexcept
{
    std::size_t capacity = std::max({needed, first_capacity, capacity_ + capacity_ / 2});
    // Past a few huge pages, whole huge pages: the kernel can back them without splitting.
    capacity = round_up(capacity, capacity >= 4 * huge_page ? huge_page : page_size());
#if defined(__linux__)
    if (reserved_ != 0) {
        // In place, within the addresses taken; past them (more than expected) by moving.
        if (needed <= reserved_) {
            capacity = std::min(capacity, reserved_);
            if (::mprotect(data_ + capacity_, capacity - capacity_, PROT_READ | PROT_WRITE) != 0) return false;
            capacity_ = capacity;
            return true;
        }
        if (reserved_ > capacity_) ::munmap(data_ + capacity_, reserved_ - capacity_);
        reserved_ = 0;
    } else if (capacity >= 4 * huge_page && most_ >= capacity && take_range(capacity)) {
        return true;
    }
    void* grown = data_ == nullptr
                      ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                      : ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) return false;
#if defined(MADV_HUGEPAGE)
    if (capacity >= 4 * huge_page) ::madvise(grown, capacity, MADV_HUGEPAGE);
#endif
#else
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr) return false;
#endif
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
    return true;
}

bool ByteBuffer::append(const char* bytes, std::size_t n) noexcept
{
    if (n == 0) return true;
    if (n > capacity_ - size_) {
        if (n > SIZE_MAX / 2 - size_ || !grow(size_ + n)) return false;
    }
    std::memcpy(data_ + size_, bytes, n);
    size_ += n;
    return true;
}

void ByteBuffer::release_front(std::size_t n) noexcept { release_pages(data_, std::min(n, size_)); }

}  // namespace tarnwick
