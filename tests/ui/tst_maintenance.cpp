// The main window's maintenance commands: Delete, All Delete, Clear Omits,
// Alphabetize, and the Edit and Database buttons.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QMessageBox>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "scripteddialogs.h"
#include "text/fixedtext.h"
#include "records/recordfile.h"
#include "testmain.h"
#include "ui/activationtracker.h"
#include "ui/mainwindow.h"
#include "ui/session.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// Open handles of this process on files that no longer have a name.
int handlesOnRemovedFiles() {
    // Each entry under /proc/self/fd is a link to what that descriptor has open, and Linux appends
    // " (deleted)" to the target of a file whose name was removed; where /proc/self/fd cannot be
    // listed, the list is empty and the count is 0.
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System))
        if (QFile::symLinkTarget(fds.filePath(fd)).endsWith(QLatin1String(" (deleted)"))) ++count;
    return count;
}

// Last name and code are both `last`, so the Delete question for person("C") reads "Code: C\nName:
// C"; the Omit mark defaults to "N".
PersonRecord person(const char* last, const char* omit = "N") {
    PersonRecord p;
    p.setField(PersonField::LastName, last);
    p.setField(PersonField::Code, last);
    p.setField(PersonField::Omit, omit);
    return p;
}

// The trimmed last names of the records of `path`, in file order.
QStringList namesIn(const std::string& path) {
    // Records are numbered from 1 up to wholeRecords(), and each last name is trimmed so
    // comparisons use only the name text.
    QStringList names;
    RecordFile file = openPeople(systemFiles(), path, File::Mode::Read);
    for (std::int64_t n = 1; n <= file.wholeRecords(); ++n)
        names << QString::fromLatin1(
            std::string(trimmed(readPerson(file, n).field(PersonField::LastName))));
    return names;
}

}  // namespace

class MaintenanceTest : public WindowTest {
    Q_OBJECT

private:
    // Trimmed text of the named box, so an empty box compares equal to QString().
    QString text(MainWindow& w, const char* name) { return box(w, name)->text().trimmed(); }
    // Full path of people2.dat in the session's folder; every command under test changes this
    // file.
    std::string db(const FreshSession& session) { return session.filePath("people2.dat"); }
    // Record n holds the nth letter, so after a command the remaining names show which record was
    // removed or moved.
    static std::vector<PersonRecord> fivePeople() {
        return {person("A"), person("B"), person("C"), person("D"), person("E")};
    }

private slots:
    void deleteAnsweredNoChangesNothing() {
        MainWindowSession f;
        QVERIFY(f.openOn(fivePeople()));
        // Two presses of cmdFront2 from start-up leave record 3, C, current and shown, as the
        // checks below confirm.
        click(f.window, "cmdFront2");
        click(f.window, "cmdFront2");
        const QByteArray before = f.session.read("people2.dat");
        click(f.window, "cmdDelete");  // no answer queued: No, the default
        // Exactly one dialog, the question; a No answer must not be followed by any message.
        QCOMPARE(f.dialogs.shown.size(), std::size_t(1));
        QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("question"));
        QCOMPARE(f.dialogs.shown[0].text,
                 QStringLiteral("Are you sure about this?\n\nCode: C\nName: C"));
        QCOMPARE(f.dialogs.shown[0].caption, QStringLiteral("DELETE!!!!"));
        QCOMPARE(f.dialogs.shown[0].icon, Dialogs::Icon::Question);
        // Byte-for-byte equal, so No leaves every record, not just the record count, untouched.
        QCOMPARE(f.session.read("people2.dat"), before);
        QCOMPARE(appState().currentRecord, 3);
        QCOMPARE(text(f.window, "txtLastName"), QStringLiteral("C"));
    }

    void deleteYesRemovesTheCurrentRecord() {
        MainWindowSession f;
        QVERIFY(f.openOn(fivePeople()));
        click(f.window, "cmdFront2");
        click(f.window, "cmdFront2");
        // One Yes answer is queued for the single question Delete asks.
        f.dialogs.yesNoAnswers = {true};
        click(f.window, "cmdDelete");
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Record has been deleted!")});
        // Only C is gone and the others keep their order.
        QCOMPARE(namesIn(db(f.session)), (QStringList{"A", "B", "D", "E"}));
        QCOMPARE(recordCount(f.window), QStringLiteral("4"));
        // Record 3 stays current and is now D, but the boxes are emptied, with Omit back to N, so
        // D is not shown until the user browses to it.
        QCOMPARE(appState().currentRecord, 3);
        QCOMPARE(text(f.window, "txtLastName"), QString());
        QCOMPARE(text(f.window, "txtOmit"), QStringLiteral("N"));
        // The command leaves no temp2.dat behind in the session folder.
        QVERIFY(!QFile::exists(f.session.path("temp2.dat")));

        // The last and then the only record.
        click(f.window, "cmdFront1");
        // cmdFront1 has shown E, record 4 of the four left; deleting it leaves 3 records with
        // current 4, one past the end, and ">" from there shows D.
        f.dialogs.yesNoAnswers = {true};
        click(f.window, "cmdDelete");
        QCOMPARE(namesIn(db(f.session)), (QStringList{"A", "B", "D"}));
        QCOMPARE(appState().currentRecord, 4);
        click(f.window, "cmdFront2");
        QCOMPARE(text(f.window, "txtLastName"), QStringLiteral("D"));
    }

    void deleteOfTheOnlyRecordLeavesNoCurrentRecord() {
        MainWindowSession f;
        // A single record, so Delete must leave an empty database.
        QVERIFY(f.openOn({person("Solo")}));
        click(f.window, "cmdFront1");
        f.dialogs.yesNoAnswers = {true};
        click(f.window, "cmdDelete");
        // The file still exists with zero bytes, the count reads 0 and the current record is 0.
        QCOMPARE(f.session.read("people2.dat").size(), 0);
        QCOMPARE(recordCount(f.window), QStringLiteral("0"));
        QCOMPARE(appState().currentRecord, 0);
        f.dialogs.clear();
        // With current record 0 the command returns before asking anything.
        click(f.window, "cmdDelete");  // nothing to delete: no question at all
        QVERIFY(f.dialogs.shown.empty());
    }

    void deleteRemovesOnlyThePersonTheBoxesShow() {
        MainWindowSession f;
        QVERIFY(f.openOn(fivePeople()));
        // Five records kept as bytes, so each refusal can be checked to leave the file exactly as
        // it was.
        const QByteArray five = f.session.read("people2.dat");
        const QString refusal = QStringLiteral(
            "There is no current record to delete. Nothing was deleted; choose a person with the "
            "browsing buttons or Edit first.");
        // Each press clears earlier dialogs and queues Yes, so if a refusal case asked a question
        // by mistake, the Yes would go through and the file checks below would fail.
        const auto pressDelete = [&] {
            f.dialogs.clear();
            f.dialogs.yesNoAnswers = {true};
            click(f.window, "cmdDelete");
        };
        // After start-up the boxes are empty while record 1 is current.
        QCOMPARE(appState().currentRecord, 1);
        // Record 1 is current but its boxes are empty, so Delete refuses instead of deleting a
        // record the user has not seen.
        pressDelete();
        QCOMPARE(f.dialogs.messages(), QStringList{refusal});
        QCOMPARE(f.session.read("people2.dat"), five);

        // Shown, then deleted; the record that follows is current but unseen.
        click(f.window, "cmdFront2");
        click(f.window, "cmdFront2");
        pressDelete();
        // The question names C, the record that was shown, and Yes removes it.
        QCOMPARE(f.dialogs.shown.at(0).text,
                 QStringLiteral("Are you sure about this?\n\nCode: C\nName: C"));
        QCOMPARE(namesIn(db(f.session)), (QStringList{"A", "B", "D", "E"}));
        // D is now current but unseen, so a second press is refused.
        pressDelete();
        QCOMPARE(f.dialogs.messages(), QStringList{refusal});
        QCOMPARE(namesIn(db(f.session)), (QStringList{"A", "B", "D", "E"}));

        // Coming back from another window empties the boxes again.
        click(f.window, "cmdBack1");
        // A second top-level widget is registered with the tracker through a callback that does
        // nothing; switching to it and back re-activates the main window.
        QWidget other;
        ActivationTracker::instance().track(&other, [] {});
        QVERIFY(activate(&other));
        QVERIFY(activate(&f.window));
        // B was shown by cmdBack1, but the re-activation emptied the boxes, so Delete refuses
        // again and B stays.
        pressDelete();
        QCOMPARE(f.dialogs.messages(), QStringList{refusal});
        QCOMPARE(namesIn(db(f.session)), (QStringList{"A", "B", "D", "E"}));
    }

    void allDeleteAsksAndEmptiesTheDatabase() {
        MainWindowSession f;
        QVERIFY(f.openOn(fivePeople()));
        // With no answer queued, the question gets No, the default, and all five records remain.
        click(f.window, "cmdAllDelete");
        QCOMPARE(f.dialogs.shown.at(0).text,
                 QStringLiteral("This will DELETE the entire database? Are you sure?"));
        QCOMPARE(f.dialogs.shown.at(0).caption, QStringLiteral("DELETE ENTIRE DATABASE!!!"));
        // The question uses the Critical icon, unlike the Question icon of single Delete.
        QCOMPARE(f.dialogs.shown.at(0).icon, Dialogs::Icon::Critical);
        QCOMPARE(namesIn(db(f.session)).size(), 5);

        f.dialogs.clear();
        // Two Yes answers are queued for this press.
        f.dialogs.yesNoAnswers = {true, true};
        click(f.window, "cmdAllDelete");
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Database has been deleted!")});
        // The database file is kept but truncated to zero bytes, and the count and current record
        // both drop to 0.
        QVERIFY(QFile::exists(f.session.path("people2.dat")));
        QCOMPARE(f.session.read("people2.dat").size(), 0);
        QCOMPARE(recordCount(f.window), QStringLiteral("0"));
        QCOMPARE(appState().currentRecord, 0);
        click(f.window, "cmdAllDelete");  // an empty database still asks and says so
        QCOMPARE(f.dialogs.messages().size(), 2);
    }

    void clearOmitsSetsEveryMarkToN() {
        MainWindowSession f;
        // The marks Y, N and X are all set to N, including X, which is neither Y nor N.
        QVERIFY(f.openOn({person("A", "Y"), person("B", "N"), person("C", "X")}));
        click(f.window, "cmdFront1");
        // The Omit box is set to Y before the command, to show that the command rewrites the file
        // but not the boxes.
        f.window.findChild<QLineEdit*>("txtOmit")->setText(QStringLiteral("Y"));
        f.dialogs.yesNoAnswers = {true};
        click(f.window, "cmdClear");
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Omits have been set to 'No'.")});
        const QByteArray bytes = f.session.read("people2.dat");
        // Each record is 520 bytes with its Omit mark in the last byte, so record i's mark is at i
        // * 520 + 519; for the third record that is 2 * 520 + 519 = 1559.
        for (int i = 0; i < 3; ++i) QCOMPARE(bytes.at(i * 520 + 519), 'N');
        QCOMPARE(text(f.window, "txtOmit"), QStringLiteral("Y"));  // the boxes stay as they were
        // cmdFront1 made record 3, the last of three, current, and clearing omits does not move
        // it.
        QCOMPARE(appState().currentRecord, 3);
    }

    void clearOmitsAsksFirstNamingTheMarksAndTheDatabase() {
        MainWindowSession f;
        // Only A and C carry Y, so the question counts 2 people; D's X is not counted.
        QVERIFY(f.openOn({person("A", "Y"), person("B", "N"), person("C", "Y"), person("D", "X")}));
        const QByteArray before = f.session.read("people2.dat");
        // Alt+C, as a user coming from a window where it is Cancel presses it.
        QTest::keyClick(&f.window, Qt::Key_C, Qt::AltModifier);
        // QTRY_COMPARE waits because the Alt+C shortcut reaches cmdClear through the event loop,
        // not within keyClick.
        QTRY_COMPARE(f.dialogs.shown.size(), std::size_t{1});
        const ScriptedDialogs::Shown& question = f.dialogs.shown.front();
        QCOMPARE(question.kind, QStringLiteral("question"));
        QCOMPARE(question.caption, QStringLiteral("Clear Omits"));
        QVERIFY2(question.text.contains(QStringLiteral("2 people are marked Omit")),
                 qPrintable(question.text));
        // The question names the database by its full path with native separators.
        QVERIFY2(question.text.contains(QDir::toNativeSeparators(f.session.path("people2.dat"))),
                 qPrintable(question.text));
        QCOMPARE(f.session.read("people2.dat"), before);  // No, the default, keeps every mark

        f.dialogs.clear();
        f.dialogs.yesNoAnswers = {true};
        QTest::keyClick(&f.window, Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(f.dialogs.messages(),
                     QStringList{QStringLiteral("Omits have been set to 'No'.")});
        const QByteArray after = f.session.read("people2.dat");
        // Yes sets all four marks, D's X included, to N.
        for (int i = 0; i < 4; ++i) QCOMPARE(after.at(i * 520 + 519), 'N');
    }

    // Both keys must answer No: Escape cancels the box, and Enter presses its default button,
    // which is No.
    void clearOmitsRealQuestionKeepsTheMarksOnEscapeAndEnter_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Enter, No being the default") << int(Qt::Key_Return);
    }

    void clearOmitsRealQuestionKeepsTheMarksOnEscapeAndEnter() {
        QFETCH(int, key);
        MainWindowSession f;
        QVERIFY(f.openOn({person("A", "Y"), person("B", "Y")}));
        const QByteArray before = f.session.read("people2.dat");
        // With no scripted dialogs installed, the program shows real QMessageBox windows; the
        // scope guard reinstates the scripted ones even when a check below returns early.
        setDialogs(nullptr);  // the program's own message boxes
        const auto restore = qScopeGuard([&f] { setDialogs(&f.dialogs); });
        // The box runs its own event loop: a timer answers it once it shows.
        QString asked;
        QTimer answer;
        answer.setInterval(20);
        // The timer fires every 20 ms inside the box's modal loop; it waits until the active modal
        // widget is a QMessageBox, then stops, keeps the question text and sends the row's key to
        // it.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            answer.stop();
            asked = box->text();
            QTest::keyClick(box, static_cast<Qt::Key>(key));
        });
        answer.start();
        QTest::keyClick(&f.window, Qt::Key_C, Qt::AltModifier);
        // `asked` stays empty until the timer has answered the box, so this waits for the question
        // to be shown and answered.
        QTRY_VERIFY(!asked.isEmpty());
        // The extra 50 ms lets the command finish after the box closes, before the file is read.
        QTest::qWait(50);
        QVERIFY2(asked.contains(QStringLiteral("2 people are marked Omit")), qPrintable(asked));
        QCOMPARE(f.session.read("people2.dat"), before);
    }

    void clearOmitsWithoutRecordsSaysSo() {
        // No records are written, so the database is empty when Clear Omits runs.
        MainWindowSession f;
        QVERIFY(activate(&f.window));
        click(f.window, "cmdClear");
        QCOMPARE(f.dialogs.messages(),
                 QStringList{QStringLiteral("There are no records in the database.")});
    }

    void alphabetizeSortsAndReports() {
        MainWindowSession f;
        // Mixed case is used on purpose: the expected order below, "Brown", "Smith", "adams", is
        // byte order, where every capital comes before every lowercase letter.
        QVERIFY(f.openOn({person("Smith"), person("adams"), person("Brown")}));
        click(f.window, "cmdSort");
        QCOMPARE(f.dialogs.messages(),
                 QStringList{QStringLiteral("Database has been alphabetized!")});
        QCOMPARE(namesIn(db(f.session)), (QStringList{"Brown", "Smith", "adams"}));
        // After sorting, the app state holds people2.dat as an absolute path in the current
        // directory.
        QCOMPARE(appState().databasePath,
                 QDir::current().absoluteFilePath("people2.dat").toStdString());
        // One press of cmdFront2 shows Smith, the second name in sorted order.
        click(f.window, "cmdFront2");
        QCOMPARE(text(f.window, "txtLastName"), QStringLiteral("Smith"));
    }

    // Delete and Alphabetize replace the whole file: the replaced one is let
    // go (on a worker thread), and the closing message has the usual cursor.
    void replacingCommandsLetGoOfTheReplacedFile() {
        for (const char* command : {"cmdDelete", "cmdSort"}) {
            MainWindowSession f;
            QVERIFY(f.openOn(fivePeople()));
            // Deleted-but-open files are counted before the command, so only handles the command
            // leaves open would change the count.
            const int before = handlesOnRemovedFiles();
            bool busyAtMessage = true;
            // The hook notes whether an override cursor is still set when the closing message
            // appears; it starts true, so a run that shows no dialog also fails the check below.
            f.dialogs.onShown = [&](const ScriptedDialogs::Shown&) {
                busyAtMessage = QApplication::overrideCursor() != nullptr;
            };
            f.dialogs.yesNoAnswers = {true};
            click(f.window, command);
            QCOMPARE(f.dialogs.messages().size(), 1);
            QVERIFY2(!busyAtMessage, command);
            QVERIFY(!QApplication::overrideCursor());
            // Waits up to 10 seconds for the global pool's worker threads, so the replaced file
            // has been let go before handles are counted again.
            QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
            QCOMPARE(handlesOnRemovedFiles(), before);
        }
    }

    void alphabetizeWithoutRecordsGivesBothMessages() {
        MainWindowSession f;
        // A leftover temporary file exists before the command, and the command must remove it even
        // with no records to sort.
        f.session.write("tempdb.dat", "leftover");
        QVERIFY(activate(&f.window));
        click(f.window, "cmdSort");
        // With no records, both the warning and the success message are shown, in that order.
        QCOMPARE(f.dialogs.messages(),
                 (QStringList{QStringLiteral("There are not any records in database."),
                              QStringLiteral("Database has been alphabetized!")}));
        QVERIFY(!QFile::exists(f.session.path("tempdb.dat")));
    }

    void alphabetizeFailureIsReportedAndChangesNothing() {
        MainWindowSession f;
        writePeople(db(f.session), {person("Smith"), person("adams"), person("Brown")});
        // A folder with that name makes creating the temporary file fail.
        QVERIFY(QDir(f.session.path(".")).mkdir("tempdb.dat"));  // the temporary cannot be made
        QVERIFY(activate(&f.window));
        const QByteArray before = f.session.read("people2.dat");
        click(f.window, "cmdSort");
        QCOMPARE(f.dialogs.messages().size(), 1);
        // The failure message starts with a fixed sentence and names the temporary file that could
        // not be made.
        const QString shown = f.dialogs.messages().first();
        QVERIFY2(shown.startsWith(QStringLiteral("The database could not be alphabetized.")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("tempdb.dat")), qPrintable(shown));
        // The database is byte-for-byte unchanged after the failed sort.
        QCOMPARE(f.session.read("people2.dat"), before);
    }

    void editOpensTheLocateWindowOnlyWithRecords() {
        MainWindowSession f;
        QVERIFY(activate(&f.window));
        // With an empty database, Edit opens no frmSearch window.
        click(f.window, "cmdEdit");
        QVERIFY(!visibleWindow("frmSearch"));

        // One record is written and made current directly through the app state, without browsing.
        writePeople(db(f.session), {person("A")});
        appState().currentRecord = 1;
        click(f.window, "cmdEdit");
        QWidget* search = visibleWindow("frmSearch");
        QVERIFY(search);
        click(f.window, "cmdEdit");  // brings the same window forward
        // Every visible top-level widget named frmSearch is counted; exactly one must exist after
        // the second press.
        int open = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("frmSearch") && t->isVisible()) ++open;
        QCOMPARE(open, 1);
        // The search window is closed before the test ends.
        search->close();
    }

    void deleteAgainPastTheEndSaysThereIsNothingToDelete() {
        MainWindowSession f;
        QVERIFY(f.openOn(fivePeople()));
        click(f.window, "cmdFront1");
        f.dialogs.yesNoAnswers = {true};
        click(f.window, "cmdDelete");
        // Deleting E, the last of five, leaves 4 records with current record 5.
        QCOMPARE(appState().currentRecord, 5);  // one past the new last record
        const QByteArray four = f.session.read("people2.dat");

        // Stale boxes, count and focus, as another command could leave them.
        f.window.findChild<QLineEdit*>("txtLastName")->setText(QStringLiteral("Stale"));
        f.window.findChild<QLabel*>("Label16")->setText(QStringLiteral("99"));
        f.window.findChild<QLineEdit*>("txtCity")->setFocus();
        f.dialogs.clear();
        f.dialogs.yesNoAnswers = {true};
        click(f.window, "cmdDelete");

        // The file keeps its four records, and no question comes before the refusal.
        QCOMPARE(f.session.read("people2.dat"), four);
        QCOMPARE(f.dialogs.shown.size(), std::size_t(1));  // no question first
        QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("message"));
        QVERIFY2(f.dialogs.shown[0].text.startsWith(
                     QStringLiteral("There is no current record to delete.")),
                 qPrintable(f.dialogs.shown[0].text));
        // The count label is rewritten from the file, so the stale "99" becomes 4.
        QCOMPARE(recordCount(f.window), QStringLiteral("4"));
        // The stale name is cleared, Omit goes back to N and focus moves to cmdNew.
        QCOMPARE(text(f.window, "txtLastName"), QString());
        QCOMPARE(text(f.window, "txtOmit"), QStringLiteral("N"));
        QCOMPARE(QApplication::focusWidget(), f.window.findChild<QPushButton*>("cmdNew"));
        // The current record stays one past the end, 5.
        QCOMPARE(appState().currentRecord, 5);
        click(f.window, "cmdFront2");  // ">" still reaches the last record
        QCOMPARE(text(f.window, "txtLastName"), QStringLiteral("D"));
    }

    void aFailureAfterTheChangeFinishesTheCommand_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("done");
        QTest::addColumn<bool>("clearsTheBoxes");
        // Each row gives the button, the message of a clean run and whether that run leaves the
        // name box empty.
        QTest::newRow("Delete") << "cmdDelete"
                                << "Record has been deleted!" << true;
        QTest::newRow("All Delete") << "cmdAllDelete"
                                    << "Database has been deleted!" << true;
        QTest::newRow("Clear Omits") << "cmdClear"
                                     << "Omits have been set to 'No'." << false;
        QTest::newRow("Alphabetize") << "cmdSort"
                                     << "Database has been alphabetized!" << false;
        // Save Single is included because it also ends by changing the database file.
        QTest::newRow("Save Single") << "cmdUpdate1"
                                     << "Record has been added!" << true;
    }

    void aFailureAfterTheChangeFinishesTheCommand() {
        // Each file operation of the command fails in turn. Before the
        // change is made, the failure is shown and the file, count, boxes
        // and current record stay; after it, the command ends as a clean run
        // does and adds that the change could not be confirmed on disk.
        QFETCH(QString, button);
        QFETCH(QString, done);
        QFETCH(bool, clearsTheBoxes);
        // One run's results: the file before and after the command, the messages, count, name box,
        // current record and database path, plus how many file operations the command made.
        struct Run {
            QByteArray before;
            QByteArray bytes;
            QStringList messages;
            QString count;
            QString lastName;
            // -1 stays only if the window could not be activated and the run returned early.
            std::int32_t currentRecord = -1;
            std::string databasePath;
            int operations = 0;
        };
        // n = 0 runs with no fault; otherwise the nth file operation fails, with ENOSPC and every
        // later operation failing if `persistent`, or once with EIO.
        const auto run = [&](int n, bool persistent) {
            MainWindowSession f;
            writePeople(db(f.session), {person("Smith", "Y"), person("adams"), person("Brown", "Y"),
                                        person("Lee"), person("Zed")});
            Run r;
            if (!activate(&f.window)) return r;
            // Two presses show Brown, record 3, so Delete has a shown record and the other
            // commands start from the same state.
            click(f.window, "cmdFront2");
            click(f.window, "cmdFront2");
            f.dialogs.clear();
            f.dialogs.yesNoAnswers = {true};
            r.before = f.session.read("people2.dat");
            // Faults and the operation count are reset just before the click, so only the
            // command's own file operations are counted and failed.
            f.session.faults.clear();
            if (n > 0) f.session.faults.failOperation(n, persistent ? ENOSPC : EIO, persistent);
            click(f.window, button.toLatin1().constData());
            r.operations = f.session.faults.operationCount();
            // Cleared again so reading the file afterwards is not made to fail.
            f.session.faults.clear();
            r.bytes = f.session.read("people2.dat");
            r.messages = f.dialogs.messages();
            r.count = recordCount(f.window);
            r.lastName = text(f.window, "txtLastName");
            r.currentRecord = appState().currentRecord;
            r.databasePath = appState().databasePath;
            // Paths are compared within the session's folder.
            if (r.databasePath.rfind(f.session.filePath(QString()), 0) == 0)
                r.databasePath.erase(0, f.session.filePath(QString()).size());
            return r;
        };
        // The clean run gives the expected message and file, and how many operations each fault
        // run must cover.
        const Run clean = run(0, false);
        QCOMPARE(clean.messages, QStringList{done});
        QVERIFY(clean.operations > 0);
        int unconfirmed = 0;
        // Every operation is made to fail, once as a single EIO and once as a persistent ENOSPC.
        for (const bool persistent : {false, true}) {
            const QString reason = QString::fromLocal8Bit(std::strerror(persistent ? ENOSPC : EIO));
            for (int n = 1; n <= clean.operations; ++n) {
                const Run r = run(n, persistent);
                const QString where = QStringLiteral("operation %1 (%2): %3")
                                          .arg(n)
                                          .arg(persistent ? "persistent" : "single")
                                          .arg(r.messages.join(" | "));
                // Exactly one message either way: the command must not stop silently or stack a
                // second message.
                QVERIFY2(r.messages.size() == 1, qPrintable(where));
                const QString shown = r.messages.first();
                // A message starting with the success text means the change was made, so file,
                // count, name box, current record and path must all match the clean run.
                if (shown.startsWith(done)) {
                    QVERIFY2(r.bytes == clean.bytes, qPrintable(where));
                    QCOMPARE(r.count, clean.count);
                    QCOMPARE(r.lastName, clean.lastName);
                    QCOMPARE(r.currentRecord, clean.currentRecord);
                    QCOMPARE(r.databasePath, clean.databasePath);
                    // Any extra text means a failure after the change: it says the change could
                    // not be confirmed, gives the error text and quotes the database name.
                    if (shown != done) {
                        ++unconfirmed;
                        QVERIFY2(shown.contains(QStringLiteral("could not be confirmed on disk")),
                                 qPrintable(where));
                        QVERIFY2(shown.contains(reason), qPrintable(where));
                        QVERIFY2(shown.contains(QStringLiteral("people2.dat\"")),
                                 qPrintable(where));
                    }
                } else {
                    // Otherwise the failure came before the change: the error text is shown, and
                    // the file, count of 5, path, shown Brown and current record 3 all stay.
                    QVERIFY2(shown.contains(reason), qPrintable(where));
                    QVERIFY2(r.bytes == r.before, qPrintable(where));
                    QCOMPARE(r.count, QStringLiteral("5"));
                    QCOMPARE(r.databasePath, std::string("people2.dat"));
                    QCOMPARE(r.lastName, QStringLiteral("Brown"));
                    QCOMPARE(r.currentRecord, 3);
                }
            }
        }
        // Across both fault kinds, at least two runs must reach the path where the change was made
        // but could not be confirmed.
        QVERIFY(unconfirmed >= 2);
        // Whether the clean run empties the name box must agree with the row's flag.
        QCOMPARE(clean.lastName.isEmpty(), clearsTheBoxes);
    }

    void databaseOpensTheSourceWindow() {
        MainWindowSession f;
        QVERIFY(activate(&f.window));
        // The Database button opens a visible frmSource window, which is closed before the test
        // ends.
        click(f.window, "cmdSource");
        QWidget* source = visibleWindow("frmSource");
        QVERIFY(source);
        source->close();
    }
};

RAFFOLO_TEST_MAIN(MaintenanceTest)
#include "tst_maintenance.moc"
