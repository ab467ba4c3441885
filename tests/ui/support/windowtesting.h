#pragma once
// Helpers for window tests: a fresh working folder and program state per
// test, activating windows the way the user switching to them does, the
// named controls of a window, the main window on a database of people, and
// the base every window test derives from.

#include <QObject>
#include <QTemporaryDir>
#include <QWidget>
#include <string>
#include <vector>

#include "testing/faultyfilesystem.h"
#include "scripteddialogs.h"
#include "records/personrecord.h"
#include "ui/mainwindow.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace raffolo {
class ResultListModel;
}

namespace raffolo::testing {

// Makes a fresh temporary folder the working directory and resets the
// program's shared state, whose files go through `faults`; restores the
// previous working directory after.
class FreshSession {
public:
    FreshSession();
    ~FreshSession();
    QString path(const QString& name) const;
    std::string filePath(const QString& name) const;
    QByteArray read(const QString& name) const;
    void write(const QString& name, const QByteArray& bytes) const;

    // The session's file system: the real one, with chosen operations failing.
    FaultyFileSystem faults;

private:
    QTemporaryDir folder_;
    QString previous_;
};

// Makes `window` the active window and lets its activation behaviour run.
bool activate(QWidget* window);

// The controls of `window` by their names, and a mouse click on a button.
QLineEdit* box(const QWidget& window, const char* name);
QPushButton* button(const QWidget& window, const char* name);
void click(const QWidget& window, const char* name);
inline void click(const QWidget* window, const char* name) {
    click(*window, name);
}
// Presses the button named `name` as its access key or a program would.
void press(const QWidget* window, const char* name);
// The import and export windows' field boxes, Check1 to Check15.
QCheckBox* check(const QWidget* window, int n);
// The record count the main window shows, and its results list.
QString recordCount(const QWidget& mainWindow);
ResultListModel* results(const QWidget& mainWindow);
// The one visible top-level window named `objectName`; nullptr when there
// is none, or more than one.
QWidget* visibleWindow(const char* objectName);
template <typename Window>
Window* visibleWindow(const char* objectName) {
    return qobject_cast<Window*>(visibleWindow(objectName));
}

// Writes `people` as the database at `path`, replacing it.
void writePeople(const std::string& path, const std::vector<PersonRecord>& people);
// `count` people whose last names are R1, R2 and so on.
std::vector<PersonRecord> numberedPeople(int count);

// The preamble of a main-window test: a fresh working folder and program
// state, scripted dialogs, and the main window, not yet shown.
struct MainWindowSession {
    FreshSession session;
    ScriptedDialogs dialogs;
    MainWindow window;

    // The database "people2.dat" holds `people`; then the window activates.
    bool openOn(const std::vector<PersonRecord>& people);
    bool openOn(int count) { return openOn(numberedPeople(count)); }
};

// Closes and deletes the program's windows that delete themselves on
// closing, shown or hidden: all but the main window, which a test owns.
void closeWindows();

// The base of every window test: after each test, closes the windows it
// left open or hidden.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
};

}  // namespace raffolo::testing
