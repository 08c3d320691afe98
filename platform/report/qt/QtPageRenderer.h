#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "platform/report/PageSink.h"

class QPagedPaintDevice;

namespace report {

// Draws each page as it arrives on a PDF writer or a printer (the preview's too), mapping the
// layout's 96 dpi pixels to the device's resolution.
class QtPageRenderer : public PageSink {
  public:
    explicit QtPageRenderer(QPagedPaintDevice& device);
    ~QtPageRenderer() override;
    QtPageRenderer(const QtPageRenderer&) = delete;
    QtPageRenderer& operator=(const QtPageRenderer&) = delete;

    void beginDocument(const DocumentInfo& info) override;
    void addPage(const Page& page) override;
    void endDocument() override;
    int pagesDrawn() const { return pages_; }

  private:
    void draw(const TextRun& run);
    void draw(const Line& line);
    void draw(const Fill& fill);
    void draw(const Picture& picture);
    QRectF toDevice(const Rect& rect) const;
    QPointF toDevice(int x, int y) const;
    void useFont(const Font& font);
    const QImage& decoded(const std::shared_ptr<const ImageBytes>& data);

    QPagedPaintDevice& device_;
    QPainter painter_;
    double scale_ = 1;
    QPointF origin_;  // the top-left margin corner, in layout pixels
    int pages_ = 0;

    // The last font set, kept to avoid resetting it for every run of a page.
    bool hasFont_ = false;
    Font font_;
    std::unique_ptr<QFontMetricsF> fontMetrics_;
    // Pictures decoded once per document: a logo repeats on every page.
    std::vector<std::pair<std::shared_ptr<const ImageBytes>, QImage>> images_;
};

}  // namespace report
