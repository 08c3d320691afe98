#pragma once

namespace report {

enum class PaperSize { A4, Letter };
enum class Orientation { Portrait, Landscape };

struct Margins {
    double left = 10, top = 10, right = 10, bottom = 10;  // millimetres
};

// The paper, its orientation and the margins; everything else derives from these.
struct PageSetup {
    PaperSize paper = PaperSize::A4;
    Orientation orientation = Orientation::Portrait;
    Margins margins;

    // Paper size in millimetres as oriented.
    double paperWidthMm() const;
    double paperHeightMm() const;
    // The printable area in whole pixels: the width of every band and the height pages fill.
    int printableWidth() const;
    int printableHeight() const;
};

}  // namespace report
