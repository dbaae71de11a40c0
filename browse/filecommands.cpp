/*
 * Carries out the file commands' rules without a window: a copy that refuses taken names, a trash
 * move of one regular file through a replaceable mover, making "New Folder" with mkdir, renaming
 * with renameat2 and RENAME_NOREPLACE plus a fallback, mapping errno values to the program's error
 * numbers, and turning an ImagingBitmap into nine display strings. Failures come back as a status,
 * an error number or a reason text; exceptions from the copy and from bitmap reads are caught
 * here. Name checks use lstat, so a dangling link counts as a taken name.
 */
#include "browse/filecommands.h"

#include "platform/files/savefile.h"
#include "platform/imaging/imaging.h"
#include "platform/system/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::browse {

namespace {

// lstat: a dangling link still holds the name.
bool nameTaken(const QString& path) {
    struct stat st {};
    // Any lstat failure, including a folder the user may not search, makes the name count as free.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// stat follows links, so a link to a regular file passes; moveFileToTrash adds its own link test.
bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A function-local static; it stays empty, and the system trash is used, until setTrashMover gives
// a mover.
TrashMover& trashMover() {
    static TrashMover mover;
    return mover;
}

bool systemTrash(const QString& path, QString* reason) {
    QFile file(path);
    if (file.moveToTrash()) return true;
    if (reason) {
        // Taking the file out of its folder is what a read-only or closed folder refuses; Qt then reports
        // only its last try elsewhere ("Invalid cross-device link").
        if (::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) != 0) {
            // errno here is the one left by the access call just made, not by moveToTrash, so the
            // reason describes why the folder refuses writing.
            const int n = numberForErrno(errno);
            *reason = QStringLiteral("Error - %1 - %2").arg(n).arg(errorDescription(n));
        } else {
            *reason = file.errorString();
        }
    }
    return false;
}

} // namespace

bool copyFileNoReplace(const QString& source, const QString& target, QString* reason) {
    // Sets the reason only when the caller gave a place for it, and always returns false so each
    // check can return it directly.
    auto fail = [&](const QString& why) {
        if (reason) *reason = why;
        return false;
    };
    // The source is tested first, so a missing source is reported even when the target name is
    // taken as well.
    if (source.trimmed().isEmpty() || !isRegularFile(source)) return fail(QStringLiteral("File not Found"));
    if (target.trimmed().isEmpty()) return fail(QStringLiteral("No File Name was given"));
    if (nameTaken(target)) return fail(QStringLiteral("A File with this Name already exists - ") + target);
    // The program's one copy: a whole copy on the disk or none, and a name that appeared meanwhile is
    // never replaced.
    try {
        files::copyFile(source, target, false);
    } catch (const KvError& e) {
        // A name that appeared between the check above and the copy gives the same words as the
        // check itself.
        if (e.number() == ERR_FILE_EXISTS) return fail(QStringLiteral("A File with this Name already exists - ") + target);
        return fail(QStringLiteral("Error - %1 - ").arg(e.number()) + e.description());
    }
    return true;
}

void setTrashMover(TrashMover mover) {
    trashMover() = std::move(mover);
}

// A dangling link fails exists() because it follows the link, so it is "File not Found"; a folder
// or a live link is refused next. The mover always gets the absolute path.
bool moveFileToTrash(const QString& path, QString* reason) {
    QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.exists()) {
        if (reason) *reason = QStringLiteral("File not Found");
        return false;
    }
    if (!isRegularFile(path) || info.isSymLink()) {
        if (reason) *reason = QStringLiteral("Only a File can be moved to the Trash");
        return false;
    }
    const QString absolute = info.absoluteFilePath();
    if (trashMover()) return trashMover()(absolute, reason);
    return systemTrash(absolute, reason);
}

FolderError folderError(int err) {
    // Zero gives the default FolderError, whose number 0 means the folder was made.
    if (err == 0) return {};
    // A name already there is what the command says in its own words.
    if (err == EEXIST) return {ERR_PATH_FILE_ACCESS, errorDescription(ERR_PATH_FILE_ACCESS)};
    const int n = numberForErrno(err);
    return {n, errorDescription(n)};
}

FolderError makeNewFolder(const QString& folder) {
    // A blank folder is reported as if the path did not exist.
    if (folder.trimmed().isEmpty()) return folderError(ENOENT);
    const QString path = QDir(folder).filePath(NEW_FOLDER_NAME);
    // The full path is given to mkdir, so no working directory is changed; mode 0777 is further
    // narrowed by the umask. An existing "New Folder" fails with EEXIST.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) return {};
    return folderError(errno);
}

// Example: "/p/photo.jpg" typed as "beach" gives folder "/p/", extension "jpg" and the result
// "/p/beach.JPG". With no slash the folder part is empty; a name ending in a dot has an empty
// extension and so gets no dot.
QString renameTargetPath(const QString& oldPath, const QString& typed) {
    const qsizetype slash = oldPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : oldPath.left(slash + 1);
    const QString name = oldPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    if (ext.isEmpty()) return folder + typed;
    // A usual extension is written upper-case; a long one is kept as it stands.
    if (ext.size() <= 11) ext = ext.toUpper();
    return folder + typed + QLatin1Char('.') + ext;
}

bool isFolderPathName(const QString& typed) {
    // A NUL cannot be part of a path name, and "." or ".." names the folder itself or its parent.
    return typed.contains(QLatin1Char('/')) || typed.contains(QChar(0)) || typed == QLatin1String(".") ||
           typed == QLatin1String("..");
}

RenameResult renameFile(const QString& oldPath, const QString& typed) {
    RenameResult r;
    if (typed.trimmed().isEmpty()) {
        r.status = RenameStatus::Blank;
        return r;
    }
    if (isFolderPathName(typed)) {
        r.status = RenameStatus::FolderPath;
        return r;
    }
    // newPath is filled before the later checks, so Exists, SourceMissing and Failed results still
    // carry the path the caller can show.
    r.newPath = renameTargetPath(oldPath, typed);
    if (!nameTaken(oldPath)) {
        r.status = RenameStatus::SourceMissing;
        return r;
    }
    if (nameTaken(r.newPath)) {
        r.status = RenameStatus::Exists;
        return r;
    }
    // The system's own rename, which never replaces a name that appeared meanwhile, says why it failed;
    // QFile would try a copy next, and a folder's copy reports only that a directory cannot be opened.
    const QByteArray from = QFile::encodeName(oldPath);
    const QByteArray to = QFile::encodeName(r.newPath);
    // Relative paths are resolved against the working directory, as AT_FDCWD asks.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        r.status = RenameStatus::Renamed;
        return r;
    }
    int err = errno;
    // These errors mean the file system or kernel does not support the no-replace flag; the plain
    // rename would replace, which is why the name was checked just before.
    if (err == EINVAL || err == ENOSYS) {
        // A file system that cannot refuse to replace: the name was free a moment ago.
        if (::rename(from.constData(), to.constData()) == 0) {
            r.status = RenameStatus::Renamed;
            return r;
        }
        err = errno;
    }
    // The source is checked again because it may have gone while the rename was tried; ENOTEMPTY
    // comes from a non-empty folder already holding the new name.
    if (!nameTaken(oldPath)) {
        r.status = RenameStatus::SourceMissing;
    } else if (err == EEXIST || err == ENOTEMPTY) {
        r.status = RenameStatus::Exists;
    } else {
        r.status = RenameStatus::Failed;
        // fileError turns the errno into the program's number and description for the new path.
        const KvError e = fileError(err, r.newPath);
        r.number = e.number();
        r.description = e.description();
    }
    return r;
}

QString GetFormatName(int format) {
    // The map is built once, on the first call, by the lambda that runs at once; add gives several
    // numbers the same name.
    static const QMap<int, QString> names = [] {
        QMap<int, QString> m;
        auto add = [&m](std::initializer_list<int> numbers, const char* name) {
            for (int n : numbers)
                m.insert(n, QString::fromLatin1(name));
        };
        add({1}, "ZSoft PCX");
        add({2}, "Graphics Interchange Format");
        add({3, 85, 87, 88, 93, 95}, "Tagged Image File Format");
        add({4}, "Truevision TGA Format");
        add({5, 65}, "Lead Compressed");
        add({6, 9}, "Bitmap Format");
        add({10}, "JPEG File Interchange Format");
        add({11}, "JPEG Tagged Interchange Format");
        add({12}, "BIN Format");
        add({13}, "File Handle");
        add({14, 74}, "OS2 Bitmap Format");
        add({15}, "Meta File Format");
        add({16}, "Encapsulated PostScript Format");
        add({17}, "Tagged Image File LZW Compressed Format");
        add({20, 30}, "Lead Compressed Format");
        add({21, 23}, "Lead JPEG File Interchange Format");
        add({22, 24}, "Lead JPEG Tagged Interchange Format");
        add({25, 27, 28, 29}, "CCITT compressed TIFF");
        add({26}, "Lead 1 Bit Format");
        add({50, 129, 130, 131}, "CALS Raster Format");
        add({51}, "MacPaint File Format");
        add({52}, "Miscellaneous 1 Bit Format");
        add({53}, "Microsoft Paint Format");
        add({54}, "WordPerfect File Format");
        add({55}, "Sun Raster Format");
        add({56}, "Macintosh Pict Format");
        add({57}, "Kodak PhotoCD Format");
        add({58}, "Multipage PCX");
        add({60}, "Wave Sound Files");
        add({61}, "FLI Video");
        add({62}, "CGM Format");
        add({63}, "Encapsulated PostScript TIFF Format");
        add({64}, "Encapsulated PostScript WMF Format");
        add({66, 67}, "Fax Group 3");
        add({68}, "Fax Group 4");
        add({69}, "Win Fax Group 3");
        add({70}, "Win Fax Group 4");
        add({71, 72, 73, 117}, "IBM IOCA Format");
        add({75}, "Portable Network Graphics");
        add({76}, "Photoshop 3.0 Format");
        add({77, 78, 79, 118}, "Raw ICA Group 3");
        add({80, 81, 83}, "Kodak FlashPix Format");
        add({82}, "Kodak FlashPix JPEG Format");
        add({84}, "Bitmap with RLE Compression");
        add({86, 94}, "Tagged Image File LZW Compressed Forma");
        add({91}, "Windows Icon Format");
        add({92}, "Windows Cursor Format");
        add({96}, "Exif Format");
        add({97}, "Exif YCC Format");
        add({98, 101}, "Exif JPG Format");
        add({99}, "Microsoft Fax Format");
        add({100}, "Fastest Format");
        add({102, 103}, "Portable Bitmap Utilities Format");
        add({104}, "PGM Ascii Format");
        add({105}, "PGM Binary");
        add({106}, "PPM Ascii Format");
        add({107}, "PPM Binary Format");
        add({108}, "Dr. Halo Format");
        add({109, 110}, "XBitMap Monochrome Bitmap");
        add({111, 112}, "Interchange File Format");
        add({113}, "XWD File Format");
        add({114}, "CLP Format");
        add({115}, "JBIG Format");
        add({116}, "EMF MetaFile Format");
        add({119}, "ANI File Format");
        add({120}, "ANI with RLE Compression");
        add({121}, "Laser Data Format");
        add({122}, "Intergraph File RLE Compressed Format");
        add({123}, "Intergraph Vector Format");
        add({124}, "DWG Format");
        add({134}, "Flic Animation");
        add({136}, "DRW Format");
        add({137}, "Hewlett Packard Graphics Language");
        add({142}, "Silicon Graphics Image");
        return m;
    }();
    // Any number absent from the map gives "Unknown format".
    return names.value(format, QStringLiteral("Unknown format"));
}

QString groupedNumber(qint64 value) {
    // The value is converted to double and written with two decimals in the default locale's
    // grouping.
    return QLocale().toString(static_cast<double>(value), 'f', 2);
}

std::array<QString, 9> pictureValues(const ImagingBitmap& b) {
    // A value that cannot be read stays null; the others are still given.
    std::array<QString, 9> v;
    // Each row is read on its own and any exception is swallowed, so one unreadable value leaves
    // only its row null.
    auto read = [&v](int row, const std::function<QString()>& value) {
        try {
            v[static_cast<size_t>(row)] = value();
        } catch (...) {
        }
    };
    // Rows in order: bits, colour count, format name, height, width, size on disk, size in memory,
    // X resolution, Y resolution.
    read(0, [&] { return QString::number(b.BitmapBits()); });
    read(1, [&] { return groupedNumber(b.GetColorCount()); });
    read(2, [&] { return GetFormatName(b.InfoFormat); });
    read(3, [&] { return QString::number(b.InfoHeight); });
    read(4, [&] { return QString::number(b.InfoWidth); });
    read(5, [&] { return groupedNumber(b.InfoSizeDisk); });
    read(6, [&] { return groupedNumber(b.InfoSizeMem); });
    read(7, [&] { return QString::number(b.InfoXRes); });
    read(8, [&] { return QString::number(b.InfoYRes); });
    return v;
}

} // namespace kv::browse
