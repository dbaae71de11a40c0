// The question asked before a file the program writes replaces one that exists.
#pragma once

#include <QString>

namespace kv::dialogs {

inline QString replaceFileText(const QString& path) {
    return QStringLiteral("File - ") + path + QStringLiteral(" already Exists. Do you want to Replace the File?");
}

} // namespace kv::dialogs
