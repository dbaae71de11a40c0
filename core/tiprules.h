// The tip windows' rules without a window: reading a tip file, choosing a random tip, the getting-started
// topics and how a getting-started tip is split into display lines.
#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace kv::tips {

inline const QString QUICK_TIP_FILE = QStringLiteral("TIPHELP.TXT");

// Reads a tip file, one tip a whole line (commas included); lines end in CR LF or LF; UTF-8 with the
// Windows-1252 fallback. False when the path is empty or names no file; a file that fails while being read
// gives what could be read (nothing).
bool readTipFile(const QString& path, QStringList& tips);

// The window's text when its tip file is missing; `name` is the file as the window names it.
QString missingTipFileText(const QString& name);

// The tip number (1 .. count) for a draw r in [0, 1); 1 when the result falls outside.
int randomTipNumber(double r, int count);
// The generator the quick tips draw from: seeded from the clock, or by a test.
QRandomGenerator& tipGenerator();

// A getting-started topic: its run of lines in the file, where its window stands and its caption.
struct TipTopic {
    QString code;
    int firstLine; // 1-based, inclusive
    int lastLine;
    int left; // twips
    QString caption;
};
// The topic of a code (compared exactly), or null.
const TipTopic* findTopic(const QString& code);

// The walk through a topic's lines: zero-based first and last, and the current tip number (1-based once
// shown). An unknown topic keeps 0, 0, 0 and so always shows line 1.
struct TipWalk {
    int first = 0;
    int last = 0;
    int current = 0;

    void setTopic(const TipTopic* topic);
    // The next tip number: the topic's lines in order, its first again after its last.
    int next();
};

// A getting-started tip as shown: each "|" starts a new line and every line ends in CR LF. An empty tip
// shows as nothing.
QString startTipText(const QString& tip);

} // namespace kv::tips
