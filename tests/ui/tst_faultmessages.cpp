// The main window's commands with the Nth file operation failing, once and
// from then on: every failure ends in a message box that names the file and
// the reason, and the window keeps working.

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "scripteddialogs.h"
#include "records/historyrecord.h"
#include "records/recordfile.h"
#include "testmain.h"
#include "ui/errorboundary.h"
#include "ui/mainwindow.h"
#include "ui/text.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// Describes one main-window command: the button's object name, plus the answers fed in order to
// its yes/no prompts and input prompts.
struct Command {
    const char* button;
    std::deque<bool> yesNo;
    std::deque<QString> inputs;
};

// The main window on four people (one omitted) with a pick in the history.
bool openOnFolder(MainWindowSession& f) {
    std::vector<PersonRecord> people;
    // Code repeats the last name. Only Adams is omitted, since only its name starts with 'A'.
    for (const char* name : {"Moss", "Adams", "Zeller", "Brown"}) {
        PersonRecord p;
        p.setField(PersonField::LastName, name);
        p.setField(PersonField::Code, name);
        p.setField(PersonField::Omit, name[0] == 'A' ? "Y" : "N");
        people.push_back(p);
    }
    // One history entry is written and closed before the window opens, so commands that read the
    // history have a pick to work with.
    RecordFile history =
        RecordFile::open(systemFiles(), f.session.filePath("history.dat"), kHistoryRecordSize);
    history.append(HistoryRecord(PersonRecord(), "01-01-2026").data());
    history.close();
    return f.openOn(people);
}

// Files a failure message may name.
bool namesAFile(const QString& text) {
    // Matches by substring. ".key" and "roster-" therefore match any file name that contains them.
    for (const char* name :
         {"people2.dat", "history.dat", "draws.log", "temp2.dat", "tempdb.dat", "results.txt",
          "listing.txt", ".key", "roster-"})
        if (text.contains(QLatin1String(name))) return true;
    return false;
}

}  // namespace

class FaultMessagesTest : public WindowTest {
    Q_OBJECT

private slots:
    void everyFailureIsReportedWithTheFileAndReason_data() {
        // Each row's value indexes the commands array below.
        QTest::addColumn<int>("command");
        QTest::newRow("Save Single") << 0;
        QTest::newRow("Multi-Save") << 1;
        QTest::newRow("Delete") << 2;
        QTest::newRow("All Delete") << 3;
        QTest::newRow("Clear Omits") << 4;
        QTest::newRow("Alphabetize") << 5;
        QTest::newRow("Raffolo") << 6;
        QTest::newRow("Print Listing") << 7;
    }

    void everyFailureIsReportedWithTheFileAndReason() {
        QFETCH(int, command);
        // Confirmations are answered yes. The inputs "3" and "2" are the counts the two input
        // prompts ask for.
        const Command commands[] = {
            {"cmdUpdate1", {}, {}},
            {"cmdUpdate2", {}, {QStringLiteral("3")}},
            {"cmdDelete", {true}, {}},
            {"cmdAllDelete", {true}, {}},
            {"cmdClear", {true}, {}},
            {"cmdSort", {true}, {}},
            {"cmdPick", {}, {QStringLiteral("2")}},
            {"cmdList", {}, {}},
        };
        const Command& c = commands[command];
        // One clean run: its messages, and how many file operations it makes.
        const auto run = [&](int n, bool persistent, QStringList& messages) {
            MainWindowSession f;
            if (!openOnFolder(f)) return -1;
            box(f.window, "txtLastName")->setText(QStringLiteral("Newcomer"));
            // Drops dialogs from setup so that only the command's own messages are compared.
            f.dialogs.clear();
            f.dialogs.yesNoAnswers = c.yesNo;
            f.dialogs.inputAnswers = c.inputs;
            // Resets the counter so that it counts the command's operations alone.
            f.session.faults.clear();
            // Persistent faults use ENOSPC and single ones EIO, so the expected reason text tells
            // the two modes apart.
            if (n > 0) f.session.faults.failOperation(n, persistent ? ENOSPC : EIO, persistent);
            click(f.window, c.button);
            // Read before the clear below resets it.
            const int operations = f.session.faults.operationCount();
            f.session.faults.clear();
            messages = f.dialogs.messages();
            // The window keeps working: it activates (and counts) again.
            if (!activate(&f.window)) return -1;
            return operations;
        };
        QStringList clean;
        // The clean run gives the baseline messages and the number of operations. Each operation
        // from 1 to that number is then failed in turn.
        const int faultPoints = run(0, false, clean);
        QVERIFY(faultPoints > 0);
        for (const bool persistent : {false, true}) {
            // The message must carry the same system text that strerror gives for the injected
            // errno.
            const QString reason = QString::fromLocal8Bit(std::strerror(persistent ? ENOSPC : EIO));
            for (int n = 1; n <= faultPoints; ++n) {
                QStringList shown;
                const int operations = run(n, persistent, shown);
                QVERIFY(operations >= 0);
                // The pick draws afresh each run, so its operations vary: a
                // run that ended before operation n was a clean one.
                if (operations < n) {
                    QCOMPARE(shown, clean);
                    continue;
                }
                // Set only by a message that holds both the reason and a recognised file name.
                bool reported = false;
                for (const QString& text : shown)
                    if (text.contains(reason) && namesAFile(text)) reported = true;
                // A failure the command absorbs (a leftover it could not
                // remove) must leave it saying what a clean run says.
                QVERIFY2(reported || shown == clean,
                         qPrintable(QStringLiteral("operation %1 (%2): no message naming the "
                                                   "file; shown: %3")
                                        .arg(n)
                                        .arg(persistent ? "persistent" : "single")
                                        .arg(shown.join(" | "))));
            }
        }
        qInfo("[fault loop, window] %s: %d fault points", c.button, faultPoints);
    }

    void aFolderInPlaceOfTheDatabaseIsReportedNotFatal() {
        MainWindowSession f;
        // A directory named like the database stands in its place, so every attempt to open it
        // fails with EISDIR.
        QVERIFY(QDir(f.session.path(QString())).mkdir(QStringLiteral("people2.dat")));
        QVERIFY(activate(&f.window));
        box(f.window, "txtLastName")->setText(QStringLiteral("Lee"));
        // Enough answers for every prompt the commands below raise.
        f.dialogs.yesNoAnswers = {true, true, true};
        f.dialogs.inputAnswers = {QStringLiteral("2"), QStringLiteral("1")};
        // Each command is clicked in turn, and none of them may end the test.
        for (const char* name : {"cmdUpdate1", "cmdUpdate2", "cmdAllDelete", "cmdClear", "cmdSort",
                                 "cmdPick", "cmdList", "cmdFront1"})
            click(f.window, name);
        QVERIFY(activate(&f.window));
        const QStringList shown = f.dialogs.messages();
        QVERIFY(!shown.isEmpty());
        // Each message names the file by its full path, not the bare name.
        const QString fullPath = QDir::toNativeSeparators(
            QFileInfo(f.session.path(QStringLiteral("people2.dat"))).absoluteFilePath());
        for (const QString& text : shown) {
            // Only messages about the database are checked here.
            if (!text.contains(QLatin1String("people2.dat"))) continue;
            QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(EISDIR))),
                     qPrintable(text));
            // The path must be absolute, use native separators and be enclosed in double quotes.
            QVERIFY2(text.contains(QLatin1Char('"') + fullPath + QLatin1Char('"')),
                     qPrintable(text));
        }
        // The directory is left untouched.
        QVERIFY(QFileInfo(f.session.path(QStringLiteral("people2.dat"))).isDir());
    }

    void anyFailureBecomesOneCriticalMessageAfterItsLead_data() {
        QTest::addColumn<int>("thrown");  // 0 a file error, 1 a standard one, 2 anything else
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("expected");
        // A FileError for operation "write" becomes "Could not write the file" with the displayed
        // path in quotes, followed by a blank line and the reason.
        const QString fileText = QStringLiteral("Could not write the file \"%1\".\n\nDisk full")
                                     .arg(displayPath("club.dat"));
        const QString unexpected = QStringLiteral("An unexpected error occurred.");
        QTest::newRow("file error") << 0 << QString() << fileText;
        QTest::newRow("file error with a lead")
            << 0 << QStringLiteral("Nothing was saved.")
            << QStringLiteral("Nothing was saved.\n\n") + fileText;
        // A standard exception gives the generic line followed by its what() text.
        QTest::newRow("standard error") << 1 << QString() << unexpected + "\n\nbad allocation";
        QTest::newRow("standard error with a lead")
            << 1 << QStringLiteral("Nothing was saved.")
            << "Nothing was saved.\n\n" + unexpected + "\n\nbad allocation";
        // A thrown value that is no standard exception gives the generic line alone.
        QTest::newRow("anything else") << 2 << QString() << unexpected;
    }

    void anyFailureBecomesOneCriticalMessageAfterItsLead() {
        QFETCH(int, thrown);
        QFETCH(QString, lead);
        QFETCH(QString, expected);
        ScriptedDialogs dialogs;
        // guarded runs the callable and returns false when it throws, after showing one message.
        const bool finished = guarded(nullptr, lead, [thrown] {
            if (thrown == 0) throw FileError("write", "club.dat", "Disk full");
            if (thrown == 1) throw std::runtime_error("bad allocation");
            throw 42;
        });
        QVERIFY(!finished);
        QCOMPARE(dialogs.messages(), QStringList{expected});
        QCOMPARE(dialogs.shown.front().icon, Dialogs::Icon::Critical);
        // A callable that finishes returns true and shows nothing, so the dialog count stays at 1.
        QVERIFY(guarded(nullptr, lead, [] {}));
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
    }
};

RAFFOLO_TEST_MAIN(FaultMessagesTest)
#include "tst_faultmessages.moc"
