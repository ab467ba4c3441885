#pragma once
// frmImportExport, the Import/Export chooser: opens the import window or the
// export window. It holds no state; a successful import or export from the
// windows it opened hides the chooser of the moment.

#include <QWidget>

namespace raffolo {

class ImportExportWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the program's one chooser, creating it when there is none; a
    // hidden chooser comes back as it was.
    static ImportExportWindow* open();

public slots:
    // Show the program's one import or export window, creating it when needed.
    void showImport();
    void showExport();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ImportExportWindow();
    bool closed_ = false;
};

}  // namespace raffolo
