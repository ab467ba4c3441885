// A second copy of the program on a database another copy owns: it says so
// when the database becomes current, reads it, and refuses every change. The
// other copy is stood in for by a lock taken here on a handle of its own,
// which conflicts with the window's lock just as another process's would.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "scripteddialogs.h"
#include "store/file.h"
#include "store/recordfile.h"
#include "ui/importexportwindow.h"
#include "ui/importwindow.h"
#include "ui/mainwindow.h"
#include "ui/session.h"
#include "ui/sourcewindow.h"
#include "windowtesting.h"

using namespace raffolo;
using raffolo::testing::activate;
using raffolo::testing::FreshSession;

namespace {

void writePeople(const std::string& path, std::initializer_list<const char*> lastNames) {
    RecordFile file = openPeople(systemFiles(), path, File::Mode::Replace);
    for (const char* name : lastNames) {
        PersonRecord p;
        p.setField(PersonField::LastName, name);
        p.setField(PersonField::Omit, "Y");
        file.append(p.data());
    }
    file.close();
}

// The lock another copy of the program would hold on `path`.
File heldElsewhere(const std::string& path) {
    File other = systemFiles().open(path, File::Mode::ReadWrite);
    if (!other.tryLock(File::LockKind::Exclusive)) qFatal("could not stand in for the other copy");
    return other;
}

bool lockable(const std::string& path) {
    File probe = systemFiles().open(path, File::Mode::ReadWrite);
    return probe.tryLock(File::LockKind::Exclusive);
}

QString inUseNotice(const QString& path) {
    return QStringLiteral(
               "The database \"%1\" is in use by another copy of Raffolo.\n\nThis copy opens it "
               "read-only: you can browse, locate, export and print, but not change it.")
        .arg(path);
}

QString refusal(const QString& path) {
    return QStringLiteral(
               "Could not change the file \"%1\".\n\nIt is in use by another copy of Raffolo, "
               "so this copy can only read it. To change it here, close the other copy and "
               "choose the database again.")
        .arg(path);
}

}  // namespace

class SecondCopyTest : public QObject {
    Q_OBJECT

private:
    void click(QWidget* w, const char* name) {
        QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    QLineEdit* box(MainWindow& w, const char* name) {
        return w.findChild<QLineEdit*>(QString::fromLatin1(name));
    }

private slots:
    void startingOnAHeldDatabaseReadsItAndRefusesEveryChange() {
        FreshSession session;
        ScriptedDialogs dialogs;
        const std::string db = session.filePath("people2.dat");
        writePeople(db, {"Moss", "Lee", "Kent"});
        const File other = heldElsewhere(db);
        const QByteArray before = session.read("people2.dat");

        MainWindow w;
        QVERIFY(activate(&w));
        QCOMPARE(dialogs.messages(), QStringList{inUseNotice(session.path("people2.dat"))});
        QCOMPARE(w.findChild<QLabel*>("Label16")->text().trimmed(), QStringLiteral("3"));
        click(&w, "cmdFront2");  // browsing reads on
        QCOMPARE(box(w, "txtLastName")->text().trimmed(), QStringLiteral("Lee"));

        struct Command {
            const char* name;
            std::function<void()> press;
        };
        const Command commands[] = {
            {"Save Single",
             [&] {
                 box(w, "txtLastName")->setText("New");
                 click(&w, "cmdUpdate1");
             }},
            {"Multi-Save",
             [&] {
                 box(w, "txtLastName")->setText("New");
                 click(&w, "cmdUpdate2");
             }},
            {"Raffolo", [&] { click(&w, "cmdPick"); }},
            {"Delete", [&] { click(&w, "cmdDelete"); }},
            {"All Delete", [&] { click(&w, "cmdAllDelete"); }},
            {"Clear Omits", [&] { click(&w, "cmdClear"); }},
            {"Alphabetize", [&] { click(&w, "cmdSort"); }},
            {"Import",
             [&] {
                 session.write("in.txt", "\"Poe\"\r\n");
                 ImportExportWindow::open()->findChild<QPushButton*>("cmdImportData")->click();
                 ImportWindow* import = ImportExportWindow::importWindow();
                 activate(import);
                 import->findChild<QLineEdit*>("filename")->setText("in.txt");
                 import->findChild<QCheckBox*>("Check2")->setChecked(true);
                 click(import, "Command1");
                 import->close();
                 ImportExportWindow::chooser()->close();
             }},
        };
        for (const Command& command : commands) {
            dialogs.clear();
            dialogs.yesNoAnswers = {true};
            dialogs.inputAnswers = {QStringLiteral("1")};
            command.press();
            // Refused before any question, with the file named in full.
            QCOMPARE(dialogs.shown.size(), std::size_t{1});
            QVERIFY2(dialogs.messages() == QStringList{refusal(session.path("people2.dat"))},
                     command.name);
            QVERIFY2(session.read("people2.dat") == before, command.name);
        }
        QVERIFY(!QFile::exists(session.path("history.dat")));
    }

    void choosingAHeldDatabaseSaysSoAndChoosingItAgainLaterOwnsIt() {
        FreshSession session;
        ScriptedDialogs dialogs;
        const std::string club = session.filePath("club.dat");
        writePeople(club, {"Moss", "Lee"});
        MainWindow w;
        QVERIFY(activate(&w));
        QVERIFY(!lockable(session.filePath("people2.dat")));  // this copy owns the default
        std::optional<File> other = heldElsewhere(club);

        auto choose = [&] {
            QPointer<SourceWindow> source = new SourceWindow;
            activate(source);
            dialogs.clear();
            dialogs.fileAnswers = {session.path("club.dat")};
            click(source, "Command1");
            source->close();
            activate(&w);
        };
        choose();
        QCOMPARE(dialogs.messages(), QStringList{inUseNotice(session.path("club.dat"))});
        QVERIFY(lockable(session.filePath("people2.dat")));  // the previous one is let go
        dialogs.clear();
        click(&w, "cmdClear");
        QCOMPARE(dialogs.messages(), QStringList{refusal(session.path("club.dat"))});

        other.reset();  // the other copy ends
        choose();
        QCOMPARE(dialogs.messages(), QStringList{});
        dialogs.yesNoAnswers = {true};
        click(&w, "cmdDelete");
        QCOMPARE(dialogs.messages(), QStringList{"Record has been deleted!"});
        // The delete put a new file in place; this copy still owns it.
        QVERIFY(!lockable(club));
    }
};

QTEST_MAIN(SecondCopyTest)
#include "tst_secondcopy.moc"
