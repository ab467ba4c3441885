// The draws window: reached from the history window, it lists the draws of
// the draw log and checks the chosen one, against the database or a copy of
// it, and prints its certificate.

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "pick/drawstream.h"
#include "pick/randompick.h"
#include "records/personrecord.h"
#include "scripteddialogs.h"
#include "testmain.h"
#include "ui/historywindow.h"
#include "ui/mainwindow.h"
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
        QVERIFY(certificate.contains("raffolo --check-draws FOLDER"));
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
};

RAFFOLO_TEST_MAIN(DrawCheckWindowTest)
#include "tst_drawcheckwindow.moc"
