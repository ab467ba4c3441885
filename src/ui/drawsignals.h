#pragma once
// What the draw windows tell the main window, wherever they were opened
// from: a sealed draw to run with its public value, and the draw log having
// moved on. The Draws window emits; the main window listens and runs.

#include <QObject>
#include <QString>
#include <cstdint>

namespace raffolo {

class DrawSignals : public QObject {
    Q_OBJECT

public:
    static DrawSignals& instance();

signals:
    // Sealed draw `draw`, for `count` people, is to run now with the public
    // value as typed (already read and confirmed).
    void runSealedRequested(std::int64_t draw, std::int64_t count, const QString& publicValue);
    // The draw log has a new entry (a seal): its fingerprint is to be shown
    // again.
    void logChanged();
};

}  // namespace raffolo
