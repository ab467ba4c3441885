// The program's command line, tried on the program itself: --help and
// --version without a display, --check-draws with its options in any order
// and with "=", and its exit statuses.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <map>

#include "pick/drawlog.h"
#include "pick/drawstream.h"
#include "pick/sealeddraw.h"
#include "pick/randompick.h"
#include "records/personrecord.h"
#include "testmain.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// -1 means the program did not finish in time, -2 that it did not exit normally; any other value
// is its exit code.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// The program started with `arguments` from `folder`, as on a machine with
// no display: no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM.
Run runProgram(const QStringList& arguments, const QString& folder) {
    // With the display variables removed, the program cannot reach any display, so the rows that
    // expect success show it runs these options without one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder);
    // The program's path comes from the build as RAFFOLO_PROGRAM.
    program.start(QStringLiteral(RAFFOLO_PROGRAM), arguments);
    Run run;
    // After 60 seconds the program is killed and reaped; the result keeps status -1 and empty
    // output.
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    // A crash gives -2, a value no row expects, so it always fails the comparison.
    run.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    // Both streams are kept; run() searches them together, so a row does not depend on which
    // stream a message goes to.
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

// A folder with two draws of its people2.dat, which check out.
void pickTwice(const FreshSession& session) {
    // 20 numbered people are written as the database, then two draws of 3 people are made with
    // fixed seeds 1 and 2, so every row starts from the same log, history and rosters.
    writePeople(session.filePath("people2.dat"), numberedPeople(20));
    for (std::uint64_t seed : {1, 2}) {
        PickRequest request{session.filePath("people2.dat"), session.filePath("history.dat"), 3,
                            "12-13-2026", fixedDrawSeed(seed)};
        // The log goes in the same folder the command line is pointed at.
        request.logPath = session.filePath("draws.log");
        PersonRecord current;
        // The current record is not looked at, and progress messages are dropped.
        runPick(request, current, [](const std::string&) {});
    }
}

}  // namespace

class CommandLineTest : public WindowTest {
    Q_OBJECT

private slots:
    // Each row names the arguments, what is done to the folder, the expected exit status, and a
    // text that must appear in the output.
    void run_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("prepare");  // what is done to the folder first
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");     // in the output, "@" standing for the folder

        const QString none;
        QTest::newRow("help") << QStringList{"--help"} << none << 0 << "Exit statuses of --check-draws";
        QTest::newRow("help, short") << QStringList{"-h"} << none << 0 << "Usage: raffolo [FOLDER]";
        // --help wins even when it comes after a folder and --check-draws.
        QTest::newRow("help among others") << QStringList{"@", "--check-draws", "--help"} << none << 0
                                           << "--database FILE";
        QTest::newRow("version") << QStringList{"--version"} << none << 0
                                 << "Raffolo " RAFFOLO_VERSION_TEXT;
        QTest::newRow("check, folder after") << QStringList{"--check-draws", "@"} << none << 0
                                             << "2 of 2 draws check out.";
        QTest::newRow("check, folder before") << QStringList{"@", "--check-draws"} << none << 0
                                              << "2 of 2 draws check out.";
        QTest::newRow("check, with =") << QStringList{"--check-draws=@"} << none << 0
                                       << "Files read: @/draws.log, @/history.dat, @/people2.dat.";
        // With no folder named, the program checks its working directory, which runProgram sets to
        // the session's folder.
        QTest::newRow("check, the current folder") << QStringList{"--check-draws"} << none << 0
                                                   << "2 of 2 draws check out.";
        // The "copy" preparation moves the database and history to other names, so only the
        // --database and --history options can find them.
        QTest::newRow("check, files named")
            << QStringList{"--history=@/kept.dat", "--check-draws", "--database", "@/copy.dat", "@"}
            << "copy" << 0 << "Files read: @/draws.log, @/kept.dat, @/copy.dat.";
        QTest::newRow("a draw fails") << QStringList{"--check-draws", "@"} << "omit" << 1
                                      << "0 of 2 draws check out.";
        QTest::newRow("no such folder") << QStringList{"--check-draws", "@/nowhere"} << none << 2
                                        << "@/nowhere: The folder does not exist.";
        QTest::newRow("no draw log") << QStringList{"--check-draws", "@"} << "nolog" << 2
                                     << "There is no draw log @/draws.log";
        QTest::newRow("an empty log") << QStringList{"--check-draws", "@"} << "empty" << 2
                                      << "The draw log @/draws.log holds no draw";
        QTest::newRow("the database gone") << QStringList{"--check-draws", "@"} << "nodatabase" << 2
                                           << "cannot be checked: the database @/people2.dat";
        // The "omit roster" preparation changes the database but keeps the rosters, so both draws
        // still check out and the status is 0.
        QTest::newRow("a draw's database changed, its roster kept")
            << QStringList{"--check-draws", "@"} << "omit roster" << 0
            << "Draw 1 checks out against the roster kept with it; the database has changed "
               "since (records changed): ";
        QTest::newRow("the database gone, the rosters kept")
            << QStringList{"--check-draws", "@"} << "nodatabase roster" << 0
            << "Draw 2 checks out against the roster kept with it; the database is not there "
               "(@/people2.dat): ";
        QTest::newRow("the rosters read")
            << QStringList{"--check-draws", "@"} << "nodatabase roster" << 0
            << "Files read: @/draws.log, @/history.dat, @/roster-";
        QTest::newRow("a named file missing")
            << QStringList{"--check-draws", "@", "--database", "@/none.dat"} << none << 2
            << "@/none.dat: It is not there.";
        QTest::newRow("two folders") << QStringList{"--check-draws", "@", "@"} << none << 2
                                     << "checks one folder; 2 were named";
        QTest::newRow("an unknown option") << QStringList{"--check-draws", "--fast"} << none << 2
                                           << "Unknown option --fast.";
        QTest::newRow("a value missing") << QStringList{"--check-draws", "--database"} << none << 2
                                         << "--database needs a value";
        // "#1" becomes draw 1's fingerprint; after it, the draw 2 entries are still in the log.
        QTest::newRow("a fingerprint expected") << QStringList{"--check-draws", "@", "--expect", "#1"}
                                                << none << 0
                                                << "is that of the log after its draw 1 end entry "
                                                   "at line 28; 3 entries follow it, and 1 draw "
                                                   "was begun after it.";
        // "#1c" is draw 1's chain, not spaced out; with --expect given twice, the output must
        // still hold the report on draw 2's fingerprint, which nothing follows.
        QTest::newRow("a fingerprint with =, in one piece")
            << QStringList{"--expect=#1c", "--check-draws", "@", "--expect", "#2"} << none << 0
            << "; 0 entries follow it, and 0 draws were begun after it.";
        QTest::newRow("each draw's fingerprint") << QStringList{"--check-draws", "@"} << none << 0
                                                 << "    Fingerprint of the log after it: #2\n2 of 2";
        QTest::newRow("a fingerprint not in the log")
            << QStringList{"--check-draws", "@", "--expect", "0000 0000 0000 0000"} << none << 1
            << "The fingerprint 0000 0000 0000 0000 is not in the draw log @/draws.log.";
        // These 8 hex digits are fewer than the 16 a fingerprint needs, so the arguments are
        // refused with status 2.
        QTest::newRow("no fingerprint") << QStringList{"--check-draws", "--expect", "cd56 63ff"}
                                        << none << 2 << "--expect takes a fingerprint of 16 hex digits";
        // --database without --check-draws is an error of use, status 2.
        QTest::newRow("a file without the check") << QStringList{"--database", "x.dat"} << none << 2
                                                  << "go with --check-draws only";
    }

    void run() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, prepare);
        QFETCH(int, status);
        QFETCH(QString, says);
        // Each row gets its own folder and its own two draws before the preparation changes
        // anything.
        FreshSession session;
        pickTwice(session);
        // The absolute path stands in for "@", so the expected texts match the full paths the
        // program prints.
        const QString folder = QDir(session.path(QString())).absolutePath();
        if (prepare == "copy") {
            session.write("copy.dat", session.read("people2.dat"));
            session.write("kept.dat", session.read("history.dat"));
            QVERIFY(QFile::remove(session.path("people2.dat")));
            QVERIFY(QFile::remove(session.path("history.dat")));
        } else if (prepare.startsWith("omit")) {
            // Each record takes 520 bytes; byte 519 of each of the 20 records becomes 'Y' (for
            // record 3 the byte at 2079), so the database the draws were made from no longer
            // matches.
            QByteArray people = session.read("people2.dat");
            for (int n = 0; n < 20; ++n) people[520 * n + 519] = 'Y';
            session.write("people2.dat", people);
        } else if (prepare == "nolog") {
            QVERIFY(QFile::remove(session.path("draws.log")));
        } else if (prepare == "empty") {
            session.write("draws.log", QByteArray());
        } else if (prepare.startsWith("nodatabase")) {
            QVERIFY(QFile::remove(session.path("people2.dat")));
        }
        // Without the rosters, as a folder from before they were kept: the
        // database alone decides.
        if ((prepare.startsWith("omit") || prepare.startsWith("nodatabase")) &&
            !prepare.endsWith("roster")) {
            // Unless the preparation ends in "roster", the rosters are removed, so a changed or
            // missing database alone decides the result.
            for (const QString& roster :
                 QDir(folder).entryList({QStringLiteral("roster-*.bin")}, QDir::Files))
                QVERIFY(QFile::remove(session.path(roster)));
        }
        // "#1" and "#2" stand for the log's fingerprint after draw 1 and 2,
        // "#1c" for the first in one piece.
        const DrawLogContents log = readDrawLog(systemFiles(), session.filePath("draws.log"));
        std::map<std::int64_t, std::string> after;
        // Entries are taken in log order and a later entry of the same draw replaces an earlier
        // one, so after[n] holds the chain at draw n's last entry.
        for (const DrawLogEntry& entry : log.entries) after[entry.draw] = entry.chain;
        const auto fill = [&](QString& text) {
            text.replace('@', folder);
            // After "nolog" or "empty" the log holds fewer than two draws; returning here keeps
            // operator[] from adding empty chains, and leaves any "#" as typed.
            if (after.size() < 2) return;
            // "#1c" must be replaced before "#1", its prefix, or it would become draw 1's
            // fingerprint followed by a 'c'.
            text.replace("#1c", QString::fromStdString(after[1].substr(0, 16)));
            text.replace("#1", QString::fromStdString(sealFingerprint(after[1])));
            text.replace("#2", QString::fromStdString(sealFingerprint(after[2])));
        };
        // Placeholders in the arguments are filled before the program runs, and those in the
        // expected text only afterwards.
        for (QString& argument : arguments) fill(argument);
        const Run run = runProgram(arguments, folder);
        QCOMPARE(run.status, status);
        fill(says);
        // On failure, the whole of the program's output is printed.
        QVERIFY2((run.out + run.err).contains(says), qPrintable(run.out + run.err));
    }
};

RAFFOLO_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
