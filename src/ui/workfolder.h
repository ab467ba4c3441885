#pragma once
// The folder the program works in, where it keeps its files: the folder
// named on the command line; else the folder a terminal started it in; else,
// started from the desktop's launcher (whose working folder is the home
// folder), a data folder of its own, "Raffolo" in the user's documents.

#include <QString>
#include <QStringList>

namespace raffolo {

// Where the program was started and what the desktop offers it.
struct StartFolders {
    QString current;    // the working folder it was started in
    QString home;       // the user's home folder
    QString program;    // the folder holding the program
    QString documents;  // the user's documents folder
};

struct WorkFolder {
    QString path;           // absolute
    bool ownDataFolder{};   // the data folder, created on first start
};

// The folder to work in, given the folder named on the command line (empty
// when none). With none named, a working folder that is the home folder, the
// root of a file system or the program's own folder means "no folder given";
// the program's folder is kept when it holds "people2.dat" or "history.dat"
// and may be written.
WorkFolder chooseWorkFolder(const QString& named, const StartFolders& start);
// The folders of this start, from the system.
StartFolders startFolders();
// Makes `folder` the working folder, creating the data folder when it is
// missing. Returns why it could not (naming the folder), empty on success.
QString enterWorkFolder(const WorkFolder& folder);
// Reads the command line (--help, --version, one folder), chooses the folder
// and enters it; shows why and returns false when it cannot.
bool startInWorkFolder(const QStringList& arguments);

}  // namespace raffolo
