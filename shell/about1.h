// The About window: product name and version, what the program does, a warning, OK and System Info.
// Modeless, one at a time; showing it again brings the open one forward.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <array>
#include <cstdint>

class QLabel;

namespace kv {

class GradientPanel;
class StyledLabel;
class TextButton;

// The program's own icon, drawn at the size asked for.
QPixmap programIcon(int size);

class About1 : public QDialog {
    Q_OBJECT
  public:
    explicit About1(QWidget* parent = nullptr);
    ~About1() override;

    // The open window, or null.
    static About1* openWindow();
    // Shows the window, made on first use, or brings the open one forward.
    static About1* showWindow(QWidget* parent);

    GradientPanel* Frame1;
    QLabel* picIcon;
    std::array<StyledLabel*, 5> Label1;
    TextButton* OKBtn;
    TextButton* SysBtn;

    void OKBtn_Click();
    void SysBtn_Click();
    // Starts the system information program, or says there is none.
    void StartSysInfo();
    // Reads a value of the settings store (see platform/system/sysinfo.h).
    static bool GetKeyValue(std::int32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                            QString& KeyVal);
    void Form_Activate();

    void reject() override; // Esc and the close box unload the window as OK does

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kv
