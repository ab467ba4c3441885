/*
 * Lets a window grow beyond the size it has when letGrow is called, keeping chosen controls in
 * step with the extra room. Also gives item views tooltips for lines cut short. Each helper
 * attaches an event-filter object parented to the window or view, so the filter is destroyed with
 * it.
 */
#include "ui/growingwindow.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QStyle>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace raffolo {

namespace {

// Moves and sizes the followers whenever the window is resized, from the
// places they had at the window's smallest size.
class Follower : public QObject {
public:
    // The size and each control's geometry are captured here, at the size letGrow has just made
    // the minimum, so letGrow must be called after the window is laid out.
    Follower(QWidget* window, const std::vector<Following>& controls)
        : QObject(window), smallest_(window->size()) {
        for (const Following& f : controls)
            if (f.control) followers_.push_back({f.control, f.control->geometry(), f.follow});
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const QSize now = static_cast<QWidget*>(watched)->size();
            // Gains are measured from the smallest size and each control is placed from its stored
            // geometry, so repeated resizes do not add up. For example, 400x300 grown to 500x360
            // gives dx 100 and dy 60, and a MovesDown|GrowsWide control at (10,250) sized 380x20
            // becomes (10,310) sized 480x20.
            const int dx = std::max(0, now.width() - smallest_.width());
            const int dy = std::max(0, now.height() - smallest_.height());
            for (const Entry& e : followers_) {
                // The QPointer becomes null once its control is deleted, which makes the loop skip
                // it.
                if (!e.control) continue;
                QRect r = e.smallest;
                if (e.follow & MovesRight) r.translate(dx, 0);
                if (e.follow & MovesDown) r.translate(0, dy);
                if (e.follow & GrowsWide) r.setWidth(r.width() + dx);
                if (e.follow & GrowsTall) r.setHeight(r.height() + dy);
                e.control->setGeometry(r);
            }
        }
        // The resize is not consumed, so the window still handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect smallest;
        unsigned follow;
    };
    QSize smallest_;
    std::vector<Entry> followers_;
};

// Answers the tooltip request over a line that the view shows cut short.
class CutLineTips : public QObject {
public:
    explicit CutLineTips(QAbstractItemView* view) : QObject(view), view_(view) {
        view->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return QObject::eventFilter(watched, event);
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = view_->indexAt(help->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.isValid() && !text.isEmpty()) {
            const QRect shown = view_->visualRect(index) & view_->viewport()->rect();
            // The text's width and the margins the style leaves beside it.
            const int margin =
                2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1);
            const int wanted = view_->fontMetrics().horizontalAdvance(text) + margin;
            // Shows the full text only when its width, plus the focus-frame margin and one pixel
            // on each side, exceeds the visible part of the cell.
            if (wanted > shown.width()) {
                QToolTip::showText(help->globalPos(), text, view_->viewport(), shown);
                return true;
            }
        }
        // Otherwise the tooltip is hidden and the event is consumed, so no other tooltip appears
        // over a line that fits.
        QToolTip::hideText();
        event->ignore();
        return true;
    }

private:
    QAbstractItemView* view_;
};

}  // namespace

void letGrow(QWidget* window, const std::vector<Following>& controls) {
    window->setMinimumSize(window->size());
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    new Follower(window, controls);
}

void tipCutLines(QAbstractItemView* view) {
    new CutLineTips(view);
}

}  // namespace raffolo
