/*
 * Turns argv into a CommandLine and runs what needs no window: the help text, the version, a
 * command line that cannot be read, or the draw check. readCommandLine walks the arguments once.
 * Plain words become folders, flags set booleans, and valued options fill their fields, with only
 * the first error kept. The rules about which options go together are checked once the whole line
 * has been read. runWithoutWindows calls printToStartingConsole only when it is about to print,
 * and returns -1 when the windows should start.
 */
#include "ui/commandline.h"

#include <cstdio>
#include <string_view>

#include "files/filesystem.h"
#include "pick/drawcheck.h"
#include "ui/dialogs.h"
#include "ui/drawcommands.h"

namespace raffolo {

namespace {

bool isHelp(std::string_view a) { return a == "--help" || a == "-h" || a == "-?"; }
bool isVersion(std::string_view a) { return a == "--version" || a == "-v"; }

}  // namespace

CommandLine readCommandLine(int argc, char** argv) {
    CommandLine line;
    // Keeps only the first error, so the message names the earliest problem in argv order; later
    // calls change nothing.
    const auto fail = [&](std::string why) {
        if (line.error.empty()) line.error = std::move(why);
    };
    // Options that take a value, and where each goes.
    const std::pair<std::string_view, std::string*> single[] = {{"--database", &line.database},
                                                                {"--history", &line.history}};
    // Once "--" has been seen, every later argument is a folder, even one that begins with a dash.
    bool optionsEnded = false;
    // Collected rather than failed at once: they are an error with --check-draws and are left
    // alone otherwise.
    std::vector<std::string> others;  // options not of this program (Qt's own, or mistyped)
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An empty argument and a lone "-" count as folders, not options.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            line.folders.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (isHelp(argument)) {
            line.help = true;
            continue;
        }
        if (isVersion(argument)) {
            line.version = true;
            continue;
        }
        // Splits at the first '=', so "--database=a=b.dat" gives the name "--database" and the
        // value "a=b.dat"; without an '=' the name is the whole argument.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const bool withValue = equals != std::string_view::npos;
        const std::string_view value = withValue ? argument.substr(equals + 1) : std::string_view();
        // --check-draws takes a folder only after '='; in "--check-draws x" the x is read as an
        // ordinary folder, which comes to the same.
        if (name == "--check-draws") {
            line.checkDraws = true;
            if (withValue) {
                if (value.empty()) fail("--check-draws= names no folder.");
                else line.folders.emplace_back(value);
            }
            continue;
        }
        std::string* target = nullptr;
        // --expect is not in the table, so target stays nullptr for it and the code below tells it
        // apart by name.
        for (const auto& [option, where] : single)
            if (name == option) target = where;
        // An unknown option is set aside without taking the following argument as its value.
        if (target == nullptr && name != "--expect") {
            others.emplace_back(argument);
            continue;
        }
        std::string given;
        if (withValue) {
            given = std::string(value);
        } else if (i + 1 < argc) {
            given = argv[++i];
        }
        // An empty value, from "--history=" or from a missing next argument, is an error.
        if (given.empty()) {
            fail(std::string(name) + " needs a value: " + std::string(name) +
                 (name == "--expect" ? " FINGERPRINT." : " FILE."));
            continue;
        }
        if (target == nullptr) {
            if (!readFingerprint(given))
                fail("--expect takes a fingerprint of 16 hex digits, as \"cd56 63ff dd0c d111\" "
                     "(in quotes) or cd5663ffdd0cd111; \"" + given + "\" is not one.");
            // A fingerprint that fails to read is still stored, but the error already set makes
            // runWithoutWindows return before any check runs.
            line.expected.push_back(std::move(given));
        } else {
            // Giving --database or --history twice is an error, and the later value still replaces
            // the earlier one.
            if (!target->empty()) fail(std::string(name) + " is given more than once.");
            *target = std::move(given);
        }
    }
    // These checks run after the loop so that the order of the options makes no difference.
    if (line.checkDraws) {
        if (!others.empty()) fail("Unknown option " + others.front() + ".");
        // Folders from plain words and from --check-draws=FOLDER count together: "--check-draws=a
        // b" names two.
        if (line.folders.size() > 1)
            fail("--check-draws checks one folder; " + std::to_string(line.folders.size()) +
                 " were named.");
    } else if (!line.database.empty() || !line.history.empty() || !line.expected.empty()) {
        // Without --check-draws these options are refused, even when their values are well formed.
        fail("--database, --history and --expect go with --check-draws only.");
    }
    // Other options are the window system's (-platform, -style, ...) when
    // the windows start; the start names any it does not know.
    return line;
}

std::string commandLineHelp() {
    return R"(Usage: raffolo [FOLDER]
       raffolo --check-draws [FOLDER] [--database FILE] [--history FILE]
                             [--expect FINGERPRINT]...
       raffolo --help | --version

Keeps a file of people and draws people from it at random. Its files are kept
in the folder named, else in the folder it is started in from a terminal, else
in "Raffolo" in your documents folder.

Options:
  -h, --help             Print this help and exit.
  -v, --version          Print the program's version and exit.
  --check-draws [FOLDER] Check every draw of the draw log (draws.log) of the
                         folder named, or of the current folder, against the
                         files of that folder: its history (history.dat) and,
                         for each draw, the database in it with the file name
                         the draw logged (the paths in the log are never
                         followed). Print a line for each draw with the
                         fingerprints of its seal and of the log after it,
                         and the files read, and exit. Needs no display.
  --database FILE        With --check-draws: check every draw against FILE.
  --history FILE         With --check-draws: read the history from FILE.
  --expect FINGERPRINT   With --check-draws: confirm that the log had this
                         fingerprint (16 hex digits, as shown before a pick
                         or on a seal: "cd56 63ff dd0c d111" in quotes) and
                         say how many entries and draws follow it; a
                         fingerprint not in the log fails. May be repeated.

Options may come in any order, and take their value after a space or an "="
(--check-draws=FOLDER, --database=FILE).

Exit statuses of --check-draws:
  0  every draw checks out (draws sealed in advance and waiting for their
     public value included)
  1  a draw fails, or a fingerprint expected is not in the log
  2  the draws cannot be checked: a file is missing or cannot be read, there
     is no draw log or it holds no draw, or the command line cannot be read
)";
}

int runWithoutWindows(int argc, char** argv) {
    const CommandLine line = readCommandLine(argc, argv);
    // A plain start of the windows prints nothing, so it does not call printToStartingConsole.
    if (line.help || line.version || !line.error.empty() || line.checkDraws) printToStartingConsole();
    if (line.help) {
        std::fputs(commandLineHelp().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("%s %s\n", kProgramTitle, RAFFOLO_VERSION);
        return 0;
    }
    if (!line.error.empty()) {
        // A command line that cannot be read exits with the same status as draws that cannot be
        // checked.
        std::fprintf(stderr, "%s\nSee raffolo --help.\n", line.error.c_str());
        return kCannotCheck;
    }
    if (line.checkDraws) return checkDraws(line);
    // -1 tells the caller to start the windows; nothing has been printed by then.
    return -1;
}

}  // namespace raffolo
