#pragma once
// frmExport1: writes the chosen fields of every record of the current
// database to an exchange file. While the database has records (a current
// record), each activation resets its boxes and ExportFileName; after a
// successful export it says so (exported) and closes.

#include <QString>
#include <QWidget>
#include <memory>

class QLineEdit;
class QProgressBar;

namespace raffolo {

class ExchangeChecks;

class ExportWindow : public QWidget {
    Q_OBJECT
public:
    ExportWindow();
    ~ExportWindow() override;

    // The activation behaviour.
    void activate();

signals:
    // An export ran to its end; the window closes next.
    void exported();

public slots:
    void browse();
    void runExport();

private:
    void createControls();

    std::unique_ptr<ExchangeChecks> checks_;
    QLineEdit* fileNameBox_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QString dialogName_;  // the name the save-file dialog last held
};

}  // namespace raffolo
