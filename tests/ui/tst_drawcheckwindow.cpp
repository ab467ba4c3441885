// The draws window: reached from the history window, it lists the draws of
// the draw log and checks the chosen one, against the database or a copy of
// it, and prints its certificate.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include "commands/appstate.h"
#include "pick/drawcheck.h"
#include "pick/drawstream.h"
#include "pick/randompick.h"
#include "records/personrecord.h"
#include "scripteddialogs.h"
#include "testmain.h"
#include "ui/historywindow.h"
#include "ui/mainwindow.h"
#include "ui/resultlistmodel.h"
#include "ui/session.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// Picks `count` with the pick's own code, logged in the session's folder.
void pickLogged(const FreshSession& session, std::int64_t count, std::uint64_t seed) {
    PickRequest request{session.filePath("people2.dat"), session.filePath("history.dat"), count,
                        "12-13-2026", fixedDrawSeed(seed)};
    request.logPath = session.filePath("draws.log");
    PersonRecord current;
    runPick(request, current, [](const std::string&) {});
}

// Removes the rosters the picks kept beside the log, as in a folder from
// before they were kept: the database alone decides.
void removeRosters(const FreshSession& session) {
    for (const QString& roster :
         QDir(session.path(QString())).entryList({QStringLiteral("roster-*.bin")}, QDir::Files))
        QVERIFY(QFile::remove(session.path(roster)));
}

QWidget* openDrawsWindow() {
    auto* history = new HistoryWindow;
    history->show();
    press(history, "cmdDraws");
    return visibleWindow("frmDraws");
}

QString verdict(QWidget* window) {
    return window->findChild<QLabel*>("lblVerdict")->text();
}

}  // namespace

class DrawCheckWindowTest : public WindowTest {
    Q_OBJECT

private slots:
    void listsChecksAndCertifies() {
        MainWindowSession f;
        QVERIFY(f.openOn(12));
        pickLogged(f.session, 3, 1);
        pickLogged(f.session, 5, 2);
        QWidget* window = openDrawsWindow();
        QVERIFY(window);
        auto* draws = window->findChild<QTreeWidget*>("lstDraws");
        QCOMPARE(draws->topLevelItemCount(), 2);
        QCOMPARE(draws->topLevelItem(1)->text(0), QStringLiteral("2"));
        QCOMPARE(draws->topLevelItem(1)->text(3), QStringLiteral("5"));
        QCOMPARE(draws->topLevelItem(1)->text(4), QStringLiteral("all picked"));

        // The last draw is chosen; it checks out.
        press(window, "cmdCheck");
        QCOMPARE(verdict(window),
                 QStringLiteral("Draw 2 checks out: the 5 people drawn follow from its sealed "
                                "seed and the database as it was."));

        // The certificate holds the seal, the seed and how to check.
        f.dialogs.clear();
        press(window, "cmdCertificate");
        QCOMPARE(f.dialogs.shown.back().kind, QStringLiteral("editor"));
        const QByteArray certificate = f.session.read("drawcert.txt");
        QVERIFY(certificate.startsWith("Raffolo draw certificate: draw 2\r\n"));
        QVERIFY(certificate.contains("Verdict: Draw 2 checks out"));
        QVERIFY(certificate.contains("    commitment "));
        QVERIFY(certificate.contains("    seed 00000000"));
        // The window and the certificate show the log's fingerprint after
        // the last draw, as the checker has it.
        const std::string after =
            checkDrawLog(systemFiles(), f.session.filePath("draws.log")).draws.back().lastFingerprint;
        QCOMPARE(window->findChild<QLabel*>("lblLogFingerprint")->text(),
                 QStringLiteral("Draw log: ") + QString::fromStdString(after));
        QVERIFY(certificate.contains("Fingerprint of the log after it: " + after));
        QVERIFY(certificate.contains("raffolo --check-draws FOLDER"));
    }

    // Text of the log that is no entry is shown where it stands; every draw
    // after it is listed and checks out.
    void strayTextIsShownAndTheDrawsAfterItListed() {
        MainWindowSession f;
        QVERIFY(f.openOn(12));
        pickLogged(f.session, 3, 1);
        QByteArray log = f.session.read("draws.log");
        log += "a note typed into the log\n";
        f.session.write("draws.log", log);
        pickLogged(f.session, 2, 2);
        QWidget* window = openDrawsWindow();
        QVERIFY(window);
        auto* draws = window->findChild<QTreeWidget*>("lstDraws");
        QCOMPARE(draws->topLevelItemCount(), 2);
        const QString line = QString::number(log.count('\n'));
        const QString damage =
            QStringLiteral("Line %1 of %2 is not part of a whole entry (it reads \"a note typed "
                           "into the log\"); the entries after it are read and checked on.")
                .arg(line, QString::fromStdString(f.session.filePath("draws.log")));
        QCOMPARE(verdict(window), damage);
        press(window, "cmdCheck");
        QCOMPARE(verdict(window),
                 QStringLiteral("Draw 2 checks out: the 2 people drawn follow from its sealed "
                                "seed and the database as it was.\n") + damage);
    }

    void aChangedDatabaseIsNamedAndACopyChecks() {
        MainWindowSession f;
        QVERIFY(f.openOn(12));
        pickLogged(f.session, 4, 7);
        // A copy from before the draw, stamps aside: the draw does not rest on them.
        f.session.write("copy.dat", f.session.read("people2.dat"));
        QByteArray changed = f.session.read("people2.dat");
        changed[519 + 520 * 11] = 'Y';  // someone marked Omit since
        f.session.write("people2.dat", changed);
        removeRosters(f.session);

        QWidget* window = openDrawsWindow();
        QVERIFY(window);
        press(window, "cmdCheck");
        QVERIFY(verdict(window).startsWith(QStringLiteral("Draw 1 fails")));
        QVERIFY(verdict(window).contains(QStringLiteral("The database has changed since the draw")));
        QVERIFY(button(*window, "cmdCopy")->isEnabled());
        f.dialogs.fileAnswers = {f.session.path("copy.dat")};
        press(window, "cmdCopy");
        QVERIFY(verdict(window).startsWith(QStringLiteral("Draw 1 checks out")));
        QVERIFY(verdict(window).contains(QStringLiteral("copy.dat")));
    }

    // The check reads the files of the log's folder; with the database the
    // draw logged gone, a copy can still be chosen, and the window says
    // which files it read.
    void aDatabaseGoneCanBeReplacedByACopy() {
        MainWindowSession f;
        QVERIFY(f.openOn(12));
        pickLogged(f.session, 4, 7);
        f.session.write("copy.dat", f.session.read("people2.dat"));
        QVERIFY(QFile::remove(f.session.path("people2.dat")));
        removeRosters(f.session);

        QWidget* window = openDrawsWindow();
        QVERIFY(window);
        press(window, "cmdCheck");
        const QString database = QString::fromStdString(f.session.filePath("people2.dat"));
        QVERIFY(verdict(window).startsWith(
            QStringLiteral("Draw 1 cannot be checked: the database %1 is not there.").arg(database)));
        QVERIFY(button(*window, "cmdCopy")->isEnabled());
        f.dialogs.fileAnswers = {f.session.path("copy.dat")};
        press(window, "cmdCopy");
        QVERIFY(verdict(window).startsWith(QStringLiteral("Draw 1 checks out")));
        const QString read = window->findChild<QLabel*>("lblFilesRead")->text();
        QVERIFY2(read.contains(f.session.path("copy.dat")) && read.contains("draws.log") &&
                     read.contains("history.dat") && !read.contains(database),
                 qPrintable(read));
    }

    // Upkeep after a draw: it checks out against the roster kept with it,
    // which the verdict and the files read name; no copy is asked for.
    void aChangedDatabaseChecksAgainstTheRoster() {
        MainWindowSession f;
        QVERIFY(f.openOn(12));
        pickLogged(f.session, 4, 7);
        QByteArray changed = f.session.read("people2.dat");
        changed[519 + 520 * 11] = 'Y';
        f.session.write("people2.dat", changed + changed.left(520));

        QWidget* window = openDrawsWindow();
        QVERIFY(window);
        press(window, "cmdCheck");
        QCOMPARE(verdict(window),
                 QStringLiteral("Draw 1 checks out against the roster kept with it; the database "
                                "has changed since (1 person added): the 4 people drawn follow "
                                "from its sealed seed."));
        QVERIFY(!button(*window, "cmdCopy")->isEnabled());
        const QString read = window->findChild<QLabel*>("lblFilesRead")->text();
        QVERIFY2(read.contains(QRegularExpression("/roster-[0-9a-f]{64}\\.bin")), qPrintable(read));
    }

    // Sealed from the window, the draw shows its fingerprint and prints its
    // notice; run with its public value, it fills the main window's results
    // and checks out; it runs once only.
    void aSealedDrawRunsOnceAndChecksOut() {
        MainWindowSession f;
        QVERIFY(f.openOn(12));
        QWidget* window = openDrawsWindow();
        QVERIFY(window);
        f.dialogs.inputAnswers = {"3", "the three numbers the club's president throws", "3"};
        press(window, "cmdSeal");
        QWidget* notice = visibleWindow("frmSeal");
        QVERIFY(notice);
        const QString fingerprint = notice->findChild<QLabel*>("lblFingerprint")->text();
        QVERIFY(QRegularExpression("^[0-9a-f]{4}( [0-9a-f]{4}){3}$").match(fingerprint).hasMatch());
        QVERIFY(notice->findChild<QLabel*>("lblSealDetails")->text().contains("It will pick 3 people"));
        auto* draws = window->findChild<QTreeWidget*>("lstDraws");
        QCOMPARE(draws->topLevelItemCount(), 1);
        QCOMPARE(draws->topLevelItem(0)->text(4), QStringLiteral("sealed, not drawn yet"));

        f.dialogs.clear();
        press(notice, "cmdPrintNotice");
        QCOMPARE(f.dialogs.shown.back().kind, QStringLiteral("editor"));
        // The notice, a paper of its own before the draw.
        QVERIFY(f.session.read("drawnotice.txt")
                    .contains("Sealed in advance; the fingerprint of its seal: " +
                              fingerprint.toLatin1()));
        QVERIFY(!QFile::exists(f.session.path("drawcert.txt")));
        QVERIFY(verdict(window).contains("is sealed (fingerprint " + fingerprint));

        f.dialogs.clear();
        f.dialogs.inputAnswers = {"7, 21, 3"};
        f.dialogs.yesNoAnswers = {true};  // the value as read is confirmed
        press(window, "cmdRunSealed");
        QCOMPARE(f.dialogs.messages(), QStringList{"Results have been obtained."});
        QCOMPARE(results(f.window)->rowCount(), 3);
        QCOMPARE(draws->topLevelItem(0)->text(4), QStringLiteral("all picked"));
        // Checked as waiting before it ran, it is certified as run now.
        press(window, "cmdCertificate");
        QVERIFY(f.session.read("drawcert.txt").contains("The people drawn, in the order drawn"));
        QVERIFY(verdict(window).startsWith(QStringLiteral("Draw 1 checks out")));
        press(window, "cmdCheck");
        QVERIFY(verdict(window).startsWith(QStringLiteral("Draw 1 checks out")));

        f.dialogs.clear();
        press(window, "cmdRunSealed");
        QCOMPARE(f.dialogs.messages(),
                 QStringList{"Draw 1 has already been run; a sealed draw runs once only."});
        QCOMPARE(results(f.window)->rowCount(), 3);
    }

    // A mistyped public value is refused, naming the rule it breaks, and a
    // value declined at its confirmation draws nothing: the seal still
    // waits. The value confirmed runs.
    void aSealedDrawsSlipsDrawNothing() {
        MainWindowSession f;
        QVERIFY(f.openOn(12));
        QWidget* window = openDrawsWindow();
        QVERIFY(window);
        f.dialogs.inputAnswers = {"2", "the main numbers of the lottery of 20 December 2026", "6",
                                  "1-49"};
        f.dialogs.yesNoAnswers = {true};  // all different
        press(window, "cmdSeal");
        QVERIFY(visibleWindow("frmSeal"));
        auto* draws = window->findChild<QTreeWidget*>("lstDraws");
        const QByteArray sealedLog = f.session.read("draws.log");
        QVERIFY(sealedLog.contains("public-lowest 1\npublic-highest 49\npublic-all-different yes\n"));

        struct Slip {
            QString typed;
            QString says;
        };
        const Slip slips[] = {
            {"4 11 19 27 33 33", "33 is there more than once, but the numbers must all be different"},
            {"4 11 19 27 33 450", "450 is above the highest number allowed, 49"},
            {"4 11 19 27 33", "must have 6 numbers; 5 were typed"},
        };
        for (const Slip& slip : slips) {
            f.dialogs.clear();
            f.dialogs.inputAnswers = {slip.typed};
            f.dialogs.yesNoAnswers = {true};  // would confirm, were it asked
            press(window, "cmdRunSealed");
            f.dialogs.yesNoAnswers.clear();
            QCOMPARE(f.dialogs.messages().size(), 1);
            QVERIFY2(f.dialogs.messages().front().contains(slip.says),
                     qPrintable(f.dialogs.messages().front()));
            QVERIFY(f.dialogs.messages().front().contains("Nothing was drawn"));
            QCOMPARE(f.session.read("draws.log"), sealedLog);
            QCOMPARE(draws->topLevelItem(0)->text(4), QStringLiteral("sealed, not drawn yet"));
        }

        // Read back in order and in its form; declined, nothing is drawn.
        f.dialogs.clear();
        f.dialogs.inputAnswers = {"33, 4, 27 19-11 08"};
        press(window, "cmdRunSealed");
        QCOMPARE(f.dialogs.shown.back().kind, QStringLiteral("question"));
        const QString confirmation = f.dialogs.shown.back().text;
        QVERIFY2(confirmation.contains("Read as the numbers: 4, 8, 11, 19, 27, 33") &&
                     confirmation.contains("Its form for the draw: 4.8.11.19.27.33./") &&
                     confirmation.contains("The draw runs once"),
                 qPrintable(confirmation));
        QVERIFY(f.dialogs.messages().isEmpty());
        QCOMPARE(f.session.read("draws.log"), sealedLog);
        QCOMPARE(results(f.window)->rowCount(), 0);

        f.dialogs.clear();
        f.dialogs.inputAnswers = {"33, 4, 27 19-11 08"};
        f.dialogs.yesNoAnswers = {true};
        press(window, "cmdRunSealed");
        QCOMPARE(f.dialogs.messages(), QStringList{"Results have been obtained."});
        QCOMPARE(results(f.window)->rowCount(), 2);
        QVERIFY(f.session.read("draws.log").contains("public-value 4.8.11.19.27.33./"));

        // The certificate, after: the people drawn first, then the public
        // value as read and its rules, then the details for an auditor.
        press(window, "cmdCertificate");
        const QByteArray certificate = f.session.read("drawcert.txt");
        const qsizetype people = certificate.indexOf("The people drawn, in the order drawn");
        const qsizetype value = certificate.indexOf(
            "As read at the draw: 4, 8, 11, 19, 27, 33; its form for the draw: 4.8.11.19.27.33./");
        const qsizetype details = certificate.indexOf("Details for an auditor");
        QVERIFY2(people > 0 && value > people && details > value, certificate.constData());
        QVERIFY(certificate.contains("(6 numbers, each from 1 to 49, all different)"));
        QVERIFY(certificate.contains("    2. record "));
    }

    // A waiting seal: a change that keeps every Omit mark and result line
    // (an address) goes on without a word; one that would break the seal
    // warns, and declined changes nothing; gone past, the Draws window then
    // says the database has changed since sealing.
    void aWaitingSealWarnsBeforeAChangeThatBreaksIt() {
        MainWindowSession f;
        // Omit marks as the boxes keep them: a save that changes no box keeps
        // every byte a seal rests on.
        std::vector<PersonRecord> people = numberedPeople(12);
        for (PersonRecord& person : people) person.setField(PersonField::Omit, "N");
        QVERIFY(f.openOn(people));
        QWidget* window = openDrawsWindow();
        QVERIFY(window);
        f.dialogs.inputAnswers = {"2", "the three numbers the club's president throws", "3"};
        press(window, "cmdSeal");
        auto* draws = window->findChild<QTreeWidget*>("lstDraws");
        QCOMPARE(draws->topLevelItem(0)->text(5), QStringLiteral("matches its seal"));
        closeWindows();
        QVERIFY(activate(&f.window));
        click(f.window, "cmdBack1");
        appState().editMode = true;
        box(f.window, "txtAddress1")->setText(QStringLiteral("1 New Street"));
        f.dialogs.clear();
        click(f.window, "cmdUpdate1");
        QCOMPARE(f.dialogs.messages(), QStringList{"Record has been saved!"});
        QCOMPARE(f.dialogs.shown.size(), std::size_t{1});

        const QByteArray before = f.session.read("people2.dat");
        box(f.window, "txtLastName")->setText(QStringLiteral("Added"));
        f.dialogs.clear();
        click(f.window, "cmdUpdate1");  // a new record; the warning declined
        QCOMPARE(f.dialogs.shown.size(), std::size_t{1});
        QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("question"));
        QVERIFY2(f.dialogs.shown[0].text.startsWith("Adding a record would break a draw sealed") &&
                     f.dialogs.shown[0].text.contains("draw 1 (fingerprint "),
                 qPrintable(f.dialogs.shown[0].text));
        QCOMPARE(f.session.read("people2.dat"), before);

        f.dialogs.clear();
        f.dialogs.yesNoAnswers = {true};
        click(f.window, "cmdUpdate1");
        QCOMPARE(f.dialogs.messages(), QStringList{"Record has been added!"});
        QCOMPARE(f.session.read("people2.dat").size(), 13 * 520);

        window = openDrawsWindow();
        QVERIFY(window);
        QCOMPARE(window->findChild<QTreeWidget*>("lstDraws")->topLevelItem(0)->text(5),
                 QStringLiteral("changed since sealing (it holds 13 records now, 12 when sealed): "
                                "it cannot run"));
        // No further warning: the seal is broken already.
        f.dialogs.clear();
        click(f.window, "cmdSort");
        QVERIFY(f.dialogs.shown.empty() ||
                f.dialogs.shown.front().kind != QStringLiteral("question"));
    }
};

RAFFOLO_TEST_MAIN(DrawCheckWindowTest)
#include "tst_drawcheckwindow.moc"
