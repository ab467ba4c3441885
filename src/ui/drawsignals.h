#pragma once
// What the draw windows tell the main window, wherever they were opened
// from: a sealed draw to run with its public value, and the draw log having
// moved on, a prize draw to run, and a prize draw run. The draw windows emit
// their requests; the main window listens and runs.

#include <QObject>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "pick/prizedraw.h"

namespace raffolo {

class DrawSignals : public QObject {
    Q_OBJECT

public:
    static DrawSignals& instance();

signals:
    // Sealed draw `draw`, for `count` people, is to run now with the public
    // value as typed (already read and confirmed); `prizes` is its prize
    // list when it is a prize draw.
    void runSealedRequested(std::int64_t draw, std::int64_t count, const QString& publicValue,
                            const raffolo::PrizeList& prizes);
    // A prize draw of `prizes` is to run now from the current database; its
    // failures are said over `speaker`.
    void runPrizeDrawRequested(const raffolo::PrizeList& prizes, QWidget* speaker);
    // Prize draw `draw` has been run (some people were drawn).
    void prizeDrawRun(std::int64_t draw);
    // The draw log has a new entry (a seal): its fingerprint is to be shown
    // again.
    void logChanged();
};

}  // namespace raffolo
