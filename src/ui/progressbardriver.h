#pragma once
// Drives a QProgressBar from a long command's 64-bit progress. The bar is
// set and repainted only when its visible filled width changes, so a command
// may report every step without the bar costing anything measurable.

#include <QtGlobal>

#include "files/progress.h"

class QProgressBar;

namespace raffolo {

class ProgressBarDriver {
public:
    explicit ProgressBarDriver(QProgressBar* bar) : bar_(bar) {}

    // Range 0 to `total` (scaled down when it passes the bar's int range).
    void start(qint64 total);
    void advance(qint64 done);
    // Callbacks for a core command.
    Progress callbacks();

private:
    int filledPixels(qint64 done) const;
    int barValue(qint64 done) const;

    QProgressBar* bar_;
    qint64 total_ = 0;
    int maximum_ = 0;
    int shownPixels_ = -1;
};

}  // namespace raffolo
