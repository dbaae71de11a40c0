// The program's one error type: a number, its description and where it came from.
#pragma once

#include <QString>
#include <exception>

namespace kv {

// Runtime-style numbers used for file and dialog failures.
enum ErrorNumber : int {
    ERR_OUT_OF_MEMORY = 7,
    ERR_TYPE_MISMATCH = 13,
    ERR_BAD_FILE_NAME = 52,
    ERR_FILE_NOT_FOUND = 53,
    ERR_FILE_EXISTS = 58,
    ERR_DISK_FULL = 61,
    ERR_INPUT_PAST_END = 62,
    ERR_PERMISSION_DENIED = 70,
    ERR_PATH_FILE_ACCESS = 75,
    ERR_PATH_NOT_FOUND = 76,
    ERR_INVALID_FILE_FORMAT = 321,
    ERR_DIALOG_CANCEL = 32755,
};

// The usual description of a runtime-style error number ("" for numbers it does not know).
QString errorDescription(int number);

// The one reading of a system error code (errno) as a runtime-style number: 61 for a full disk or quota,
// 70 for a refusal (a read-only file system among them), 76 for a missing folder, 58 for a name already
// taken, 52 for a name too long, 7 for want of memory, `fallback` otherwise.
int numberForErrno(int code, int fallback = ERR_PATH_FILE_ACCESS);

class KvError;
// The error of a failed operation on a file: numberForErrno's number, its description followed by " - " and
// the path, and the path as source.
KvError fileError(int code, const QString& path);

class KvError : public std::exception {
public:
    KvError(int number, QString description = {}, QString source = {});

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const QString& source() const noexcept { return m_source; }
    const char* what() const noexcept override { return m_what.constData(); }

    // "Error - <number> - <description>"
    QString dashText() const;
    // "Error: <number> - <description>"
    QString colonText() const;

private:
    int m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};

} // namespace kv
