#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace db {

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
    void clear();  // frees every block
    static constexpr size_t kRetained = 256u * 1024 * 1024;
    size_t bytesUsed() const { return total_; }

  private:
    // Large blocks are mapped with their pages populated in one call: faulting tens of
    // megabytes in page by page costs more than reading the rows.
    struct Block {
        char* data = nullptr;
        size_t size = 0;
        size_t used = 0;
        bool mapped = false;
    };
    static Block allocate(size_t size);
    static void release(Block& b);
    std::vector<Block> blocks_;
    size_t current_ = 0;  // the block being filled
    size_t total_ = 0;
};

}  // namespace db
