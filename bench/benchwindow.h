// The main window started headless for a benchmark child, as a user starts it: a home, settings and a
// program folder of its own (nothing of the developer's is read or written), the offscreen platform.
#pragma once

#include "core/globals.h"
#include "shell/kolvanex1.h"

#include <QApplication>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace kv {
class DistributePanel;
}

namespace bench {

class HeadlessProgram {
  public:
    // Points every home and settings folder at a root of its own, then makes the application (the
    // program's name from argv[0], no further arguments).
    explicit HeadlessProgram(char** argv);
    ~HeadlessProgram();
    // The program folder with its marker, colours and options (adjusted by the caller); then the main
    // window loaded, shown at 1024 x 768 and activated. Null when the folder cannot be written.
    kv::Kolvanex1* start(const std::function<void(kv::ProgramOptions&)>& adjust = {});
    // The same, then the batch tab in one of its modes (2 convert, 3 HTML pages).
    kv::DistributePanel* startBatch(int mode);
    QString programFolder() const;

  private:
    QTemporaryDir m_root;
    int m_argc = 1;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<kv::Kolvanex1> m_window;
};

} // namespace bench
