/*
 * Chooses and enters the folder the program keeps its files in. startInWorkFolder parses the
 * command line and gathers the start folders. It lets chooseWorkFolder pick a path and whether it
 * is the program's own data folder, then has enterWorkFolder make it current, creating it only in
 * that case. Any failure is shown as a critical message and turns into a false return, and nothing
 * is entered.
 */
#include "ui/workfolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "ui/commandline.h"
#include "ui/dialogs.h"

namespace raffolo {

namespace {

bool sameFolder(const QString& a, const QString& b) {
    // An empty path is never the same folder as anything.
    if (a.isEmpty() || b.isEmpty()) return false;
    const QString first = QFileInfo(a).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist, so two missing folders never
    // match.
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

// True when `folder` already holds the user's files and the program may
// write there: a copy of the program kept in one folder with its data.
bool holdsWritableData(const QString& folder) {
    const QDir dir(folder);
    const bool holdsData = QFileInfo(dir.filePath(QStringLiteral("people2.dat"))).isFile() ||
                           QFileInfo(dir.filePath(QStringLiteral("history.dat"))).isFile();
    // Data alone is not enough: a program folder that cannot be written to is treated as not
    // given.
    return holdsData && QFileInfo(folder).isWritable();
}

}  // namespace

WorkFolder chooseWorkFolder(const QString& named, const StartFolders& start) {
    if (!named.isEmpty())
        return {QDir::cleanPath(QDir(start.current).absoluteFilePath(named)), false};
    const bool inProgramFolder = sameFolder(start.current, start.program);
    const bool fromLauncher = sameFolder(start.current, start.home) ||
                              QDir(start.current).isRoot() ||
                              (inProgramFolder && !holdsWritableData(start.current));
    if (!fromLauncher) return {QDir::cleanPath(QDir(start.current).absolutePath()), false};
    // Without a documents folder the data folder goes in the home folder.
    const QString documents = start.documents.isEmpty() ? start.home : start.documents;
    return {QDir::cleanPath(QDir(documents).absoluteFilePath(QStringLiteral("Raffolo"))), true};
}

StartFolders startFolders() {
    return {QDir::currentPath(), QDir::homePath(), QCoreApplication::applicationDirPath(),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)};
}

QString enterWorkFolder(const WorkFolder& folder) {
    const QString shown = QDir::toNativeSeparators(folder.path);
    const QFileInfo info(folder.path);
    // A name that is not UTF-8 reaches the program with U+FFFD in place of
    // each byte it could not read, and under that name there is no folder.
    if (!info.exists() && folder.path.contains(QChar::ReplacementCharacter))
        return QStringLiteral(
                   "Could not work in the folder \"%1\".\n\nIts name is not valid "
                   "UTF-8, the encoding Raffolo reads file names in (each %2 stands "
                   "for a byte it could not read), so it cannot reach the folder by "
                   "that name. Rename the folder with characters of UTF-8 only, "
                   "then start Raffolo again.")
            .arg(shown, QString(QChar::ReplacementCharacter));
    // Only the program's own data folder is created; a missing folder that was named or started in
    // is an error.
    if (folder.ownDataFolder && !info.exists() && !QDir().mkpath(folder.path))
        return QStringLiteral("Could not create the data folder \"%1\".\n\nCheck that the "
                              "folder above it exists and that you may write there.")
            .arg(shown);
    if (!info.exists())
        return QStringLiteral("Could not work in the folder \"%1\".\n\nThe folder does not exist.")
            .arg(shown);
    if (!info.isDir())
        return QStringLiteral("Could not work in the folder \"%1\".\n\nIt is a file, not a folder.")
            .arg(shown);
    // Even an existing folder can refuse to become current, for example without permission to
    // enter it.
    if (!QDir::setCurrent(folder.path))
        return QStringLiteral("Could not work in the folder \"%1\".\n\nThe folder cannot be "
                              "opened; check its permissions.")
            .arg(shown);
    return QString();
}

bool startInWorkFolder(const QStringList& arguments) {
    // --help, --version and --check-draws were handled before the windows
    // (commandline.h); what is left is the folder and the window system's
    // own options, which the application has taken out.
    QCommandLineParser parser;
    // No help or version option is added here, so such an option left in the arguments is unknown
    // and fails the parse with the help text shown.
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("The folder to keep the files in."),
                                 QStringLiteral("[folder]"));
    if (!parser.parse(arguments)) {
        dialogs().message(nullptr, QStringLiteral("%1\n\n%2")
                                       .arg(parser.errorText(),
                                            QString::fromStdString(commandLineHelp())),
                          QString(), Dialogs::Icon::Critical);
        return false;
    }
    const QStringList named = parser.positionalArguments();
    // One folder at most; more is refused before anything is entered.
    if (named.size() > 1) {
        dialogs().message(nullptr, QStringLiteral("Name one folder at most.\n\n%1")
                                       .arg(QString::fromStdString(commandLineHelp())),
                          QString(), Dialogs::Icon::Critical);
        return false;
    }
    const QString error =
        enterWorkFolder(chooseWorkFolder(named.value(0), startFolders()));
    if (error.isEmpty()) return true;
    dialogs().message(nullptr, error, QString(), Dialogs::Icon::Critical);
    return false;
}

}  // namespace raffolo
