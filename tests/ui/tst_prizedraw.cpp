// The prize draw window and the room's screen: a prize list drawn from the
// main window's database, winners and reserves, absent winners replaced in
// the open, the room's screen driven from the keyboard, and the winners'
// notice, in full and masked.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <cerrno>

#include "pick/drawcheck.h"
#include "records/recordformat.h"
#include "scripteddialogs.h"
#include "testmain.h"
#include "ui/mainwindow.h"
#include "ui/prizedrawwindow.h"
#include "ui/resultlistmodel.h"
#include "ui/roomscreen.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// People with a code, both names and a city.
std::vector<PersonRecord> namedPeople(int count) {
    std::vector<PersonRecord> people(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        PersonRecord& p = people[static_cast<std::size_t>(i - 1)];
        const std::string n = std::to_string(i);
        p.setField(PersonField::Code, "C" + n);
        p.setField(PersonField::FirstName, "Ann" + n);
        p.setField(PersonField::LastName, "Lee" + n);
        p.setField(PersonField::City, "Town" + n);
    }
    return people;
}

// Opens the prize draw window from the main window's key for it, F9.
PrizeDrawWindow* openPrizeWindow(MainWindow& main) {
    QTest::keyClick(&main, Qt::Key_F9);
    return visibleWindow<PrizeDrawWindow>("frmPrizeDraw");
}

// Types the event and the prize list into the window: three prizes of 1, 2
// and 3 winners, and 2 reserves.
void typeClubNight(PrizeDrawWindow* window) {
    QTest::keyClicks(box(*window, "txtEvent"), QStringLiteral("Club night"));
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("lstPrizes"));
    const std::pair<const char*, int> prizes[] = {{"Dinner for two", 2}, {"Bicycle", 1}, {"Book token", 3}};
    for (const auto& [name, winners] : prizes) {
        press(window, "cmdAddPrize");
        const int row = table->rowCount() - 1;
        table->item(row, 0)->setText(QString::fromLatin1(name));
        table->item(row, 1)->setData(Qt::EditRole, winners);
    }
    // The bicycle goes first.
    table->setCurrentCell(1, 0);
    press(window, "cmdPrizeUp");
    window->findChild<QSpinBox*>(QStringLiteral("spnReserves"))->setValue(2);
}

QTreeWidget* prizeResults(const QWidget* window) {
    return window->findChild<QTreeWidget*>(QStringLiteral("lstPrizeResults"));
}

qsizetype historyRecords(const FreshSession& session) {
    return session.read(QStringLiteral("history.dat")).size() /
           static_cast<qsizetype>(kHistoryRecordSize);
}

// Marks the person in row `row` of prize `prize` (from 0) absent.
void markAbsent(PrizeDrawWindow* window, ScriptedDialogs& dialogs, int prize, int row,
                const QString& reason) {
    QTreeWidget* tree = prizeResults(window);
    tree->setCurrentItem(tree->topLevelItem(prize)->child(row));
    dialogs.inputAnswers = {reason};
    press(window, "cmdMarkAbsent");
}

qlonglong recordOf(const QTreeWidgetItem* item) {
    return item->data(0, Qt::UserRole + 1).toLongLong();
}

}  // namespace

class PrizeDrawTest : public WindowTest {
    Q_OBJECT

private slots:
    // Drawn now: the winners take the prizes in list order, the reserves
    // follow; the main window's results and the history hold the winners
    // only, as a pick's. Three absences: the two reserves are called in
    // rank order, then the draw goes on down its stream; each absent
    // winner stays, struck through, above the replacement.
    void drawsThePrizesAndReplacesAbsentWinners() {
        MainWindowSession f;
        QVERIFY(f.openOn(namedPeople(40)));
        PrizeDrawWindow* window = openPrizeWindow(f.window);
        QVERIFY(window);
        typeClubNight(window);
        press(window, "cmdDrawNow");
        QCOMPARE(f.dialogs.messages(), QStringList{"Results have been obtained."});
        QCOMPARE(results(f.window)->rowCount(), 6);
        QCOMPARE(historyRecords(f.session), 6);

        QTreeWidget* tree = prizeResults(window);
        QCOMPARE(tree->topLevelItemCount(), 4);
        const QStringList prizes = {"1. Bicycle", "2. Dinner for two", "3. Book token", "Reserves"};
        for (int p = 0; p < 4; ++p) {
            QCOMPARE(tree->topLevelItem(p)->text(0), prizes[p]);
            QCOMPARE(tree->topLevelItem(p)->childCount(), p < 3 ? p + 1 : 2);
        }
        // The winners in the order drawn: the main window's list in the tree's order.
        QStringList drawn;
        for (int p = 0; p < 3; ++p)
            for (int w = 0; w <= p; ++w) drawn << tree->topLevelItem(p)->child(w)->text(0);
        QCOMPARE(results(f.window)->lines().size(), std::size_t{6});
        for (int i = 0; i < 6; ++i)
            QCOMPARE(drawn[i], QString::fromStdString(results(f.window)->lines()[i]).trimmed());
        const qlonglong reserve1 = recordOf(tree->topLevelItem(3)->child(0));
        const qlonglong reserve2 = recordOf(tree->topLevelItem(3)->child(1));

        f.dialogs.clear();
        markAbsent(window, f.dialogs, 1, 1, QStringLiteral("not in the room"));
        QCOMPARE(f.dialogs.messages(), QStringList{});
        tree = prizeResults(window);
        QTreeWidgetItem* dinner = tree->topLevelItem(1);
        QCOMPARE(dinner->childCount(), 3);
        QVERIFY(dinner->child(1)->font(0).strikeOut());
        QCOMPARE(dinner->child(1)->text(0), drawn[2]);
        QCOMPARE(dinner->child(1)->text(1), QStringLiteral("winner; absent: not in the room"));
        QCOMPARE(recordOf(dinner->child(2)), reserve1);
        QCOMPARE(dinner->child(2)->text(1), QStringLiteral("replacement, reserve 1"));
        QCOMPARE(historyRecords(f.session), 7);

        markAbsent(window, f.dialogs, 2, 0, QStringLiteral("a member of staff"));
        markAbsent(window, f.dialogs, 1, 2, QStringLiteral("left early"));
        QCOMPARE(f.dialogs.messages(), QStringList{});
        tree = prizeResults(window);
        QCOMPARE(recordOf(tree->topLevelItem(2)->child(1)), reserve2);
        dinner = tree->topLevelItem(1);
        QCOMPARE(dinner->childCount(), 4);
        QCOMPARE(dinner->child(2)->text(1),
                 QStringLiteral("replacement, reserve 1; absent: left early"));
        QCOMPARE(dinner->child(3)->text(1), QStringLiteral("replacement, next in the draw"));
        QCOMPARE(tree->topLevelItem(3)->child(1)->text(1), QStringLiteral("reserve 2, called"));
        QCOMPARE(historyRecords(f.session), 9);
        // Nobody who was drawn is lost from the window.
        for (const QString& name : drawn)
            QVERIFY2(!tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty(),
                     qPrintable(name));

        // The Draws window's check re-derives every prize, reserve and replacement.
        f.window.findChild<QAction*>(QStringLiteral("actDraws"))->trigger();
        QWidget* draws = visibleWindow("frmDraws");
        QVERIFY(draws);
        press(draws, "cmdCheck");
        const QString verdict = draws->findChild<QLabel*>(QStringLiteral("lblVerdict"))->text();
        QVERIFY2(verdict.startsWith("Draw 1 checks out") &&
                     verdict.contains("each of its 3 replacements was the next in line (2 "
                                      "reserves, 1 from the stream continued)"),
                 qPrintable(verdict));
        draws->close();

        // Only someone who holds a prize now can be marked absent.
        f.dialogs.clear();
        markAbsent(window, f.dialogs, 1, 1, QStringLiteral("twice"));
        QCOMPARE(f.dialogs.messages(),
                 QStringList{"Choose the winner who is absent in the list of prizes."});

        // The room's screen shows the absences at the end, the reasons with them.
        press(window, "cmdRoomScreen");
        RoomScreen* room = window->roomScreen();
        QVERIFY(room);
        while (room->step() + 1 < room->steps()) room->next();
        const QString all = room->findChild<QLabel*>(QStringLiteral("lblRoomWinners"))->text();
        QVERIFY2(all.contains(QStringLiteral("<s>Ann")) && all.contains("(absent: not in the room)") &&
                     all.contains("(absent: left early)") && all.contains(">Reserves&nbsp;"),
                 qPrintable(all));
    }

    // The room's screen from the keyboard alone: Space, Right and Page Down
    // reveal, Left and Page Up go back, F toggles full screen, Escape leaves;
    // each winner is given to the screen reader as they come.
    void theRoomScreenFollowsTheKeys() {
        MainWindowSession f;
        QVERIFY(f.openOn(namedPeople(40)));
        PrizeDrawWindow* window = openPrizeWindow(f.window);
        QVERIFY(window);
        typeClubNight(window);
        press(window, "cmdRoomScreen");
        RoomScreen* room = window->roomScreen();
        QVERIFY(room);
        const auto label = [room](const char* name) {
            return room->findChild<QLabel*>(QString::fromLatin1(name))->text();
        };
        // Before the draw: the event and the draw log's fingerprint.
        QCOMPARE(label("lblRoomTitle"), QStringLiteral("Club night"));
        QCOMPARE(label("lblRoomWinners"), QStringLiteral("Draw log:<br><b>no&nbsp;draw&nbsp;yet</b>"));
        QCOMPARE(room->steps(), 1);
        QTest::keyClick(room, Qt::Key_Space);
        QCOMPARE(room->step(), 0);

        press(window, "cmdDrawNow");
        QTreeWidget* tree = prizeResults(window);
        QCOMPARE(room->step(), 0);
        QCOMPARE(room->steps(), 1 + 2 + 3 + 4 + 1);
        QTest::keyClick(room, Qt::Key_Space);
        QCOMPARE(label("lblRoomPrize"), QStringLiteral("1. Bicycle"));
        QCOMPARE(label("lblRoomWinners"), QString());
        QCOMPARE(room->announced(), QStringLiteral("Now drawn: 1. Bicycle"));
        QTest::keyClick(room, Qt::Key_PageDown);
        // "C7   Ann7 Lee7 Town7," in the list: the room calls Ann7 Lee7.
        const QString name =
            tree->topLevelItem(0)->child(0)->text(0).simplified().section(QLatin1Char(' '), 1, 2);
        QVERIFY2(label("lblRoomWinners").contains(name), qPrintable(label("lblRoomWinners")));
        QCOMPARE(room->announced(), QStringLiteral("Bicycle: ") + name);
        QCOMPARE(room->focusWidget(), room->findChild<QLabel*>(QStringLiteral("lblRoomLatest")));
        QTest::keyClick(room, Qt::Key_Right);
        QCOMPARE(label("lblRoomPrize"), QStringLiteral("2. Dinner for two"));
        QTest::keyClick(room, Qt::Key_Left);
        QCOMPARE(room->announced(), QStringLiteral("Bicycle: ") + name);
        QTest::keyClick(room, Qt::Key_PageUp);
        QTest::keyClick(room, Qt::Key_PageUp);
        QCOMPARE(room->step(), 0);
        QTest::keyClick(room, Qt::Key_PageUp);
        QCOMPARE(room->step(), 0);
        for (int i = 0; i < 20; ++i) QTest::keyClick(room, Qt::Key_Space);
        QCOMPARE(room->step(), room->steps() - 1);
        QCOMPARE(label("lblRoomPrize"), QStringLiteral("The winners"));
        QVERIFY(room->announced().startsWith(QStringLiteral("The winners. 1. Bicycle: ") + name));

        const bool full = room->isFullScreen();
        QTest::keyClick(room, Qt::Key_F);
        QCOMPARE(room->isFullScreen(), !full);
        QTest::keyClick(room, Qt::Key_F);
        QCOMPARE(room->isFullScreen(), full);

        // Whatever the operator does elsewhere, the results stay on it.
        activate(&f.window);
        QCOMPARE(results(f.window)->rowCount(), 6);
        QVERIFY(room->isVisible());
        window->close();
        QTest::qWait(0);
        QVERIFY(room->isVisible());
        QCOMPARE(label("lblRoomPrize"), QStringLiteral("The winners"));

        QTest::keyClick(room, Qt::Key_Escape);
        QTRY_VERIFY(!visibleWindow("frmRoom"));
    }

    // The winners' notice: a report in full, a page masked for posting.
    void theNoticeNamesTheWinnersInFullOrMasked() {
        MainWindowSession f;
        QVERIFY(f.openOn(namedPeople(40)));
        PrizeDrawWindow* window = openPrizeWindow(f.window);
        QVERIFY(window);
        // Before a draw there is nothing to give notice of, and no prize, nothing to draw.
        press(window, "cmdWinnersNotice");
        press(window, "cmdDrawNow");
        QCOMPARE(f.dialogs.messages(),
                 (QStringList{"No prize draw has been made in this window yet.",
                              "A prize draw needs at least one prize. Nothing was drawn or sealed."}));
        QVERIFY(!QFile::exists(f.session.path("draws.log")));
        typeClubNight(window);
        press(window, "cmdDrawNow");
        const QString winner = prizeResults(window)->topLevelItem(0)->child(0)->text(0);
        markAbsent(window, f.dialogs, 0, 0, QStringLiteral("not in the room"));

        f.dialogs.clear();
        press(window, "cmdWinnersNotice");
        QCOMPARE(f.dialogs.shown.back().kind, QStringLiteral("editor"));
        const QByteArray full = f.session.read("winners.txt");
        QVERIFY(full.startsWith("Raffolo winners' notice: Club night\r\n"));
        for (const QByteArray& part :
             {QByteArray("1. Bicycle (1 winner)\r\n"), QByteArray("2. Dinner for two (2 winners)"),
              "        drawn first: " + winner.toLatin1() + ", absent\r\n",
              QByteArray("marked absent on "), QByteArray(": not in the room\r\n"),
              QByteArray(", reserve 1.\r\n"), QByteArray("    Of the draw log after it: "),
              QByteArray("raffolo --check-draws FOLDER")})
            QVERIFY2(full.contains(part), part.constData());

        window->findChild<QCheckBox*>(QStringLiteral("chkMasked"))->setChecked(true);
        press(window, "cmdWinnersNotice");
        const QByteArray masked = f.session.read("winners.txt");
        QVERIFY(!masked.contains("Lee"));
        QVERIFY(!masked.contains(winner.toLatin1()));
        const QString first = winner.simplified().section(QLatin1Char(' '), 1, 1);  // Ann7
        QVERIFY(masked.contains(QStringLiteral("drawn first: %1 L., Town%2, absent")
                                    .arg(first, first.mid(3))
                                    .toLatin1()));

        f.dialogs.clear();
        press(window, "cmdPrintNotice");
        QCOMPARE(f.dialogs.shown.back().kind, QStringLiteral("print"));
        const QString page = f.dialogs.shown.back().text;
        QVERIFY(page.contains(QStringLiteral("<h2>Raffolo winners' notice: Club night</h2>")));
        QVERIFY(page.contains(first + QStringLiteral(" L., Town")) && !page.contains("Lee"));

        f.dialogs.printFailure = QStringLiteral("the printer Office refused it");
        press(window, "cmdPrintNotice");
        QVERIFY2(f.dialogs.messages().back().startsWith(
                     "The winners' notice could not be printed: the printer Office refused it."),
                 qPrintable(f.dialogs.messages().back()));
    }

    // A replacement that cannot be written is said in the operator's window,
    // naming the file; nothing drawn is lost, and the next try calls the
    // same reserve.
    void aFailedReplacementLosesNothing() {
        MainWindowSession f;
        QVERIFY(f.openOn(namedPeople(40)));
        PrizeDrawWindow* window = openPrizeWindow(f.window);
        QVERIFY(window);
        typeClubNight(window);
        press(window, "cmdDrawNow");
        const qlonglong reserve1 = recordOf(prizeResults(window)->topLevelItem(3)->child(0));

        f.dialogs.clear();
        f.session.faults.failOperation(1, ENOSPC, true);
        markAbsent(window, f.dialogs, 2, 1, QStringLiteral("not in the room"));
        f.session.faults.clear();
        const QStringList messages = f.dialogs.messages();
        QVERIFY(!messages.isEmpty());
        QVERIFY2(messages.front().startsWith("Nobody was called to replace") &&
                     messages.front().contains(f.session.path(QString())),
                 qPrintable(messages.join('\n')));
        QTreeWidget* tree = prizeResults(window);
        QCOMPARE(tree->topLevelItemCount(), 4);
        QCOMPARE(tree->topLevelItem(2)->childCount(), 3);
        QVERIFY(visibleWindow("frmPrizeDraw"));

        f.dialogs.clear();
        markAbsent(window, f.dialogs, 2, 1, QStringLiteral("not in the room"));
        QCOMPARE(f.dialogs.messages(), QStringList{});
        tree = prizeResults(window);
        QCOMPARE(tree->topLevelItem(2)->childCount(), 4);
        QCOMPARE(recordOf(tree->topLevelItem(2)->child(2)), reserve1);
        QCOMPARE(historyRecords(f.session), 7);
    }

    // Sealed in advance from the window, with its prize list; run from the
    // Draws window with its public value, it comes back here and to the
    // room's screen, which showed the seal's fingerprint before.
    void aSealedPrizeDrawRunsFromTheDrawsWindow() {
        MainWindowSession f;
        QVERIFY(f.openOn(namedPeople(40)));
        PrizeDrawWindow* window = openPrizeWindow(f.window);
        QVERIFY(window);
        typeClubNight(window);
        f.dialogs.inputAnswers = {"the three numbers the club's president throws", "3", ""};
        press(window, "cmdSealPrizes");
        QWidget* notice = visibleWindow("frmSeal");
        QVERIFY(notice);
        const QString fingerprint = notice->findChild<QLabel*>("lblFingerprint")->text();
        QVERIFY(notice->findChild<QLabel*>("lblSealDetails")->text().contains("It will pick 8 people"));
        notice->close();
        press(window, "cmdRoomScreen");
        QVERIFY(window->roomScreen()
                    ->findChild<QLabel*>(QStringLiteral("lblRoomWinners"))
                    ->text()
                    .startsWith(QStringLiteral("Fingerprint of its seal:<br><b>") +
                                QString(fingerprint).replace(QLatin1Char(' '), "&nbsp;")));

        f.window.findChild<QAction*>(QStringLiteral("actDraws"))->trigger();
        QWidget* draws = visibleWindow("frmDraws");
        QVERIFY(draws);
        f.dialogs.clear();
        f.dialogs.inputAnswers = {"7, 21, 3"};
        f.dialogs.yesNoAnswers = {true};
        press(draws, "cmdRunSealed");
        QCOMPARE(f.dialogs.messages(), QStringList{"Results have been obtained."});
        QCOMPARE(results(f.window)->rowCount(), 6);
        QTreeWidget* tree = prizeResults(window);
        QCOMPARE(tree->topLevelItemCount(), 4);
        QCOMPARE(tree->topLevelItem(2)->childCount(), 3);
        RoomScreen* room = window->roomScreen();
        QCOMPARE(room->steps(), 11);
        // The Draws window's entry brings the same window forward.
        press(draws, "cmdPrizeDraw");
        QCOMPARE(visibleWindow("frmPrizeDraw"), window);
    }
};

RAFFOLO_TEST_MAIN(PrizeDrawTest)
#include "tst_prizedraw.moc"
