#pragma once
// The draws window, reached from the history window: lists the draws of the
// draw log (number, date, database, count, outcome) and checks the chosen
// one, against the database it was drawn from or a copy of it the user
// chooses, and prints its certificate. It also seals a draw in advance and,
// at the event, hands it with its public value to the main window to run.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>
#include <string>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace raffolo {

class DrawCheckWindow : public QWidget {
    Q_OBJECT

public:
    explicit DrawCheckWindow(QWidget* parent = nullptr);

private:
    void list();
    std::int64_t chosenDraw() const;
    void check();
    void useCopy();
    void printCertificate();
    void printCertificateOf(std::int64_t draw);
    void seal();
    void runSealed();

    QTreeWidget* draws_;
    QLabel* verdict_;
    QPushButton* copyButton_;
    // The copies of the database chosen for draws, by draw number.
    std::map<std::int64_t, std::string> copies_;
    std::int64_t checkedDraw_ = 0;
    std::string checkedVerdict_;
    // What the log holds that is no entry, as the check words it.
    QString damage_;
};

}  // namespace raffolo
