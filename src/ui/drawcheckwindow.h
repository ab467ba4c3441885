#pragma once
// The draws window, reached from the history window: lists the draws of the
// draw log (number, date, database as logged, count, outcome) and checks the
// chosen one against the files of the log's folder (the database by the
// file name the draw logged) or a copy of the database the user chooses,
// saying which files it read, and prints its certificate (or, for a sealed
// draw still waiting, its notice). It also seals a draw in advance and, at
// the event, asks the main window to run it with its public value.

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
    void printNoticeOf(std::int64_t draw);
    // Chooses draw `draw` in the list and checks it, unless it is the one
    // checked last.
    void chooseAndCheck(std::int64_t draw);
    void seal();
    void runSealed();
    void showLogFingerprint();

    QTreeWidget* draws_;
    QLabel* verdict_;
    QLabel* filesRead_;  // the files the last check read
    QLabel* logFingerprint_;  // the draw log's fingerprint now
    QPushButton* copyButton_;
    // The copies of the database chosen for draws, by draw number.
    std::map<std::int64_t, std::string> copies_;
    std::int64_t checkedDraw_ = 0;
    std::string checkedVerdict_;
    bool checkedWaiting_ = false;  // the draw checked last is sealed and waits
};

}  // namespace raffolo
