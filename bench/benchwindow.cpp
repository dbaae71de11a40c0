/*
 * Runs the main window headless for a benchmark: the constructor redirects home and XDG folders
 * into a temporary root, then creates the application. start() writes the program folder's marker,
 * colours and options files, makes it current, then builds the window and calls Form_Load, show
 * and Form_Activate in that order. startBatch() builds on start() to reach the batch panel.
 */
#include "benchwindow.h"

#include "batch/distributepanel.h"
#include "platform/files/settingsstore.h"
#include "core/settingsfiles.h"
#include "core/startup.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace bench {

HeadlessProgram::HeadlessProgram(char** argv) {
    for (const char* sub : {"home", "config", "data", "cache", "runtime", "prog"})
        QDir(m_root.path()).mkpath(QLatin1String(sub));
    // Each variable is set before the QApplication below is constructed, so the application sees
    // these folders.
    const QByteArray root = QFile::encodeName(m_root.path());
    qputenv("HOME", root + "/home");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    // Qt expects the runtime folder to be readable and writable by its owner only (0700).
    QFile::setPermissions(m_root.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    m_app = std::make_unique<QApplication>(m_argc, argv);
}

HeadlessProgram::~HeadlessProgram() {
    m_window.reset(); // before the application
}

kv::DistributePanel* HeadlessProgram::startBatch(int mode) {
    kv::Kolvanex1* w = start();
    if (!w) return nullptr;
    w->TabStrip1_TabClick(6);
    w->BatchBtn_Click(mode);
    return w->distribute;
}

QString HeadlessProgram::programFolder() const {
    return m_root.path() + QStringLiteral("/prog");
}

kv::Kolvanex1* HeadlessProgram::start(const std::function<void(kv::ProgramOptions&)>& adjust) {
    const QString prog = programFolder();
    QFile marker(prog + "/Kolvanex");
    // If the folder cannot be written, this returns null before any setting, file or window is
    // made.
    if (!marker.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(marker.fileName()));
        return nullptr;
    }
    marker.close();
    QDir::setCurrent(prog);
    kv::settingsstore::setValue(kv::startup::REMEMBERED_KEY, QString());
    kv::ProgramOptions options;
    kv::settings::setDefaultOptions(options, prog);
    options.STARTTIPS_FLG = false;
    // The caller's changes come after the defaults and the tips flag, so they can override either
    // one before the file is written.
    if (adjust) adjust(options);
    kv::settings::writeColorsFile(prog + "/Colors.INI", kv::ColorScheme{});
    kv::settings::writeOptionsFile(prog + "/Options.INI", options);
    // The window is made only after Options.INI and Colors.INI exist in the current folder.
    m_window = std::make_unique<kv::Kolvanex1>(QStringList{});
    m_window->Form_Load();
    m_window->resize(1024, 768);
    m_window->show();
    m_window->Form_Activate();
    return m_window.get();
}

} // namespace bench
