#pragma once
// frmImport1: appends the people of an exchange file to the current
// database. Its boxes are reset each time it becomes the active window; it
// closes (and hides the chooser) after a successful import, and stays open
// with its boxes as they were after a refusal or a failure.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class QLineEdit;
class QProgressBar;

namespace raffolo {

class ExchangeChecks;
struct ImportOutcome;

// "Records  3/ 3 imported.": each count after the place of its sign.
QString importedText(std::int64_t appended, std::int64_t count);
// Under the closing message, when people were changed to fit the database:
// how many, and the line and name of the first; otherwise empty.
QString changedPeopleText(const ImportOutcome& outcome);
// The failure message: the import's own sentence, the file and the reason,
// and after the first pass how many people were added before the problem.
QString importFailureText(const ImportOutcome& outcome);

class ImportWindow : public QWidget {
    Q_OBJECT
public:
    ImportWindow();
    ~ImportWindow() override;

    // The activation behaviour: empty file name, no box ticked.
    void activate();

public slots:
    void browse();
    void runImport();

private:
    std::unique_ptr<ExchangeChecks> checks_;
    QLineEdit* filename_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QString dialogName_;  // the name the open-file dialog last held
};

}  // namespace raffolo
