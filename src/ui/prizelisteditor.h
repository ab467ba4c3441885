#pragma once
// The prize list of a prize draw, as the organiser types it: a table of
// prizes (name and number of winners) in the order they will be drawn, with
// buttons to add, remove and move them, and the number of reserves.

#include <QWidget>

#include "pick/prizedraw.h"

class QSpinBox;
class QTableWidget;

namespace raffolo {

class PrizeListEditor : public QWidget {
    Q_OBJECT

public:
    explicit PrizeListEditor(QWidget* parent = nullptr);

    // The list as typed, in the file code page; prizeListProblem() says
    // whether it can be drawn.
    PrizeList list() const;
    void setList(const PrizeList& list);

private:
    void addPrize();
    void removePrize();
    void movePrize(int by);
    void insertRow(int row, const QString& name, std::int64_t winners);

    QTableWidget* prizes_;
    QSpinBox* reserves_;
};

}  // namespace raffolo
