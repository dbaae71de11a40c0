// Hostile received mail: reading and saving a message with thousands of attachments of one name, and
// messages nested thousands of multipart levels deep (shown as broken mail after a look at their text).
// Medians of the runs, in this process.
#include "benchsupport.h"
#include "platform/mail/mail.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds one multipart/mixed message with a text part and then `count` base64 attachments, all
// named photos.zip; each body is the base64 of its index's digits (for count 3, the bodies of "0",
// "1" and "2"), so only the shared file name repeats.
QByteArray sameNames(int count) {
    QByteArray m = "From: a@x.test\r\nTo: me@home.test\r\nSubject: Many\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/mixed; boundary=\"KVB\"\r\n\r\n--KVB\r\nContent-Type: text/plain\r\n\r\nx\r\n";
    for (int i = 0; i < count; ++i)
        m += "--KVB\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
             "Content-Disposition: attachment; filename=\"photos.zip\"\r\n\r\n" +
             QByteArray::number(i).toBase64() + "\r\n";
    return m + "--KVB--\r\n";
}

// Builds a message `levels` multiparts deep, where the part under boundary bi declares bi+1 as its
// own boundary; for levels 3, b0 holds b1, b1 holds b2, and b2 holds the text "bottom".
QByteArray nested(int levels) {
    QByteArray m = "From: deep@x.test\r\nSubject: Deep\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
    // The header above already opened level 0, so this loop adds levels-1 nested multiparts; for
    // levels 1 it adds none and the text sits directly under b0.
    for (int i = 0; i < levels - 1; ++i)
        m += "--b" + QByteArray::number(i) + "\r\nContent-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i + 1) +
             "\"\r\n\r\n";
    m += "--b" + QByteArray::number(levels - 1) + "\r\nContent-Type: text/plain\r\n\r\nbottom\r\n";
    // Closes the innermost boundary first, so each closing delimiter ends its level before its
    // parent's.
    for (int i = levels - 1; i >= 0; --i) m += "--b" + QByteArray::number(i) + "--\r\n";
    return m;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = bench::runsOption(app.arguments(), 5);
    printf("%-36s %10s %8s\n", "message", "median ms", "files");
    for (int count : {2000, 5000}) {
        const QByteArray raw = sameNames(count);
        std::vector<double> times;
        qsizetype saved = 0;
        for (int r = 0; r < runs; ++r) {
            // Each run gets a new directory, so its saves never meet the files of an earlier run.
            QTemporaryDir dir;
            QElapsedTimer t;
            t.start();
            kv::mail::ReceivedMessage m;
            QList<std::pair<QString, QByteArray>> found;
            kv::mail::readReceivedMessage(raw, m, [&](const QString& n, const QByteArray& b) { found.append({n, b}); });
            // Only the last run's count of saved files is kept and printed in the files column.
            saved = kv::mail::saveReceivedAttachments(dir.filePath(QStringLiteral("Mail")), found).size();
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const QString what = QStringLiteral("%1 attachments named photos.zip").arg(count);
        printf("%-36s %10.1f %8lld\n", qPrintable(what), bench::median(times), static_cast<long long>(saved));
        bench::row("mail: " + what.toStdString() + ", read and saved", "mail reader", bench::median(times),
                   bench::peakKb() / 1024.0);
    }
    for (int levels : {64, 2000, 5000}) {
        const QByteArray raw = nested(levels);
        std::vector<double> times;
        int error = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            kv::mail::ReceivedMessage m;
            // The attachment callback discards everything, so the time covers the parse alone.
            kv::mail::readReceivedMessage(raw, m, [](const QString&, const QByteArray&) {});
            // Holds the last run's errorNumber, which goes into the row's name.
            error = m.errorNumber;
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const QString what = QStringLiteral("%1 nested levels (error %2)").arg(levels).arg(error);
        printf("%-36s %10.1f %8s\n", qPrintable(what), bench::median(times), "-");
        bench::row("mail: " + what.toStdString(), "mail reader", bench::median(times), bench::peakKb() / 1024.0);
    }
    return 0;
}
