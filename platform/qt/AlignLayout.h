#pragma once

#include <QLayout>
#include <vector>

#include "platform/forms/Control.h"

namespace qtview {

// Places child widgets as the model aligns them: top, bottom, left and right strips take
// their height or width in that order, the client control fills what is left, unaligned ones
// stay where the model put them. A tool bar lines its buttons up from the left instead, each
// button at least as wide as its caption and picture need.
class AlignLayout : public QLayout {
  public:
    AlignLayout(QWidget* parent, const forms::Control& owner) : QLayout(parent), owner_(owner) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~AlignLayout() override;

    void addControl(QWidget* widget, const forms::Control& control);
    // The control's new widget takes the old one's place among the others.
    void replaceControl(QWidget* from, QWidget* to);
    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

  private:
    struct Entry {
        QLayoutItem* item;
        const forms::Control* control;
    };
    std::vector<Entry> items_;
    const forms::Control& owner_;
};

}  // namespace qtview
