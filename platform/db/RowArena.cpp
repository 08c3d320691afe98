/*
 * Packs rows into growing blocks and recycles the blocks through an optional pool. RowArena::store
 * copies each row into the current block and asks allocate for a new one when no block ahead has
 * room. reset, clear and usePool hand blocks to release, which gives them to the pool when one is
 * set and frees them otherwise. The pool keeps returned blocks up to its cap for later requests
 * they fit, and its static allocate maps blocks of 1 MiB or more as aligned huge-page memory.
 */
#include "RowArena.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace db {
namespace {
constexpr size_t kFirstBlock = 64 * 1024;
constexpr size_t kLargestBlock = 8 * 1024 * 1024;
}  // namespace

std::string_view RowArena::store(std::string_view bytes) {
    if (bytes.empty()) return {};
    while (current_ < blocks_.size() && blocks_[current_].size - blocks_[current_].used < bytes.size())
        ++current_;
    if (current_ == blocks_.size()) {
        // Sizes double from 64 KiB up to 8 MiB, and a larger row gets a block of its own size. A
        // 20 MiB row after an 8 MiB block gets 20 MiB, and the block after it gets min(40, 8) = 8
        // MiB again.
        size_t next = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLargestBlock);
        blocks_.push_back(allocate(std::max(next, bytes.size())));
    }
    Block& b = blocks_[current_];
    char* p = b.data + b.used;
    std::memcpy(p, bytes.data(), bytes.size());
    b.used += bytes.size();
    total_ += bytes.size();
    return {p, bytes.size()};
}

RowArena::Block RowArena::allocate(size_t size) {
    return pool_ ? pool_->take(size) : RowBlockPool::allocate(size);
}

void RowArena::release(Block& b) {
    if (pool_)
        pool_->give(b);
    else
        RowBlockPool::release(b);
    // Emptied so that a later clear of the same slot gives nothing away twice; give ignores a null
    // block.
    b = Block{};
}

void RowArena::usePool(std::shared_ptr<RowBlockPool> pool) {
    if (pool == pool_) return;
    // clear runs first, so blocks drawn from the old pool go back to it.
    clear();
    pool_ = std::move(pool);
}

RowBlockPool::~RowBlockPool() {
    for (Block& b : kept_) release(b);
}

RowBlockPool::Block RowBlockPool::take(size_t size) {
    for (size_t i = 0; i < kept_.size(); ++i) {
        // Fits from size up to about twice size, so a 64 KiB request takes the first kept block of
        // 64 to 128 KiB.
        if (kept_[i].size < size || kept_[i].size / 2 > size) continue;
        Block b = kept_[i];
        kept_.erase(kept_.begin() + static_cast<long>(i));
        keptBytes_ -= b.size;
        b.used = 0;
        return b;
    }
    return allocate(size);
}

void RowBlockPool::give(Block block) {
    if (!block.data) return;
    if (keptBytes_ + block.size > kRetained) return release(block);
    keptBytes_ += block.size;
    kept_.push_back(block);
}

// Large blocks are mapped with their pages populated in one call: faulting tens of megabytes in
// page by page costs more than reading the rows.
RowBlockPool::Block RowBlockPool::allocate(size_t size) {
    Block b;
    b.size = size;
#if defined(__linux__)
    if (size >= 1024 * 1024) {
        // Huge pages where the kernel offers them, populated in one call.
        const size_t huge = 2 * 1024 * 1024;
        // Rounded up to whole 2 MiB pages, so 3 MiB becomes 4 MiB; release later unmaps this
        // rounded b.size.
        size = (size + huge - 1) / huge * huge;
        b.size = size;
        void* raw = mmap(nullptr, size + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        void* p = MAP_FAILED;
        if (raw != MAP_FAILED) {
            // The extra 2 MiB ensures a 2 MiB-aligned start lies inside the mapping. For a mapping
            // 0.5 MiB past a boundary, 1.5 MiB is cut from the head and 0.5 MiB from the tail.
            auto start = (reinterpret_cast<uintptr_t>(raw) + huge - 1) / huge * huge;
            size_t head = start - reinterpret_cast<uintptr_t>(raw);
            if (head) munmap(raw, head);
            if (huge - head) munmap(reinterpret_cast<char*>(start) + size, huge - head);
            p = reinterpret_cast<void*>(start);
            madvise(p, size, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
            madvise(p, size, MADV_POPULATE_WRITE);
#endif
        }
        if (p != MAP_FAILED) {
            b.data = static_cast<char*>(p);
            b.mapped = true;
            return b;
        }
    }
#endif
    b.data = new char[size];
    return b;
}

void RowBlockPool::release(Block& b) {
#if defined(__linux__)
    if (b.mapped) {
        munmap(b.data, b.size);
        return;
    }
#endif
    delete[] b.data;
}

void RowArena::reset() {
    size_t kept = 0, i = 0;
    // Keeps blocks from the first onward while their sizes add up to at most 256 MiB, and frees
    // the rest.
    for (; i < blocks_.size() && kept + blocks_[i].size <= kRetained; ++i) {
        kept += blocks_[i].size;
        blocks_[i].used = 0;
    }
    for (size_t j = i; j < blocks_.size(); ++j) release(blocks_[j]);
    blocks_.resize(i);
    current_ = 0;
    total_ = 0;
}

void RowArena::clear() {
    for (Block& b : blocks_) release(b);
    blocks_.clear();
    current_ = 0;
    total_ = 0;
}

}  // namespace db
