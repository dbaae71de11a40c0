// The main window started headless for a benchmark child, as a user starts it: a home, settings and a
// program folder of its own (nothing of the developer's is read or written), the offscreen platform.
#pragma once

#include "shell/globals.h"
#include "shell/kolvanex1.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace bench {

class HeadlessProgram {
  public:
    // Before the QApplication: the environment points every home and settings folder at its own root.
    HeadlessProgram();
    // After it: the program folder with its marker, colours and options (adjusted by the caller); then the
    // main window loaded, shown at 1024 x 768 and activated.
    std::unique_ptr<kv::Kolvanex1> start(const std::function<void(kv::ProgramOptions&)>& adjust = {});
    QString programFolder() const;

  private:
    QTemporaryDir m_root;
};

} // namespace bench
