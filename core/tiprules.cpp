/*
 * Carries out the tip windows' rules: reading a tip file into a list, turning a random draw into a
 * tip number, looking up the four getting-started topics and stepping through a topic's lines, and
 * turning a tip's "|" marks into line breaks. TipWalk holds its own first, last and current
 * numbers, so setTopic must be called before next walks a topic's run.
 */
#include "core/tiprules.h"

#include "platform/system/errors.h"
#include "platform/files/textfile.h"

#include <QFileInfo>
#include <array>

namespace kv::tips {

bool readTipFile(const QString& path, QStringList& tips) {
    // A missing path returns false before any reading, so the caller can tell "no file" apart from
    // "a file with no tips".
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    try {
        // The lines are appended, so any tips already in the list stay in front of the new ones.
        tips << textfile::readLines(path);
    } catch (const KvError&) {
        // An unreadable file counts as read, with nothing in it.
    }
    return true;
}

QString missingTipFileText(const QString& name) {
    return QStringLiteral("That the ") + name + QStringLiteral(" file was not found? ") +
           QStringLiteral("\r\n\r\n") + QStringLiteral("Create a text file named ") + name +
           QStringLiteral(" using NotePad with 1 tip per line. ") +
           QStringLiteral("Then place it in the same directory as the application. ");
}

int randomTipNumber(double r, int count) {
    // The draw is scaled to 0..count and truncated toward zero after adding one: r = 0.42 and
    // count = 10 give 4.2 + 1 = 5.2, which becomes tip 5.
    const double n = static_cast<double>(static_cast<long long>(r * count + 1));
    // A draw of 1.0 or more gives a number past count and so tip 1. A count of 0 or less also
    // gives tip 1: for count = 0, n is 1, which is more than count.
    if (n > count || n <= 0) return 1;
    return static_cast<int>(n);
}

QRandomGenerator& tipGenerator() {
    // This is a function-local static, so it is seeded once, on the first call, from the system
    // generator. Later calls return the same generator, and its sequence carries on.
    static QRandomGenerator generator(static_cast<quint32>(QRandomGenerator::system()->generate()));
    return generator;
}

const TipTopic* findTopic(const QString& code) {
    static const std::array<TipTopic, 4> topics{{
        {QStringLiteral("EC"), 1, 4, 1200,
         QStringLiteral("Getting Started with Cutting and Pasting Pictures")},
        {QStringLiteral("SS"), 5, 8, 4400, QStringLiteral("Getting Started with Slide Show File Selection")},
        {QStringLiteral("SF"), 9, 14, 600, QStringLiteral("Getting Started with Slide Show Features")},
        {QStringLiteral("EM"), 15, 17, 4000, QStringLiteral("Getting Started with Sending Pictures")},
    }};
    for (const TipTopic& t : topics)
        if (t.code == code) return &t;
    return nullptr;
}

void TipWalk::setTopic(const TipTopic* topic) {
    if (!topic) return;
    // The bounds are stored one below the 1-based lines because next() increments before it
    // returns. For topic SS, first and current are 4 and last is 7, so the first tip shown is 5.
    first = topic->firstLine - 1;
    last = topic->lastLine - 1;
    current = first;
}

int TipWalk::next() {
    // The walk wraps only once current has passed last: with last = 7 the numbers run 5, 6, 7, 8
    // and then 5 again.
    if (last < current) current = first;
    return ++current;
}

QString startTipText(const QString& tip) {
    if (tip.isEmpty()) return QString();
    QString text;
    // Every piece, including the last, gets CR LF: "a|b" becomes "a\r\nb\r\n".
    for (const QString& line : tip.split(QLatin1Char('|')))
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace kv::tips
