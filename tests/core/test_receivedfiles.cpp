// Whether a path lies in a folder, for paths not made yet and paths through links, and the files that came
// by mail, which ask the same question.
#include "core/receivedfiles.h"
#include "platform/files/pathinside.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class PathInside : public kvtest::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real/Temp/Mail"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere"))));
        // "link" is another name of "real"; "out" inside the folder leads out of it.
        ASSERT_TRUE(QFile::link(path(QStringLiteral("real")), path(QStringLiteral("link"))));
        ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("real/Temp/out"))));
        kv::received::clear();
    }
    void TearDown() override {
        kv::received::clear();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(PathInside, OneRuleForPathsMadeAndNotMadeYet) {
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"real/Temp/Mail/a.txt", "real/Temp", true},
        {"real/Temp", "real/Temp", true},
        {"real/Temp/not/made/yet", "real/Temp", true},
        {"link/Temp/not/made/yet", "real/Temp", true},
        {"real/Temp/Mail/new", "link/Temp", true},
        {"real/Temp/../Temp/Mail", "real/Temp", true},
        {"real/Temp2/x", "real/Temp", false},
        {"real/Temp/out/x", "real/Temp", false},
        {"real/Temp/out/not/made", "real/Temp", false},
        {"elsewhere/x", "real/Temp", false},
        {"real/Temp/../x", "real/Temp", false},
        // A folder not made yet either.
        {"link/New/Mail/x", "real/New", true},
        {"real/New2/x", "link/New", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
        EXPECT_EQ(kv::pathinside::liesWithin(path(QLatin1String(c.path)), path(QLatin1String(c.folder))), c.inside);
    }
    EXPECT_TRUE(kv::pathinside::liesWithin(path(QStringLiteral("x")), QStringLiteral("/")));
    EXPECT_FALSE(kv::pathinside::liesWithin(QString(), path(QStringLiteral("real"))));
}

// The received files' folder named through a link before it was made: a file saved there later counts as
// received whichever name reaches it, and a folder beside it does not.
TEST_F(PathInside, AReceivedFolderNamedBeforeItIsMadeHoldsItsLaterFiles) {
    kv::received::addFolder(path(QStringLiteral("link/Temp/Received")));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real/Temp/Received/inner"))));
    kvtest::writeFile(path(QStringLiteral("real/Temp/Received/inner/page.html")), "<p>x</p>");
    kvtest::writeFile(path(QStringLiteral("real/Temp/Receivedx.html")), "<p>x</p>");
    EXPECT_TRUE(kv::received::contains(path(QStringLiteral("real/Temp/Received/inner/page.html"))));
    EXPECT_TRUE(kv::received::contains(path(QStringLiteral("link/Temp/Received/inner/page.html"))));
    EXPECT_FALSE(kv::received::contains(path(QStringLiteral("real/Temp/Receivedx.html"))));
    EXPECT_FALSE(kv::received::contains(path(QStringLiteral("real/Temp/Mail/a.txt"))));
    // A file named once is known by its other names too.
    kvtest::writeFile(path(QStringLiteral("real/unpacked.html")), "<p>x</p>");
    kv::received::addFiles({path(QStringLiteral("link/unpacked.html"))});
    EXPECT_TRUE(kv::received::contains(path(QStringLiteral("real/unpacked.html"))));
}

// A list of received folders that exists and cannot be read (here a folder stands in its place) fails
// closed: every file below the program's attachment folders counts as received and it is said once; a
// list that is simply not there yet counts nothing, and a list that reads again is believed again.
TEST_F(PathInside, AnUnreadableListCountsTheAttachmentFoldersAsReceived) {
    const QString list = path(QStringLiteral("Received.LST"));
    const QString attachments = path(QStringLiteral("prog/Attachments"));
    const QString old = attachments + QStringLiteral("/OLD/page.html");
    const QString mine = path(QStringLiteral("elsewhere/page.html"));
    QStringList said;
    kv::received::useListFile(list, {attachments}, [&](const QString& text) { said << text; });
    EXPECT_FALSE(kv::received::contains(old)) << "no list yet: nothing received";
    EXPECT_TRUE(said.isEmpty());

    ASSERT_TRUE(QDir().mkpath(list));
    EXPECT_TRUE(kv::received::contains(old));
    EXPECT_TRUE(kv::received::contains(attachments + QStringLiteral("/x.html")));
    EXPECT_FALSE(kv::received::contains(mine));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("The List of Received Files cannot be Read - ") + list))
        << said[0].toStdString();

    ASSERT_TRUE(QDir(list).removeRecursively());
    kvtest::writeFile(list, (path(QStringLiteral("elsewhere")) + QStringLiteral("\n")).toUtf8());
    EXPECT_FALSE(kv::received::contains(old));
    EXPECT_TRUE(kv::received::contains(mine));
    EXPECT_EQ(said.size(), 1);
}

} // namespace
