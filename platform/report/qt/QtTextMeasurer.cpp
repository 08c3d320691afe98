/*
 * Measures text for layout with Qt font metrics taken on a 1×1 image set to 96 dots per inch, so
 * widths and line heights come out in layout pixels. The metrics for each font are built on first
 * use and kept for the measurer's life.
 */
#include "QtTextMeasurer.h"

#include <QString>
#include <cmath>

#include "platform/report/Units.h"

namespace report {

QFont toQFont(const Font& font) {
    QFont result(QString::fromStdString(font.family));
    result.setPointSizeF(font.pointSize);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    return result;
}

QtTextMeasurer::QtTextMeasurer() : reference_(1, 1, QImage::Format_RGB32) {
    // 96 / 25.4 × 1000 is 3779.53…, rounded to 3780 dots per metre.
    const int dotsPerMetre = static_cast<int>(std::lround(kPixelsPerInch / kMillimetresPerInch * 1000.0));
    reference_.setDotsPerMeterX(dotsPerMetre);
    reference_.setDotsPerMeterY(dotsPerMetre);
}

QtTextMeasurer::~QtTextMeasurer() = default;

const QFontMetricsF& QtTextMeasurer::metrics(const Font& font) const {
    // The match ignores colour, so fonts that differ only in colour share one entry.
    for (const auto& [key, fm] : cache_)
        if (key.family == font.family && key.pointSize == font.pointSize && key.bold == font.bold &&
            key.italic == font.italic)
            return *fm;
    cache_.emplace_back(font, std::make_unique<QFontMetricsF>(toQFont(font), &reference_));
    return *cache_.back().second;
}

double QtTextMeasurer::textWidth(const Font& font, std::string_view utf8) const {
    // Empty text returns 0 without building metrics.
    if (utf8.empty()) return 0;
    return metrics(font).horizontalAdvance(
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

double QtTextMeasurer::lineHeight(const Font& font) const { return metrics(font).lineSpacing(); }

}  // namespace report
