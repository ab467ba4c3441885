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
#include "files/file.h"
#include "records/recordfile.h"
#include "ui/importexportwindow.h"
#include "ui/importwindow.h"
#include "ui/mainwindow.h"
#include "ui/session.h"
#include "ui/sourcewindow.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// People of these last names, all omitted.
void writeOmitted(const std::string& path, std::initializer_list<const char*> lastNames) {
    // Builds one record per last name, in the order given, each with its Omit field set to "Y";
    // {"Moss", "Lee", "Kent"} gives three records with Moss first and Kent last.
    std::vector<PersonRecord> people;
    for (const char* name : lastNames) {
        PersonRecord p;
        p.setField(PersonField::LastName, name);
        p.setField(PersonField::Omit, "Y");
        people.push_back(p);
    }
    writePeople(path, people);
}

// The lock another copy of the program would hold on `path`.
File heldElsewhere(const std::string& path) {
    // Opens a read-write handle of its own rather than sharing the window's, so the exclusive lock
    // conflicts with the window's lock. qFatal stops the whole run if the lock cannot be had,
    // because every check after it assumes that conflict.
    File other = systemFiles().open(path, File::Mode::ReadWrite);
    if (!other.tryLock(File::LockKind::Exclusive)) qFatal("could not stand in for the other copy");
    return other;
}

bool lockable(const std::string& path) {
    File probe = systemFiles().open(path, File::Mode::ReadWrite);
    return probe.tryLock(File::LockKind::Exclusive);
}

// The notice expected word for word when a held database becomes current, naming it by the full
// path the window uses.
QString inUseNotice(const QString& path) {
    return QStringLiteral(
               "The database \"%1\" is in use by another copy of Raffolo.\n\nThis copy opens it "
               "read-only: you can browse, locate, export and print, but not change it.")
        .arg(path);
}

// The message expected for any change tried on a held database; it names the file in full and
// tells how to get the right to change it back.
QString refusal(const QString& path) {
    return QStringLiteral(
               "Could not change the file \"%1\".\n\nIt is in use by another copy of Raffolo, "
               "so this copy can only read it. To change it here, close the other copy and "
               "choose the database again.")
        .arg(path);
}

}  // namespace

class SecondCopyTest : public WindowTest {
    Q_OBJECT

private slots:
    void startingOnAHeldDatabaseReadsItAndRefusesEveryChange() {
        MainWindowSession f;
        const std::string db = f.session.filePath("people2.dat");
        writeOmitted(db, {"Moss", "Lee", "Kent"});
        // Taken after the file is written and before the window is activated, so the window finds
        // the file already held when it opens it.
        const File other = heldElsewhere(db);
        // The bytes as written, compared after every command to show that none of them touched the
        // file.
        const QByteArray before = f.session.read("people2.dat");
        QVERIFY(activate(&f.window));
        QCOMPARE(f.dialogs.messages(), QStringList{inUseNotice(f.session.path("people2.dat"))});
        // Label16 reads 3, one per person written, so the held file is still read in full.
        QCOMPARE(f.window.findChild<QLabel*>("Label16")->text().trimmed(), QStringLiteral("3"));
        click(&f.window, "cmdFront2");  // browsing reads on
        QCOMPARE(box(f.window, "txtLastName")->text().trimmed(), QStringLiteral("Lee"));

        struct Command {
            const char* name;
            std::function<void()> press;
        };
        // Each entry presses one control that would change the database; Import goes through the
        // import-export and import windows with a one-line file, ticking Check2 before pressing
        // Command1.
        const Command commands[] = {
            {"Save Single",
             [&] {
                 box(f.window, "txtLastName")->setText("New");
                 click(&f.window, "cmdUpdate1");
             }},
            {"Multi-Save",
             [&] {
                 box(f.window, "txtLastName")->setText("New");
                 click(&f.window, "cmdUpdate2");
             }},
            {"Raffolo", [&] { click(&f.window, "cmdPick"); }},
            {"Delete", [&] { click(&f.window, "cmdDelete"); }},
            {"All Delete", [&] { click(&f.window, "cmdAllDelete"); }},
            {"Clear Omits", [&] { click(&f.window, "cmdClear"); }},
            {"Alphabetize", [&] { click(&f.window, "cmdSort"); }},
            {"Import",
             [&] {
                 f.session.write("in.txt", "\"Poe\"\r\n");
                 ImportExportWindow::open()->findChild<QPushButton*>("cmdImportData")->click();
                 ImportWindow* import = visibleWindow<ImportWindow>("frmImport1");
                 activate(import);
                 import->findChild<QLineEdit*>("filename")->setText("in.txt");
                 import->findChild<QCheckBox*>("Check2")->setChecked(true);
                 click(import, "Command1");
                 import->close();
                 visibleWindow<ImportExportWindow>("frmImportExport")->close();
             }},
        };
        for (const Command& command : commands) {
            f.dialogs.clear();
            // Every question a command could ask is primed with an answer that goes ahead, so a
            // command that got past the refusal would change the file and fail the byte comparison
            // instead of waiting for input.
            f.dialogs.yesNoAnswers = {true};
            f.dialogs.inputAnswers = {QStringLiteral("1")};
            command.press();
            // Refused before any question, with the file named in full.
            QCOMPARE(f.dialogs.shown.size(), std::size_t{1});
            QVERIFY2(f.dialogs.messages() == QStringList{refusal(f.session.path("people2.dat"))},
                     command.name);
            QVERIFY2(f.session.read("people2.dat") == before, command.name);
        }
        // No command got far enough to create the history file.
        QVERIFY(!QFile::exists(f.session.path("history.dat")));
    }

    void choosingAHeldDatabaseSaysSoAndChoosingItAgainLaterOwnsIt() {
        MainWindowSession f;
        const std::string club = f.session.filePath("club.dat");
        writeOmitted(club, {"Moss", "Lee"});
        QVERIFY(activate(&f.window));
        QVERIFY(!lockable(f.session.filePath("people2.dat")));  // this copy owns the default
        std::optional<File> other = heldElsewhere(club);

        auto choose = [&] {
            // Tracked by QPointer because the source window can be deleted once closed; a new one
            // is made for each choice.
            QPointer<SourceWindow> source = new SourceWindow;
            activate(source);
            f.dialogs.clear();
            f.dialogs.fileAnswers = {f.session.path("club.dat")};
            click(source, "Command1");
            source->close();
            activate(&f.window);
        };
        choose();
        QCOMPARE(f.dialogs.messages(), QStringList{inUseNotice(f.session.path("club.dat"))});
        QVERIFY(lockable(f.session.filePath("people2.dat")));  // the previous one is let go
        f.dialogs.clear();
        click(&f.window, "cmdClear");
        // The refusal names club.dat, the newly chosen database, not the default one.
        QCOMPARE(f.dialogs.messages(), QStringList{refusal(f.session.path("club.dat"))});

        other.reset();  // the other copy ends
        choose();
        // With the lock free, choosing the same file again shows no notice and this copy takes the
        // file over.
        QCOMPARE(f.dialogs.messages(), QStringList{});
        click(&f.window, "cmdBack1");
        // Yes answers the delete question, so the delete goes through and reports success.
        f.dialogs.yesNoAnswers = {true};
        click(&f.window, "cmdDelete");
        QCOMPARE(f.dialogs.messages(), QStringList{"Record has been deleted!"});
        // The delete put a new file in place; this copy still owns it.
        QVERIFY(!lockable(club));
    }
};

QTEST_MAIN(SecondCopyTest)
#include "tst_secondcopy.moc"
