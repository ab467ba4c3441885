/*
 * Maps 64-bit progress onto a QProgressBar's int range and repaints only when the filled width in
 * pixels changes or the last step arrives. start sets the total that advance scales against.
 */
#include "ui/progressbardriver.h"

#include <QProgressBar>
#include <limits>

namespace raffolo {

void ProgressBarDriver::start(qint64 total) {
    total_ = total < 0 ? 0 : total;
    // Totals past the int range are scaled: with 5,000,000,000 the bar's maximum is 2147483647,
    // and barValue(2,500,000,000) gives about 1073741823.
    maximum_ = static_cast<int>(std::min<qint64>(total_, std::numeric_limits<int>::max()));
    // A range of 0 to 0 would turn the bar into a busy indicator.
    bar_->setRange(0, maximum_ > 0 ? maximum_ : 1);
    bar_->setValue(0);
    shownPixels_ = 0;
    bar_->repaint();
}

int ProgressBarDriver::filledPixels(qint64 done) const {
    if (total_ <= 0) return 0;
    const qint64 width = bar_->width();
    const qint64 clamped = std::clamp<qint64>(done, 0, total_);
    // width * done fits easily: widths are small and counts below 2^53.
    return static_cast<int>(static_cast<double>(width) * clamped / total_);
}

int ProgressBarDriver::barValue(qint64 done) const {
    if (total_ <= 0) return 0;
    const qint64 clamped = std::clamp<qint64>(done, 0, total_);
    if (total_ == maximum_) return static_cast<int>(clamped);
    return static_cast<int>(static_cast<double>(clamped) * maximum_ / total_);
}

void ProgressBarDriver::advance(qint64 done) {
    const int pixels = filledPixels(done);
    const bool last = done >= total_;
    // The final report gets through unless the bar already shows it, so the final value is set
    // even when no pixel changes.
    if (pixels == shownPixels_ && !last) return;
    if (last && bar_->value() == barValue(done) && pixels == shownPixels_) return;
    shownPixels_ = pixels;
    bar_->setValue(barValue(done));
    bar_->repaint();
}

Progress ProgressBarDriver::callbacks() {
    return {[this](std::int64_t total) { start(total); },
            [this](std::int64_t done) {
                advance(done);
                return true;
            }};
}

}  // namespace raffolo
