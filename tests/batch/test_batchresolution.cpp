// Batch convert keeps what each file said of its resolution: a file stating none gives a file stating none,
// a stated resolution stays as it was, by the fast libvips road (24 bits from a JPEG, PNG or TIFF) and by the
// program's own decode and writers (other depths, other sources).
#include "batchtest.h"
#include "resolutionfiles.h"

#include <QComboBox>
#include <QListWidget>
#include <QFileInfo>
#include <map>

using namespace kvtest;

namespace {

using BatchResolutionTest = BatchConvertModeTest;

std::string said(const std::optional<std::pair<int, int>>& r) {
    return r ? std::to_string(r->first) + "x" + std::to_string(r->second) : std::string("none");
}

} // namespace

TEST_F(BatchResolutionTest, EachFileConvertedSaysWhatItsSourceSaidOfItsResolution) {
    const QString a = folder("a");
    struct Source {
        QString name, ext;
        int dpi;
    };
    std::vector<Source> sources;
    QStringList files;
    for (const QString ext : {"tif", "png", "jpg", "bmp"})
        for (const int dpi : {0, 300}) {
            const QString name = QStringLiteral("%1-%2").arg(dpi ? "dpi" : "none", ext);
            const QString file = a + "/" + name + "." + ext;
            ASSERT_TRUE(writeResolutionFile(file, ext, dpi));
            sources.push_back({name, ext, dpi});
            files << file;
        }
    std::map<QString, QByteArray> before;
    for (const QString& f : files)
        before[f] = readFile(f);
    const struct {
        QString type, bits, ext;
    } targets[] = {{"Portable Network Graphics Format (PNG)", "24 Bits", "PNG"},
                   {"TIFF Formats(TIF)", "24 Bits", "TIF"},
                   {"JPEG Format(JPG)", "24 Bits", "JPG"},
                   {"BMP Formats(BMP)", "24 Bits", "BMP"},
                   {"Portable Network Graphics Format (PNG)", "8 Bits", "PNG"},
                   {"TIFF Formats(TIF)", "8 Bits", "TIF"},
                   {"BMP Formats(BMP)", "8 Bits", "BMP"}};
    for (const auto& t : targets) {
        SCOPED_TRACE((t.ext + " " + t.bits).toStdString());
        // The files of other kinds: one of the target's own kind is converted onto itself.
        QStringList others;
        for (const Source& s : sources)
            if (s.ext.compare(t.ext.left(3), Qt::CaseInsensitive) != 0) others << a + "/" + s.name + "." + s.ext;
        tab().List8_0->clear();
        list(others);
        choose(t.type, t.bits);
        ASSERT_EQ(tab().CMBCNVTYPE->currentText(), t.type);
        ASSERT_EQ(tab().CMBCNVBIT->currentText(), t.bits);
        run();
        for (const Source& s : sources) {
            SCOPED_TRACE((s.name + " from " + s.ext).toStdString());
            if (s.ext.compare(t.ext.left(3), Qt::CaseInsensitive) == 0) continue;
            const QString out = a + "/" + s.name + "." + t.ext;
            ASSERT_TRUE(QFileInfo::exists(out)) << out.toStdString();
            const std::optional<std::pair<int, int>> want =
                s.dpi ? std::optional<std::pair<int, int>>(std::pair{s.dpi, s.dpi}) : std::nullopt;
            EXPECT_EQ(said(statedResolution(out)), said(want));
            QFile::remove(out);
        }
    }
    for (const QString& f : files)
        EXPECT_EQ(readFile(f), before[f]) << "the source is untouched";
}
