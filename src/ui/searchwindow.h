#pragma once
// frmSearch, the Locate window: finds people by the beginning of
// "LastName,FirstName" and hands the chosen record to the main window for
// editing (editMode set, currentRecord the chosen number).

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace raffolo {

class SearchWindow : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` is brought forward after a choice.
    explicit SearchWindow(QWidget* mainWindow);

    // Activation: empty list, empty search text, focus in the search box.
    void activate();

public slots:
    void search();  // Command1: adds the matching items to lbResults
    void choose(QListWidgetItem* item);  // a clicked or entered item: edit mode for its record

private:
    void createControls();
    // Adds `texts` to lbResults in one batch, keeping the whole list in
    // case-insensitive order (equal texts in the order added).
    void addSorted(QStringList texts);
    // Widens the window, within the screen, until the widest of `lines`
    // shows whole, its record number included.
    void showWidestLine(const QStringList& lines);

    QPointer<QWidget> mainWindow_;
    QLineEdit* searchBox_ = nullptr;
    QListWidget* lbResults_ = nullptr;
    bool chosen_ = false;  // a choice was made; the window is closing
};

}  // namespace raffolo
