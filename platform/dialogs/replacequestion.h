// The questions asked before a file of the user's is replaced or deleted, and the one way they are asked:
// the whole path is named, No is the default, and Escape and the box's close button answer No, so a key
// pressed once too often keeps the file.
#pragma once

#include "platform/dialogs/dialogs.h"
#include "platform/files/shownname.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace kv::dialogs {

inline constexpr int REPLACE_QUESTION = YesNo | DefaultButton2 | EscapeAnswersNo;

// Asks the question; true for Yes alone.
bool askToReplace(const QString& text, int icon = Exclamation, const QString& title = DEFAULT_TITLE);
// The same question with a Cancel beside Yes and No (Escape and the close button: Cancel). The answer code.
int askToReplaceOrCancel(const QString& text, int icon = Exclamation, const QString& title = DEFAULT_TITLE);

// The whole path, whatever the caller was given, as a question shows it (line breaks and direction marks
// escaped).
inline QString wholePath(const QString& path) {
    return path.isEmpty() ? path : shownname::escaped(QFileInfo(path).absoluteFilePath());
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

// A run's target that is one of the files the run reads: refused before anything is written. `what` says
// what would have replaced it ("an HTML Page", "the Zip File").
inline QString runInputText(const QString& path, const QString& what) {
    return QStringLiteral("File - ") + wholePath(path) +
           QStringLiteral(" is one of the Files this Run reads - it cannot be Replaced by ") + what;
}

// A list saved under a name the user chose (a slide show, a print layout) is never written over one of the
// files it lists: when `target` is one of `inputs` the refusal (runInputText) is said and true is given, so the
// caller asks for another name before anything is written.
bool refusedAsRunInput(const QString& target, const QStringList& inputs, const QString& what,
                       const QString& title = DEFAULT_TITLE);

} // namespace kv::dialogs
