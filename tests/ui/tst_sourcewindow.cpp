// The database source window: its dialogs, the state it sets, its messages,
// and the main window's count on return.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "scripteddialogs.h"
#include "records/recordfile.h"
#include "testmain.h"
#include "ui/mainwindow.h"
#include "ui/session.h"
#include "ui/sourcewindow.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// Expected opening of every refusal to open a file as a database; the file's path and the reason
// follow after a blank line.
const QString kNotADatabase =
    QStringLiteral("This does not appear to be an active Raffolo 2.0 database!");
// Expected message after New, shown whether the chosen file was made or already existed.
const QString kCreated = QStringLiteral("This database source has been created!");

// Writes count numbered people, so the file holds exactly count whole records.
void writeCount(const std::string& path, int count) {
    writePeople(path, numberedPeople(count));
}

}  // namespace

class SourceWindowTest : public WindowTest {
    Q_OBJECT

private:
    // The main window and the source window over it.
    struct Fixture : MainWindowSession {
        // Made with new and tracked by QPointer because the window has WA_DeleteOnClose: closing
        // it deletes it and turns the pointer null.
        QPointer<SourceWindow> source = new SourceWindow;

        // Activates the main window first, then the source window over it; both must succeed for a
        // test to go on.
        bool open() { return activate(&window) && activate(source); }
        void press(const char* name) { click(source, name); }
        QString count() { return recordCount(window); }
        ~Fixture() {
            // Deletes only a source window still alive; one a test has closed is already gone and
            // must not be deleted twice.
            if (source) delete source.data();
        }
    };

private slots:
    void showsItsControlsByName() {
        Fixture f;
        QVERIFY(f.open());
        QCOMPARE(f.source->objectName(), QStringLiteral("frmSource"));
        QCOMPARE(f.source->windowTitle(), QStringLiteral("Select database source.."));
        QVERIFY(f.source->isWindow());
        QVERIFY(f.source->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(f.source->findChild<QLabel*>("Label1")->text().startsWith(
            QStringLiteral("You have the option to have multiple databases with Raffolo.")));
        // Pairs of object name and label; each button must also carry an accessible name.
        const char* buttons[][2] = {
            {"Command1", "&Database"}, {"Command2", "&New"}, {"Command3", "&Cancel"}};
        for (const auto& b : buttons) {
            auto* button = f.source->findChild<QPushButton*>(b[0]);
            QVERIFY2(button, b[0]);
            QCOMPARE(button->text(), QString::fromLatin1(b[1]));
            QVERIFY(!button->accessibleName().isEmpty());
        }
        QTest::keyClick(f.source, Qt::Key_Escape);
        // Escape closes the window, and deletion on close can be deferred, so the check polls
        // until the pointer turns null.
        QTRY_VERIFY(f.source.isNull());
    }

    void databaseOpensAFileAndTheMainWindowCountsIt() {
        Fixture f;
        writeCount(f.session.filePath("club.dat"), 3);
        QVERIFY(f.open());
        // The scripted file dialog answers with club.dat, which holds the three records written
        // above.
        f.dialogs.fileAnswers = {f.session.path("club.dat")};
        f.press("Command1");
        QCOMPARE(f.dialogs.shown.size(), std::size_t(1));
        QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("open"));
        QCOMPARE(f.dialogs.shown[0].text, QStringLiteral("Select source database file"));
        QCOMPARE(f.dialogs.shown[0].defaultText, QStringLiteral(".dat"));
        const AppState& state = appState();
        QCOMPARE(state.databasePath, f.session.filePath("club.dat"));
        // The folder is the path less its last 8 characters, the length of "club.dat", so it keeps
        // the trailing separator.
        QCOMPARE(
            state.databaseFolder,
            f.session.filePath("club.dat").substr(0, f.session.filePath("club.dat").size() - 8));
        QCOMPARE(state.databaseFileName, std::string("club.dat"));
        // Record 1 becomes current because the file holds records; an empty file gives 0.
        QCOMPARE(state.currentRecord, 1);
        // Choosing a database leaves the source window open; only the main window, once activated
        // again, shows the new count.
        QVERIFY(f.source->isVisible());
        QVERIFY(activate(&f.window));
        QCOMPARE(f.count(), QStringLiteral("3"));

        // A cancelled dialog changes nothing and says nothing.
        f.dialogs.clear();
        QVERIFY(activate(f.source));
        f.press("Command1");
        QCOMPARE(f.dialogs.messages(), QStringList());
        QCOMPARE(appState().databasePath, f.session.filePath("club.dat"));
    }

    void databaseCreatesAMissingFileAndCountsWholeRecordsOnly() {
        Fixture f;
        // 300 bytes is short of one whole record, so this file counts as holding none.
        f.session.write("short.dat", QByteArray(300, 'x'));
        QVERIFY(f.open());
        // Two answers, used in order: the first press gets missing.dat and creates it, the second
        // gets short.dat.
        f.dialogs.fileAnswers = {f.session.path("missing.dat"), f.session.path("short.dat")};
        f.press("Command1");
        QVERIFY(QFile::exists(f.session.path("missing.dat")));
        QCOMPARE(appState().currentRecord, 0);
        f.press("Command1");
        QCOMPARE(appState().currentRecord, 0);
        // Neither file draws a message: a file just created and a short one both open quietly.
        QVERIFY(f.dialogs.messages().isEmpty());
    }

    void aCancelledDialogKeepsTheDatabaseAndSaysNothing() {
        Fixture f;
        writeCount(f.session.filePath("people2.dat"), 2);
        writeCount(f.session.filePath("club.dat"), 3);
        QVERIFY(f.open());
        // Cancelled at their first use, before any choice.
        f.press("Command1");
        f.press("Command2");
        QCOMPARE(f.dialogs.messages(), QStringList());
        // The default database keeps its bare relative name, while a chosen one is stored with its
        // full path.
        QCOMPARE(appState().databasePath, std::string("people2.dat"));
        QCOMPARE(appState().currentRecord, 1);
        // Cancelled after a choice.
        f.dialogs.fileAnswers = {f.session.path("club.dat")};
        f.press("Command1");
        // With club.dat used up, this press and the next are cancelled after a choice was made.
        f.press("Command1");
        f.press("Command2");
        QCOMPARE(f.dialogs.messages(), QStringList());
        QCOMPARE(f.dialogs.shown.size(), std::size_t(5));  // five file dialogs, no message
        QCOMPARE(appState().databasePath, f.session.filePath("club.dat"));
        QVERIFY(activate(&f.window));
        QCOMPARE(f.count(), QStringLiteral("3"));
        // The title carries the file name alone, not its folder.
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Raffolo 2.60 - club.dat"));
    }

    void theMainWindowNamesTheChosenDatabase() {
        Fixture f;
        QVERIFY(f.open());
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Raffolo 2.60 - people2.dat"));
        // A folder name with a space, so the tooltip and description must carry the path unbroken.
        QDir(f.session.path(QString())).mkdir(QStringLiteral("club folder"));
        const QString club = f.session.path(QStringLiteral("club folder/club.dat"));
        writeCount(club.toStdString(), 4);
        f.dialogs.fileAnswers = {club};
        f.press("Command1");
        QVERIFY(activate(&f.window));
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Raffolo 2.60 - club.dat"));
        // The full path where the desktop shows one.
        const QString full = QDir::toNativeSeparators(QFileInfo(club).absoluteFilePath());
        QCOMPARE(f.window.findChild<QLabel*>("Label16")->toolTip(), full);
        QVERIFY2(f.window.accessibleDescription().contains(full),
                 qPrintable(f.window.accessibleDescription()));
    }

    void failedOpenKeepsThePreviousDatabase() {
        Fixture f;
        writeCount(f.session.filePath("people2.dat"), 2);
        QVERIFY(f.open());
        // A path under folders that do not exist, so opening it fails.
        f.dialogs.fileAnswers = {f.session.path("no/such/club.dat")};
        f.press("Command1");
        // The message, then the file named and why it could not be opened.
        QCOMPARE(f.dialogs.messages().size(), 1);
        const QString shown = f.dialogs.messages().constFirst();
        QVERIFY2(shown.startsWith(kNotADatabase + QStringLiteral("\n\n")), qPrintable(shown));
        QVERIFY2(shown.contains(QDir::toNativeSeparators(f.session.path("no/such/club.dat"))),
                 qPrintable(shown));
        // The default database and its current record survive the failure.
        QCOMPARE(appState().databasePath, std::string("people2.dat"));
        QCOMPARE(appState().currentRecord, 1);
    }

    void newKeepsAnExistingFileAndAlwaysSaysCreated() {
        Fixture f;
        writeCount(f.session.filePath("five.dat"), 5);
        QVERIFY(f.open());
        f.dialogs.fileAnswers = {f.session.path("five.dat"), f.session.path("fresh.dat")};
        f.press("Command2");
        QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("save"));
        QCOMPARE(f.dialogs.shown[0].text,
                 QStringLiteral("Select a filename for a new source database.."));
        // The save dialog suggests "dat" where the open dialog suggested ".dat".
        QCOMPARE(f.dialogs.shown[0].defaultText, QStringLiteral("dat"));
        QCOMPARE(f.dialogs.messages(), QStringList{kCreated});
        // The existing file is kept as it was: five records of 520 bytes each, as this size check
        // counts them, with record 1 current.
        QCOMPARE(f.session.read("five.dat").size(), 5 * 520);
        QCOMPARE(appState().currentRecord, 1);

        f.press("Command2");
        QCOMPARE(f.dialogs.messages(), (QStringList{kCreated, kCreated}));
        QVERIFY(QFile::exists(f.session.path("fresh.dat")));
        // fresh.dat did not exist, so New made it empty and no record is current.
        QCOMPARE(appState().currentRecord, 0);
        QCOMPARE(appState().databaseFileName, std::string("fresh.dat"));
        QVERIFY(activate(&f.window));
        QCOMPARE(f.count(), QStringLiteral("0"));
    }

    void failedNewSaysSoAndKeepsThePreviousDatabase() {
        Fixture f;
        writeCount(f.session.filePath("people2.dat"), 2);
        QVERIFY(f.open());
        f.press("Command2");  // cancelled before any choice: nothing to say
        QCOMPARE(f.dialogs.messages(), QStringList());
        // A new file under folders that do not exist cannot be made.
        f.dialogs.fileAnswers = {f.session.path("no/such/new.dat")};
        f.press("Command2");
        const QStringList shown = f.dialogs.messages();
        QCOMPARE(shown.size(), 1);
        for (const QString& text : shown) {
            QVERIFY2(text.startsWith(QStringLiteral("No database source was created.")),
                     qPrintable(text));
            // The database still in use, named by its full path.
            const QString current = QDir::toNativeSeparators(
                QFileInfo(f.session.path(QStringLiteral("people2.dat"))).absoluteFilePath());
            QVERIFY2(text.contains(QLatin1Char('"') + current + QStringLiteral("\" stays current")),
                     qPrintable(text));
        }
        // The message also names the file that could not be made.
        QVERIFY(shown[0].contains(QStringLiteral("new.dat")));
        QCOMPARE(appState().databasePath, std::string("people2.dat"));
        QCOMPARE(appState().currentRecord, 1);
    }

    // The history, the reports, the draw log, a draw's key and the
    // temporary files are refused as the database, naming the file and why,
    // and the database stays as it was; so is a draw log under another name.
    // Printing the listing afterwards then writes the listing, not over it.
    void theProgramsOwnFilesAreNoDatabase() {
        Fixture f;
        writeCount(f.session.filePath("people2.dat"), 3);
        f.session.write("listing.txt", "old listing");
        f.session.write("results.txt", "old results");
        f.session.write("history.dat", QByteArray(106, 'h'));
        // The same draw log is written both as draws.log and as event.dat, so the refusal cannot
        // rest on the file name alone.
        const QByteArray log = "draw 1 begin\npeople 3\ndraws-begun 1\nchain " +
                               QByteArray(64, 'a') + "\n";
        f.session.write("draws.log", log);
        f.session.write("event.dat", log);
        f.session.write("seal-0123456789abcdef.key", "Raffolo sealed draw seed\n" +
                                                         QByteArray(64, '0') + "\n");
        const QByteArray people = f.session.read("people2.dat");
        QVERIFY(f.open());
        // temp2.dat, tempdb.dat and out.csv.4242.tmp are never written here, yet they are refused
        // as well, where an absent name such as missing.dat would be created.
        for (const char* name : {"listing.txt", "results.txt", "history.dat", "temp2.dat",
                                 "tempdb.dat", "out.csv.4242.tmp", "draws.log", "event.dat",
                                 "seal-0123456789abcdef.key"}) {
            const QString path = f.session.path(QString::fromLatin1(name));
            f.dialogs.clear();
            f.dialogs.fileAnswers = {path};
            f.press("Command1");
            QCOMPARE(f.dialogs.messages().size(), 1);
            const QString shown = f.dialogs.messages().constFirst();
            QVERIFY2(shown.startsWith(kNotADatabase + QStringLiteral("\n\n")), qPrintable(shown));
            QVERIFY2(shown.contains(QDir::toNativeSeparators(path)), qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("so it cannot serve as a database")),
                     qPrintable(shown));
            QCOMPARE(appState().databasePath, std::string("people2.dat"));

            // The same file offered to New is refused too, with its own opening words but the same
            // reason.
            f.dialogs.clear();
            f.dialogs.fileAnswers = {path};
            f.press("Command2");
            QCOMPARE(f.dialogs.messages().size(), 1);
            const QString refused = f.dialogs.messages().constFirst();
            QVERIFY2(refused.startsWith(QStringLiteral("No database source was created.")),
                     qPrintable(refused));
            QVERIFY2(refused.contains(QStringLiteral("so it cannot serve as a database")),
                     qPrintable(refused));
            QCOMPARE(appState().databasePath, std::string("people2.dat"));
        }
        // Neither Database nor New wrote over any of the files offered.
        QCOMPARE(f.session.read("results.txt"), QByteArray("old results"));
        QCOMPARE(f.session.read("history.dat"), QByteArray(106, 'h'));
        QCOMPARE(f.session.read("draws.log"), log);
        QCOMPARE(f.session.read("event.dat"), log);
        // New did not create the absent temporary file.
        QVERIFY(!QFile::exists(f.session.path("temp2.dat")));

        QVERIFY(activate(&f.window));
        click(f.window, "cmdList");
        QVERIFY(f.session.read("listing.txt").startsWith("Raffolo 2.00 Complete Database Listing"));
        // Printing the listing leaves the database's bytes untouched.
        QCOMPARE(f.session.read("people2.dat"), people);
    }
};

RAFFOLO_TEST_MAIN(SourceWindowTest)
#include "tst_sourcewindow.moc"
