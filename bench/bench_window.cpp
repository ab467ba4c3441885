// The commands as the user sees them: the real main window, offscreen, with
// scripted answers, timed from the press of the button to the closing
// message (or, where there is none, to the window painted with the result),
// on a database of 1,000,000 people (520 MB, page cache warm), each figure
// beside a standard tool doing comparable work in the same run.
// Set RAFFOLO_BENCH_PEOPLE for another size (100000 for a quick run) and
// RAFFOLO_BENCH_RUNS for the runs of each figure (default 3; the median is
// printed), RAFFOLO_BENCH_ONLY=pick|few|prize|delete|sort|listing|locate for one figure.

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "benchcommon.h"
#include "scripteddialogs.h"
#include "ui/mainwindow.h"
#include "ui/prizedrawwindow.h"
#include "ui/prizelisteditor.h"
#include "ui/roomscreen.h"
#include "ui/session.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::bench;

namespace {

using Clock = std::chrono::steady_clock;

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

int runCount() {
    const char* text = std::getenv("RAFFOLO_BENCH_RUNS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 3;
}

bool wanted(const char* figure) {
    const char* only = std::getenv("RAFFOLO_BENCH_ONLY");
    return !only || !*only || std::string(only) == figure;
}

void press(QWidget& window, const char* name) {
    window.findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

// Times `command` from its start to the first box of `endKind` the program
// shows, or, when it shows none, to its return with the window painted.
double timeCommand(ScriptedDialogs& dialogs, const QString& endKind,
                   const std::function<void()>& command) {
    Clock::time_point end{};
    dialogs.clear();
    dialogs.onShown = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.kind == endKind && end == Clock::time_point{}) end = Clock::now();
    };
    const Clock::time_point start = Clock::now();
    command();
    if (end == Clock::time_point{}) {
        QCoreApplication::processEvents();
        end = Clock::now();
    }
    dialogs.onShown = nullptr;
    // Whatever the command left for later runs before the next timing.
    QCoreApplication::processEvents();
    return std::chrono::duration<double>(end - start).count();
}

void expectMessage(const ScriptedDialogs& dialogs, const QString& text) {
    if (dialogs.messages().contains(text)) return;
    std::fprintf(stderr, "expected the message \"%s\"; shown:\n", qPrintable(text));
    for (const QString& shown : dialogs.messages())
        std::fprintf(stderr, "  %s\n", qPrintable(shown));
    std::exit(1);
}

struct Figure {
    std::vector<double> ours;
    std::vector<double> theirs;
};

void print(const std::string& what, const Figure& figure, const std::string& peer) {
    printComparison(what + " (median of " + std::to_string(figure.ours.size()) + ")",
                    median(figure.ours), peer, median(figure.theirs));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runCount();
    const std::int64_t people = peopleCount();
    const std::string folder = std::filesystem::absolute(scratchFolder() + "/raffolo-bench-window");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string pristine = folder + "/generated.dat";
    const std::string database = folder + "/people2.dat";
    const std::string exchange = folder + "/people.txt";
    const std::string scratch = folder + "/peer.out";

    std::printf("Generating %lld people in %s; %d runs of each figure\n",
                static_cast<long long>(people), folder.c_str(), runs);
    generatePeople(pristine, people);
    writeExchangeFile(pristine, exchange);
    const auto freshDatabase = [&] {
        timeShell("cp " + quoted(pristine) + " " + quoted(database) + " && rm -f " +
                  quoted(scratch) + " && sync && cat " + quoted(database) + " " + quoted(exchange) +
                  " > /dev/null");
    };
    freshDatabase();

    const QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folder));
    appState() = AppState{};
    ScriptedDialogs dialogs;
    auto* window = new MainWindow;
    if (!testing::activate(window)) {
        std::fprintf(stderr, "the main window did not become active\n");
        return 1;
    }

    // The pick of 100,000 (a tenth of the people at smaller sizes).
    const std::int64_t many = std::min<std::int64_t>(100000, people / 10);
    Figure pick;
    for (int run = 0; run < runs && wanted("pick"); ++run) {
        std::filesystem::remove(folder + "/history.dat");
        timeShell("sync");
        pick.theirs.push_back(timeShell("shuf -n " + std::to_string(many) + " " + quoted(exchange) +
                                        " > " + quoted(scratch)));
        dialogs.inputAnswers = {QString::number(many)};
        pick.ours.push_back(
            timeCommand(dialogs, QStringLiteral("message"), [&] { press(*window, "cmdPick"); }));
        expectMessage(dialogs, QStringLiteral("Results have been obtained."));
    }
    if (!pick.ours.empty())
        print("Raffolo, " + std::to_string(many) + " picks", pick,
              "shuf -n " + std::to_string(many));

    // A pick of 10, sealed and logged like every pick: its cost is the pass
    // over the whole database that seals what the draw depends on.
    Figure few;
    for (int run = 0; run < runs && wanted("few"); ++run) {
        timeShell("sync");
        few.theirs.push_back(timeShell("shuf -n 10 " + quoted(exchange) + " > " + quoted(scratch)));
        dialogs.inputAnswers = {QStringLiteral("10")};
        few.ours.push_back(
            timeCommand(dialogs, QStringLiteral("message"), [&] { press(*window, "cmdPick"); }));
        expectMessage(dialogs, QStringLiteral("Results have been obtained."));
    }
    if (!few.ours.empty()) print("Raffolo, 10 picks", few, "shuf -n 10");

    // A prize draw of 20 winners (four prizes of 5) and 10 reserves, from
    // Draw Now to every winner revealed on the room's screen.
    Figure prizes;
    for (int run = 0; run < runs && wanted("prize"); ++run) {
        dialogs.clear();
        timeShell("sync");
        prizes.theirs.push_back(timeShell("shuf -n 30 " + quoted(exchange) + " > " + quoted(scratch)));
        auto* prizeWindow = new PrizeDrawWindow;
        prizeWindow->show();
        prizeWindow->findChild<PrizeListEditor*>()->setList(
            {{{"First", 5}, {"Second", 5}, {"Third", 5}, {"Fourth", 5}}, 10});
        press(*prizeWindow, "cmdRoomScreen");
        RoomScreen* room = prizeWindow->roomScreen();
        const Clock::time_point start = Clock::now();
        press(*prizeWindow, "cmdDrawNow");
        while (room->step() + 1 < room->steps()) {
            room->next();
            room->repaint();
        }
        prizes.ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        expectMessage(dialogs, QStringLiteral("Results have been obtained."));
        room->close();
        prizeWindow->close();
        QCoreApplication::processEvents();
    }
    if (!prizes.ours.empty())
        print("Raffolo, a prize draw of 20 and 10 reserves, revealed", prizes, "shuf -n 30");

    // Delete of the current (first) record, beside a flushed copy of the file.
    Figure remove;
    for (int run = 0; run < runs && wanted("delete"); ++run) {
        timeShell("rm -f " + quoted(scratch) + " && sync");
        remove.theirs.push_back(timeShell("cp " + quoted(database) + " " + quoted(scratch) +
                                          " && sync " + quoted(scratch)));
        timeShell("rm -f " + quoted(scratch) + " && sync");
        // Delete takes the person shown: browse to the first (a delete
        // leaves none shown).
        press(*window, "cmdBack1");
        dialogs.yesNoAnswers = {true};
        remove.ours.push_back(
            timeCommand(dialogs, QStringLiteral("message"), [&] { press(*window, "cmdDelete"); }));
        expectMessage(dialogs, QStringLiteral("Record has been deleted!"));
    }
    if (!remove.ours.empty()) print("Delete of one record", remove, "cp + sync");

    // Alphabetize of the unsorted people.
    Figure sort;
    for (int run = 0; run < runs && wanted("sort"); ++run) {
        freshDatabase();
        sort.theirs.push_back(
            timeShell("LC_ALL=C sort -s -t, -k1,1 " + quoted(exchange) + " > " + quoted(scratch)));
        timeShell("rm -f " + quoted(scratch) + " && sync");
        sort.ours.push_back(
            timeCommand(dialogs, QStringLiteral("message"), [&] { press(*window, "cmdSort"); }));
        expectMessage(dialogs, QStringLiteral("Database has been alphabetized!"));
    }
    if (!sort.ours.empty()) print("Alphabetize", sort, "LC_ALL=C sort -s -t, -k1,1");

    // Print Listing, to the editor's start, beside a copy of the same bytes.
    Figure listing;
    for (int run = 0; run < runs && wanted("listing"); ++run) {
        timeShell("sync");
        listing.ours.push_back(
            timeCommand(dialogs, QStringLiteral("editor"), [&] { press(*window, "cmdList"); }));
        listing.theirs.push_back(timeShell("cat listing.txt > " + quoted(scratch)));
    }
    if (!listing.ours.empty()) print("Print Listing", listing, "cat of the listing");

    // Locate "S": the search window's list filled and painted.
    Figure locate;
    int found = 0;
    for (int run = 0; run < runs && wanted("locate"); ++run) {
        locate.theirs.push_back(timeShell("grep '^\"S' " + quoted(exchange) +
                                          " | LC_ALL=C sort -s -f > " + quoted(scratch)));
        press(*window, "cmdEdit");
        QWidget* search = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmSearch") && top->isVisible()) search = top;
        if (!search || !testing::activate(search)) {
            std::fprintf(stderr, "the search window did not open\n");
            return 1;
        }
        search->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("S"));
        locate.ours.push_back(timeCommand(dialogs, QString(), [&] { press(*search, "Command1"); }));
        found =
            search->findChild<QAbstractItemView*>(QStringLiteral("lbResults"))->model()->rowCount();
        search->close();
        QCoreApplication::processEvents();
        testing::activate(window);
    }
    if (!locate.ours.empty())
        print("Locate \"S\" (" + std::to_string(found) + " found)", locate, "grep | sort -f");

    delete window;
    QDir::setCurrent(previous);
    std::filesystem::remove_all(folder);
    return 0;
}
