// The picture window: one per open picture inside the frame. Its class is spread over files by concern:
// opening and loading (childfm1.cpp), activation and the frame's status (childfm1_activate.cpp), loading
// from an internet address (childfm1_urlload.cpp), the File commands (childfm1_file.cpp), screen capture
// (childfm1_capture.cpp) and the calls into the internet-address list
// (childfm1_seams.cpp).
#pragma once

#include "editing/drawingwindow.h"
#include "editor/undostack.h"
#include "frame/framechild.h"
#include "platform/widgets/colors.h"
#include "platform/dialogs/dialogs.h"
#include "platform/imaging/imaging_ops.h"
#include "platform/dialogs/imagingdialogs.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

class QFrame;

namespace kv {

class AnimationPlayer;
class ImageRegion;
class ImageView;
class KvError;
class StyledLabel;
namespace imaging {
struct Depth;
}

class ChildFm1 : public FrameChild {
    Q_OBJECT
    // Public fields, reached by name by the frame and the drawing dialogs.
    Q_PROPERTY(bool DRAWMODE_FLG MEMBER DRAWMODE_FLG)
    Q_PROPERTY(QString CURFILE_NAME MEMBER CURFILE_NAME)
    Q_PROPERTY(QString FILE_EXT MEMBER FILE_EXT)
    Q_PROPERTY(QString DRAW_TEXT MEMBER DRAW_TEXT)
    Q_PROPERTY(QString TEXT_FONT MEMBER TEXT_FONT)
    Q_PROPERTY(double TEXT_FONT_SIZE MEMBER TEXT_FONT_SIZE)
    Q_PROPERTY(bool TEXT_FONT_BOLD MEMBER TEXT_FONT_BOLD)
    Q_PROPERTY(bool TEXT_FONT_ITALIC MEMBER TEXT_FONT_ITALIC)
    Q_PROPERTY(int TEXT_STYLE MEMBER TEXT_STYLE)
    Q_PROPERTY(int TEXTSTYLE_INDEX MEMBER TEXTSTYLE_INDEX)
    Q_PROPERTY(int TEXT_COLOR MEMBER TEXT_COLOR)
    Q_PROPERTY(int TEXTSHADOW_COLOR MEMBER TEXTSHADOW_COLOR)
    Q_PROPERTY(int TEXTHIGHLIGHT_COLOR MEMBER TEXTHIGHLIGHT_COLOR)
    Q_PROPERTY(bool TEXTRECTANGLE_FLG MEMBER TEXTRECTANGLE_FLG)
    Q_PROPERTY(int TEXTRECTANGLE_COLOR MEMBER TEXTRECTANGLE_COLOR)
    Q_PROPERTY(int SHAPE MEMBER SHAPE)
    Q_PROPERTY(int SHAPE_INDEX MEMBER SHAPE_INDEX)
    Q_PROPERTY(int SHAPE_WIDTH MEMBER SHAPE_WIDTH)
    Q_PROPERTY(double SHAPE_HEIGHT MEMBER SHAPE_HEIGHT)
    Q_PROPERTY(int SHAPE_COLOR MEMBER SHAPE_COLOR)
    Q_PROPERTY(int SHAPEBORDER_COLOR MEMBER SHAPEBORDER_COLOR)
    Q_PROPERTY(int SHAPE_INRBAND MEMBER SHAPE_INRBAND)
    Q_PROPERTY(int SHAPE_OUTBAND MEMBER SHAPE_OUTBAND)
    Q_PROPERTY(int PICTURIZE_SIZEW MEMBER PICTURIZE_SIZEW)
    Q_PROPERTY(double PICTURIZE_SIZEH MEMBER PICTURIZE_SIZEH)
    Q_PROPERTY(bool DOPICTURIZE_FLG MEMBER DOPICTURIZE_FLG)
  public:
    explicit ChildFm1(MDIForm1& frame);
    ~ChildFm1() override;

    // Window events.
    void Form_Load() override;
    void Form_Activate() override;
    void windowArranged() override;

    // Writes the frame's size, depth and byte labels from Image1.
    Q_INVOKABLE void SetMDILabels();
    // Closes the window.
    Q_INVOKABLE void mnuFileClose_Click();

    // Set-up of Image1 and the picture's loading.
    void InitImageControl();
    void LoadPictureFile();
    // Frame tool states from this window's modes (every activation but the first).
    void SyncToolbarState();
    // Commands wait here until a picture loading in the background is in; false when its load failed.
    bool readyForCommands() override;

    // Notices of a load from an internet address.
    void Image1_ReadyStateChange(int state);
    void Image1_PaintNotify();
    void ClearUrlLoading();

    // The path or address this window was opened with; the caption may carry "@n" for display.
    QString filePath() const { return m_filePath; }

    // Public fields with their start values.
    bool DRAWMODE_FLG = false;
    QString CURFILE_NAME;
    QString FILE_EXT;
    QString DRAW_TEXT;
    QString TEXT_FONT = QStringLiteral("Ms Sans Serif");
    double TEXT_FONT_SIZE = 8;
    bool TEXT_FONT_BOLD = false;
    bool TEXT_FONT_ITALIC = false;
    int TEXT_STYLE = 0;
    int TEXTSTYLE_INDEX = 0;
    VbColor TEXT_COLOR = 0;
    VbColor TEXTSHADOW_COLOR = systemColor(15);
    VbColor TEXTHIGHLIGHT_COLOR = systemColor(9);
    bool TEXTRECTANGLE_FLG = true;
    VbColor TEXTRECTANGLE_COLOR = 0;
    int SHAPE = 1000;
    int SHAPE_INDEX = 0;
    int SHAPE_WIDTH = 350;
    double SHAPE_HEIGHT = 350;
    VbColor SHAPE_COLOR = 0;
    VbColor SHAPEBORDER_COLOR = 0;
    int SHAPE_INRBAND = 1;
    int SHAPE_OUTBAND = 2;
    int PICTURIZE_SIZEW = 0;
    double PICTURIZE_SIZEH = 0; // the number as entered
    bool DOPICTURIZE_FLG = false;

    // Fields the picture window's own parts share.
    bool MODIFIED_FLG = false;
    int SAVEUNDO_FLG = 0;
    int SELUNDO_FLG = 0;
    int SELECT_KIND = 0;
    int ZOOM_PERCENT = 0;
    bool STRETCH_FLG = false;
    bool PANWIN_FLG = false;
    bool MAGGLASS_FLG = false;
    int REDEYE_FLG = 0;
    QString DRAW_KIND;
    int DRAWOBJECT_KIND = 1;
    VbColor DRAW_COLOR = 0;
    int PEN_THICKNESS = 3;
    QString HOLD_CAPTION;
    bool FIRSTSHOW_FLG = true;
    bool LOADFAILED_FLG = false;
    bool URLPENDING_FLG = false;
    int READYEVENT_FLG = 0;
    double URLSTART_TIME = 0;
    bool ANIMATED_FLG = false;

    // Controls.
    ImageView* Image1;
    ImageView* Image2;
    ImageView* Image3;
    ImageView* Image4;
    ImagingDialogs LEADDlg1;
    dialogs::CommonDialog CommonDialog1;
    QFrame* Frame1;      // the loading panel
    StyledLabel* Label1; // its text

    // Seconds since midnight, as the internet load's time-out counts them (tests give their own clock).
    using Clock = std::function<double()>;
    static void setClock(Clock clock); // empty restores the system clock
    static double secondsSinceMidnight();
    // How long the transfer of an internet picture may take before it counts as failed.
    static void setUrlTransferTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds urlTransferTimeout();
    // The time-out of a load from an internet address that has not completed, in seconds.
    static constexpr double URL_TIMEOUT_SECONDS = 45;

    // Calls into other windows note their name here when reached, so tests can follow them.
    QStringList seams;
    void seamReached(const QString& name) { seams << name; }
    void CreateUndoFolder();
    void ClearUndoNames();
    void DeleteUndoFiles();
    void ConvertPictureFile(const QString& path);
    void ScreenCapture();
    // The capture a new window's first activation left for after the new-picture dialog had gone.
    Q_INVOKABLE void RunPendingCapture();
    void StartAnimation();
    void RemoveFailedAddress(const QString& address);

    // --- File commands (childfm1_file.cpp) ---
    // (SaveOutcome and SavePictureAs are declared with closing below.)
    Q_INVOKABLE void mnuFileSaveAs_Click();
    Q_INVOKABLE void mnuFileConvert_Click();
    Q_INVOKABLE void mnuFilePrint_Click();
    Q_INVOKABLE void mnuFileSend_Click();
    Q_INVOKABLE void mnuFileRename_Click();
    Q_INVOKABLE void mnuFileDelete_Click();
    // The next conversion's load fails with this imaging error (0: no fault), for tests.
    static void injectConvertError(int number);

    // --- Screen capture and the window snapped to its picture (childfm1_capture.cpp) ---
    Q_INVOKABLE void mnuFileCapture_Click();
    // The client area takes the picture's size in pixels (only in the window's normal state).
    Q_INVOKABLE void ViewSnap();

    // --- Picturize (editing/childfm1_picturize.cpp): the picture rebuilt from the pictures of the
    // explorer's folder, after the cell size is asked for. No tool or menu reaches it; by name only.
    Q_INVOKABLE void PicturizeImage();
    // How long the capture lets the desktop repaint once the windows are hidden (one second).
    static void setCaptureWait(std::chrono::milliseconds wait);
    // For tests: the capture result becomes this error number (0: none); the probe grab gives nothing.
    static void injectCaptureError(int number);
    static void injectGrabRefused(bool refused);

    // --- Marking, copy, crop and paste, the edit protocol with its undo files, and closing
    // (childfm1_mouse.cpp, childfm1_edit.cpp, childfm1_undo.cpp, childfm1_close.cpp) ---

    // The save dialog for the window's picture (picture file commands). Save As starts in the folder of
    // the last Save As; the question before closing, printing or sending starts on the picture's own file,
    // so a plain Yes there never writes somewhere the user did not look.
    enum class SaveOutcome { Saved, Cancelled, Failed };
    enum class SaveStart { LastSaveFolder, OwnFile };
    SaveOutcome SavePictureAs(SaveStart start = SaveStart::LastSaveFolder);

    // Edit protocol: every command that changes the picture runs between these two (see ImageEdit).
    void BeginImageEdit();
    void EndImageEdit();
    // Writes the picture as the next undo snapshot when one is requested (SAVEUNDO_FLG).
    void SaveUndoSnapshot();
    Q_INVOKABLE void mnuEditUndo_Click();
    void SetSelectionKind(int kind);
    // The window's undo folder, count and names (UNDO_FILE, UNDO_FOLDER, UNDO_COUNT, UNDO_NAMES).
    UndoFileStack undo;
    // The snapshot that holds the picture as its file has it (0: none), so that an undo tells whether the
    // picture shown differs from the file.
    int m_fileSnapshot = 0;
    // The words said once per window when undo first drops its oldest steps, to stay within the budget
    // or within the number of steps.
    static QString undoStepsDroppedText();
    static QString undoStepsCountText();
    bool m_undoDropSaid = false;
    bool m_undoCountSaid = false;
    // The words said when a step cannot be kept: the error number, a detail and the folder.
    static QString undoStepNotKeptText(int number, const QString& detail, const QString& folder);
    // Said once until a step is kept again.
    bool m_undoGapSaid = false;

    // Mouse on Image1 (button 1 left, 2 right; shift bit 1 Shift, bit 2 Ctrl; x, y in twips).
    void Image1_MouseDown(int button, int shift, double x, double y);
    void Image1_MouseMove(int button, int shift, double x, double y);
    void Image1_MouseUp(int button, int shift, double x, double y);
    void Image1_RegionChange();
    void SaveSelectionArea();
    void RestoreSelectionArea();
    void CancelSelection();
    Q_INVOKABLE void mnuEditSelectNone_Click();
    Q_INVOKABLE void mnuEditSelectRectangle_Click();
    Q_INVOKABLE void mnuEditSelectCircle_Click();
    Q_INVOKABLE void mnuEditSelectRoundRect_Click();
    Q_INVOKABLE void mnuEditSelectUser_Click();
    Q_INVOKABLE void mnuEditSelectCancel_Click();
    // The picture point (whole pixels) under a control point in twips.
    QPoint picturePointAt(double xTwips, double yTwips) const;
    void connectEditing();
    void dropFloater();

    // Copy, crop and paste.
    Q_INVOKABLE void mnuEditCopy_Click();
    Q_INVOKABLE void mnuEditCopyPict_Click();
    Q_INVOKABLE void mnuEditCrop_Click();
    Q_INVOKABLE void mnuEditPaste_Click();
    Q_INVOKABLE void mnuEditQuikTips_Click();

    bool DRAGGING_FLG = false;
    double LASTMOUSE_X = 0; // twips
    double LASTMOUSE_Y = 0;

    // --- View modes (childfm1_view.cpp) ---
    Q_INVOKABLE void mnuViewNormal_Click();
    // The normal view, the stretch flag kept (after the transforms that resize the picture).
    Q_INVOKABLE void ViewNormal();
    Q_INVOKABLE void mnuViewStretch_Click();
    Q_INVOKABLE void mnuViewFit_Click();
    Q_INVOKABLE void mnuViewSnap_Click();
    Q_INVOKABLE void mnuViewZoom_Click();
    Q_INVOKABLE void mnuViewPanWin_Click();
    // Starts the magnifying glass, or stops it when it is on.
    Q_INVOKABLE void MagnifyingGlass();
    void StopMagnifyingGlass();
    void Image1_DblClick();
    void Image1_KeyDown(int keyCode, int shift);
    void Image1_KeyPress(int keyAscii);
    void Image1_PanWinNotify(qint64 hwnd, int kind);
    void Image1_RepaintNotify(int value);
    // The animation playing in Image1 (null when none plays).
    AnimationPlayer* animation() const { return m_animation; }
    void StopAnimation();

    // Drawing
    // Draw mode, its commands and drawing with the mouse (editing/childfm1_draw.cpp).
    Q_INVOKABLE void mnuDrawEnable_Click();
    Q_INVOKABLE void mnuDrawDisable_Click();
    Q_INVOKABLE void mnuDrawObjEllipse_Click();
    Q_INVOKABLE void mnuDrawObjLine_Click();
    Q_INVOKABLE void mnuDrawObjRect_Click();
    Q_INVOKABLE void mnuDrawColor_Click();
    Q_INVOKABLE void mnuDrawThick_Click();
    Q_INVOKABLE void mnuDrawText_Click();
    Q_INVOKABLE void mnuDrawShape_Click();
    // Left-button press, move and release in draw mode (x, y in view twips).
    void DrawMouseDown(int button, int shift, double x, double y);
    void DrawMouseMove(int button, int shift, double x, double y);
    void DrawMouseUp(int button, int shift, double x, double y);
    // The press in progress.
    float DRAWSTART_X = 0;
    float DRAWSTART_Y = 0;
    double DRAWLAST_X = 0;
    double DRAWLAST_Y = 0;
    float DRAWSCALE_X = 1;
    int DRAWSCALE_Y = 1;
    bool FIRSTMOVE_FLG = false;
    bool DRAWDOWN_FLG = false;

  private:
    // The caption before the drag, which the release puts back after an object.
    QString m_dragCaption;
    void endDrawGesture();
    // View twips as the picture point under them (the pixel's centre).
    QPointF drawPicturePoint(double xTwips, double yTwips) const;
    // Picture pixels per screen pixel, across and down.
    QPointF pictureScale() const;
    bool drawObject();
    bool drawTextBlock();
    bool drawShapeAt();
    // What the drawing dialogs reach of the active window, through the frame.
    DrawingWindow drawingWindow();

  public:

    // Image transforms and underlay (editing/childfm1_image.cpp): flip, reverse, rotate, shear and resize of
    // the picture or, with a marked region, of the region through a floating copy; the underlay of this
    // window's picture under another picture window's.
    Q_INVOKABLE void mnuImageFlip_Click();
    Q_INVOKABLE void mnuImageReverse_Click();
    Q_INVOKABLE void mnuImageRotate90_Click();
    Q_INVOKABLE void mnuImageRotate180_Click();
    Q_INVOKABLE void mnuImageRotate270_Click();
    Q_INVOKABLE void mnuImageRotateAngle_Click();
    Q_INVOKABLE void mnuImageShear_Click();
    Q_INVOKABLE void mnuImageResize_Click();
    Q_INVOKABLE void mnuImageEffectsUnderlay_Click();

  private:
    void FlipSelection();
    void ReverseSelection();
    void RotateSelection(qint32 angle, bool resize);
    void ShearSelection(qint16 angle, bool horizontal);
    void ResizeSelection(int width, int height, bool resample);
    // The floating-copy procedure shared by the five above; a failure part-way puts everything back.
    void transformSelection(const ops::GeometryOp& op);
    // A fixed whole-picture transform (flip, reverse, quarter turns) or its region form; failures are silent.
    void fixedTransform(const ops::GeometryOp& op, bool snap);
    // Rotate by angle and shear: the dialog, then the region or the whole picture; failures reported.
    void angleTransform(bool rotate);
    // The report of rotate and shear: source, number, a carriage return and the description.
    void reportImageError(const KvError& error);
    // A whole-picture transform computed off the window thread while the window repaints with the
    // hourglass and holds input back; commands and closing are refused until it is over.
    void transformWholePicture(const ops::GeometryOp& op);
    // A save or a conversion of a file (no Cancel: the encoders offer none) off the window thread, the window
    // painting with the hourglass; commands and closing are refused until it is over.
    void runFileWork(const QString& file, const std::function<void()>& work);
    // A picture command, a save or a conversion is running off the window thread.
    bool m_longWork = false;

  public:
    // For tests: the window is waiting for a whole-picture transform; a call made on the worker before each.
    bool longWorkRunning() const { return m_longWork; }
    static void setTransformHook(std::function<void()> hook);
    // For tests: a call made on the worker before each save's or conversion's file work.
    static void setFileWorkHook(std::function<void()> hook);

  public:

    // Colour, effect and filter commands (childfm1_color.cpp, childfm1_effects.cpp)
    Q_INVOKABLE void mnuColorBrightness_Click();
    Q_INVOKABLE void mnuColorContrast_Click();
    Q_INVOKABLE void mnuColorHistoContrast_Click();
    Q_INVOKABLE void mnuColorHue_Click();
    Q_INVOKABLE void mnuColorSaturation_Click();
    Q_INVOKABLE void mnuColorIntDetect_Click();
    Q_INVOKABLE void mnuColorGammaCorrect_Click();
    Q_INVOKABLE void mnuColorHalfTone_Click();
    Q_INVOKABLE void mnuColorResolution_Click();
    Q_INVOKABLE void mnuColorGreyScale_Click();
    Q_INVOKABLE void mnuColorHistEqual_Click();
    Q_INVOKABLE void mnuColorStretchInt_Click();
    Q_INVOKABLE void mnuColorInvert_Click();
    Q_INVOKABLE void mnuColorCount_Click();
    Q_INVOKABLE void mnuColorFill_Click();
    Q_INVOKABLE void mnuColorRemoveRedEye_Click();
    Q_INVOKABLE void mnuImageEffectsAverage_Click();
    Q_INVOKABLE void mnuImageEffectsMedian_Click();
    Q_INVOKABLE void mnuImageEffectsMosiac_Click();
    Q_INVOKABLE void mnuImageEffectsPosterize_Click();
    Q_INVOKABLE void mnuImageEffectsSharpen_Click();
    Q_INVOKABLE void mnuImageEffectsEmboss_Click();
    Q_INVOKABLE void mnuImageEffectsNoise_Click();
    Q_INVOKABLE void mnuImageEffectsEdges_Click();
    Q_INVOKABLE void mnuImageEffectsDespeckle_Click();
    Q_INVOKABLE void mnuImageFiltersGradient_Click();
    Q_INVOKABLE void mnuImageFiltersLaplacian_Click();
    Q_INVOKABLE void mnuImageFiltersSorbel_Click();
    Q_INVOKABLE void mnuImageFiltersPrewitt_Click();
    Q_INVOKABLE void mnuImageFiltersShift_Click();
    Q_INVOKABLE void mnuImageFiltersLine_Click();
    // The red-eye fill of the circle just marked (Image1's click, after the mouse-up ending the marking).
    void Image1_Click();
    void connectColorCommands();
    // One operation on Image1's picture, inside the marked region when there is one; the bitmap is
    // replaced only by a complete result. Raises the imaging layer's errors.
    void ApplyImageOperation(const std::function<ImagingPage(const ImagingPage&, const ImageRegion*)>& op);
    // For tests: the next operation fails with this imaging error (0: none).
    static void injectOperationError(int number);

    // Closing: a changed picture asks to be saved first; false keeps the window open.
    bool AskToSaveChanges();
    bool QueryUnload() override;

  protected:
    void Form_Unload() override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  public:
    // Space gives the main window the focus; files dropped on the window open the first in a new window.
    void Form_KeyPress(int keyAscii);
    void Form_OLEDragDrop(const QStringList& files);

  private:
    // A step that could not be kept ends the undo history there, and is said.
    void undoStepNotKept(UndoFileStack::Refusal refusal, int code);
    // The undo step of a change inside the marked region (crop, paste at a point), unless the newest step
    // already holds the picture as it is.
    void takeRegionStep();
    // Says the words after the command, once while `said` stays set.
    void sayOnce(bool& said, const QString& text);
    void ShowMainWindow();
    void CloseFrameWindow();
    // The question before print and send; Yes saves first.
    void askToSaveBeforeHandingOn();
    // False when another window shows the target and the user does not want it replaced.
    bool confirmTargetOfOtherWindow(const QString& target) const;
    // After a successful Save As: the new caption everywhere the window is found by it.
    void takeSavedName(const QString& path);
    void startUrlLoad();
    // The picture of a load in the background has arrived (error 0) or failed.
    void fullPictureArrived(int error);
    // A failed step of the load said as the load says it; true when the load stops there (the window then
    // closes at once).
    bool reportLoadFailure(int number, const QString& description, QString& reported);
    void setPointers(bool busy);
    void centreLoadingPanel();
    void placePanWindow();
    // The client area takes the picture at 100 % inside the view's border (as far as the frame has room).
    void sizeToPicture(const QSize& picture);
    void setFrameToolQuietly(const QString& id, bool pressed);
    // Sets a frame tool with SHUTOFFCLICK_FLG raised (its click is dropped), or plainly (its click runs
    // the tool's command).
    void setToolGuarded(const QString& id, bool pressed);
    void setToolUnguarded(const QString& id, bool pressed);
    void applyColors();
    void magnifierOffPrelude();
    void StartMagnifyingGlass();
    // The zoom dialog: true with the chosen percent.
    bool askZoomPercent(int start, int& amount);
    bool isMinimizedWindow() const;
    bool isMaximizedWindow() const;
    void connectView();

    QString m_filePath;
    // The page of its file the picture is (from 1), 0 when it stands for the whole file.
    int m_filePage = 1;
    // What the photo's file said of it besides its pixels, read when it was opened: every save of the
    // picture keeps it.
    imaging::PhotoMetadata m_photoMetadata;
    // The file the picture was read from or last saved to, and its stamp then: replacing it after another
    // program (or another copy of this one) changed it is said in the replace question.
    QString m_readFile;
    dialogs::FileStamp m_readStamp;
    // Writes the picture for Save As: over its own file of several pages, every page is written again with
    // the picture in the place of its page. Result 0 or the imaging error number; a failure at one page of
    // the file names it in `reason`.
    int writePicture(const QString& path, int format, int quality, QString& reason);
    // False when the file at path (its page `page`) holds samples of more than 8 bits that a picture written
    // with `written` bits would lose, and the user does not want it replaced.
    bool confirmFewerBits(const QString& path, int page, const imaging::Depth& written) const;
    AnimationPlayer* m_animation = nullptr;

    // Colour, effect and filter commands: the shared command shapes.
    using ImageOp = std::function<ImagingPage(const ImagingPage&, const ImageRegion*)>;
    void runDialogCommand(const std::function<void()>& showDialog, const std::function<ImageOp()>& operation,
                          bool normalViewAfter = false);
    void runDirectCommand(const ImageOp& op);
    void runChangeCommand(int kind, ImageOp (*make)(int value));
    void runFilterCommand(int family);
    void reportImagingFailure(const KvError& e, bool keepAnswer = true);
    // The Fill's colour dialog and fill; true when it filled.
    bool fillWithChosenColour();
    int m_lastUpButton = 0;
    // The picture's size and depth when the edit began: the status labels follow a change of either.
    QSize m_editStartSize;
    int m_editStartBits = 0;
    void refreshLabelsIfChanged(const QSize& size, int bits);
};

// The edit protocol as a scope: BeginImageEdit now, EndImageEdit however the scope is left.
class ImageEdit {
  public:
    explicit ImageEdit(ChildFm1& window) : m_window(window) { m_window.BeginImageEdit(); }
    ~ImageEdit() { m_window.EndImageEdit(); }
    ImageEdit(const ImageEdit&) = delete;
    ImageEdit& operator=(const ImageEdit&) = delete;

  private:
    ChildFm1& m_window;
};

// The loading panel's position (pixels) for a window's outer size in twips and the panel's size.
QPoint loadingPanelPosition(const QSize& outerTwips, const QSize& panel);

// The byte count of the status label: digit grouping of the user's locale, followed by two blanks and
// "Bytes".
QString byteCountText(qint64 bytes);

} // namespace kv
