// The tip windows: "Quick Tip of the Day" (a random tip from TIPHELP.TXT, offered at start-up) and
// "Getting Started" (the tips of one topic of StartTip.Txt in turn). Both modeless, one of each at a time.
#pragma once

#include "core/tiprules.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QFrame;

namespace kv {

class GradientPanel;
class StyledCheckBox;
class TextButton;

// What the two windows share: the panel, the white tip area with its picture, heading and tip text, and
// the OK and Next Tip buttons.
class TipWindow : public QDialog {
    Q_OBJECT
  public:
    GradientPanel* Frame1;
    QFrame* Picture1;
    QLabel* picBulb;
    QLabel* Label1;     // "Did you know..."
    QLabel* lblTipText; // the tip
    TextButton* OKBtn;
    TextButton* NextTipBtn;

    // The tip text as set, line ends included (the label shows it with plain line breaks).
    QString tipText() const { return m_tipText; }
    void setTipText(const QString& text);
    const QStringList& tips() const { return m_tips; }
    void reject() override; // Esc and the close box unload the window as OK's close does

  protected:
    // Sizes in twips: the window's outer size and where the tip area and the buttons stand.
    TipWindow(QWidget* parent, const QString& name, int width, int height, int left, int top);
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void OKBtn_Click() = 0;
    // Clears the window's open flag and instance; run once, at close or at destruction.
    virtual void Form_Unload() = 0;
    void closeEvent(QCloseEvent* event) override;
    // A key the window sees before its controls; true when it was used (none by default).
    virtual bool Form_KeyPress(QKeyEvent* event);

    QStringList m_tips;

  private:
    QString m_tipText;
};

class QuikTip1 : public TipWindow {
    Q_OBJECT
  public:
    explicit QuikTip1(QWidget* parent = nullptr);
    ~QuikTip1() override;

    static QuikTip1* openWindow();
    // Shows the window, made on first use, or brings the open one forward.
    static QuikTip1* showWindow(QWidget* parent);

    StyledCheckBox* chkLoadTipsAtStartup;
    int currentTip() const { return m_currentTip; }

    // Reads the tips of a file; false, with its message, for an empty path or a missing file.
    bool LoadTips(const QString& sFile);
    void ShowRandomTip();
    void DisplayTip();
    void NextTipBtn_Click();
    void OKBtn_Click() override;

  protected:
    bool Form_KeyPress(QKeyEvent* event) override;
    void Form_Unload() override;

  private:
    int m_currentTip = 0;
};

class StartTip1 : public TipWindow {
    Q_OBJECT
  public:
    explicit StartTip1(QWidget* parent = nullptr);
    ~StartTip1() override;

    static StartTip1* openWindow();
    // Shows the window for TIPTOPIC_CODE, made on first use, or brings the open one forward unchanged.
    static StartTip1* showWindow(QWidget* parent);

    int currentTip() const { return m_walk.current; }

    // Reads the tips of a file; false, without a message, for an empty path or a missing file.
    bool LoadTips(const QString& sFile);
    void SetTipTopic();
    void ShowNextTip();
    void DisplayCurrentTip();
    void NextTipBtn_Click();
    void OKBtn_Click() override;

  protected:
    void Form_Unload() override;

  private:
    tips::TipWalk m_walk;
};

} // namespace kv
