// What a killed run leaves beside the user's files (a save's, a zip's, an unzip's or a conversion's work
// file) goes at the next start once the process that made it has ended, wherever it lay; a copy of the
// program still at work keeps its own.
#include "endedprocess.h"
#include "mainwindowtest.h"

#include "platform/files/leftovers.h"
#include "platform/files/savefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kv;
using namespace kvtest;

namespace {

class WorkFiles : public MainWindowTest {
  protected:
    void TearDown() override {
        leftovers::setPlacesFolder({});
        MainWindowTest::TearDown();
    }
    static QStringList entries(const QString& folder) {
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    // The note a process leaves of the folders it wrote work files in.
    void notePlaces(qint64 pid, const QString& start, const QStringList& folders) {
        QByteArray lines;
        for (const QString& f : folders) lines += QFile::encodeName(f).toPercentEncoding("/") + '\n';
        writeFile(path("Temp/WorkPlaces/") + QString::number(pid) + '-' + start + ".places", lines);
    }
};

} // namespace

TEST_F(WorkFiles, AKilledRunsWorkFilesGoAtTheNextStartAndALiveCopysStay) {
    const qint64 ended = endedPid();
    const qint64 own = ownPid();
    const QString photos = path("Photos");
    const QString odd = path("two\nlines");
    writeFile(photos + "/x.png", "picture");
    writeFile(odd + "/y.txt", "text");
    const QStringList gone{leftoverName("", "x.png", "save", ended), leftoverName(".", "keep.zip", "part", ended),
                           leftoverName("", "keep.zip", "part", ended) + ".Ab12Cd",
                           leftoverName(".", "x.png", "work", ended),
                           QStringLiteral(".kv.kolvane-unzip-%1-0123abcd").arg(ended)};
    const QStringList stay{leftoverName("", "x.png", "save", own), leftoverName(".", "keep.zip", "part", own),
                           QStringLiteral("x.png.kolvane-save-notanumber"), QStringLiteral("x.png.part")};
    for (const QString& n : gone + stay) writeFile(photos + '/' + n, "work");
    writeFile(odd + '/' + leftoverName("", "y.txt", "save", ended), "work");
    // An ended run's original set aside by a batch rename goes back to its name.
    writeFile(photos + '/' + leftoverName(".", "orig.jpg", "replaced", ended), "original");
    QDir().mkpath(path("Temp/WorkPlaces"));
    notePlaces(ended, "1", {photos, odd});
    // A note of this very process (as a running copy): it stays, and so do its files.
    const QList<QByteArray> owner = leftovers::ownerRecord().trimmed().split(' ');
    notePlaces(own, QString::fromLatin1(owner.value(1)), {photos});

    start();
    QStringList expected = stay + QStringList{"x.png", "orig.jpg"};
    expected.sort();
    EXPECT_EQ(entries(photos), expected);
    EXPECT_EQ(readFile(photos + "/orig.jpg"), QByteArray("original"));
    EXPECT_EQ(entries(odd), QStringList{"y.txt"});
    EXPECT_FALSE(QFileInfo::exists(path("Temp/WorkPlaces/") + QString::number(ended) + "-1.places"));

    // From now on this process notes where it writes: a save into another folder is noted.
    const QString other = path("Other");
    QDir().mkpath(other);
    files::replaceFile(other + "/z.txt", "z");
    const QString ownNote = path("Temp/WorkPlaces/") + QString::number(own) + '-' + QString::fromLatin1(owner.value(1)) + ".places";
    EXPECT_TRUE(readFile(ownNote).split('\n').contains(QFile::encodeName(other).toPercentEncoding("/")));
}
