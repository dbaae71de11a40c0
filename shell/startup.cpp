/*
 * Works out the program's start-up state: splitting and joining command-line arguments, choosing
 * the folder the program works from, and keeping the main window's stored size and place on
 * screen. resolveProgramFolder checks the disk only through a FolderProbe, and diskProbe supplies
 * the real checks. It reports the folder chosen and whether the remembered path must be stored
 * again.
 */
#include "shell/startup.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kv::startup {

// Entry 0 of the result is always empty and the words follow it. A single argument is taken whole,
// spaces included. Otherwise each argument is split on spaces and tabs, with no word running
// across two arguments, and splitting stops at maxArgs words (10 when maxArgs is zero or less).
// Example: {"prog", "a b"} gives {"", "prog", "a", "b"}.
QStringList GetCommandLine(const QStringList& arguments, int maxArgs) {
    if (maxArgs <= 0) maxArgs = 10;
    QStringList words{QString()};
    auto full = [&] { return words.size() - 1 >= maxArgs; };
    if (arguments.size() == 1) {
        if (!arguments.front().isEmpty()) words << arguments.front();
        return words;
    }
    for (const QString& arg : arguments) {
        bool open = false;
        for (const QChar ch : arg) {
            if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) {
                open = false;
                continue;
            }
            if (!open) {
                if (full()) return words;
                words << QString();
                open = true;
            }
            words.back() += ch;
        }
    }
    return words;
}

// Entries 1 to 6 are joined with single spaces and entry 0 is ignored, so an empty entry in the
// middle leaves a double space. One pair of enclosing quotes is dropped only when the text is
// longer than two characters, so a lone "" stays as it is.
QString JoinCommandLineArgs(const std::array<QString, 7>& cmdlineArgs) {
    QStringList parts;
    for (int i = 1; i <= 6; ++i) parts << cmdlineArgs[static_cast<size_t>(i)];
    QString joined = parts.join(QLatin1Char(' ')).trimmed();
    if (joined.size() > 2 && joined.startsWith(QLatin1Char('"')) && joined.endsWith(QLatin1Char('"')))
        joined = joined.mid(1, joined.size() - 2);
    return joined;
}

// Gives what stands before the last slash, and only when that slash is at index 2 or later.
// "/a/b.jpg" gives "/a", while "/b.jpg", "a/b" and a path with no slash all give an empty string.
QString commandLineFolder(const QString& path) {
    const int p = path.lastIndexOf(QLatin1Char('/')) + 1; // 1-based position, 0 when none
    return p > 2 ? path.left(p - 1) : QString();
}

QString defaultProgramFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kolvanex36");
}

FolderProbe diskProbe() {
    return {[](const QString& dir) {
                return !dir.isEmpty() && QFileInfo(dir + QLatin1Char('/') + PROGRAM_FILE).isFile();
            },
            [](const QString& dir) { return !dir.isEmpty() && QFileInfo(dir).isDir(); }};
}

// Without a file argument the current folder is tried first, then the default one. When the
// default folder exists it becomes the current folder even without the program file, and in that
// case the program path falls back to the start folder.
ProgramFolderOutcome resolveProgramFolder(const QString& currentFolder, const QString& defaultFolder,
                                          const QString& remembered, bool hasFileArgument,
                                          const FolderProbe& probe) {
    ProgramFolderOutcome out;
    out.currentFolder = currentFolder;
    out.rememberedPath = remembered;
    QString program;
    QString startFolder;

    if (!hasFileArgument) {
        program = currentFolder;
        startFolder = currentFolder;
        if (!probe.hasProgramFile(currentFolder)) {
            program = defaultFolder;
            if (probe.folderExists(defaultFolder)) {
                out.currentFolder = defaultFolder;
                if (!probe.hasProgramFile(defaultFolder)) program = startFolder;
            }
        }
    }

    // A start without a file argument and with a blank remembered path stores the folder just
    // chosen.
    if (out.rememberedPath.trimmed().isEmpty() && !hasFileArgument) {
        out.storeRemembered = true;
        out.rememberedPath = program;
    }
    // On a mismatch the folder that holds the program file wins, the chosen one ahead of the
    // remembered one. With a file argument the program path is still empty here, so the result is
    // the remembered path whether or not it holds the file.
    if (program != out.rememberedPath) {
        QString choice = startFolder;
        if (probe.hasProgramFile(out.rememberedPath)) choice = out.rememberedPath;
        if (probe.hasProgramFile(program)) {
            out.rememberedPath = program;
            choice = program;
        }
        program = choice;
        if (hasFileArgument)
            program = out.rememberedPath;
        else
            out.storeRemembered = true;
    }
    // Started with a file before any start without one: never work from the file-system root.
    if (program.trimmed().isEmpty()) program = defaultFolder;
    out.programPath = program;
    return out;
}

// A position within 500 twips of the far edge, or past it, is mirrored from that edge, and one
// still negative becomes 300; each change sets SAVEWINSIZE_FLG. Example on a width of 19200: left
// 19000 becomes 200, while 40000 becomes -20800 and then 300.
void repairMainGeometry(ProgramOptions& o, QSize screenTwips) {
    if (o.MAINWIN_HEIGHT <= 500) o.MAINWIN_HEIGHT = 6975;
    if (o.MAINWIN_WIDTH <= 2500) o.MAINWIN_WIDTH = 7100;
    auto repair = [&o](double& pos, int extent) {
        if (pos > extent - 500) {
            pos = extent - pos;
            o.SAVEWINSIZE_FLG = true;
        }
        if (pos < 0) {
            pos = 300;
            o.SAVEWINSIZE_FLG = true;
        }
    };
    repair(o.MAINWIN_LEFT, screenTwips.width());
    repair(o.MAINWIN_TOP, screenTwips.height());
}

// Both factors scale with the screen: a width of 19200 twips gives twice 761.964.
double twipsPerCmX(QSize screenTwips) { return (screenTwips.width() / 9600.0) * 761.964; }
double twipsPerCmY(QSize screenTwips) { return (screenTwips.height() / 7200.0) * 710.374; }

} // namespace kv::startup
