// The questions asked before a file of the user's is replaced or deleted, and the one way they are asked:
// the whole path is named, No is the default, and Escape and the box's close button answer No, so a key
// pressed once too often keeps the file.
#pragma once

#include "platform/dialogs/dialogs.h"

#include <QFileInfo>
#include <QString>

namespace kv::dialogs {

inline constexpr int REPLACE_QUESTION = YesNo | DefaultButton2 | EscapeAnswersNo;

// Asks the question; true for Yes alone.
bool askToReplace(const QString& text, int icon = Exclamation, const QString& title = DEFAULT_TITLE);
// The same question with a Cancel beside Yes and No (Escape and the close button: Cancel). The answer code.
int askToReplaceOrCancel(const QString& text, int icon = Exclamation, const QString& title = DEFAULT_TITLE);

// The whole path, whatever the caller was given.
inline QString wholePath(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

inline QString replaceFileText(const QString& path) {
    return QStringLiteral("File - ") + wholePath(path) + QStringLiteral(" already Exists. Do you want to Replace the File?");
}

// A batch run's question before a file in its destination is replaced.
inline QString replaceInDestinationText(const QString& path) {
    return QStringLiteral("File - ") + wholePath(path) +
           QStringLiteral(" already Exists in this Destination Location. Do you want to Replace the File?");
}

// The question before a file of samples of more than 8 bits is replaced by a picture written with fewer.
inline QString fewerBitsText(const QString& path, int held, int written) {
    return QStringLiteral("File - ") + wholePath(path) + QStringLiteral(" has ") + QString::number(held) +
           QStringLiteral(" Bitmap Bits; the Picture would be Saved with ") + QString::number(written) +
           QStringLiteral(" Bitmap Bits. Do you want to Replace the File?");
}

} // namespace kv::dialogs
