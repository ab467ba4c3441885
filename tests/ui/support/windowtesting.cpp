/*
 * Support for window tests. FreshSession moves the current directory into its own folder and
 * resets the global AppState (pointing its files at the session's faults) and the activation
 * tracker, then undoes all of it on destruction; its path, read and write helpers work on names
 * inside that folder. The free functions find widgets by object name, bring a window to the front
 * and wait for it, write people files, and close the windows a test leaves open, which
 * WindowTest::cleanup does after each test.
 */
#include "windowtesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "records/recordfile.h"
#include "ui/activationtracker.h"
#include "ui/resultlistmodel.h"
#include "ui/session.h"

namespace raffolo::testing {

FreshSession::FreshSession() : previous_(QDir::currentPath()) {
    QDir::setCurrent(folder_.path());
    appState() = AppState{};
    // AppState now points at the session's faults member; the destructor resets AppState, which
    // drops that pointer before the session goes away.
    appState().files = &faults;
    ActivationTracker::instance().reset();
}

FreshSession::~FreshSession() {
    QDir::setCurrent(previous_);
    appState() = AppState{};
    ActivationTracker::instance().reset();
}

QString FreshSession::path(const QString& name) const {
    return folder_.filePath(name);
}

std::string FreshSession::filePath(const QString& name) const {
    return QFile::encodeName(path(name)).toStdString();
}

QByteArray FreshSession::read(const QString& name) const {
    QFile file(path(name));
    // A missing or unreadable file gives empty bytes, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void FreshSession::write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    // If the file cannot be opened, nothing is written and no error is given.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

bool activate(QWidget* window) {
    if (!window->isVisible()) window->show();
    window->activateWindow();
    // False if the window does not become active within QTest's wait; no events are processed in
    // that case.
    if (!QTest::qWaitForWindowActive(window)) return false;
    // The activation behaviour runs from the event loop just after.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
}

QLineEdit* box(const QWidget& window, const char* name) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(name));
}

QPushButton* button(const QWidget& window, const char* name) {
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

void click(const QWidget& window, const char* name) {
    QTest::mouseClick(button(window, name), Qt::LeftButton);
}

void press(const QWidget* window, const char* name) {
    // Calls the button's click() directly, with no mouse event, unlike click() above, which goes
    // through QTest::mouseClick.
    button(*window, name)->click();
}

QCheckBox* check(const QWidget* window, int n) {
    // Check boxes are found by the object name Check followed by n, e.g. Check3 for 3.
    return window->findChild<QCheckBox*>(QStringLiteral("Check%1").arg(n));
}

QString recordCount(const QWidget& mainWindow) {
    return mainWindow.findChild<QLabel*>(QStringLiteral("Label16"))->text();
}

ResultListModel* results(const QWidget& mainWindow) {
    return qobject_cast<ResultListModel*>(
        mainWindow.findChild<QListView*>(QStringLiteral("List1"))->model());
}

QWidget* visibleWindow(const char* objectName) {
    QWidget* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String(objectName) || !window->isVisible()) continue;
        // A second visible match also gives nullptr, so null means none or more than one.
        if (found) return nullptr;
        found = window;
    }
    return found;
}

void writePeople(const std::string& path, const std::vector<PersonRecord>& people) {
    RecordFile file = openPeople(systemFiles(), path, File::Mode::Replace);
    for (const PersonRecord& p : people) file.append(p.data());
    file.close();
}

std::vector<PersonRecord> numberedPeople(int count) {
    std::vector<PersonRecord> people(static_cast<std::size_t>(count));
    // Only LastName is set, R1 up to R followed by count; every other field keeps its default.
    for (int i = 1; i <= count; ++i)
        people[static_cast<std::size_t>(i - 1)].setField(PersonField::LastName,
                                                         "R" + std::to_string(i));
    return people;
}

bool MainWindowSession::openOn(const std::vector<PersonRecord>& people) {
    writePeople(session.filePath(QStringLiteral("people2.dat")), people);
    return activate(&window);
}

void WindowTest::cleanup() {
    closeWindows();
}

void closeWindows() {
    // Every window but the main one deletes itself on closing, hidden or not.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->testAttribute(Qt::WA_DeleteOnClose)) window->close();
    // Closing only posts the deletions; sending DeferredDelete here carries them out before the
    // next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace raffolo::testing
