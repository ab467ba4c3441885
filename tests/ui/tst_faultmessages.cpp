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

#include "scripteddialogs.h"
#include "store/historyrecord.h"
#include "store/recordfile.h"
#include "testmain.h"
#include "ui/mainwindow.h"
#include "windowtesting.h"

using namespace raffolo;
using raffolo::testing::activate;
using raffolo::testing::FreshSession;

namespace {

struct Command {
    const char* button;
    std::deque<bool> yesNo;
    std::deque<QString> inputs;
};

void writeFolder(const FreshSession& session) {
    RecordFile people =
        openPeople(systemFiles(), session.filePath("people2.dat"), File::Mode::Replace);
    for (const char* name : {"Moss", "Adams", "Zeller", "Brown"}) {
        PersonRecord p;
        p.setField(PersonField::LastName, name);
        p.setField(PersonField::Code, name);
        p.setField(PersonField::Omit, name[0] == 'A' ? "Y" : "N");
        people.append(p.data());
    }
    people.close();
    appendHistory(systemFiles(), session.filePath("history.dat"),
                  HistoryRecord(PersonRecord(), "01-01-2026"));
}

// Files a failure message may name.
bool namesAFile(const QString& text) {
    for (const char* name :
         {"people2.dat", "history.dat", "temp2.dat", "tempdb.dat", "results.txt", "listing.txt"})
        if (text.contains(QLatin1String(name))) return true;
    return false;
}

}  // namespace

class FaultMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void everyFailureIsReportedWithTheFileAndReason_data() {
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
            FreshSession session;
            ScriptedDialogs dialogs;
            writeFolder(session);
            MainWindow w;
            if (!activate(&w)) return -1;
            w.findChild<QLineEdit*>(QStringLiteral("txtLastName"))
                ->setText(QStringLiteral("Newcomer"));
            dialogs.clear();
            dialogs.yesNoAnswers = c.yesNo;
            dialogs.inputAnswers = c.inputs;
            session.faults.clear();
            if (n > 0) session.faults.failOperation(n, persistent ? ENOSPC : EIO, persistent);
            QTest::mouseClick(w.findChild<QPushButton*>(QLatin1String(c.button)), Qt::LeftButton);
            const int operations = session.faults.operationCount();
            session.faults.clear();
            messages = dialogs.messages();
            // The window keeps working: it activates (and counts) again.
            if (!activate(&w)) return -1;
            return operations;
        };
        QStringList clean;
        const int faultPoints = run(0, false, clean);
        QVERIFY(faultPoints > 0);
        for (const bool persistent : {false, true}) {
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
        FreshSession session;
        ScriptedDialogs dialogs;
        QVERIFY(QDir(session.path(QString())).mkdir(QStringLiteral("people2.dat")));
        MainWindow w;
        QVERIFY(activate(&w));
        w.findChild<QLineEdit*>(QStringLiteral("txtLastName"))->setText(QStringLiteral("Lee"));
        dialogs.yesNoAnswers = {true, true, true};
        dialogs.inputAnswers = {QStringLiteral("2"), QStringLiteral("1")};
        for (const char* button : {"cmdUpdate1", "cmdUpdate2", "cmdAllDelete", "cmdClear",
                                   "cmdSort", "cmdPick", "cmdList", "cmdFront1"})
            QTest::mouseClick(w.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        QVERIFY(activate(&w));
        const QStringList shown = dialogs.messages();
        QVERIFY(!shown.isEmpty());
        // Each message names the file by its full path, not the bare name.
        const QString fullPath = QDir::toNativeSeparators(
            QFileInfo(session.path(QStringLiteral("people2.dat"))).absoluteFilePath());
        for (const QString& text : shown) {
            if (!text.contains(QLatin1String("people2.dat"))) continue;
            QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(EISDIR))),
                     qPrintable(text));
            QVERIFY2(text.contains(QLatin1Char('"') + fullPath + QLatin1Char('"')),
                     qPrintable(text));
        }
        QVERIFY(QFileInfo(session.path(QStringLiteral("people2.dat"))).isDir());
    }
};

RAFFOLO_TEST_MAIN(FaultMessagesTest)
#include "tst_faultmessages.moc"
