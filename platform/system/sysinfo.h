// System information: where the program that describes this computer is configured, and starting it. There
// is no registry here: values are read, never written, from the program's settings store, with the
// machine-wide store behind it for the local-machine root.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kv::sysinfo {

inline constexpr std::int32_t HKEY_CURRENT_USER = static_cast<std::int32_t>(0x80000001u);
inline constexpr std::int32_t HKEY_LOCAL_MACHINE = static_cast<std::int32_t>(0x80000002u);

// Reads the value `SubKeyRef` of the group `KeyName` into KeyVal. A text gives the text and a number its
// decimal text, with true; a value of another kind (a list) leaves KeyVal as it was, with true; a missing
// value gives "" and false. The local-machine root also looks in the machine-wide store.
bool GetKeyValue(std::int32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);

// Where the configured program is named, and the programs tried when none is.
inline const QString CONFIG_GROUP = QStringLiteral("SystemInformation");
inline const QString CONFIG_VALUE = QStringLiteral("Program");
inline const QStringList KNOWN_PROGRAMS{QStringLiteral("kinfocenter"), QStringLiteral("hardinfo"),
                                        QStringLiteral("gnome-system-monitor")};

struct StartResult {
    bool started = false;
    QString program; // the program started or tried, "" when none was found
};

// Starts the configured program (an absolute path to an executable file; when it is set but unusable
// nothing else is tried), else the first known program on PATH. Never through a shell, with no arguments.
StartResult startSystemInformation();

} // namespace kv::sysinfo
