/*
 * Startup helpers: splitting the command line into words, choosing the program folder, finding
 * shipped files, repairing the stored main window position and size, and deriving
 * twips-per-centimetre scales. resolveProgramFolder makes its disk checks through a FolderProbe,
 * and diskProbe supplies the checks that look at the real disk.
 */
#include "core/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace kv::startup {

// Entry 0 stays empty, so word i sits at index i, and a maxArgs of 0 or less means 10. A lone
// argument is kept whole, blanks included. Otherwise each argument is split at spaces and tabs,
// and every argument starts a new word. For example, {"a b", "c"} with maxArgs 2 gives {"", "a",
// "b"}, and "c" is dropped.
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
                // Stops before starting a word beyond maxArgs; `full` does not count entry 0.
                if (full()) return words;
                words << QString();
                open = true;
            }
            words.back() += ch;
        }
    }
    return words;
}

QString JoinCommandLineArgs(const std::array<QString, 7>& cmdlineArgs) {
    QStringList parts;
    for (int i = 1; i <= 6; ++i) parts << cmdlineArgs[static_cast<size_t>(i)];
    // Empty trailing entries only add blanks that trimmed() removes. One pair of surrounding
    // quotes is taken off when the text is longer than 2, so "\"a b\"" gives a b while "\"\""
    // stays as it is.
    QString joined = parts.join(QLatin1Char(' ')).trimmed();
    if (joined.size() > 2 && joined.startsWith(QLatin1Char('"')) && joined.endsWith(QLatin1Char('"')))
        joined = joined.mid(1, joined.size() - 2);
    return joined;
}

QString commandLineFolder(const QString& path) {
    const int p = path.lastIndexOf(QLatin1Char('/')) + 1; // 1-based position, 0 when none
    // p is one past the last slash. "ab/x" gives "ab", while "a/x" (p 2) and "/x" (p 1) give an
    // empty folder.
    return p > 2 ? path.left(p - 1) : QString();
}

QString defaultProgramFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kolvanex36");
}

QString shippedFolder() {
    const QString own = QCoreApplication::applicationDirPath();
    // The application's folder is used when it has a Help subfolder, then ../share/kolvanex36 when
    // that exists, and otherwise the application's folder.
    if (QFileInfo(own + QStringLiteral("/Help")).isDir()) return own;
    const QString installed = QDir::cleanPath(own + QStringLiteral("/../share/kolvanex36"));
    if (QFileInfo(installed).isDir()) return installed;
    return own;
}

QString shippedFile(const QString& programPath, const QString& name) {
    const QString shipped = shippedFolder() + QLatin1Char('/') + name;
    if (programPath.isEmpty()) return shipped;
    const QString own = programPath + QLatin1Char('/') + name;
    // The copy in programPath wins when it exists and also when the shipped one is missing, so the
    // path returned need not exist.
    return QFileInfo::exists(own) || !QFileInfo::exists(shipped) ? own : shipped;
}

FolderProbe diskProbe() {
    return {[](const QString& dir) {
                if (dir.isEmpty() || !QFileInfo(dir + QLatin1Char('/') + PROGRAM_FILE).isFile()) return false;
                const QString own = QCoreApplication::applicationDirPath();
                // In the installed layout, where shippedFolder differs from the application's
                // folder, the binary's own folder never counts as a program folder, even when it
                // holds PROGRAM_FILE.
                const bool installedBin = shippedFolder() != own;
                return !(installedBin && QFileInfo(dir).canonicalFilePath() == QFileInfo(own).canonicalFilePath());
            },
            [](const QString& dir) { return !dir.isEmpty() && QFileInfo(dir).isDir(); },
            [](const QString& dir) {
                // Tried, not read from the permission bits: a read-only mount or a folder of another user
                // says no here whoever runs the program.
                if (dir.isEmpty() || !QFileInfo(dir).isDir()) return false;
                QTemporaryFile probe(dir + QStringLiteral("/.kolvanex-XXXXXX"));
                // The QTemporaryFile removes its file when `probe` goes out of scope, so nothing
                // is left behind in the folder.
                return probe.open();
            }};
}

ProgramFolderOutcome resolveProgramFolder(const QString& currentFolder, const QString& defaultFolder,
                                          const QString& remembered, bool hasFileArgument,
                                          const FolderProbe& probe) {
    ProgramFolderOutcome out;
    out.currentFolder = currentFolder;
    // Without a file argument and away from a program folder the process moves into the default folder.
    if (!hasFileArgument && !probe.hasProgramFile(currentFolder) && probe.folderExists(defaultFolder))
        out.currentFolder = defaultFolder;

    const QString kept = remembered.trimmed();
    QString named; // the folder the rules name before the default one
    // A remembered folder is used only when it is absolute and exists. Failing that, the current
    // folder is used when it holds the program file and there is no file argument.
    if (!kept.isEmpty() && QDir::isAbsolutePath(kept) && probe.folderExists(kept))
        named = kept;
    else if (!hasFileArgument && probe.hasProgramFile(currentFolder))
        named = currentFolder;

    QString program = defaultFolder;
    if (!named.isEmpty()) {
        // A named folder that cannot be written gives way to the default folder and is reported in
        // unwritableFolder.
        if (probe.writable(named))
            program = named;
        else
            out.unwritableFolder = named;
    }
    out.programPath = program;
    out.rememberedPath = program;
    // A remembered folder that cannot be written today (a disk mounted read-only) stays remembered: the
    // default folder serves this start only, and the next start that can write there goes back to it.
    if (!out.unwritableFolder.isEmpty() && out.unwritableFolder == kept) out.rememberedPath = kept;
    // The untrimmed text is compared, so " /a " resolving to "/a" is stored back trimmed.
    out.storeRemembered = out.rememberedPath != remembered;
    return out;
}

void repairMainGeometry(ProgramOptions& o, QSize screenTwips) {
    // A stored height of 500 twips or less becomes 6975, and a width of 2500 or less becomes 7100.
    if (o.MAINWIN_HEIGHT <= 500) o.MAINWIN_HEIGHT = 6975;
    if (o.MAINWIN_WIDTH <= 2500) o.MAINWIN_WIDTH = 7100;
    auto repair = [&o](double& pos, int extent) {
        // A position within 500 of the far edge is mirrored: an extent of 19200 and a left of
        // 19000 give 200. A left of 20000 gives -800, which the next check turns into 300. Either
        // change sets SAVEWINSIZE_FLG.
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

// Both scale linearly with the screen size, so a width of 9600 twips gives 761.964 and a height of
// 7200 gives 710.374.
double twipsPerCmX(QSize screenTwips) { return (screenTwips.width() / 9600.0) * 761.964; }
double twipsPerCmY(QSize screenTwips) { return (screenTwips.height() / 7200.0) * 710.374; }

QString firstBrowseFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Falls back to the home folder when the Pictures location is empty or is not a folder.
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

} // namespace kv::startup
