/*
 * Maps runtime-style error numbers to their usual descriptions and system error codes to those
 * numbers, and builds KvError. fileError joins the two maps: it turns errno into a number, then
 * the number into a description followed by the path. A KvError's what() text is fixed at
 * construction in the dash form.
 */
#include "platform/system/errors.h"

#include <cerrno>

namespace kv {

QString errorDescription(int number) {
    switch (number) {
    case ERR_OUT_OF_MEMORY: return QStringLiteral("Out of memory");
    case ERR_TYPE_MISMATCH: return QStringLiteral("Type mismatch");
    case ERR_BAD_FILE_NAME: return QStringLiteral("Bad file name or number");
    case ERR_FILE_NOT_FOUND: return QStringLiteral("File not found");
    case ERR_FILE_EXISTS: return QStringLiteral("File already exists");
    case ERR_DISK_FULL: return QStringLiteral("Disk full");
    case ERR_INPUT_PAST_END: return QStringLiteral("Input past end of file");
    case ERR_PERMISSION_DENIED: return QStringLiteral("Permission denied");
    case ERR_PATH_FILE_ACCESS: return QStringLiteral("Path/File access error");
    case ERR_PATH_NOT_FOUND: return QStringLiteral("Path not found");
    case ERR_INVALID_FILE_FORMAT: return QStringLiteral("Invalid file format");
    case ERR_DIALOG_CANCEL: return QStringLiteral("Cancel was selected.");
    // Unknown numbers give an empty string, so a KvError built with such a number and no
    // description keeps an empty description.
    default: return {};
    }
}

int numberForErrno(int code, int fallback) {
    switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return ERR_PERMISSION_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERR_DISK_FULL;
    case ENOENT:
    case ENOTDIR:
        return ERR_PATH_NOT_FOUND;
    case EEXIST:
    case ENOTEMPTY:
        return ERR_FILE_EXISTS;
    case ENAMETOOLONG:
        return ERR_BAD_FILE_NAME;
    case ENOMEM:
        return ERR_OUT_OF_MEMORY;
    default:
        return fallback;
    }
}

KvError fileError(int code, const QString& path) {
    const int number = numberForErrno(code);
    // Example: ENOENT on /a/b gives 76 and "Path not found - /a/b", with /a/b as source. A code
    // not listed falls back to 75.
    return KvError(number, errorDescription(number) + QStringLiteral(" - ") + path, path);
}

// An empty description is replaced by the number's usual one, so KvError(61) reads "Disk full".
KvError::KvError(int number, QString description, QString source)
    : m_number(number), m_description(description.isEmpty() ? errorDescription(number) : std::move(description)),
      m_source(std::move(source)) {
    // Built once here so that what() can hand out a pointer that stays valid as long as the error
    // object lives.
    m_what = dashText().toUtf8();
}

QString KvError::dashText() const {
    return QStringLiteral("Error - %1 - %2").arg(m_number).arg(m_description);
}

QString KvError::colonText() const {
    return QStringLiteral("Error: %1 - %2").arg(m_number).arg(m_description);
}

} // namespace kv
