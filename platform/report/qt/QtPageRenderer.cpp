/*
 * Turns laid-out pages into QPainter calls on a paged Qt device, either a PDF writer or a printer.
 * beginDocument sets the paper and opens the painter. Each addPage then starts a device page and
 * sends every primitive to the draw overload for its type, and endDocument closes the painter.
 * Positions arrive in 96 dpi layout pixels measured from the top-left margin corner; toDevice adds
 * that margin and scales to the device's logical resolution. The last font with its metrics, and
 * every decoded picture, are kept across the pages of one document.
 */
#include "QtPageRenderer.h"

#include <QColor>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPen>
#include <QPrinter>
#include <stdexcept>

#include "QtTextMeasurer.h"
#include "platform/report/Units.h"

namespace report {

namespace {

QColor toQColor(Color color) { return QColor(color.red, color.green, color.blue); }

QPageLayout pageLayoutOf(const PageSetup& page) {
    // Any paper other than A4 is laid out as Letter.
    QPageSize size(page.paper == PaperSize::A4 ? QPageSize::A4 : QPageSize::Letter);
    auto orientation =
        page.orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    // The margins are drawn by the layout itself, so the device's are zero and its origin
    // is the paper's corner.
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

QtPageRenderer::QtPageRenderer(QPagedPaintDevice& device) : device_(device) {}

QtPageRenderer::~QtPageRenderer() {
    if (painter_.isActive()) painter_.end();
}

void QtPageRenderer::beginDocument(const DocumentInfo& info) {
    // Only a printer takes full-page mode and a document name; other devices skip this step.
    if (auto* printer = dynamic_cast<QPrinter*>(&device_)) {
        printer->setFullPage(true);
        if (!info.title.empty()) printer->setDocName(QString::fromStdString(info.title));
    }
    device_.setPageLayout(pageLayoutOf(info.page));
    if (!painter_.begin(&device_))
        throw std::runtime_error("The report could not be started on its output (is the file writable?).");
    // Device units per layout pixel: a 1200 dpi printer gives 12.5, so 96 layout pixels become
    // 1200 dots.
    scale_ = device_.logicalDpiX() / kPixelsPerInch;
    // The margins are in millimetres; a 10 mm left margin becomes about 37.8 layout pixels.
    origin_ = QPointF(mmToPixels(info.page.margins.left), mmToPixels(info.page.margins.top));
    pages_ = 0;
    // Cleared so the first text run of this document sets its font on the freshly begun painter.
    hasFont_ = false;
}

void QtPageRenderer::addPage(const Page& page) {
    // The device opens with a page already, so only the second and later pages ask for a new one.
    if (pages_ > 0 && !device_.newPage()) throw std::runtime_error("The report's output refused a new page.");
    ++pages_;
    for (const Primitive& primitive : page.primitives)
        std::visit([this](const auto& p) { draw(p); }, primitive);
}

void QtPageRenderer::endDocument() {
    if (painter_.isActive()) painter_.end();
}

QPointF QtPageRenderer::toDevice(int x, int y) const { return (origin_ + QPointF(x, y)) * scale_; }

QRectF QtPageRenderer::toDevice(const Rect& rect) const {
    return QRectF(toDevice(rect.x, rect.y), QSizeF(rect.width * scale_, rect.height * scale_));
}

// Rebuilds the QFont and its metrics only when the font differs from the last one. The metrics are
// taken on the painter's device, so widths and ascent come out in device units.
void QtPageRenderer::useFont(const Font& font) {
    if (hasFont_ && font_ == font) return;
    QFont qfont = toQFont(font);
    painter_.setFont(qfont);
    fontMetrics_ = std::make_unique<QFontMetricsF>(painter_.font(), painter_.device());
    font_ = font;
    hasFont_ = true;
}

void QtPageRenderer::draw(const TextRun& run) {
    useFont(run.font);
    painter_.setPen(toQColor(run.font.color));
    const QString text = QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size()));
    const QRectF box = toDevice(run.box);
    double x = box.left();
    if (run.alignment != Alignment::Left) {
        // Centred example: a box 200 wide with text 120 wide starts 40 from the box's left edge.
        double width = fontMetrics_->horizontalAdvance(text);
        x = run.alignment == Alignment::Right ? box.right() - width : box.left() + (box.width() - width) / 2;
    }
    // drawText places text on a baseline, so adding the ascent to the box's top puts the tops of
    // the glyphs at the top of the box.
    const QPointF baseline(x, box.top() + fontMetrics_->ascent());
    // save and restore keep the clip from applying to the primitives drawn after this one.
    if (run.clip) {
        painter_.save();
        painter_.setClipRect(box);
        painter_.drawText(baseline, text);
        painter_.restore();
    } else {
        painter_.drawText(baseline, text);
    }
}

void QtPageRenderer::draw(const Line& line) {
    QPen pen(toQColor(line.color));
    // The pen width is scaled like positions. Flat caps make the line stop exactly at its end
    // points.
    pen.setWidthF(line.width * scale_);
    pen.setCapStyle(Qt::FlatCap);
    painter_.setPen(pen);
    painter_.drawLine(toDevice(line.x1, line.y1), toDevice(line.x2, line.y2));
}

void QtPageRenderer::draw(const Fill& fill) { painter_.fillRect(toDevice(fill.box), toQColor(fill.color)); }

// Looks up the cache by pointer identity, not by content, so two equal byte buffers in different
// pointers are decoded twice. The returned reference is used before the next call, because a later
// emplace_back may move the stored images.
const QImage& QtPageRenderer::decoded(const std::shared_ptr<const ImageBytes>& data) {
    for (const auto& [bytes, image] : images_)
        if (bytes == data) return image;
    QImage image;
    // A failed load leaves a null image in the cache, so draw skips that picture on every page
    // without decoding it again.
    image.loadFromData(data->data(), static_cast<int>(data->size()));  // undecodable: drawn as nothing
    images_.emplace_back(data, std::move(image));
    return images_.back().second;
}

void QtPageRenderer::draw(const Picture& picture) {
    const QImage& image = decoded(picture.data);
    if (image.isNull()) return;
    const QRectF box = toDevice(picture.box);
    if (picture.stretch) {
        painter_.drawImage(box, image);
        return;
    }
    // Unstretched, each image pixel counts as one layout pixel: a 100 pixel image at scale 12.5
    // covers 1250 device units.
    QSizeF size(image.width() * scale_, image.height() * scale_);
    QPointF at = box.topLeft();
    if (picture.center) at += QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2);
    const QRectF target(at, size);
    // The clip and the painter save are paid for only when the image spills outside its box.
    const bool overflows = !box.contains(target);
    if (overflows) {
        painter_.save();
        painter_.setClipRect(box);
    }
    painter_.drawImage(target, image);
    if (overflows) painter_.restore();
}

}  // namespace report
