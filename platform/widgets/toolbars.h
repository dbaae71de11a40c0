// Tool bars with a menu bar, addressed by string tool id ("ID_<Name>", "ID_mnu<Name>") and bar number
// (1 to n; one bar may be the window's menu bar). Code that sets a tool's state raises the click at once,
// as a user's click would.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

class QAction;
class QComboBox;
class QMainWindow;
class QMenu;
class QToolBar;
class QLabel;

namespace kv {

enum class ToolKind {
    Button,      // plain button
    StateButton, // two-state: stays down until clicked again or released by code
    Menu,        // opens its entries
    TextEntry,   // menu entries and the text fields of a menu bar
    Label,       // text only, never clicked
    ComboBox,    // an editable box with a drop-down list of items (tool bars only)
};

struct ToolDef {
    QString id;
    QString caption;
    ToolKind kind = ToolKind::Button;
    QString category;
    QString group; // exclusive group: pressing one state button releases the others
    QString toolTip;
    QString picture; // file name below the program's "Bmps" folder; "" for none
};

// A bar item: a tool id, or SEPARATOR for a bar separator.
inline const QString BAR_SEPARATOR = QStringLiteral("|");
// A menu entry that is a separator line.
inline const QString MENU_SEPARATOR = QStringLiteral("-");

class ToolBarComp : public QObject {
    Q_OBJECT
  public:
    // The host window gets the bars (and the menu bar, for the bar defined as the menu bar).
    explicit ToolBarComp(QMainWindow* host, const QString& objectName);
    ~ToolBarComp() override;

    // Folder the tool pictures are read from; a missing picture leaves the tool without one.
    void setPictureFolder(const QString& folder);

    // The tool collection, in order; positions count from 1.
    void addTool(const ToolDef& def);
    int count() const;
    bool hasTool(const QString& id) const;
    QString idAt(int position) const;        // "" when out of range
    int positionOf(const QString& id) const; // 0 when absent
    const ToolDef* definition(const QString& id) const;
    // Takes a tool out of the collection, its bars and menus (later positions move up by one).
    void removeTool(const QString& id);

    // Bars: a tool bar, or the menu bar whose Menu tools become the window's menus and whose
    // other tools stand at the right end of the menu bar.
    void defineBar(int number, const QString& name, const QStringList& items);
    void defineMenuBar(int number, const QString& name, const QStringList& items);
    // The entries of a Menu tool, "-" for a separator line.
    void defineMenu(const QString& menuId, const QStringList& entries);
    // Puts one entry (a tool id or "-") into a menu before the 1-based position; past the end appends.
    void insertMenuEntry(const QString& menuId, int position, const QString& entry);
    int barCount() const;
    QStringList barItems(int number) const;
    QString barName(int number) const;
    QStringList menuEntries(const QString& menuId) const;
    bool barVisible(int number) const;
    void setBarVisible(int number, bool visible);
    QToolBar* toolBar(int number) const; // null for the menu bar
    QMenu* menu(const QString& menuId) const;

    // Per-tool state; an unknown id is ignored (getters give false or "").
    bool enabled(const QString& id) const;
    void setEnabled(const QString& id, bool on);
    bool visible(const QString& id) const;
    void setVisible(const QString& id, bool on);
    bool state(const QString& id) const; // pressed
    // Sets the pressed state of a state button and raises its click at once (also when unchanged);
    // other kinds have no state and ignore it.
    void setState(const QString& id, bool pressed);
    QString caption(const QString& id) const;
    void setCaption(const QString& id, const QString& text);
    QString toolTip(const QString& id) const;
    void setToolTip(const QString& id, const QString& text);
    QString category(const QString& id) const;
    QString picture(const QString& id) const;
    void setPicture(const QString& id, const QString& fileName);
    void setPicture(const QString& id, const QIcon& icon);

    // A user's click: ignored while the tool is disabled or invisible; a state button toggles first.
    void click(const QString& id);

    QAction* action(const QString& id) const;

    // The key a tool tip promises at its end ("... - F10", "... - Ctrl T"); empty when it names none. The
    // component makes every such key click its tool while the focus is in the host's window.
    static QKeySequence promisedKey(const QString& toolTip);
    QKeySequence key(const QString& id) const;

    // Combo-box tools: the items (positions 1 to count), the selected position (0 for none) and the text
    // in the box. Code that changes them raises no notice.
    QStringList comboItems(const QString& id) const;
    void setComboItems(const QString& id, const QStringList& items);
    void addComboItem(const QString& id, const QString& item);
    int comboSelected(const QString& id) const;
    void setComboSelected(const QString& id, int position);
    QString comboText(const QString& id) const;
    void setComboText(const QString& id, const QString& text);
    QComboBox* comboBox(const QString& id) const; // the box on its bar, or null

    // A bar torn off its window (floating); false for a docked bar and an unknown one.
    bool barFloating(int number) const;
    // Floats a bar beside its window or docks it again at the top, as the user's drag does; raises bandFloat.
    void setBarFloating(int number, bool floating);

    // Colours and font of every bar and the menu bar (the caller resolves the scheme's colours).
    void setColors(const QColor& back, const QColor& text);
    void setBarFont(const QFont& font);
    // Look of the bars: 0 classic (raised buttons on a plain bar), 1 flat buttons on a plain bar, 2 flat
    // buttons on a shaded bar. False (and kept) outside 0..2.
    int barStyle() const { return m_barStyle; }
    bool setBarStyle(int style);
    // 3-D text style of one bar's captions and text fields, 0 flat to 4 lowered heavy; false (and kept) for
    // an unknown bar or a value outside 0..4.
    int textStyle3D(int bar) const;
    bool setTextStyle3D(int bar, int style);

  signals:
    void toolClick(const QString& id);
    // A combo-box tool: Enter confirmed the text in the box; the user picked an item of its list; any
    // other key was pressed in the box (its character code, 0 for a key without one).
    void comboTextConfirmed(const QString& id);
    void comboSelChange(const QString& id);
    void comboKeyPress(const QString& id, int keyAscii);
    // A bar was floated or docked.
    void bandFloat(int number);

  private:
    struct Tool;
    struct Bar;
    Tool* find(const QString& id) const;
    Bar* bar(int number) const;
    void raise(const QString& id);
    void applyState(Tool& t);
    void applyGroup(const Tool& pressed);
    void loadPicture(Tool& t);
    void userTrigger(const QString& id);
    QAction* placeAction(Tool& t, QObject* container);
    QWidget* placeLabel(Tool& t, QObject* container, QWidget* parent);
    void clearContainer(QObject* container);
    void buildBar(Bar& b);
    void buildMenu(Tool& menuTool);
    void applyLook();
    void applyKey(Tool& t);
    QWidget* placeCombo(Tool& t, QToolBar* bar);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QMainWindow* m_host;
    QString m_pictureFolder;
    std::vector<Tool*> m_tools;
    QHash<QString, Tool*> m_byId;
    std::vector<Bar*> m_bars;
    QColor m_back, m_text;
    QFont m_font;
    bool m_hasFont = false;
    int m_barStyle = 0;
};

} // namespace kv
