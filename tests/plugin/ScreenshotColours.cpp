// Checks a screenshot for text of given colours below a given line:
//   screenshot_colours FILE TOP R,G,B [R,G,B ...]
// Prints each colour with the number of its pixels; exits 0 when every colour was found.

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: screenshot_colours FILE TOP R,G,B [R,G,B ...]\n");
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const int top = std::stoi(argv[2]);
    int missing = 0;
    for (int a = 3; a < argc; ++a) {
        int r = -1, g = -1, b = -1;
        if (std::sscanf(argv[a], "%d,%d,%d", &r, &g, &b) != 3) return 2;
        const QRgb wanted = qRgb(r, g, b);
        long count = 0;
        for (int y = top; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF)) ++count;
        std::printf("%s: %ld\n", argv[a], count);
        if (count == 0) ++missing;
    }
    return missing == 0 ? 0 : 1;
}
