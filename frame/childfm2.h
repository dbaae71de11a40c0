// The document window: one per opened document or internet address inside the frame. It shows its
// document in the page view (web pages, addresses), in the read-only plain text view (plain text, a local
// page's source; laid out lazily, a big file arriving in parts) or in the rich text view (RTF), with its own
// tool band "HTMLToolbar" for browsing. Opening, activation and the
// file commands are in childfm2.cpp, browsing in childfm2_browse.cpp.
#pragma once

#include "frame/framechild.h"

#include <QString>

class QFile;
class QMainWindow;
class QPlainTextEdit;
class QTextDocument;
class QTextEdit;

namespace kv {

class KvError;
class TextFeed;
class ToolBarComp;
class WebView;

class ChildFm2 : public FrameChild {
    Q_OBJECT
    Q_PROPERTY(QString FILE_EXT MEMBER FILE_EXT)
    Q_PROPERTY(QString CURFILE_NAME MEMBER CURFILE_NAME)
    Q_PROPERTY(QString HLDURL MEMBER HLDURL)
  public:
    explicit ChildFm2(MDIForm1& frame);
    ~ChildFm2() override;

    // Window events.
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize();
    // A blank gives the main window the focus.
    void Form_KeyPress(int keyAscii);

    // File commands the frame's tool band calls by name.
    Q_INVOKABLE void mnuFileSend_Click();
    Q_INVOKABLE void mnuFileDelete_Click();
    Q_INVOKABLE void mnuFileRename_Click();
    Q_INVOKABLE void mnuFileClose_Click();

    // Browsing: the band's notices and the page view's.
    void ToolBarComp1_ToolClick(const QString& id);
    void ToolBarComp1_TextChange(const QString& id);
    void ToolBarComp1_SelChange(const QString& id);
    void ToolBarComp1_KeyPress(const QString& id, int keyCode);
    void ToolBarComp1_BandFloat(int band);
    void WebBrowser1_BeforeNavigate2(const QString& url);
    void WebBrowser1_NavigateComplete2(const QString& url);
    void WebBrowser1_NavigateFailed(const QString& url);
    void WebBrowser1_TitleChange(const QString& title);
    void WebBrowser1_DocumentRefused(const QString& what);
    void AddUrlToHistory(const QString& address);
    void ToggleSourceView();

    // The path or address the window opened (the caption may carry "@n" for display only).
    QString filePath() const { return m_filePath; }
    // The length of the loaded text as the file holds it (Label1(3)).
    qint64 textLength() const { return m_textLength; }
    // A big plain text is still arriving.
    bool textLoading() const;
    // The text view in use: the rich text view for RTF, else the plain one.
    QWidget* textView() const;

    // Public fields.
    QString FILE_EXT;
    QString CURFILE_NAME;
    QString HLDURL;

    // State the window's parts share.
    int TOOLBAR_SPACE = 0; // twips
    bool FIRSTSHOW_FLG = true;
    bool WEBVIEW_FLG = false;
    bool SOURCEVIEW_FLG = false;
    bool LOADFAILED_FLG = false;

    // Controls.
    QMainWindow* inner; // holds the band so that it can float
    WebView* WebBrowser1;
    QPlainTextEdit* Text1;
    QTextEdit* RichText1;
    ToolBarComp* ToolBarComp1;

    // The refusal of a document the page view cannot show.
    static QString refusalText(const QString& what);

  protected:
    void Form_Unload() override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OpenDocument(const QString& path);
    void openPageView(const QString& path, bool address);
    void loadPlainText(const QString& path);
    void loadRichText(const QString& path);
    void loadTextInParts(const QString& path);
    void loadRichTextInParts(const QString& path);
    void startFeed(QWidget* view, QTextDocument* doc);
    void textInParts(qint64 length);
    void textPartsFailed(const KvError& error);
    void reportOpenFailure(int number, const QString& description);
    void setPointerBusy(bool busy);
    void placeViews();
    int pageViewHeight() const; // twips
    static void placeTextView(QWidget* v, int x, int y, int width, int height);
    void placePageView();

    QString m_filePath;
    qint64 m_textLength = 0;
    bool m_loading = false;
    bool m_activateAfterLoad = false;
    bool m_rich = false;
    TextFeed* m_feed = nullptr;
};

// Where a document opens: the page view for pages and addresses, else the text view.
struct DocumentView {
    bool rich = false;    // the text view as rich text
    bool page = false;    // the page view
    bool address = false; // an internet address, not a local file
    bool maximised = false;
};
DocumentView chooseDocumentView(const QString& path, const QString& ext, bool textSource);

// The bytes of a document for the text view. Throws KvError: 53 missing, 75 a folder, 70 no permission,
// 7 larger than the text view takes.
QByteArray readDocumentFile(const QString& path);
inline constexpr qint64 MAX_DOCUMENT_BYTES = 256LL * 1024 * 1024;
// The same checks, leaving the file open for reading.
void openDocumentFile(const QString& path, QFile& file);
// The same checks without reading: the file exists, is a file, fits and opens.
void checkDocumentFile(const QString& path);
// Plain text longer than this is read on a worker and shown in parts; shorter text is shown at once.
inline constexpr qint64 DOCUMENT_PARTS_BYTES = 1024 * 1024;
// The same for RTF, whose reading costs far more per byte.
inline constexpr qint64 RICH_DOCUMENT_PARTS_BYTES = 64 * 1024;

} // namespace kv
