// Hostile received mail end to end through a real Dovecot: zips with odd names, parts nested without
// end, thousands of equal attachment names, attachments saved once per message, and a session that ends
// after a stalled message and a dropped line.
#include "inboxtest.h"

#include "frame/childfm2.h"
#include "frame/mdiform1.h"
#include "mail/maildialogs.h"
#include "platform/text/webview.h"
#include "platform/imaging/imaging_codec.h"
#include "platform/files/zip.h"
#include "ziptest.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace {

using namespace kvtest;

// Every file below a folder with its bytes, by path relative to it.
std::map<QString, QByteArray> filesBelow(const QString& folder, const QStringList& skip = {}) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString rel = QDir(folder).relativeFilePath(f);
        if (std::any_of(skip.cbegin(), skip.cend(), [&](const QString& s) { return rel.startsWith(s); })) continue;
        files[rel] = readFile(f);
    }
    return files;
}

// A message whose parts nest `levels` multiparts deep, the text at the bottom.
QByteArray nestedMessage(int levels, const QString& subject) {
    QByteArray m = emlEnvelope(QStringLiteral("deep@x.test"), subject, 1) +
                   "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
    for (int i = 0; i < levels - 1; ++i)
        m += "--b" + QByteArray::number(i) + "\r\nContent-Type: multipart/mixed; boundary=\"b" +
             QByteArray::number(i + 1) + "\"\r\n\r\n";
    m += "--b" + QByteArray::number(levels - 1) + "\r\nContent-Type: text/plain\r\n\r\nbottom\r\n";
    for (int i = levels - 1; i >= 0; --i) m += "--b" + QByteArray::number(i) + "--\r\n";
    return m;
}

class HostileMail : public InboxTest {
  protected:
    QString privateFolder() const { return programDir() + QStringLiteral("/Temp/Mail"); }
    QStringList savedFiles() const {
        QStringList files;
        QDirIterator it(privateFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files << QDir(privateFolder()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
};

// A zip named "...zip" once unpacked into the program folder itself. Its members, named like the
// program's own files, now land in a new folder inside Attachments and nothing else changes.
TEST_F(HostileMail, AZipOfAnyNameUnpacksOnlyInsideAttachments) {
    writeFile(path("Kolvanex"), "program");
    writeFile(path(kv::imaging::kDecoderHelperName), "helper");
    const auto before = filesBelow(programDir(), {QStringLiteral("Attachments/"), QStringLiteral("Temp/")});
    const QString zip = path("src/evil.zip");
    QDir().mkpath(path("src"));
    pythonZipMembers(zip, QStringLiteral("[('Escaped.txt', b'out'), ('Options.INI', b'[bad]'), ('Kolvanex', b'x'),"
                                         " ('%1', b'x'), ('Bmps/x.bmp', b'x')]")
                              .arg(QLatin1String(kv::imaging::kDecoderHelperName)));
    Dovecot dv;
    dv.deliver(emlWithFiles(QStringLiteral("eve@evil.test"), QStringLiteral("Dots"), QStringLiteral("x"), 1,
                            {{"filename=\"...zip\"", readFile(zip)}}));
    dv.deliver(emlWithFiles(QStringLiteral("eve@evil.test"), QStringLiteral("Dot"), QStringLiteral("x"), 2,
                            {{"filename=\".zip\"", readFile(zip)}}));
    useStore(dv);
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    receive(); // the second message is shown and its ".zip" unpacked
    clickRow(1); // the first, "...zip"
    ASSERT_EQ(dialogs->messageTexts().size(), 2) << dialogs->messageTexts().join(QLatin1Char('|')).toStdString();
    // Outside the attachment folders (and the test's own "src") the program folder is as it was, but for
    // the list that keeps the unpacked folder received.
    EXPECT_EQ(textfileLines(path("Received.LST")), QStringList{path("Attachments/UNZIPPED")});
    const auto after = filesBelow(programDir(), {QStringLiteral("Attachments/"), QStringLiteral("Temp/"),
                                                 QStringLiteral("src/"), QStringLiteral("Received.LST")});
    for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name)) << "new: " << name.toStdString();
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(after.count(name));
        EXPECT_EQ(after.at(name), bytes);
    }
    EXPECT_FALSE(QFileInfo::exists(path("Escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("Bmps/x.bmp")));
    // Both went into the one new folder; the second run found the same bytes there.
    const QString folder = path("Attachments/UNZIPPED");
    EXPECT_EQ(readFile(folder + QStringLiteral("/Escaped.txt")), QByteArray("out"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/Options.INI")), QByteArray("[bad]"));
    ASSERT_EQ(email->List5->count(), 5); // the member in a folder of its own too
    for (int i = 0; i < email->List5->count(); ++i)
        EXPECT_TRUE(email->List5->item(i)->text().startsWith(folder + QLatin1Char('/')));
}

// An existing folder of the zip's name is used, but a file in it is never replaced.
TEST_F(HostileMail, AnExistingFileInTheUnzipFolderStays) {
    writeFile(path("Attachments/PHOTOS/a.jpg"), "mine");
    const QString zip = path("src/photos.zip");
    QDir().mkpath(path("src"));
    pythonZipMembers(zip, QStringLiteral("[('a.jpg', b'theirs'), ('b.jpg', b'b')]"));
    Dovecot dv;
    dv.deliver(emlWithFiles(QStringLiteral("eve@evil.test"), QStringLiteral("Photos"), QStringLiteral("x"), 1,
                            {{"filename=\"photos.zip\"", readFile(zip)}}));
    useStore(dv);
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    receive();
    EXPECT_EQ(readFile(path("Attachments/PHOTOS/a.jpg")), QByteArray("mine"));
    EXPECT_EQ(readFile(path("Attachments/PHOTOS/b.jpg")), QByteArray("b"));
    EXPECT_EQ(dialogs->messageTexts().value(1), QStringLiteral("Some Files were not Unzipped - a.jpg"));
}

// "Z" starts in a folder the user keeps, and a zip chosen among the received files is not unpacked beside
// them: that folder is emptied at exit, and the unpacked files with it.
TEST_F(HostileMail, ZNeverUnpacksIntoTheProgramsTemporaryFolder) {
    const QString zip = path("src/pics.zip");
    QDir().mkpath(path("src"));
    pythonZipMembers(zip, QStringLiteral("[('a.jpg', b'a')]"));
    Dovecot dv;
    dv.deliver(emlWithFiles(QStringLiteral("ann@x.test"), QStringLiteral("Pics"), QStringLiteral("x"), 1,
                            {{"filename=\"note.txt\"", "hello"}, {"filename=\"pics.zip\"", readFile(zip)}}));
    useStore(dv);
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    receive();
    ASSERT_EQ(email->Text3_4->text(), privateFolder() + QStringLiteral("/note.txt"));
    ASSERT_TRUE(QFileInfo::exists(privateFolder() + QStringLiteral("/pics.zip")));
    dialogs->clear();
    dialogs->fileRequests.clear();
    dialogs->answerFile(privateFolder() + QStringLiteral("/pics.zip"));
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    QTest::mouseClick(email->OpenZipBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(dialogs->fileRequests[0].initDir, path("Attachments"));
    EXPECT_EQ(dialogs->messageTexts().value(1), QStringLiteral("Cannot UnZip into the Program's Temporary Folder - ") +
                                                    privateFolder() + QStringLiteral("/PICS"))
        << dialogs->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(privateFolder() + QStringLiteral("/PICS")));
    EXPECT_EQ(savedFiles(), (QStringList{QStringLiteral("note.txt"), QStringLiteral("pics.zip")}));
    // The send mode's box names the mail's zip again, not the received file.
    ASSERT_TRUE(window->ToolBarComp1->state(QStringLiteral("ID_EMailStatus")));
    window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
    ASSERT_EQ(window->WKSENTRECVD, QStringLiteral("S"));
    EXPECT_EQ(email->Text3_4->text(), email->ZipFilePath);
}

// A received page viewed with "V" runs none of its scripts and does not move by itself: the hostile
// invoice once sent its page to the network.
TEST_F(HostileMail, AReceivedPageRunsNoScriptAndGoesNowhereByItself) {
    Dovecot dv;
    dv.deliver(emlWithFiles(
        QStringLiteral("eve@evil.test"), QStringLiteral("Invoice"), QStringLiteral("x"), 1,
        {{"filename=\"invoice.html\"",
          "<html><head><title>Invoice</title><meta http-equiv=refresh content='0;url=moved.htm'></head>"
          "<body>Pay<script>document.title='ran';</script></body></html>"},
         {"filename=\"moved.htm\"", "<html><head><title>Moved</title></head><body>moved</body></html>"}}));
    useStore(dv);
    dialogs->answerMessage(kv::dialogs::AnswerYes); // the attachments listed
    receive();
    ASSERT_EQ(email->List5->count(), 2);
    const QRect row = email->List5->visualItemRect(email->List5->item(0));
    QTest::mouseClick(email->List5->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(email->List5->item(0)->text().endsWith(QStringLiteral("/invoice.html")));
    QTest::mouseClick(email->ViewBtn, Qt::LeftButton);
    kv::ChildFm2* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        kv::MDIForm1* frame = kv::MDIForm1::instance();
        w = frame ? qobject_cast<kv::ChildFm2*>(frame->ActiveForm()) : nullptr;
        return w != nullptr;
    }, 30000));
    QSignalSpy refused(w->WebBrowser1, &kv::WebView::NavigateFailed);
    QSignalSpy moves(w->WebBrowser1, &kv::WebView::BeforeNavigate2);
    EXPECT_TRUE(w->WebBrowser1->received());
    // The refresh is refused ...
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto& call : refused)
            if (call[0].toString().endsWith(QStringLiteral("/moved.htm"))) return true;
        return false;
    }, 30000));
    for (const auto& call : moves) EXPECT_FALSE(call[0].toString().endsWith(QStringLiteral("/moved.htm")));
    // ... and the script did not run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->WebBrowser1->title() == QLatin1String("Invoice"); }, 30000))
        << w->WebBrowser1->title().toStdString();
    EXPECT_TRUE(w->WebBrowser1->url().toString().endsWith(QStringLiteral("/invoice.html")));
}

// Messages nested thousands of levels deep are shown as broken mail (once they ended the program or
// took many seconds); the inbox goes on with the next message.
TEST_F(HostileMail, DeeplyNestedMessagesAreShownAsBrokenMail) {
    Dovecot dv;
    dv.deliver(nestedMessage(5000, QStringLiteral("Five thousand")));
    dv.deliver(nestedMessage(2000, QStringLiteral("Two thousand")));
    dv.deliver(nestedMessage(20, QStringLiteral("Twenty")));
    useStore(dv);
    receive();
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("bottom")); // twenty levels read as usual
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    for (int row : {1, 2}) {
        dialogs->clear();
        clickRow(row);
        ASSERT_EQ(dialogs->messageTexts().size(), 1);
        EXPECT_TRUE(dialogs->messageTexts()[0].startsWith(QStringLiteral("Error - 75 - The message cannot be read")))
            << dialogs->messageTexts()[0].toStdString();
        EXPECT_EQ(email->Text3_2->text(), row == 1 ? QStringLiteral("Five thousand") : QStringLiteral("Two thousand"));
        EXPECT_TRUE(email->Text3_3->toPlainText().isEmpty());
    }
    clickRow(3);
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("bottom"));
}

TEST(MimeNesting, DepthIsReadFromTheBoundaryLines) {
    using kv::mail::mimeNestedDeeperThan;
    EXPECT_FALSE(mimeNestedDeeperThan(nestedMessage(64, QStringLiteral("s")), 64));
    EXPECT_TRUE(mimeNestedDeeperThan(nestedMessage(65, QStringLiteral("s")), 64));
    EXPECT_TRUE(mimeNestedDeeperThan(nestedMessage(5000, QStringLiteral("s")), 64));
    // Many parts side by side are no depth.
    QByteArray wide = "Content-Type: multipart/mixed; boundary=W\r\n\r\n";
    for (int i = 0; i < 500; ++i)
        wide += "--W\r\nContent-Type: multipart/alternative; boundary=\"A" + QByteArray::number(i) +
                "\"\r\n\r\n--A" + QByteArray::number(i) + "\r\nContent-Type: text/plain\r\n\r\nx\r\n--A" +
                QByteArray::number(i) + "--\r\n";
    wide += "--W--\r\n";
    EXPECT_FALSE(mimeNestedDeeperThan(wide, 64));
    // Enclosed messages count, also the parts of a digest, which are messages without saying so; folded
    // headers, a boundary without quotes and LF line ends are read as well.
    QByteArray enclosed = "Content-Type: message/rfc822\n\n";
    QByteArray digest = "Content-Type:\n multipart/digest;\n\tboundary=D0\n\n";
    for (int i = 0; i < 100; ++i) {
        enclosed += "Subject: level\nContent-Type: message/rfc822\n\n";
        digest += "--D" + QByteArray::number(i) + "\n\nContent-Type: multipart/digest; boundary=D" +
                  QByteArray::number(i + 1) + "\n\n";
    }
    EXPECT_TRUE(mimeNestedDeeperThan(enclosed, 64));
    EXPECT_TRUE(mimeNestedDeeperThan(digest, 64));
    // A multipart without a boundary nests by the first delimiter line found.
    QByteArray guessed = "Content-Type: multipart/mixed\r\n\r\n";
    for (int i = 0; i < 100; ++i) guessed += "--g" + QByteArray::number(i) + "\r\nContent-Type: multipart/mixed\r\n\r\n";
    EXPECT_TRUE(mimeNestedDeeperThan(guessed, 64));
}

TEST(MimeNesting, ADeepMessageKeepsItsHeader) {
    kv::mail::ReceivedMessage m;
    int attachments = 0;
    kv::mail::readReceivedMessage(nestedMessage(5000, QStringLiteral("Deep")), m,
                                  [&](const QString&, const QByteArray&) { ++attachments; });
    EXPECT_EQ(m.errorNumber, 75);
    EXPECT_TRUE(m.errorText.startsWith(QStringLiteral("The message cannot be read"))) << m.errorText.toStdString();
    EXPECT_EQ(m.subject, QStringLiteral("Deep"));
    EXPECT_EQ(m.fromAddress, QStringLiteral("deep@x.test"));
    EXPECT_EQ(attachments, 0);
}

// Found by the fuzz driver: a Date zone of eight digits overflowed the minutes-to-seconds product.
TEST(ReceivedHeaders, AnAbsurdDateZoneIsReadAsUtc) {
    const struct {
        const char* date;
        QDateTime expected;
    } cases[] = {
        {"Mon, 14 Dec 2026 22:55:58 +00066666666", QDateTime(QDate(2026, 12, 14), QTime(22, 55, 58), Qt::UTC)},
        {"Mon, 14 Dec 2026 22:55:58 -99999999", QDateTime(QDate(2026, 12, 14), QTime(22, 55, 58), Qt::UTC)},
        {"Mon, 14 Dec 2026 22:55:58 +00009999999999999999999", QDateTime(QDate(2026, 12, 14), QTime(22, 55, 58), Qt::UTC)},
        {"Mon, 14 Dec 2026 22:55:58 +0200", QDateTime(QDate(2026, 12, 14), QTime(20, 55, 58), Qt::UTC)},
    };
    for (const auto& c : cases) {
        kv::mail::ReceivedMessage m;
        kv::mail::readReceivedMessage(QByteArray("From: a@x.test\r\nDate: ") + c.date + "\r\nSubject: s\r\n\r\nx\r\n", m,
                                      {});
        EXPECT_EQ(m.errorNumber, 0) << c.date;
        EXPECT_EQ(m.received.toUTC(), c.expected) << c.date;
    }
}

TEST(AttachmentNames, EqualNamesAreNumberedInTurn) {
    kv::mail::AttachmentNames names;
    QSet<QString> seen;
    for (int i = 1; i <= 2000; ++i) {
        const QString n = names.take(QStringLiteral("photo.jpg"), i);
        EXPECT_EQ(n, i == 1 ? QStringLiteral("photo.jpg") : QStringLiteral("photo (%1).jpg").arg(i));
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 2000);
    // A name that looks numbered already, and one that is cleaned into another's name.
    EXPECT_EQ(names.take(QStringLiteral("photo (2).jpg"), 1), QStringLiteral("photo (2) (2).jpg"));
    EXPECT_EQ(names.take(QStringLiteral("../photo.jpg"), 1), QStringLiteral("photo (2001).jpg"));
    EXPECT_EQ(names.take(QString(), 9), QStringLiteral("Attachment9"));
    EXPECT_EQ(names.take(QString(), 9), QStringLiteral("Attachment9 (2)"));
}

// Thousands of attachments of one name are all saved under distinct names in the private folder.
TEST_F(HostileMail, ThousandsOfEqualNamesAreAllSaved) {
    QList<std::pair<QByteArray, QByteArray>> files;
    for (int i = 0; i < 2000; ++i) files.append({"filename=\"same.txt\"", QByteArray::number(i)});
    Dovecot dv;
    dv.deliver(emlWithFiles(QStringLiteral("a@x.test"), QStringLiteral("Many"), QStringLiteral("x"), 1, files));
    useStore(dv);
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    receive();
    const QStringList saved = window->mailSession().receivedAttachments();
    ASSERT_EQ(saved.size(), 2000);
    EXPECT_EQ(QFileInfo(saved[0]).fileName(), QStringLiteral("same.txt"));
    EXPECT_EQ(QFileInfo(saved[1999]).fileName(), QStringLiteral("same (2000).txt"));
    EXPECT_EQ(readFile(saved[1999]), QByteArray("1999"));
    EXPECT_EQ(savedFiles().size(), 2000);
}

// Receive, Receive again, Next and clicks on the rows leave one copy of each attachment; a forward sends
// an attachment under the name it came with, also when another message had a file of that name.
TEST_F(HostileMail, AttachmentsAreSavedOncePerMessageAndForwardedUnderTheirNames) {
    Dovecot dv;
    SmtpSink sink(dovecotSinkOptions(dv));
    const QString zip = path("src/photos.zip");
    QDir().mkpath(path("src"));
    pythonZipMembers(zip, QStringLiteral("[('a.txt', b'one')]"));
    dv.deliver(emlWithFiles(QStringLiteral("a@x.test"), QStringLiteral("First"), QStringLiteral("x"), 1,
                            {{"filename=\"photos.zip\"", readFile(zip)}, {"filename=\"lake.png\"", "first lake"}}));
    dv.deliver(emlWithFiles(QStringLiteral("b@x.test"), QStringLiteral("Second"), QStringLiteral("y"), 2,
                            {{"filename=\"lake.png\"", "second lake"}}));
    useStore(dv, false, &sink);
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    receive();
    receive();
    next(); // the end of the messages, then the first
    next();
    clickRow(1);
    clickRow(2);
    receive();
    // The last message was shown first and took the names; the first one's files have a folder of their own.
    const QStringList files = savedFiles();
    EXPECT_EQ(files, (QStringList{QStringLiteral("2/lake.png"), QStringLiteral("2/photos.zip"), QStringLiteral("lake.png")}))
        << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(readFile(privateFolder() + QStringLiteral("/lake.png")), QByteArray("second lake"));
    EXPECT_EQ(readFile(privateFolder() + QStringLiteral("/2/lake.png")), QByteArray("first lake"));

    // The first message's lake, in the folder of its own, goes out as "lake.png" all the same.
    clickRow(1);
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("First"));
    dialogs->answerModal([&](QDialog& d) {
        dynamic_cast<kv::MailSend1&>(d).ToBox->setText(QStringLiteral("bo@z.test"));
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_Forward"));
    ASSERT_EQ(sink.messages().size(), 1);
    const QJsonArray sent = sink.messages()[0]["attachments"].toArray();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].toObject()["name"].toString(), QStringLiteral("photos.zip"));
    EXPECT_EQ(sent[1].toObject()["name"].toString(), QStringLiteral("lake.png"));
    EXPECT_EQ(sent[1].toObject()["sha256"].toString(), sha256("first lake"));
    EXPECT_EQ(savedFiles().size(), 3);
}

// A TCP relay between the session and Dovecot that can stall the server's answers and drop the line.
class Relay {
  public:
    explicit Relay(int target) : m_target(target) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Relay() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    void stall() { m_stalled = true; }
    void resume() { m_stalled = false; }
    // Lets `bytes` more of the server's answers through, then drops the line.
    void cutAfter(long bytes) { m_cutAfter = bytes; }
    void drop() { m_drop = true; }
    bool dropped() const { return m_dropped; }
    void reset() { m_dropped = false; }
    int port = 0;

  private:
    void run() {
        std::vector<std::pair<int, int>> pairs; // client, server
        auto closeAll = [&] {
            for (auto [c, sv] : pairs) {
                ::shutdown(c, SHUT_RDWR);
                ::close(c);
                ::close(sv);
            }
            pairs.clear();
        };
        while (!m_stop) {
            if (m_drop) {
                closeAll();
                m_dropped = true;
                m_drop = false;
                m_stalled = false; // the next connection is served again
            }
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (auto [c, sv] : pairs) {
                fds.push_back({c, POLLIN, 0});
                fds.push_back({m_stalled ? -1 : sv, POLLIN, 0});
            }
            if (::poll(fds.data(), nfds_t(fds.size()), 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                const int sv = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(quint16(m_target));
                ::connect(sv, reinterpret_cast<sockaddr*>(&a), sizeof a);
                pairs.push_back({c, sv});
                continue;
            }
            char buf[65536];
            std::vector<size_t> ended;
            for (size_t i = 0; i < pairs.size(); ++i) {
                for (int side : {0, 1}) {
                    const pollfd& f = fds[1 + 2 * i + size_t(side)];
                    if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                    const ssize_t n = ::read(f.fd, buf, sizeof buf);
                    const int to = side == 0 ? pairs[i].second : pairs[i].first;
                    if (n <= 0) {
                        ended.push_back(i);
                        break;
                    }
                    ssize_t send = n;
                    // Cut: only part of the server's answer goes through, then the line drops.
                    const long left = m_cutAfter;
                    if (side == 1 && left >= 0) {
                        send = std::min<ssize_t>(n, left);
                        m_cutAfter = left - send;
                        if (m_cutAfter == 0) {
                            m_cutAfter = -1;
                            m_drop = true;
                        }
                    }
                    for (ssize_t off = 0; off < send;) {
                        const ssize_t w = ::write(to, buf + off, size_t(send - off));
                        if (w <= 0) break;
                        off += w;
                    }
                }
            }
            for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
                ::close(pairs[*it].first);
                ::close(pairs[*it].second);
                pairs.erase(pairs.begin() + std::ptrdiff_t(*it));
            }
        }
        closeAll();
    }
    int m_target;
    int m_listen = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false}, m_stalled{false}, m_drop{false}, m_dropped{false};
    std::atomic<long> m_cutAfter{-1};
};

// A message that does not come, then a dropped line: the session still ends without touching freed
// memory (checked by the sanitizer and valgrind runs of this test) and a new session reads the inbox.
class MailSessionEnd : public ProgramFolderTest {};

TEST_F(MailSessionEnd, EndsCleanlyAfterAStalledMessageAndADroppedLine) {
    Dovecot dv;
    ASSERT_TRUE(dv.ok());
    dv.deliver(eml(QStringLiteral("a@x.test"), QStringLiteral("Slow"), QString(200000, QLatin1Char('z')), 1));
    dv.deliver(eml(QStringLiteral("b@x.test"), QStringLiteral("Other"), QStringLiteral("o"), 2));
    qputenv("SSL_CERT_FILE", QFile::encodeName(dv.caFile()));
    Relay relay(dv.imapPort);
    kv::mail::Account a;
    a.incoming = QStringLiteral("imap://127.0.0.1:%1").arg(relay.port);
    a.user = QString::fromLatin1(Dovecot::USER);
    a.save();
    MemoryPasswords none;
    auto logon = [](kv::mail::LogonRequest& r) {
        r.password = QString::fromLatin1(Dovecot::PASSWORD);
        return true;
    };
    // A message that stalls past the time limit, one cut off halfway by a dropped line, or one read whole
    // and the line dropped after it; the session ended by a new Receive's sign-off or by closing the window.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const int kind = round / 2;
        auto session = std::make_unique<kv::mail::Session>();
        session->passwords = &none;
        session->askLogon = logon;
        session->timeoutMs = 4000;
        ASSERT_TRUE(session->signOnToReceive());
        ASSERT_NO_THROW(session->fetch(false, false));
        ASSERT_EQ(session->count(), 2);
        if (kind == 0) {
            relay.stall();
            EXPECT_THROW(session->select(0), kv::KvError);
            relay.drop();
        } else if (kind == 1) {
            relay.cutAfter(50000);
            EXPECT_THROW(session->select(0), kv::KvError);
        } else if (kind == 2) {
            session->select(1);
            EXPECT_EQ(session->current().subject, QStringLiteral("Other"));
            relay.drop();
        } else {
            // The late answer arrives while the session ends; the line drops after it.
            relay.stall();
            EXPECT_THROW(session->select(0), kv::KvError);
            relay.resume();
            try {
                session->fetch(false, false);
            } catch (const kv::KvError&) {
            }
            relay.drop();
        }
        QElapsedTimer wait;
        wait.start();
        while (!relay.dropped() && wait.elapsed() < 10000) QThread::msleep(10);
        ASSERT_TRUE(relay.dropped());
        relay.reset();
        if (round % 2 == 0) {
            // A new Receive ends the old session and reads the inbox again.
            session->signOff();
            ASSERT_TRUE(session->signOnToReceive());
            ASSERT_NO_THROW(session->fetch(false, false));
            EXPECT_EQ(session->count(), 2);
        }
        session.reset(); // the window closes
    }
    qunsetenv("SSL_CERT_FILE");
}

} // namespace
