#pragma once
// frmHistory: lists the pick history, whole or between a From and a To text,
// and prints the list to "results.txt". Starts empty on every activation.

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace raffolo {

class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    explicit HistoryWindow(QWidget* parent = nullptr);

    // Empties the list and both boxes and puts the focus in From.
    void activate();

public slots:
    void search();
    void print();

private:
    QLineEdit* txtFrom_ = nullptr;
    QLineEdit* txtTo_ = nullptr;
    QListWidget* picksList_ = nullptr;
};

}  // namespace raffolo
