/*
 * Derives the oriented paper size in millimetres and the printable area in whole pixels from the
 * paper, orientation and margins.
 */
#include "PageSetup.h"

#include "Units.h"

namespace report {

namespace {

struct Paper {
    double shortSide, longSide;
};

Paper paperMm(PaperSize size) {
    switch (size) {
        case PaperSize::A4: return {210, 297};
        case PaperSize::Letter: return {215.9, 279.4};
    }
    // Reached only for a value outside the enumeration, which falls back to A4.
    return {210, 297};
}

}  // namespace

double PageSetup::paperWidthMm() const {
    Paper p = paperMm(paper);
    return orientation == Orientation::Portrait ? p.shortSide : p.longSide;
}

double PageSetup::paperHeightMm() const {
    Paper p = paperMm(paper);
    return orientation == Orientation::Portrait ? p.longSide : p.shortSide;
}

int PageSetup::printableWidth() const {
    // A4 portrait with 10 mm margins leaves 210 − 10 − 10 = 190 mm, which mmToWholePixels turns
    // into pixels.
    return mmToWholePixels(paperWidthMm() - margins.left - margins.right);
}

int PageSetup::printableHeight() const {
    return mmToWholePixels(paperHeightMm() - margins.top - margins.bottom);
}

}  // namespace report
