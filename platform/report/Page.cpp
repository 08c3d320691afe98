/*
 * Shifts a page primitive by an offset: both endpoints of a line, or the box of any other kind.
 */
#include "Page.h"

namespace report {

void translate(Primitive& primitive, int dx, int dy) {
    std::visit(
        [&](auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, Line>) {
                p.x1 += dx, p.x2 += dx, p.y1 += dy, p.y2 += dy;
            } else {
                p.box.x += dx, p.box.y += dy;
            }
        },
        primitive);
}

}  // namespace report
