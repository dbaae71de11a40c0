// The Slide Show tab: picture and music lists, the effect and frame settings, the effect demonstration,
// and the show's file.
#pragma once

#include "media/slideshowfile.h"
#include "platform/dialogs/dialogs.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/styledwidgets.h"

#include <QString>
#include <array>
#include <functional>

class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QToolButton;

namespace kv {

namespace slidefx {
class EffectView;
}

// The working copies the dialogs, the controls and the quick view change; Save commits them.
struct SlideShowWorking {
    int SSW_PAINT_EFFECT = 0;
    int SSW_PAINT_VALUE1 = 5, SSW_PAINT_VALUE2 = 10, SSW_PAINT_VALUE3 = 10;
    int SSW_TRANS_EFFECT = 1000;
    int SSW_TRANS_VALUE1 = 5, SSW_TRANS_VALUE2 = 10, SSW_TRANS_VALUE3 = 10;
    int SSW_TRANS_STYLE = 0;
    int SSW_LOW_STYLE = 1, SSW_HIGH_STYLE = 4000;
    int SSW_EXTRA_VALUE = 256;
    bool SSW_PAINT_FLG = false;
    VbColor SSW_PAINT_COLOR = 65280, SSW_BACK_COLOR = 0, SSW_TRANS_COLOR = 0;
    VbColor SSW_STYLE1_COLOR = 255, SSW_STYLE2_COLOR = 16711680, SSW_STYLE3_COLOR = 255,
            SSW_STYLE4_COLOR = 16711680;
    // Never stored: the transition dialog's option and the option colour handed on with it.
    bool SSW_TRANS_FLG = false;
    VbColor SSW_OPTION_COLOR = 0;
};

class SlideShowPanel : public GradientPanel, public SlideShowSettings, public SlideShowWorking {
    Q_OBJECT
  public:
    explicit SlideShowPanel(QWidget* parent = nullptr);

    std::array<StyledLabel*, 3> Label2; // column headings
    QToolButton* NewShowBtn;
    QToolButton* SSOpenBtn;
    QToolButton* SSSelectBtn;
    QToolButton* ClearBtn;
    QToolButton* DeleteBtn;
    QToolButton* UpBtn;
    QToolButton* DownBtn;
    QToolButton* SSOpenFileBtn;
    QListWidget* List7_0; // pictures ("List7(0)")
    QListWidget* List7_1; // music ("List7(1)")
    QFrame* Frame6;       // divider between the columns
    QComboBox* CMBSSTIME; // seconds per picture
    QComboBox* CMBSSPASS; // passes
    std::array<StyledOptionButton*, 2> RDEFFECT;
    TextButton* SSPaintBtn;
    TextButton* SSTransitionEffectBtn;
    QToolButton* SSViewBtn;
    QToolButton* SSOpenPictBtn;
    slidefx::EffectView* Image4; // the effect demonstration picture
    std::array<StyledLabel*, 6> Label3;
    std::array<QLineEdit*, 5> Text2; // frame colour swatches
    StyledCheckBox* CHKFRAME;
    std::array<QScrollBar*, 2> SSHScroll1; // inner and outer frame thickness
    QToolButton* SSSaveBtn;
    QToolButton* SSRunBtn;
    QToolButton* SSHelpBtn;

    // Help topics of the tab, its effect column and its frame controls.
    static constexpr int HELP_TOPIC = 250, HELP_TOPIC_EFFECTS = 251, HELP_TOPIC_FRAME = 252;

    int SSLIST_INDEX = 0;
    QString SSOPENPICT_MODE = QStringLiteral("T");
    QString SSFILE_MODE;
    QString CURSLIDESHOW_FILE;
    // The show file last read or written here, and how it was then.
    QString m_readFile;
    dialogs::FileStamp m_readStamp;
    QString SSDEMO_FILE;
    // While set, the effect demonstration stops at its next pass; every layout run sets it.
    bool SSSTOPDEMO_FLG = false;
    bool SSDEMOSTRETCH_FLG = true;
    std::array<int, 26> SS_PASS_EFFECTS{};
    // The extra value the effect dialogs hold between uses.
    int DLG_EXTRA_VALUE = 256;
    // An entry of the lists was added, removed or moved since the show was last opened, saved or made new.
    bool SSCHANGED_FLG = false;

    // What the tab needs of the main window.
    std::function<bool()> firstActivated = [] { return true; };
    std::function<void(const QString&)> displayImage; // a music entry plays on the media tab
    std::function<void(const QString&)> setCaption;   // the main window's caption

    void InitFormVariables();
    void SetNewSlideShowDefaults();
    void ApplySlideShowSettings();
    void CommitSlideShowSettings();
    // The show as the effect demonstration plays it: the stored settings with the working copies over them.
    SlideShowSettings demoShow() const;
    bool SelectSlideShowFile();
    // The file chosen in the open or save dialog ("" when cancelled); nothing of the tab changes.
    QString chooseSlideShowFile();
    // `path` becomes the tab's show file, offered and written by Save, and named in the caption.
    void takeSlideShowFile(const QString& path);
    bool SaveSlideShowFile();
    // The tab's part of reading a show already parsed: the lists, the demo picture and the frame controls.
    void LoadSlideShowFile(const SlideShowFileContents& contents);
    // The stored values as Save writes them: the working copies and the seconds box over the settings.
    SlideShowSettings storedShow() const;
    // The lists or a stored value changed since the show was last opened, saved or made new.
    bool showChanged() const;
    // What the tab holds now is the show as opened, saved or made new.
    void keepShow();
    // Before the show is thrown away (New, Open, the program's close): true when nothing changed, or when
    // the user lets the changes go.
    bool mayLoseShow() const;
    static QString loseShowText();

    // A picture goes to the picture list, a sound, music or video file to the music list; other paths are
    // ignored. The last picture ends selected.
    void AddFile(const QString& WkFile);
    void OpenSlideListEntry(int index);
    void List7_Click(int index);
    // A path dragged from the selection list and dropped on either list.
    void DropSelectionEntry(const QString& path);

    void NewShowBtn_Click();
    void SSOpenBtn_Click();
    void SSSaveBtn_Click();
    void SSOpenFileBtn_Click();
    void ClearBtn_Click();
    void DeleteBtn_Click();
    void UpBtn_Click();
    void DownBtn_Click();
    void CMBSSPASS_LostFocus();
    void CMBSSTIME_Click();

    void SSPaintBtn_Click();
    void SSTransitionEffectBtn_Click();
    void SSViewBtn_Click();
    void SSOpenPictBtn_Click();
    void EnsureDemoPicture();
    void LoadDemoPicture(const QString& path);
    void Image4_PaintNotify(int pass, int phase);
    void Image4_Click();
    void Image4_DblClick();
    void Text2_DblClick(int k);
    void SSHScroll1_Change(int k);
    void CHKFRAME_Click();

    // The number of the selected passes entry (index + 2).
    int selectedPasses() const;

  signals:
    void selectRequested();
    void runRequested();
    void helpRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // While a show is being opened, the demo picture that already failed is not reported again.
    bool m_openingShow = false;
    QString m_failedDemo;
    // The stored values as the show was last opened, saved or made new.
    SlideShowSettings m_keptSettings;
    QListWidget* list(int index) const { return index == 1 ? List7_1 : List7_0; }
    void selectRow(int index, int row);
    void showFrameControls();
    void readFrameControls();
    // The working copies of the stored values written into a show's settings.
    void copyWorkingInto(SlideShowSettings& s) const;
    void wire();
};

} // namespace kv
