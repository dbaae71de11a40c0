// The Tools tab: the colour scheme and the program options.
#pragma once

#include <QWidget>

namespace kv {

class OptionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit OptionsPanel(QWidget* parent = nullptr);

    // The colour boxes and option controls show the values in force.
    void LoadColorBoxes();
    void LoadOptionControls();
};

} // namespace kv
