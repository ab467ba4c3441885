#pragma once
// frmImport1: appends the people of an exchange file to the current
// database. Its boxes are reset each time it becomes the active window;
// after a successful import it says so (imported) and closes, and it stays
// open with its boxes as they were after a refusal or a failure.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "exchange/exchangefields.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace raffolo {

class ExchangeChecks;
class TwipsLayout;
struct ImportOutcome;

// "Records  3/ 3 imported.": each count after the place of its sign.
QString importedText(std::int64_t appended, std::int64_t count);
// Under the closing message, when people were changed to fit the database:
// how many, and the line and name of the first; otherwise empty.
QString changedPeopleText(const ImportOutcome& outcome);
// The failure message: the import's own sentence, the file and the reason,
// and after the first pass how many people were added before the problem.
QString importFailureText(const ImportOutcome& outcome);
// "Values are taken in this order:" and the ticked fields, one a line.
QString valueOrderText(const ExchangeTicks& ticks);

class ImportWindow : public QWidget {
    Q_OBJECT
public:
    ImportWindow();
    ~ImportWindow() override;

    // The activation behaviour: empty file name, no box ticked.
    void activate();

signals:
    // An import ran to its end; the window closes next.
    void imported();

public slots:
    void browse();
    void runImport();

private:
    void addColumnNamesPart(TwipsLayout& layout);
    // Shows which field each value goes to, in the order they are taken.
    void showValueOrder();
    // Ticks "the first line holds column names", with a note saying so,
    // when the named file's first line names the fields.
    void suggestColumnNames();

    std::unique_ptr<ExchangeChecks> checks_;
    QCheckBox* columnNames_ = nullptr;
    QLabel* valueOrder_ = nullptr;
    QLabel* columnNamesNote_ = nullptr;
    QString suggestedFor_;        // the file name the suggestion was made for
    bool suggestedTick_ = false;  // the column names box was ticked by the window
    QLineEdit* filename_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QString dialogName_;  // the name the open-file dialog last held
};

}  // namespace raffolo
