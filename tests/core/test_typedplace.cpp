// Places the user types, made whole, and names as questions and lists show them.
#include "core/globals.h"
#include "core/typedplace.h"
#include "platform/dialogs/replacequestion.h"
#include "platform/files/shownname.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

// Each case pairs text typed into a field with a base folder and the whole path resolved() must
// return. Dots are not collapsed and a trailing slash survives, so a relative result is the plain
// join of base and text. A tilde expands only as the whole first part or before a slash; a tilde
// with an unknown user name, or inside a name, is an ordinary name.
TEST(TypedPlace, RelativePlacesStartInTheGivenFolderAndTildeAtHome) {
    const QString home = QDir::homePath();
    struct Case {
        const char* what;
        QString typed;
        QString base;
        QString whole;
    };
    const Case cases[] = {
        {"nothing typed", "", "/b", ""},
        {"a whole path stays", "/x/y/Trip", "/b", "/x/y/Trip"},
        {"a folder and a prefix", "Attachments/Trip", "/b/c", "/b/c/Attachments/Trip"},
        {"a bare name", "PrintFiles", "/b/c", "/b/c/PrintFiles"},
        {"a trailing slash is kept", "sub/", "/b", "/b/sub/"},
        {"dots stay as typed", "../up/x", "/b/c", "/b/c/../up/x"},
        {"the base ends with a slash", "x", "/b/", "/b/x"},
        {"the root as the base", "x/y", "/", "/x/y"},
        {"blanks before a slash are a name", " /x", "/b", "/b/ /x"},
        {"home alone", "~", "/b", home},
        {"below home", "~/Pictures/Trip", "/b", home + "/Pictures/Trip"},
        {"home with a trailing slash", "~/", "/b", home + "/"},
        {"no such user: a name like any other", "~no-such-user-kv85/x", "/b", "/b/~no-such-user-kv85/x"},
        {"a tilde inside a name", "a~b", "/b", "/b/a~b"},
    };
    // The streamed description names the failing case in gtest's output, since the loop gives
    // every case the same source position.
    for (const Case& c : cases)
        EXPECT_EQ(typedplace::resolved(c.typed, c.base), c.whole) << c.what;
    // Kept out of the table because the expected value depends on the test machine having a user
    // named root whose home is /root.
    EXPECT_EQ(typedplace::resolved("~root/x", "/b"), "/root/x") << "another user's home";
}

// Three separate temporary folders let each check tell which source the base came from. The
// process working folder is moved to the third one, so the final check can show it is never used.
TEST(TypedPlace, TheBaseIsTheCurrentFolderElseTheShownFolderNeverTheWorkingFolder) {
    QTemporaryDir current, shown, work;
    // The global current folder and the working folder are saved here and put back at the end,
    // because both are shared by every test in the process.
    const QString oldCurrent = G().CURRENT_FOLDER;
    const QString oldWork = QDir::currentPath();
    QDir::setCurrent(work.path());
    dialogs::setShownFolderSource([&] { return shown.path(); });
    G().CURRENT_FOLDER = current.path();
    EXPECT_EQ(typedplace::baseFolder(), current.path());
    EXPECT_EQ(typedplace::resolved("Trip"), current.path() + "/Trip");
    G().CURRENT_FOLDER.clear();
    EXPECT_EQ(typedplace::baseFolder(), shown.path());
    // A current folder that does not exist falls back to the shown folder, the same as an empty
    // one.
    G().CURRENT_FOLDER = current.path() + "/gone";
    EXPECT_EQ(typedplace::baseFolder(), shown.path()) << "a current folder that is gone";
    // An empty function removes the shown-folder source. With no source and only a relative
    // current folder, the base falls back to the home folder.
    dialogs::setShownFolderSource({});
    G().CURRENT_FOLDER = "relative";
    EXPECT_EQ(typedplace::baseFolder(), QDir::homePath());
    EXPECT_NE(typedplace::resolved("x"), work.path() + "/x");
    G().CURRENT_FOLDER = oldCurrent;
    QDir::setCurrent(oldWork);
}

// escaped() writes each control character, direction mark or unpaired surrogate as <U+hex>, with
// at least four hex digits. Letters of any script, spaces and characters beyond the first plane
// that are printable are kept as they are.
TEST(ShownName, ControlAndDirectionCharactersAreEscapedOthersKept) {
    struct Case {
        const char* what;
        QString name;
        QString shown;
    };
    const Case cases[] = {
        {"plain", "/p/holiday 2031.jpg", "/p/holiday 2031.jpg"},
        {"right-to-left override", QString("abc") + QChar(0x202E) + "gpj.png", "abc<U+202E>gpj.png"},
        {"marks and isolates", QString("a") + QChar(0x200F) + QChar(0x2066) + QChar(0x061C) + "b",
         "a<U+200F><U+2066><U+061C>b"},
        {"line break, tab, return", "a\nb\tc\rd", "a<U+000A>b<U+0009>c<U+000D>d"},
        {"delete and a C1 control", QString("a") + QChar(0x7F) + QChar(0x85), "a<U+007F><U+0085>"},
        {"line separator", QString("a") + QChar(0x2028) + "b", "a<U+2028>b"},
        {"letters of other scripts", QString::fromUtf8("café 写真 صورة.jpg"), QString::fromUtf8("café 写真 صورة.jpg")},
        {"a character beyond the first plane", QString::fromUtf8("\U0001F600.png"), QString::fromUtf8("\U0001F600.png")},
        {"a tag character beyond the first plane", QString::fromUcs4(U"a\U000E0041b"), "a<U+E0041>b"},
        {"half a character", QString("a") + QChar(0xD800) + "b", "a<U+D800>b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownname::escaped(c.name), c.shown) << c.what;
    // The questions about a file use the same form.
    EXPECT_EQ(dialogs::replaceFileText(QString("/p/abc") + QChar(0x202E) + "gpj.png"),
              "File - /p/abc<U+202E>gpj.png already Exists. Do you want to Replace the File?");
}
