// The e-mail tab's rules without a window: recipient lines, zip names, the unzip folder and the send
// history's lines.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv::mailrules {

// The To box's and the zip box's limits for what is typed.
constexpr int TO_BOX_LIMIT = 100;
constexpr int ZIP_BOX_LIMIT = 150;
constexpr int SUBJECT_LIMIT = 150;

// The recipient lines of a To box text (CR LF, LF or CR between lines), as typed; blank lines left out.
QStringList recipientLines(const QString& toBox);

// The addresses of an address list as one line holds them ("a@x, "Doe, J" <b@y>"): split at the commas
// outside quotes and angle brackets, each trimmed; empty ones left out.
QStringList addressListLines(const QString& line);

// The To box's one rule for its text (lines split at LF), whether typed, pasted, dropped or put there by
// the program: cut to the whole lines that fit into `limit` characters (a line break counts two); a line
// that fits only without its break keeps the line. The first line that does not fit and every line after
// it go whole; `leftOut` gets their addresses.
QString fittingToBoxText(const QString& text, QStringList* leftOut, int limit = TO_BOX_LIMIT);

// The attachments' zip beside the program: <program>/Attachments/<first file's name without its last
// extension>.Zip (a leading dot is no extension).
QString defaultZipName(const QString& programPath, const QString& firstEntry);
// The archive beside the first listed file, used when no zip path is set: <path without extension>.Zip.
QString zipBesideFile(const QString& firstEntry);

// The folder a zip file is unpacked into: beside it, named after it without its last four characters,
// in upper case ("<d>/trip.zip" gives "<d>/TRIP"); a name that would leave nothing, "." or ".." gives
// "<d>/UNZIPPED", so the folder is always a new name inside <d>.
QString zipExtractFolder(const QString& zipPath);

// One send-history line: "<path> - <recipient line> - MM-DD-YYYY HH:MM:SS".
QString historyLine(const QString& path, const QString& recipient, const QDateTime& when);

// The box that lists refused zip members: "Some Files were not Unzipped - " and up to ten names.
QString refusedMembersText(const QStringList& names);

// A mail run the user ended: the sign-on dialog cancelled.
inline const QString SIGN_ON_CANCELLED = QStringLiteral("Sign On Cancelled");
// The box text of a failed mail step: "Error - <number> - <description>", or the description alone when the
// user ended the step himself (a cancelled sign-on or wait).
QString failureText(int number, const QString& description);

// A selected text that may be opened as a link: http, https, ftp or "www." at its start, case ignored.
bool looksLikeLink(const QString& text);

} // namespace kv::mailrules
