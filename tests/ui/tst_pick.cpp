// The main window's pick and report commands: Raffolo, Print Results, Print
// Listing and View History.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "scripteddialogs.h"
#include "text/datetext.h"
#include "records/historyrecord.h"
#include "records/recordfile.h"
#include "testmain.h"
#include "ui/activationtracker.h"
#include "ui/commandline.h"
#include "ui/drawcommands.h"
#include "ui/historywindow.h"
#include "ui/mainwindow.h"
#include "ui/resultlistmodel.h"
#include "ui/session.h"
#include "ui/text.h"
#include "pick/drawcheck.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// The message every pick that runs to completion shows; several tests compare the whole message
// list against it alone.
const QString kResultsObtained = QStringLiteral("Results have been obtained.");

// Person i gets code "C<i>" and last name "Last<i>"; every other field is the same for all, so the
// code and last name are what tell two people apart.
PersonRecord person(int i, const char* omit = "N") {
    PersonRecord p;
    p.setField(PersonField::Code, "C" + std::to_string(i));
    p.setField(PersonField::LastName, "Last" + std::to_string(i));
    p.setField(PersonField::FirstName, "Ann");
    p.setField(PersonField::City, "Dover");
    p.setField(PersonField::State, "DE");
    p.setField(PersonField::Zip, "12345");
    p.setField(PersonField::Omit, omit);
    return p;
}

// Writes people 1 to count, all with the same omit value, into the session's people2.dat; a count
// of 0 writes an empty list.
void writePeople(const FreshSession& session, int count, const char* omit = "N") {
    std::vector<PersonRecord> people;
    for (int i = 1; i <= count; ++i) people.push_back(person(i, omit));
    // The qualification reaches the library's writePeople; an unqualified call here would find
    // this function itself.
    raffolo::testing::writePeople(session.filePath("people2.dat"), people);
}

// The lines the results list shows, first to last.
QStringList items(MainWindow& w) {
    // Reads column 0's display text row by row, so an empty model gives an empty list.
    const QAbstractItemModel* model = results(w);
    QStringList texts;
    for (int i = 0; i < model->rowCount(); ++i) texts << model->index(i, 0).data().toString();
    return texts;
}

}  // namespace

// Each slot builds its own MainWindowSession, so no test sees another's database, history, log or
// reports.
class PickTest : public WindowTest {
    Q_OBJECT

private slots:
    // Each row is an answer typed into the pick prompt and whether a refusal message is expected:
    // zero, empty and non-numeric answers pick nobody quietly, while negative and fractional ones
    // are refused with a message naming the answer.
    void answersThatPickNobodyOrAreRefused_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("refused");
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty, as on cancel") << "" << false;
        QTest::newRow("no number") << "abc" << false;
        QTest::newRow("negative") << "-1" << true;
        QTest::newRow("not whole") << "2.5" << true;
    }
    // The seeded list line, the snapshot of people2.dat and the absent history.dat together show
    // that no answer in the table changes the results, the database or the history.
    void answersThatPickNobodyOrAreRefused() {
        QFETCH(QString, answer);
        QFETCH(bool, refused);
        MainWindowSession f;
        writePeople(f.session, 5);
        QVERIFY(activate(&f.window));
        results(f.window)->append({"from the last run"});
        const QByteArray before = f.session.read("people2.dat");

        f.dialogs.inputAnswers = {answer};
        press(&f.window, "cmdPick");
        // front() is the first dialog shown, the pick prompt; its text, caption and default "0"
        // are checked for every row.
        QCOMPARE(f.dialogs.shown.front().kind, QStringLiteral("input"));
        QCOMPARE(f.dialogs.shown.front().text,
                 QStringLiteral("Enter number of random picks to generate?"));
        QCOMPARE(f.dialogs.shown.front().caption, QStringLiteral("RANDOM PICKS!"));
        QCOMPARE(f.dialogs.shown.front().defaultText, QStringLiteral("0"));
        // Exactly one message is expected for a refused answer and none for the others.
        QCOMPARE(f.dialogs.messages().size(), refused ? 1 : 0);
        if (refused) QVERIFY(f.dialogs.messages().front().contains(answer));
        QCOMPARE(items(f.window), QStringList{"from the last run"});
        QCOMPARE(f.session.read("people2.dat"), before);
        QVERIFY(!QFile::exists(f.session.path("history.dat")));
    }

    void picksListsAndRecordsEachPerson() {
        MainWindowSession f;
        writePeople(f.session, 5);
        QVERIFY(activate(&f.window));
        // Captured before the pick so the checks after it can show the pick left them unchanged.
        const QString codeBox = f.window.findChild<QLineEdit*>("txtCode")->text();
        const std::int32_t current = appState().currentRecord;

        // "3x" has trailing letters, yet three people are expected, so the leading number is what
        // counts.
        f.dialogs.inputAnswers = {"3x"};
        press(&f.window, "cmdPick");
        QCOMPARE(f.dialogs.messages(), QStringList{kResultsObtained});
        QCOMPARE(items(f.window).size(), 3);
        const std::vector<HistoryRecord> history =
            readHistory(systemFiles(), f.session.filePath("history.dat"));
        QCOMPARE(history.size(), std::size_t(3));
        for (int i = 0; i < 3; ++i) {
            // Line i of the list starts with history record i's trimmed code and a space, so the
            // history is written in list order, each record dated today.
            QVERIFY(
                items(f.window)[i].startsWith(toQString(history[i].codePrefix()).trimmed() + ' '));
            QCOMPARE(toQString(history[i].pickDate()), QString::fromStdString(dateText()));
        }
        // The boxes, the current record and edit mode are left alone.
        QCOMPARE(f.window.findChild<QLineEdit*>("txtCode")->text(), codeBox);
        QCOMPARE(appState().currentRecord, current);
        QVERIFY(!appState().editMode);

        // A second run starts a fresh list.
        f.dialogs.clear();
        // Five of five picks everyone; the list holds only these five while the history grows from
        // 3 to 8, so runs replace the list but append to the history.
        f.dialogs.inputAnswers = {"5"};
        press(&f.window, "cmdPick");
        QCOMPARE(items(f.window).size(), 5);
        QCOMPARE(readHistory(systemFiles(), f.session.filePath("history.dat")).size(),
                 std::size_t(8));
    }

    // The main window shows the draw log's fingerprint before each pick:
    // what the checker prints after the log's last draw, the first 16
    // digits of the log's last chain, and a screen reader says it too.
    void showsTheLogsFingerprintBeforeEachPick() {
        MainWindowSession f;
        writePeople(f.session, 6);
        QVERIFY(activate(&f.window));
        auto* shown = f.window.findChild<QLabel*>("lblLogFingerprint");
        QVERIFY(shown);
        // Before any pick the label has a fixed text, and its accessible name carries the same
        // words.
        QCOMPARE(shown->text(), QStringLiteral("Draw log: no draw yet"));
        QVERIFY(shown->accessibleName().contains(QStringLiteral("no draw yet")));

        QString previous;
        // Two picks of different sizes, so the log's last draw changes between the checks.
        for (const char* count : {"2", "3"}) {
            f.dialogs.clear();
            f.dialogs.inputAnswers = {count};
            press(&f.window, "cmdPick");
            QCOMPARE(f.dialogs.messages(), QStringList{kResultsObtained});
            const QByteArray log = f.session.read("draws.log");
            // lastIndexOf finds the last chain line, and adding 7, the length of "\nchain ", puts
            // the index on its first digit.
            const int chain = log.lastIndexOf("\nchain ") + 7;
            const QByteArray digits = log.mid(chain, 16);
            // The 16 digits are shown in four groups of four: for example 0123456789012345 becomes
            // "0123 4567 8901 2345".
            const QString expected = QStringLiteral("%1 %2 %3 %4")
                                         .arg(QString::fromLatin1(digits.mid(0, 4)),
                                              QString::fromLatin1(digits.mid(4, 4)),
                                              QString::fromLatin1(digits.mid(8, 4)),
                                              QString::fromLatin1(digits.mid(12, 4)));
            const DrawLogCheck check = checkDrawLog(systemFiles(), f.session.filePath("draws.log"));
            // The checker's fingerprint for the last draw must match the one cut from the raw log
            // text.
            QCOMPARE(QString::fromStdString(check.draws.back().lastFingerprint), expected);
            QCOMPARE(shown->text(), QStringLiteral("Draw log: ") + expected);
            QVERIFY(shown->accessibleName().endsWith(expected));
            // Each pick seals a new chain, so the label never shows the same fingerprint twice in
            // a row.
            QVERIFY(expected != previous);
            previous = expected;
        }
        // Shown again, unchanged, when the window comes back.
        QVERIFY(activate(&f.window));
        QCOMPARE(shown->text(), QStringLiteral("Draw log: ") + previous);
    }

    // A log that cannot be read is said so in the label, never in a message.
    void anUnreadableLogIsSaidQuietly() {
        MainWindowSession f;
        writePeople(f.session, 3);
        // A directory made where draws.log should be leaves a path that exists but cannot be read
        // as a file.
        QVERIFY(QDir().mkpath(QString::fromStdString(f.session.filePath("draws.log"))));
        QVERIFY(activate(&f.window));
        QCOMPARE(f.window.findChild<QLabel*>("lblLogFingerprint")->text(),
                 QStringLiteral("Draw log: cannot be read"));
        // No message dialog at all, only the label's text.
        QCOMPARE(f.dialogs.messages(), QStringList());
    }

    // A pick made with the button is sealed in the draw log, and the
    // command-line checker finds it sound, and finds a changed history.
    void thePickChecksFromTheCommandLine() {
        MainWindowSession f;
        writePeople(f.session, 6);
        QVERIFY(activate(&f.window));
        f.dialogs.inputAnswers = {"4"};
        press(&f.window, "cmdPick");
        QCOMPARE(f.dialogs.messages(), QStringList{kResultsObtained});
        // The log must record the draw's outcome as all picked before the check runs.
        QVERIFY(f.session.read("draws.log").contains("\noutcome all picked\n"));

        // argv takes bytes, so the log's folder is turned into local 8-bit text once and copied
        // for each run.
        const QByteArray folder = 
            QFileInfo(QString::fromStdString(f.session.filePath("draws.log"))).absolutePath().toLocal8Bit();
        // Each call builds a fresh argv from writable arrays, with a null entry after the three
        // arguments counted in argc.
        const auto check = [&] {
            char program[] = "raffolo";
            char option[] = "--check-draws";
            QByteArray where = folder;
            char* argv[] = {program, option, where.data(), nullptr};
            return runWithoutWindows(3, argv);
        };
        // The untouched history checks as sound, giving 0.
        QCOMPARE(check(), 0);
        QByteArray history = f.session.read("history.dat");
        // Overwrites byte 20 of the second history record, after which the check must report 1.
        history[kHistoryRecordSize + 20] = '#';
        f.session.write("history.dat", history);
        QCOMPARE(check(), 1);
        char program[] = "raffolo";
        char* none[] = {program, nullptr};
        // With the program name alone the result is -1, apart from both check results.
        QCOMPARE(runWithoutWindows(1, none), -1);
    }

    // A log that ends with text that is no entry (here an editor's CR LF
    // line ends and a line typed in) is continued after it, never cut, and
    // the pick says so; the check reads every draw.
    void aDamagedLogIsContinuedNotCut() {
        MainWindowSession f;
        writePeople(f.session, 5);
        QVERIFY(activate(&f.window));
        f.dialogs.inputAnswers = {"2"};
        press(&f.window, "cmdPick");
        QByteArray log = f.session.read("draws.log");
        // Turning every line end into CR LF and adding unterminated text leaves a log whose tail
        // is no whole entry.
        log.replace("\n", "\r\n");
        log += "checked by the secretary";
        f.session.write("draws.log", log);
        f.dialogs.clear();
        f.dialogs.inputAnswers = {"2"};
        press(&f.window, "cmdPick");
        const QStringList shown = f.dialogs.messages();
        // Two messages in order: the warning about the log's tail, then the usual result.
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].startsWith(QStringLiteral("The draw log %1 ends with text that is not a "
                                                    "whole entry")
                                         .arg(QString::fromStdString(f.session.filePath("draws.log")))),
                 qPrintable(shown[0]));
        QCOMPARE(shown[1], kResultsObtained);
        // The new log begins with every byte of the damaged one, so nothing was cut before the new
        // draw was added.
        QVERIFY(f.session.read("draws.log").startsWith(log));
        const DrawLogCheck check = checkDrawLog(systemFiles(), f.session.filePath("draws.log"));
        // Both draws are found, and the second, written after the damaged text, passes.
        QCOMPARE(check.draws.size(), std::size_t(2));
        QVERIFY2(check.draws[1].passed, check.draws[1].verdict.c_str());
    }

    void tooManyIsRefusedWithAnEmptyList() {
        MainWindowSession f;
        writePeople(f.session, 5);
        QVERIFY(activate(&f.window));
        results(f.window)->append({"from the last run"});
        f.dialogs.inputAnswers = {"6"};
        press(&f.window, "cmdPick");
        // Asking for more than the five records is refused, and the list from the last run is
        // emptied, unlike the answers that pick nobody.
        QCOMPARE(f.dialogs.messages(),
                 QStringList{"You cannot pick more than what is in the database."});
        QCOMPARE(items(f.window).size(), 0);
        // No history file is created, so nobody was recorded.
        QVERIFY(!QFile::exists(f.session.path("history.dat")));
    }

    void runningOutStopsAndSaysHowManyWerePicked() {
        MainWindowSession f;
        {
            // Replace mode builds people2.dat afresh with four records written directly.
            RecordFile file =
                openPeople(systemFiles(), f.session.filePath("people2.dat"), File::Mode::Replace);
            // Only person 2 gets "N"; the others get "Y", and the test expects just C2 to be
            // picked.
            for (int i = 1; i <= 4; ++i) file.append(person(i, i == 2 ? "N" : "Y").data());
            // Closed before the window is activated, so the window reads all four records.
            file.close();
        }
        QVERIFY(activate(&f.window));
        f.dialogs.inputAnswers = {"3"};
        press(&f.window, "cmdPick");
        QCOMPARE(f.dialogs.messages().size(), 1);
        // The message starts with how many were picked out of how many were asked for, here 1 of
        // 3.
        QVERIFY(f.dialogs.messages().front().startsWith("Only 1 of the 3"));
        QCOMPARE(items(f.window).size(), 1);
        QVERIFY(items(f.window)[0].startsWith("C2 "));
        QCOMPARE(readHistory(systemFiles(), f.session.filePath("history.dat")).size(),
                 std::size_t(1));
    }

    // A long pick shows its progress; cancelling it keeps, lists and
    // records the people picked so far, and says how many.
    void cancellingThePickKeepsWhatWasPicked() {
        MainWindowSession f;
        writePeople(f.session, 200);
        QVERIFY(activate(&f.window));
        // The scripted progress dialog reports a cancel on its 30th update, well before 150 picks
        // could finish.
        f.dialogs.cancelProgressAfter = 30;
        f.dialogs.inputAnswers = {"150"};
        press(&f.window, "cmdPick");
        QCOMPARE(f.dialogs.progressUpdates, 30);
        const qsizetype listed = items(f.window).size();
        // The number listed is not fixed, only bounded by the 30 updates, so the tests below use
        // whatever count appeared.
        QVERIFY(listed > 0 && listed <= 30);
        QCOMPARE(f.dialogs.messages(),
                 QStringList{QStringLiteral("The pick was cancelled: %1 of the 150 people asked "
                                            "for have been picked, listed and recorded.")
                                 .arg(listed)});
        QCOMPARE(readHistory(systemFiles(), f.session.filePath("history.dat")).size(),
                 std::size_t(listed));
        // Summing timesPicked over records 1 to wholeRecords shows that each person kept was
        // stamped in the database exactly once, no more and no fewer than were listed.
        qsizetype stamped = 0;
        RecordFile file =
            openPeople(systemFiles(), f.session.filePath("people2.dat"), File::Mode::Read);
        for (std::int64_t n = 1; n <= file.wholeRecords(); ++n)
            stamped += readPerson(file, n).timesPicked();
        QCOMPARE(stamped, listed);
    }

    void printResultsWritesTheLastPick() {
        MainWindowSession f;
        writePeople(f.session, 4);
        QVERIFY(activate(&f.window));

        // Before any pick there is nothing to print: a message, and no results.txt.
        press(&f.window, "cmdResults");
        QCOMPARE(f.dialogs.messages(), QStringList{"There are no results to print out."});
        QVERIFY(!QFile::exists(f.session.path("results.txt")));

        f.dialogs.clear();
        f.dialogs.inputAnswers = {"3"};
        press(&f.window, "cmdPick");
        press(&f.window, "cmdResults");
        const QByteArray text = f.session.read("results.txt");
        // Seven CR LF pairs: title, rule, blank line, the three result lines and a final blank
        // line.
        QCOMPARE(text.count("\r\n"), 7);
        QByteArray expected = "Raffolo 2.00 Random Pick Results For " +
                              QByteArray::fromStdString(dateText()) + "\r\n" + QByteArray(80, '=') +
                              "\r\n\r\n";
        // The report's body is the list's lines in order, each followed by CR LF.
        for (const QString& line : items(f.window)) expected += line.toLatin1() + "\r\n";
        QCOMPARE(text, expected + "\r\n");
        // Printing ends by opening results.txt in the editor, the last dialog shown.
        QCOMPARE(f.dialogs.shown.back().kind, QStringLiteral("editor"));
        QCOMPARE(f.dialogs.shown.back().text, QStringLiteral("results.txt"));
    }

    // Bytes of every kind, the five Windows-1252 leaves undefined among them,
    // reach the report as the characters the database holds, in UTF-8 for
    // the editor; the database keeps its bytes.
    void printResultsCopiesTheResultLineCharacterForCharacter() {
        MainWindowSession f;
        PersonRecord p = person(1);
        p.setField(PersonField::LastName, "\x81\x8D\x8F\x90\x9D");
        p.setField(PersonField::FirstName, "Ren\xE9\x80\x9F");
        {
            RecordFile file =
                openPeople(systemFiles(), f.session.filePath("people2.dat"), File::Mode::Replace);
            file.append(p.data());
            file.close();
        }
        QVERIFY(activate(&f.window));
        f.dialogs.inputAnswers = {"1"};
        press(&f.window, "cmdPick");
        press(&f.window, "cmdResults");
        // The expected line has the code C1 padded by 14 spaces, then the first name, the last
        // name and "Dover, DE 12345", all in the form the editor receives.
        const QByteArray line = "C1" + QByteArray(14, ' ') +
                                " Ren\xC3\xA9\xE2\x82\xAC\xC5\xB8 \xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D "
                                "Dover, DE 12345";
        // With a single result, the line sits between the blank line under the header and the
        // final blank line.
        QVERIFY(f.session.read("results.txt").contains("\r\n\r\n" + line + "\r\n\r\n"));
        // Reading the raw database shows the bytes set above unchanged, so the conversion happens
        // only on the way to the report.
        const QByteArray stored = f.session.read("people2.dat");
        QCOMPARE(stored.mid(16, 5), QByteArray("\x81\x8D\x8F\x90\x9D"));
        QCOMPARE(stored.mid(41, 6), QByteArray("Ren\xE9\x80\x9F"));
    }

    void printListingWritesEveryRecord() {
        MainWindowSession f;
        // No people were written, so the database is empty.
        QVERIFY(activate(&f.window));
        press(&f.window, "cmdList");
        QCOMPARE(f.dialogs.messages(), QStringList{"There are no records in the database."});
        QVERIFY(!QFile::exists(f.session.path("listing.txt")));

        writePeople(f.session, 2);
        // Another tracked window is activated and then the main window again, so the main window
        // is activated anew after people2.dat gained two records.
        QWidget other;
        ActivationTracker::instance().track(&other, [] {});
        QVERIFY(activate(&other));
        QVERIFY(activate(&f.window));
        f.dialogs.clear();
        // The scripted editor fails to start, and the one message shown must name the listing by
        // its full path.
        f.dialogs.editorStarts = false;
        press(&f.window, "cmdList");
        const QByteArray text = f.session.read("listing.txt");
        // Six CR LF pairs for a two-record listing; the zip column is padded with five spaces.
        QCOMPARE(text.count("\r\n"), 6);
        QVERIFY(text.contains("12345     \r\n"));
        QVERIFY(text.startsWith("Raffolo 2.00 Complete Database Listing\r\n"));
        QCOMPARE(f.dialogs.messages().size(), 1);
        // The report is named by its full path.
        QVERIFY(f.dialogs.messages().front().contains(
            '"' + QDir::toNativeSeparators(f.session.path("listing.txt")) + '"'));
        // CurrentPerson holds the last record listed.
        QCOMPARE(appState().currentPerson, person(2));
    }

    void viewHistoryOpensOneHistoryWindow() {
        MainWindowSession f;
        QVERIFY(activate(&f.window));
        // Pressing twice must not open a second history window.
        press(&f.window, "cmdHistory");
        press(&f.window, "cmdHistory");
        int open = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmHistory") && top->isVisible()) ++open;
        QCOMPARE(open, 1);
        // Every history window is closed so none stays open after this test.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmHistory")) top->close();
    }
};

RAFFOLO_TEST_MAIN(PickTest)
#include "tst_pick.moc"
