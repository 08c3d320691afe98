#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace sequence {

// Delta debugging: the shortest sub-list of `items` found, within the time given, for which
// `fails` still holds (each call replays a list from scratch, and may leave out of a failing list
// what played no part). `tries` counts the replays.
template <class T>
std::vector<T> shrink(std::vector<T> items, const std::function<bool(std::vector<T>&)>& fails,
                      std::chrono::steady_clock::time_point deadline, int& tries) {
    // A failure often needs only the last few actions, and short replays are quick: the shortest
    // tail of 1, 2, 4... that fails is tried first.
    for (std::size_t keep = 1; keep < items.size() && std::chrono::steady_clock::now() < deadline;
         keep *= 2) {
        std::vector<T> tail(items.end() - static_cast<std::ptrdiff_t>(keep), items.end());
        ++tries;
        if (fails(tail)) {
            items = std::move(tail);
            break;
        }
    }
    std::size_t parts = 2;
    while (items.size() >= 2 && std::chrono::steady_clock::now() < deadline) {
        const std::size_t chunk = (items.size() + parts - 1) / parts;
        bool reduced = false;
        for (std::size_t start = 0; start < items.size() && std::chrono::steady_clock::now() < deadline;
             start += chunk) {
            std::vector<T> rest(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(start));
            rest.insert(rest.end(),
                        items.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunk, items.size())),
                        items.end());
            ++tries;
            if (fails(rest)) {
                items = std::move(rest);
                parts = std::max<std::size_t>(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (reduced) continue;
        if (parts >= items.size()) break;  // no single item can go
        parts = std::min(parts * 2, items.size());
    }
    return items;
}

}  // namespace sequence
