#pragma once
// The notice of a draw sealed in advance: its fingerprint in large type, for
// the audience to photograph or a notice to print, with what it will draw
// from and the public value it waits for.

#include <QWidget>
#include <cstdint>

#include "pick/sealeddraw.h"

namespace raffolo {

class SealWindow : public QWidget {
    Q_OBJECT

public:
    explicit SealWindow(const SealedDraw& sealed, QWidget* parent = nullptr);

signals:
    // The user asked for the printed notice of draw `draw`.
    void printRequested(std::int64_t draw);
};

}  // namespace raffolo
