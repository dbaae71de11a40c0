// Start-up rules that need no window: the command line, the program folder and the window geometry.
#pragma once

#include "core/globals.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv::startup {

// The program file a program folder holds.
inline const QString PROGRAM_FILE = QStringLiteral("Kolvanex");
// The remembered program folder's name in the per-user settings store.
inline const QString REMEMBERED_KEY = QStringLiteral("LumtrelDIR");

// Splits the command line into words: index 0 holds no word, words are 1..n (at most maxArgs, 10 when
// maxArgs <= 0). The arguments arrive already split: a single argument is one word as given; several
// are each split at blanks and tabs, as one command-line text would be.
QStringList GetCommandLine(const QStringList& arguments, int maxArgs = 0);

// Words 1 to 6 joined with single blanks and trimmed; one pair of double quotes is dropped only when the
// text both begins and ends with one.
QString JoinCommandLineArgs(const std::array<QString, 7>& cmdlineArgs);

// The folder the explorer moves to for a command-line file: the text before the last "/" when that
// stands past the second character, else "" (leave the explorer alone).
QString commandLineFolder(const QString& path);

// The default program folder: $XDG_DATA_HOME/Kolvanex36.
QString defaultProgramFolder();
// The explorer's folder on a first start: the user's pictures folder when there is one, else home (never the
// program's data folder, which Print to PDF and Create Zip would then propose).
QString firstBrowseFolder();

// The folder of the files that ship with the program (tips, "Bmps", "Help"), found from the program
// file itself wherever the data lives: the program file's own folder when they lie beside it (the
// build's program folder), else "../share/kolvanex36" from it (an installed program).
QString shippedFolder();
// A shipped file or folder by its name below the program folder: the program folder's own copy when it
// has one, else the shipped one; when neither exists, the program folder's (the place a message names).
QString shippedFile(const QString& programPath, const QString& name);

struct FolderProbe {
    std::function<bool(const QString&)> hasProgramFile; // the folder holds "Kolvanex" (a program folder)
    std::function<bool(const QString&)> folderExists;
    std::function<bool(const QString&)> writable; // a file can be made in the folder
};
// The probes on the disk. An installed program's own folder ("bin") is no program folder: its data
// would land among the commands.
FolderProbe diskProbe();

struct ProgramFolderOutcome {
    QString programPath;
    QString rememberedPath;
    QString currentFolder; // the process's current folder afterwards
    bool storeRemembered = false; // write rememberedPath as "LumtrelDIR"
    QString unwritableFolder; // the folder the rules named but that cannot be written ("" when none)
};

// Where the program's data lives, the same on every start: the remembered folder when it exists and
// can be written; else, on a first start without a file argument from a program folder, that folder;
// else the default folder. The folder taken is remembered, so later starts from anywhere find it again;
// only a remembered folder that exists but cannot be written stays remembered while the default folder
// serves that one start.
ProgramFolderOutcome resolveProgramFolder(const QString& currentFolder, const QString& defaultFolder,
                                          const QString& remembered, bool hasFileArgument,
                                          const FolderProbe& probe);

// Repairs the stored main-window geometry against a screen of the given size (twips); sets
// SAVEWINSIZE_FLG when a position was repaired.
void repairMainGeometry(ProgramOptions& o, QSize screenTwips);

// Screen scale factors (twips per centimetre) for a screen of the given size in twips.
double twipsPerCmX(QSize screenTwips);
double twipsPerCmY(QSize screenTwips);

// Sub-folders of the program folder created at start, in order.
inline const QStringList DATA_FOLDERS{QStringLiteral("VideoPlayList"), QStringLiteral("MusicPlayList"),
                                      QStringLiteral("PrintFiles"), QStringLiteral("Attachments"),
                                      QStringLiteral("Temp")};

} // namespace kv::startup
