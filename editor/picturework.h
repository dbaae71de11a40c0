// The long commands of a picture window off the window thread: the name their wait box shows and the run
// itself (childfm1_color.cpp, childfm1_effects.cpp, editing/childfm1_image.cpp).
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kv {

// The name of the command that runs while this lives, for its wait box.
class CommandName {
  public:
    explicit CommandName(const QString& name);
    ~CommandName();
    CommandName(const CommandName&) = delete;
    CommandName& operator=(const CommandName&) = delete;
    static QString current();

  private:
    QString m_previous;
};

// Runs work off the window thread while a wait box names the command and offers Cancel (runCancellable);
// the window repaints and takes no input, and longWork is set meanwhile so the window refuses commands and
// closing. The window's test hook runs on the worker first. Throws KvError 32755 when the user cancelled,
// 20000 when work of the window is already running.
void runPictureWork(QWidget& window, bool& longWork, const std::function<void()>& work);

} // namespace kv
