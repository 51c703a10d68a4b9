// A large document lives in a few big blocks (the editor's text buffer and
// its line index), and the first touch of each page of them costs a page
// fault. Where the kernel hands out huge pages only to memory that asks for
// them, the blocks ask: one fault then fills 2 MiB, and opening a 50 MB file
// takes about a third less time. Every C++ new and delete of the program
// comes through here, and the editor keeps its text and line index in memory
// from new (std::vector); Qt's own containers (QByteArray, QList, QString)
// call malloc themselves and never do. A small block is exactly malloc, a
// large one malloc and advice.

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kLargeBlock = std::size_t(4) << 20;

void *allocate(std::size_t size)
{
    void *block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // The advice covers whole pages of the system's size (4 KiB on x86,
    // 16 or 64 KiB on some ARM kernels); madvise refuses a start off a page.
    static const long pageSize = sysconf(_SC_PAGESIZE);
    if (size >= kLargeBlock && pageSize > 0) {
        const auto page = std::uintptr_t(pageSize);
        // Before anything touches it: the whole pages inside the block.
        const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(page - 1);
        if (end > begin)
            madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
    return block;
}

void *allocateOrNull(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

} // namespace

void *operator new(std::size_t size)
{
    return allocate(size);
}
void *operator new[](std::size_t size)
{
    return allocate(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateOrNull(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateOrNull(size);
}
void operator delete(void *block) noexcept
{
    std::free(block);
}
void operator delete[](void *block) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void *block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept
{
    std::free(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    std::free(block);
}
