/*
 * Draws the error dialog's two pictures in memory and encodes them as PNG bytes, with no image
 * library. Shapes are painted onto a Canvas of floating-point RGB pixels, either directly or
 * through fill, which samples each pixel 16 times to soften edges. encodePng then rounds the
 * pixels to bytes, stores each row without filtering, and wraps the rows in a zlib stream of
 * uncompressed blocks. Every chunk gets its length and CRC through chunk, so the byte stream is
 * built in one pass from signature to IEND.
 */
#include "errordialog/ErroPictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace erro {
namespace {

// Channels are kept as doubles so that repeated blending does not round at each step; rounding
// happens once, in channel.
struct Rgb {
    double r, g, b;
};

// An RGB canvas, 8 bits per channel.
class Canvas {
  public:
    // Every pixel starts as `fill`. The size is computed in size_t so that width times height
    // cannot overflow int.
    Canvas(int width, int height, Rgb fill)
        : width_(width),
          height_(height),
          pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}
    int width() const { return width_; }
    int height() const { return height_; }
    // Precondition: 0 <= x < width and 0 <= y < height, since at does no bounds check.
    Rgb& at(int x, int y) { return pixels_[index(x, y)]; }
    const Rgb& at(int x, int y) const { return pixels_[index(x, y)]; }
    // Mixes `colour` into the pixel by `coverage` (0..1), for smooth edges.
    void blend(int x, int y, Rgb colour, double coverage) {
        // Linear mix: coverage 0 leaves the pixel unchanged and 1 replaces it. For example, white
        // 255 blended with 0 at 0.25 gives 191.25.
        Rgb& p = at(x, y);
        p = {p.r + (colour.r - p.r) * coverage, p.g + (colour.g - p.g) * coverage,
             p.b + (colour.b - p.b) * coverage};
    }

  private:
    // Row-major order, so (x, y) sits at y * width + x, matching the order in which encodePng
    // reads the rows.
    size_t index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int width_, height_;
    std::vector<Rgb> pixels_;
};

// The standard CRC-32 that PNG chunks carry. `crc` lets a caller continue a running value. The
// result is not inverted at the end, so chunk applies the final XOR itself.
std::uint32_t crc32(const unsigned char* data, size_t size, std::uint32_t crc = 0xFFFFFFFFu) {
    // The 256-entry lookup table is built once, on the first call, and then reused by every later
    // call.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Consumes one byte per step: the low byte of the running value, combined with the input byte,
    // picks the table entry.
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// Writes the value big-endian, most significant byte first, as PNG and zlib require.
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// The length field counts only `data`, while the CRC covers the four type letters plus the data.
// That is why both are copied into `body` before the checksum is taken.
void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored (uncompressed) blocks: small pictures, no compressor needed.
std::vector<unsigned char> zlibStored(const std::vector<unsigned char>& raw) {
    // The two fixed zlib header bytes precede the blocks. The Adler-32 trailer is appended after
    // them.
    std::vector<unsigned char> out = {0x78, 0x01};
    size_t pos = 0;
    // The loop is do/while, so an empty `raw` still produces one empty final block and the stream
    // stays valid.
    do {
        // A stored block holds at most 65535 bytes. For example, 70000 bytes become a block of
        // 65535 followed by a final block of 4465.
        size_t len = std::min<size_t>(raw.size() - pos, 65535);
        bool last = pos + len == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<unsigned char>(len & 0xFF));
        out.push_back(static_cast<unsigned char>(len >> 8));
        // The length is written little-endian, followed by its one's complement, which the decoder
        // checks against the length.
        out.push_back(static_cast<unsigned char>(~len & 0xFF));
        out.push_back(static_cast<unsigned char>((~len >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + static_cast<long>(pos),
                   raw.begin() + static_cast<long>(pos + len));
        pos += len;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes. It ends the zlib stream and is written big-endian, with
    // b in the high half.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
    return out;
}

unsigned char channel(double v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); }

std::vector<unsigned char> encodePng(const Canvas& canvas) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put32(header, static_cast<std::uint32_t>(canvas.width()));
    put32(header, static_cast<std::uint32_t>(canvas.height()));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    chunk(png, "IHDR", header);
    std::vector<unsigned char> raw;
    // Each row takes one filter byte plus three bytes per pixel. For 479 x 208 that is 208 * 1438
    // = 299104 bytes.
    raw.reserve(static_cast<size_t>(canvas.height()) * (static_cast<size_t>(canvas.width()) * 3 + 1));
    for (int y = 0; y < canvas.height(); ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < canvas.width(); ++x) {
            const Rgb& p = canvas.at(x, y);
            raw.insert(raw.end(), {channel(p.r), channel(p.g), channel(p.b)});
        }
    }
    // The IDAT chunk must come after IHDR, and IEND closes the file with an empty payload.
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", {});
    return png;
}

// Covers the pixels where `inside` holds, 4 x 4 samples per pixel for smooth edges.
template <class Shape>
void fill(Canvas& canvas, Rgb colour, Shape inside) {
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++hits;
            // Pixels with no hits are left untouched. Eight hits out of 16 blend the colour at
            // 0.5, which gives edges partial coverage.
            if (hits) canvas.blend(x, y, colour, hits / 16.0);
        }
}

// Colours are on the 0..255 scale that channel rounds to.
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kPanel{226, 234, 247};
constexpr Rgb kFrame{140, 160, 196};

}  // namespace

std::vector<unsigned char> backgroundPicture() {
    // The canvas matches the dialog's 479 x 208 client area, where Image1 fills the whole form.
    Canvas canvas(479, 208, kWhite);
    // The panel fades from light blue into white towards the message.
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < 150; ++x) canvas.blend(x, y, kPanel, 1.0 - x / 150.0 * 0.6);
    // The frame is drawn after the panel so that it overwrites the panel's left column and the
    // edges of the top and bottom rows.
    for (int x = 0; x < canvas.width(); ++x) {
        canvas.at(x, 0) = kFrame;
        canvas.at(x, canvas.height() - 1) = kFrame;
    }
    for (int y = 0; y < canvas.height(); ++y) {
        canvas.at(0, y) = kFrame;
        canvas.at(canvas.width() - 1, y) = kFrame;
    }
    return encodePng(canvas);
}

std::vector<unsigned char> iconPicture() {
    Canvas canvas(53, 57, kWhite);
    // The centre is the middle of the 53 x 57 canvas, and the radius of 24 leaves a margin of 2.5
    // pixels at the sides.
    const double cx = 26.5, cy = 28.5, radius = 24;
    // Drawing order matters: the navy disc first, then the white bar and dot over it.
    fill(canvas, kNavy, [&](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; });
    // The bar is 7 pixels wide and runs from y 11 to 35. That leaves a navy gap above the dot,
    // which spans 38.5 to 46.5.
    fill(canvas, kWhite, [&](double x, double y) { return std::abs(x - cx) <= 3.5 && y >= 11 && y <= 35; });
    fill(canvas, kWhite, [&](double x, double y) { return std::hypot(x - cx, y - 42.5) <= 4; });
    return encodePng(canvas);
}

}  // namespace erro
