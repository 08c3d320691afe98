#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace db {

// Memory blocks of closed results kept for the next result of the same connection, up to
// kRetained bytes: a screen that creates a new query each time then writes its rows into memory
// that is already there instead of having tens of megabytes mapped and cleared anew.
class RowBlockPool {
  public:
    struct Block {
        char* data = nullptr;
        size_t size = 0;
        size_t used = 0;
        bool mapped = false;
    };
    RowBlockPool() = default;
    ~RowBlockPool();
    RowBlockPool(const RowBlockPool&) = delete;
    RowBlockPool& operator=(const RowBlockPool&) = delete;

    // A kept block of at least `size` bytes and at most twice that, else a new one.
    Block take(size_t size);
    // Keeps the block while the pool holds less than kRetained bytes, else frees it.
    void give(Block block);
    static constexpr size_t kRetained = 128u * 1024 * 1024;
    size_t keptBytes() const { return keptBytes_; }

    static Block allocate(size_t size);
    static void release(Block& b);

  private:
    std::vector<Block> kept_;
    size_t keptBytes_ = 0;
};

// Keeps the packed rows of a result in a few large blocks instead of one allocation per row:
// reading a large result then costs a handful of allocations, and closing frees them at once.
// Stored bytes never move or change, so a view of them stays valid until clear().
class RowArena {
  public:
    RowArena() = default;
    ~RowArena() { clear(); }
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    std::string_view store(std::string_view bytes);
    // Forgets every stored row but keeps up to kRetained bytes of blocks for the next result:
    // a screen that re-runs its query then writes into memory it already has.
    void reset();
    void clear();  // frees every block (to the pool, when there is one)
    // Takes new blocks from `pool` and gives freed ones back to it; null: the system's memory.
    void usePool(std::shared_ptr<RowBlockPool> pool);
    static constexpr size_t kRetained = 256u * 1024 * 1024;
    size_t bytesUsed() const { return total_; }

  private:
    using Block = RowBlockPool::Block;
    Block allocate(size_t size);
    void release(Block& b);
    std::shared_ptr<RowBlockPool> pool_;
    std::vector<Block> blocks_;
    size_t current_ = 0;  // the block being filled
    size_t total_ = 0;
};

}  // namespace db
