// The shell tests' fixture: the started main window and the bars it shows.
#pragma once

#include "mainwindowtest.h"

#include "platform/widgets/toolbars.h"
#include "core/globals.h"
#include "shell/kolvanex1.h"

namespace kvtest {

class StartedWindowTest : public MainWindowTest {
  protected:
    // The bars shown, by number.
    QList<int> visibleBars() const {
        QList<int> bars;
        for (int n = 1; n <= 8; ++n)
            if (window->ToolBarComp1->barVisible(n)) bars << n;
        return bars;
    }
};

} // namespace kvtest
