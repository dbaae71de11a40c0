// The program's help viewer: a window of its own over the HTML pages of a help folder, with the
// contents page, a keyword index with search, and context pages by topic number. A help file is the
// contents page ("index.html") of its folder; every page of the folder belongs to it.
//
// A page names its index keywords and its topic number in its head:
//   <meta name="keywords" content="Tabs, Tool bar, Menus">
//   <meta name="topic" content="34">
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace kv::help {

struct Page {
    QString file; // absolute path
    QString title;
    QStringList keywords;
    int topic = 0; // 0 when the page has none
    QString text;  // the page's words, for the search
};

// Reads every page of a help folder, in file-name order; a page that cannot be read is left out.
QList<Page> readHelpFolder(const QString& folder);

// One entry of the index list: a keyword, or a page found by its words, and the page it opens.
struct IndexEntry {
    QString text;
    QString file;
};
// The keyword index for a typed text: every keyword that begins with it (case ignored), sorted;
// when none does, the pages whose title or words hold every typed word.
QList<IndexEntry> searchIndex(const QList<Page>& pages, const QString& typed);

class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Loads the help file's folder. Throws KvError 53 when the help file does not exist.
    void setHelpFile(const QString& helpFile);
    QString helpFile() const { return m_helpFile; }

    void showContents();
    // The keyword search, with the box holding the keyword and the index filtered by it.
    void showSearch(const QString& keyword);
    // The page of a topic number. Throws KvError when no page has it.
    void showTopic(int topic);
    void openPage(const QString& file);

    QString currentPage() const;
    QStringList indexTexts() const;
    const QList<Page>& pages() const { return m_pages; }

    // Shows the window normal (also from minimised), raised and active, its frame within the screen.
    void bringUp();

    QTextBrowser* browser() const { return m_browser; }
    QLineEdit* keywordBox() const { return m_keyword; }
    QListWidget* indexList() const { return m_index; }

  protected:
    bool event(QEvent* e) override;

  private:
    void fillIndex(const QString& typed);
    void openIndexEntry(int row);

    QString m_helpFile;
    QList<Page> m_pages;
    QTextBrowser* m_browser;
    QLineEdit* m_keyword;
    QListWidget* m_index;
    // The window's frame is fitted to the screen again once the window manager has framed it.
    bool m_fitWhenFramed = false;
};

// The one help window of the program, like the system's help viewer. Each call shows the window
// (created on first use, modeless) for the help file; a missing file throws KvError 53.
HelpWindow& showContents(const QString& helpFile);
HelpWindow& showSearch(const QString& helpFile, const QString& keyword = {});
HelpWindow& showTopic(const QString& helpFile, int topic);
// Closes the help window when it shows that help file.
void quit(const QString& helpFile);
// The open help window, or null.
HelpWindow* openWindow();

// The topic F1 opens for a control and the controls inside it (its "HelpContextID").
void setContextTopic(QWidget* control, int topic);

// Context topics of the shipped help.
inline constexpr int TOPIC_CONTENTS = 1;
inline constexpr int TOPIC_EXPLORER = 20;
inline constexpr int TOPIC_SELECT_AND_NEW_VALUE = 175;
inline constexpr int TOPIC_PICTURE_DISPLAY = 300;
inline constexpr int TOPIC_TRANSFORMS = 310;
inline constexpr int TOPIC_PICTURE_COLORS = 312;

} // namespace kv::help
