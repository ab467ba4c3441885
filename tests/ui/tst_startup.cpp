// Starting the program: the folder it works in (named, the terminal's, or
// its own data folder when started from the launcher) and its icon.

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTest>
#include <filesystem>

#include "scripteddialogs.h"
#include "ui/application.h"
#include "ui/mainwindow.h"
#include "ui/workfolder.h"
#include "windowtesting.h"

using namespace raffolo;
using namespace raffolo::testing;

namespace {

// A home folder with a documents folder, a project folder, the program's
// folder and a link to the home folder, all inside the session's folder.
struct Desk {
    FreshSession session;
    // Canonical, so root holds no link or dots, and expected paths built from it match the
    // resolved paths the chooser returns, such as those reached through homelink.
    QString root = QDir(session.path(QString())).canonicalPath();

    Desk() {
        for (const char* folder : {"home/Documents", "home/club", "work", "opt/raffolo/bin"})
            QDir(root).mkpath(QString::fromLatin1(folder));
        // homelink points at home, for the row where the launcher starts the program in home
        // through a link.
        QFile::link(at("home"), at("homelink"));
    }
    QString at(const QString& name) const {
        // Empty stays empty, meaning no folder was named; "/" stays the file system's root; any
        // other name is placed under root, so "work" becomes root + "/work".
        return name.isEmpty() ? name : (name == QLatin1String("/") ? name : root + '/' + name);
    }
    StartFolders startingIn(const QString& current, bool withDocuments = true) const {
        // Folders in the order current, home, program folder, documents; without documents the
        // last is an empty string, as on a system that has no such folder.
        return {at(current), at(QStringLiteral("home")), at(QStringLiteral("opt/raffolo/bin")),
                withDocuments ? at(QStringLiteral("home/Documents")) : QString()};
    }
};

}  // namespace

class StartupTest : public WindowTest {
    Q_OBJECT

private slots:
    void chooseFolder_data() {
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("documents");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("own");

        const QString data = QStringLiteral("home/Documents/Raffolo");
        // The launcher starts the program in home, the root or its own folder; each of these leads
        // to home/Documents/Raffolo, marked as the program's own.
        QTest::newRow("launcher: home folder") << ""
                                               << "home" << true << data << true;
        QTest::newRow("launcher: home through a link") << ""
                                                       << "homelink" << true << data << true;
        QTest::newRow("launcher: root folder") << ""
                                               << "/" << true << data << true;
        QTest::newRow("launcher: program's folder") << ""
                                                    << "opt/raffolo/bin" << true << data << true;
        // With no documents folder the data folder goes straight under home.
        QTest::newRow("launcher: no documents folder") << ""
                                                       << "home" << false << "home/Raffolo" << true;
        // Any other starting folder is taken as the terminal's and used as it is, not marked as
        // the program's own.
        QTest::newRow("terminal in a project folder") << ""
                                                      << "work" << true << "work" << false;
        QTest::newRow("terminal in a folder of home")
            << ""
            << "home/club" << true << "home/club" << false;
        // A relative name is taken from the terminal's folder: "club" from home gives home/club,
        // and "../work/." from home gives work.
        QTest::newRow("named relative to the terminal's folder")
            << "club"
            << "home" << true << "home/club" << false;
        QTest::newRow("named: the home folder itself") << "."
                                                       << "home" << true << "home" << false;
        QTest::newRow("named with dots") << "../work/."
                                         << "home" << true << "work" << false;
    }

    void chooseFolder() {
        QFETCH(QString, named);
        QFETCH(QString, current);
        QFETCH(bool, documents);
        QFETCH(QString, expected);
        QFETCH(bool, own);
        Desk desk;
        // Compared as strings, so the chosen path must come back spelled without dots or links.
        const WorkFolder chosen = chooseWorkFolder(named, desk.startingIn(current, documents));
        QCOMPARE(chosen.path, desk.at(expected));
        QCOMPARE(chosen.ownDataFolder, own);
    }

    void namedAbsoluteFolderIsUsedAsIs() {
        Desk desk;
        // An absolute name wins over the starting folder, home.
        const WorkFolder chosen = chooseWorkFolder(desk.at(QStringLiteral("work")),
                                                   desk.startingIn(QStringLiteral("home")));
        QCOMPARE(chosen.path, desk.at(QStringLiteral("work")));
        QVERIFY(!chosen.ownDataFolder);
    }

    // A copy kept in one folder with its files goes on using them there.
    void programFolderHoldingTheFilesIsKept_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("kept");
        QTest::newRow("people2.dat") << "people2.dat" << true;
        QTest::newRow("history.dat") << "history.dat" << true;
        QTest::newRow("another file") << "notes.txt" << false;
        QTest::newRow("a folder named people2.dat") << "people2.dat/" << false;
    }

    void programFolderHoldingTheFilesIsKept() {
        QFETCH(QString, file);
        QFETCH(bool, kept);
        Desk desk;
        const QString program = QStringLiteral("opt/raffolo/bin");
        const QString path = desk.at(program) + '/' + file;
        // The row ending in a slash is made as a directory; the other rows are written as files
        // holding "data".
        if (file.endsWith('/'))
            QVERIFY(QDir().mkpath(path));
        else
            desk.session.write(program + '/' + file, "data");
        const WorkFolder chosen = chooseWorkFolder(QString(), desk.startingIn(program));
        // Only a file named people2.dat or history.dat keeps the program folder; otherwise the
        // launcher case applies and the data folder under Documents is chosen.
        QCOMPARE(chosen.path,
                 desk.at(kept ? program : QStringLiteral("home/Documents/Raffolo")));
        QCOMPARE(chosen.ownDataFolder, !kept);
    }

    void dataFolderIsCreatedOnFirstStartAndKeptAfter() {
        Desk desk;
        // rmpath also removes emptied parents, but home still holds club, so only Documents goes
        // and the data folder falls to home/Raffolo.
        QDir(desk.root).rmpath(QStringLiteral("home/Documents"));
        const WorkFolder data =
            chooseWorkFolder(QString(), desk.startingIn(QStringLiteral("home")));
        // An empty string means the folder was made, entered and became the current folder.
        QCOMPARE(enterWorkFolder(data), QString());
        QCOMPARE(QDir::currentPath(), data.path);

        // The main window's first activation makes the default database there.
        {
            ScriptedDialogs dialogs;
            MainWindow window;
            QVERIFY(activate(&window));
            // The default database is made without any dialog.
            QVERIFY(dialogs.shown.empty());
        }
        QVERIFY(QFile::exists(data.path + QStringLiteral("/people2.dat")));
        QVERIFY(!QFile::exists(desk.at(QStringLiteral("home/people2.dat"))));

        // Leaving and entering again finds the folder already there and keeps the database made
        // before.
        QDir::setCurrent(desk.root);
        QCOMPARE(enterWorkFolder(data), QString());
        QCOMPARE(QDir::currentPath(), data.path);
        QVERIFY(QFile::exists(data.path + QStringLiteral("/people2.dat")));
    }

    void folderThatCannotBeEnteredIsNamedWithTheReason_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named folder missing") << "missing" << false << "does not exist";
        QTest::newRow("named folder is a file") << "notes.txt" << false << "a file, not a folder";
        // An own data folder is created when missing, but it cannot be under notes.txt, which is a
        // file.
        QTest::newRow("data folder under a file")
            << "notes.txt/Raffolo" << true << "Could not create the data folder";
    }

    void folderThatCannotBeEnteredIsNamedWithTheReason() {
        QFETCH(QString, folder);
        QFETCH(bool, own);
        QFETCH(QString, reason);
        Desk desk;
        desk.session.write(QStringLiteral("notes.txt"), "text");
        const QString before = QDir::currentPath();
        const QString path = desk.at(folder);
        // The error names the folder by its native path and gives the reason listed for that row.
        const QString error = enterWorkFolder({path, own});
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // A failed entry leaves the current folder as it was and creates nothing at the path.
        QCOMPARE(QDir::currentPath(), before);
        QVERIFY(!QFileInfo(path).isDir());
    }

    void folderWhoseNameIsNotUtf8IsToldApartFromAMissingOne() {
#ifdef Q_OS_WIN
        QSKIP("Windows hands names over as UTF-16");
#else
        Desk desk;
        // "café" in Latin-1: the system hands it over with U+FFFD for the é.
        const QByteArray raw = QFile::encodeName(desk.at(QStringLiteral("work"))) + "/caf\xe9";
        QVERIFY(std::filesystem::create_directory(raw.toStdString()));
        const QString named = QString::fromLocal8Bit(raw);
        QVERIFY(named.contains(QChar::ReplacementCharacter));
        const QString before = QDir::currentPath();
        // The folder itself and a path inside it are both reported as not valid UTF-8, never as
        // missing.
        for (const QString& folder : {named, named + QStringLiteral("/inside")}) {
            const QString error =
                enterWorkFolder(chooseWorkFolder(folder, desk.startingIn(QStringLiteral("home"))));
            QVERIFY2(error.contains(QStringLiteral("is not valid UTF-8")), qPrintable(error));
            QVERIFY2(error.contains(QDir::toNativeSeparators(named)), qPrintable(error));
            QVERIFY2(!error.contains(QStringLiteral("does not exist")), qPrintable(error));
        }
        QCOMPARE(QDir::currentPath(), before);
        // Qt cannot remove what it cannot name.
        std::filesystem::remove_all(raw.toStdString());
#endif
    }

    void windowsCarryTheProgramIcon() {
        const QList<QSize> sizes = Application::programIcon().availableSizes();
        // Each square size listed must be among the icon's available sizes; a missing one fails
        // with its side named.
        for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
