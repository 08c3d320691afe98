#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <memory>
#include <vector>

#include "platform/report/TextMeasurer.h"

namespace report {

// The QFont of a report font, sized in points (so the device's resolution sets its pixels).
QFont toQFont(const Font& font);

// Real font metrics at 96 pixels per inch, for the layout. Needs a QGuiApplication.
class QtTextMeasurer : public TextMeasurer {
  public:
    QtTextMeasurer();
    ~QtTextMeasurer() override;
    double textWidth(const Font& font, std::string_view utf8) const override;
    double lineHeight(const Font& font) const override;

  private:
    const QFontMetricsF& metrics(const Font& font) const;

    QImage reference_;  // a 96 dpi device the metrics are taken on
    mutable std::vector<std::pair<Font, std::unique_ptr<QFontMetricsF>>> cache_;
};

}  // namespace report
