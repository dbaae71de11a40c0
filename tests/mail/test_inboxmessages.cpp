// Received messages: attachments and the zip offer, hostile names, HTML and broken mail, answers and
// forwards through the send dialog to the SMTP sink.
#include "inboxtest.h"

#include "httpserver.h"
#include "core/receivedfiles.h"
#include "mail/maildialogs.h"
#include "platform/files/zip.h"
#include "ziptest.h"

#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTimeZone>
#include <sys/stat.h>

namespace {

using namespace kvtest;

// Fixture over InboxTest with three helpers: the folder that received attachments are saved to,
// the permission bits of a path, and a one-message receive that later tests build on.
class InboxMessages : public InboxTest {
  protected:
    // Saved attachments are compared against this exact path in several tests, so a change to the
    // folder layout shows up in many assertions at once.
    QString privateFolder() const { return programDir() + QStringLiteral("/Temp/Mail"); }
    // Keeps only the permission bits (mask 07777: setuid, setgid, sticky and read/write/execute
    // for owner, group and others), so a file created read-write for its owner alone gives 0600; a
    // failed stat gives -1, which no real mode can equal.
    static int mode(const QString& file) {
        struct stat st {};
        // QFile::encodeName turns the path into the local 8-bit form that the POSIX stat call
        // expects.
        if (::stat(QFile::encodeName(file).constData(), &st) != 0) return -1;
        return int(st.st_mode & 07777);
    }
    // Dana's message "Plans" (numbered n) received through the tab; what the tab sends goes to the sink.
    void receivePlans(Dovecot& dv, SmtpSink& sink, int n) {
        dv.deliver(eml(QStringLiteral("Dana Reyes <dana@x.test>"), QStringLiteral("Plans"), QStringLiteral("Line one"), n));
        // Passing the sink means that whatever the tab sends afterwards can be read back through
        // sink.messages().
        useStore(dv, false, &sink);
        receive();
        // An ASSERT inside a helper only leaves the helper, so every caller checks
        // HasFatalFailure() before going on.
        ASSERT_EQ(email->MailMsgCount, 1);
    }
};

// A zip attachment with the offer answered Yes: the zip is unpacked, each member is listed by full
// path, and the unpacked paths are recorded as received.
TEST_F(InboxMessages, ZipAttachmentIsOfferedAndUnpacked) {
    const QString zip = path(QStringLiteral("src/holiday.zip"));
    QDir().mkpath(path(QStringLiteral("src")));
    // The members are written out of order (b before a) and one sits in a subfolder, so both the
    // sorted listing and the nested path are checked.
    pythonZipMembers(zip, QStringLiteral("[('b.txt', b'two'), ('a.txt', b'one'), ('pages/c.html', b'<script>x</script>')]"));
    Dovecot dv;
    dv.deliver(emlWithFiles(QStringLiteral("Dana Reyes <dana@x.test>"), QStringLiteral("Trip"), QStringLiteral("See"),
                            1, {{"filename=\"holiday.zip\"", readFile(zip)}}));
    useStore(dv);
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    receive();
    // One attachment ends up in two places: Text3_4 names the copy in Attachments that is
    // unpacked, while ReceivedAttachmentPath keeps the saved copy in the private folder.
    EXPECT_EQ(email->Text3_4->text(), programDir() + QStringLiteral("/Attachments/holiday.zip"));
    EXPECT_EQ(email->ReceivedAttachmentPath, privateFolder() + QStringLiteral("/holiday.zip"));
    EXPECT_FALSE(email->Label1[8]->isHidden());
    EXPECT_EQ(email->Label1[8]->text(), QStringLiteral("- Attachments Present -"));
    EXPECT_EQ(email->Label1[7]->text(), QStringLiteral("Path:"));
    // Exactly one message box is expected, so the offer is the only question the receive asks.
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts()[0].startsWith(QStringLiteral("Attachments Present. Do you want to Open Zip")));
    // The unpack folder is the zip's base name in upper case: holiday.zip gives HOLIDAY.
    const QString folder = programDir() + QStringLiteral("/Attachments/HOLIDAY");
    // Every file unpacked is listed, those in the zip's folders too.
    ASSERT_EQ(email->List5->count(), 3);
    EXPECT_EQ(email->List5->item(0)->text(), folder + QStringLiteral("/a.txt"));
    EXPECT_EQ(email->List5->item(1)->text(), folder + QStringLiteral("/b.txt"));
    EXPECT_EQ(email->List5->item(2)->text(), folder + QStringLiteral("/pages/c.html"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/a.txt")), QByteArray("one"));
    // A later run of the program, which reads the program folder afresh, still counts them as received.
    kv::received::clear();
    kv::received::useListFile(programDir() + QStringLiteral("/Received.LST"));
    EXPECT_TRUE(kv::received::contains(folder + QStringLiteral("/pages/c.html")));
    // A file in Attachments that was never received stays unknown, which shows that the list is
    // not just a copy of the folder's contents.
    EXPECT_FALSE(kv::received::contains(programDir() + QStringLiteral("/Attachments/mine.html")));
}

// Two pictures and no zip: both are listed by their saved path in the private folder, in the order
// the message carries them.
TEST_F(InboxMessages, TwoPicturesAreListedBySavedPath) {
    Dovecot dv;
    dv.deliver(emlWithFiles(QStringLiteral("ada@y.test"), QStringLiteral("Pics"), QStringLiteral("Two"), 1,
                            {{"filename=\"one.png\"", pngBytes()}, {"filename=\"two.png\"", pngBytes()}}));
    useStore(dv);
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    receive();
    // Each picture is its own entry; nothing is unpacked, because there is no archive.
    ASSERT_EQ(email->List5->count(), 2);
    EXPECT_EQ(email->List5->item(0)->text(), privateFolder() + QStringLiteral("/one.png"));
    EXPECT_EQ(email->List5->item(1)->text(), privateFolder() + QStringLiteral("/two.png"));
    EXPECT_EQ(readFile(privateFolder() + QStringLiteral("/two.png")), pngBytes());
}

// Names taken from attachment headers cannot point outside the private folder; every saved file is
// readable by its owner only, and the folder is emptied when the program ends.
TEST_F(InboxMessages, HostileAttachmentNamesStayInsideThePrivateFolder) {
    Dovecot dv;
    // Five names: a climb to parent folders, an absolute path, an empty name, an RFC 2231 encoded
    // name whose %2F decodes to "/", giving "../", and a second x.sh.
    dv.deliver(emlWithFiles(QStringLiteral("eve@evil.test"), QStringLiteral("Names"), QStringLiteral("x"), 1,
                            {{"filename=\"../../x.sh\"", "#!/bin/sh\necho hi\n"},
                             {"filename=\"/etc/passwd\"", "root:x:0:0"},
                             {"filename=\"\"", "empty"},
                             {"filename*=UTF-8''..%2F", "encoded"},
                             {"filename=\"x.sh\"", "again"}}));
    useStore(dv);
    // Declining the offer keeps this test to saving alone.
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    receive();
    const QStringList saved = window->mailSession().receivedAttachments();
    ASSERT_EQ(saved.size(), 5);
    // These follow cleanAttachmentName: folder parts are dropped; an empty or dots-only name
    // becomes Attachment plus the attachment's 1-based position (third and fourth here); a name
    // already taken gets " (2)" before its extension.
    const QStringList names{QStringLiteral("x.sh"), QStringLiteral("passwd"), QStringLiteral("Attachment3"),
                            QStringLiteral("Attachment4"), QStringLiteral("x (2).sh")};
    for (int i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(saved[i].toStdString());
        EXPECT_EQ(QFileInfo(saved[i]).fileName(), names[i]);
        // absolutePath must equal the private folder exactly, so no cleaned name may keep a
        // subfolder.
        EXPECT_EQ(QFileInfo(saved[i]).absolutePath(), privateFolder());
        EXPECT_EQ(mode(saved[i]), 0600);
    }
    EXPECT_EQ(mode(privateFolder()), 0700);
    // Cleaning changes only the name; the content is saved byte for byte.
    EXPECT_EQ(readFile(saved[0]), QByteArray("#!/bin/sh\necho hi\n"));
    // The climb in "../../x.sh" must not have written anything into the program folder.
    EXPECT_FALSE(QFileInfo::exists(programDir() + QStringLiteral("/x.sh")));
    // The boxes use the cleaned name.
    EXPECT_EQ(email->ReceivedAttachmentPath, privateFolder() + QStringLiteral("/x.sh"));
    // A file that is no zip: the path box names it where it was saved.
    EXPECT_EQ(email->Text3_4->text(), privateFolder() + QStringLiteral("/x.sh"));
    // The folder is emptied when the program ends.
    window->Form_Unload();
    EXPECT_TRUE(QDir(privateFolder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// An HTML-only message is shown as plain text: entities are decoded, scripts and styles are
// dropped, and nothing is fetched from the network.
TEST_F(InboxMessages, HtmlOnlyMessageShowsItsTextAndLoadsNothing) {
    // The stylesheet, image and iframe all point at this local server, so any fetch would show up
    // in web.requests.
    TinyHttpServer web;
    web.respond("/pixel.png", okResponse(pngBytes()));
    web.respond("/style.css", okResponse("body{}", "text/css"));
    // The page mixes what must go (head script, style block, inline script) with what must become
    // text: &amp;, &nbsp; and &#252; should come out as "&", a space and ü.
    const QString html = QStringLiteral(
                             "<html><head><title>T</title><link rel=stylesheet href=\"%1\"><style>p{color:red}</style>"
                             "<script>alert('owned')</script></head><body><p>Hello &amp; welcome</p>"
                             "<img src=\"%2\"><script type=\"text/javascript\">document.write('x')</script>"
                             "<iframe src=\"%2\"></iframe><p>Second&nbsp;line &#252;</p></body></html>")
                             .arg(web.url(QStringLiteral("/style.css")), web.url(QStringLiteral("/pixel.png")));
    Dovecot dv;
    dv.deliver(eml(QStringLiteral("news@x.test"), QStringLiteral("Html"), html, 1,
                   "Content-Type: text/html; charset=utf-8\r\n"));
    useStore(dv);
    receive();
    const QString text = email->Text3_3->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Hello & welcome"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Second line ü"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("alert"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("document.write"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("color"))) << text.toStdString();
    // Lets any queued network request start before requests are counted, so a lazy fetch would
    // still be caught.
    QCoreApplication::processEvents();
    EXPECT_EQ(web.requests, 0);
}

// A block of random bytes delivered between two good messages still takes a row, and both good
// messages can still be read.
TEST_F(InboxMessages, RandomBytesInTheMiddleDoNotStopTheInbox) {
    Dovecot dv;
    dv.deliver(eml(QStringLiteral("a@x.test"), QStringLiteral("First"), QStringLiteral("one"), 1));
    QByteArray junk(4096, '\0');
    // A fixed seed makes the junk the same on every run, so a failure can be repeated.
    QRandomGenerator gen(28);
    for (char& c : junk) c = char(gen.bounded(256));
    // The junk is the second delivery, between the messages numbered 1 and 3.
    dv.deliver(junk);
    dv.deliver(eml(QStringLiteral("c@x.test"), QStringLiteral("Third"), QStringLiteral("three"), 3));
    useStore(dv);
    receive();
    // Four rows with the messages at rows 1 to 3, so the broken delivery still takes row 2 rather
    // than being skipped.
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(cell(1, 1), QStringLiteral("First"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("Third"));
    // After receive() the last message, "Third", is the one shown.
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("three\n"));
    next(); // end of messages, then the first
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("one\n"));
    next(); // the broken one: what can be read
    // The step onto the broken message only has to highlight its row; no text is asserted for it.
    EXPECT_TRUE(highlighted(2));
    next();
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("Third"));
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("three\n"));
}

// Reply and Forward go through the MailSend1 dialog to the SMTP sink. Cancelling changes nothing,
// Reply addresses the sender with In-Reply-To, and Forward carries the attachment unchanged.
TEST_F(InboxMessages, ReplyGoesToTheSenderWithTheThreadHeaders) {
    Dovecot dv;
    SmtpSink sink(dovecotSinkOptions(dv));
    const QString zip = path(QStringLiteral("src/holiday.zip"));
    QDir().mkpath(path(QStringLiteral("src")));
    pythonZipMembers(zip, QStringLiteral("[('a.txt', b'one')]"));
    dv.deliver(emlWithFiles(QStringLiteral("Dana Reyes <dana@x.test>"), QStringLiteral("Plans"),
                            QStringLiteral("Line one\nLine two"), 1, {{"filename=\"holiday.zip\"", readFile(zip)}}));
    useStore(dv, false, &sink);
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    receive();
    ASSERT_FALSE(email->Text3_4->text().isEmpty());
    const int history = email->List6->count();

    // Cancel: nothing goes, nothing is said, and the shown message stays in the tab.
    const QString shownText = email->Text3_3->toPlainText();
    const QString shownZip = email->Text3_4->text();
    const int shownFiles = email->List5->count();
    dialogs->clear();
    // The dialog is rejected without being touched, the way a user cancels it.
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    EXPECT_EQ(email->Text3_3->toPlainText(), shownText);
    EXPECT_EQ(email->Text3_4->text(), shownZip);
    EXPECT_EQ(email->List5->count(), shownFiles);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join("|").toStdString();
    EXPECT_TRUE(sink.messages().isEmpty());

    QString to, subject, text;
    // This answer reads the prefilled boxes and then sends the reply unchanged.
    dialogs->answerModal([&](QDialog& d) {
        auto& s = dynamic_cast<kv::MailSend1&>(d);
        to = s.ToBox->text();
        subject = s.SubjectBox->text();
        text = s.MessageBox->toPlainText();
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    EXPECT_EQ(to, QStringLiteral("\"Dana Reyes\" <dana@x.test>"));
    EXPECT_EQ(subject, QStringLiteral("Re: Plans"));
    // Each quoted line of the original starts with "> "; the shown text is printed too, to help
    // when this fails.
    EXPECT_TRUE(text.contains(QStringLiteral("> Line one\n> Line two"))) << text.toStdString() << "/" << email->Text3_3->toPlainText().toStdString();
    ASSERT_EQ(sink.messages().size(), 1);
    const QJsonObject sent = sink.messages()[0];
    EXPECT_EQ(sent["subject"].toString(), QStringLiteral("Re: Plans"));
    EXPECT_EQ(sent["rcpt_tos"].toArray().first().toString(), QStringLiteral("dana@x.test"));
    // Header names are compared without regard to case, since mail header names are
    // case-insensitive.
    QString inReplyTo;
    for (const QJsonValue& h : sent["headers"].toArray())
        if (h.toArray()[0].toString().compare(QStringLiteral("In-Reply-To"), Qt::CaseInsensitive) == 0)
            inReplyTo = h.toArray()[1].toString();
    // The id matches the number 1 given when the message was delivered, tying the reply to that
    // message.
    EXPECT_EQ(inReplyTo, QStringLiteral("<msg1@x.test>"));
    EXPECT_EQ(email->List6->count(), history);

    // Forward keeps the boxes and carries the attachment; the user types the recipient.
    email->Text3_3->setPlainText(QStringLiteral("kept"));
    dialogs->answerModal([&](QDialog& d) {
        auto& s = dynamic_cast<kv::MailSend1&>(d);
        subject = s.SubjectBox->text();
        // Forward opens with no recipient, so the answer types one before accepting.
        s.ToBox->setText(QStringLiteral("bo@z.test"));
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_Forward"));
    EXPECT_EQ(subject, QStringLiteral("Fwd: Plans"));
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("kept"));
    ASSERT_EQ(sink.messages().size(), 2);
    const QJsonObject fwd = sink.messages()[1];
    EXPECT_EQ(fwd["subject"].toString(), QStringLiteral("Fwd: Plans"));
    ASSERT_EQ(fwd["attachments"].toArray().size(), 1);
    EXPECT_EQ(fwd["attachments"].toArray()[0].toObject()["name"].toString(), QStringLiteral("holiday.zip"));
    // The same hash as the source zip shows that the forwarded attachment's bytes are identical.
    EXPECT_EQ(fwd["attachments"].toArray()[0].toObject()["sha256"].toString(), sha256(readFile(zip)));
}

// An enclosed message, the pictures an HTML text shows inline and its links: every part can be reached.
TEST_F(InboxMessages, EnclosedMessagesInlinePicturesAndLinksAreReachable) {
    // The enclosed message is delivered as the fourth part of the outer message.
    const QByteArray inner = eml(QStringLiteral("cy@z.test"), QStringLiteral("Minutes"), QStringLiteral("Inner text"), 3);
    // The outer multipart/mixed (OUT) holds a multipart/related (REL) with HTML and two cid
    // pictures, one without a name and one named logo.png, followed by a message/rfc822 part.
    const QByteArray body =
        "--OUT\r\nContent-Type: multipart/related; boundary=\"REL\"\r\n\r\n"
        "--REL\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
        "<p>See <a href=\"https://example.test/a?b=1&amp;c=2\">our page</a> and "
        "<a href='javascript:alert(1)'>this</a> and <a href=\"http://same.test/\">http://same.test/</a></p>"
        "<img src=\"cid:pic1@x.test\"><img src=\"cid:pic2@x.test\">\r\n"
        "--REL\r\nContent-Type: image/png\r\nContent-ID: <pic1@x.test>\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
        pngBytes().toBase64() +
        "\r\n--REL\r\nContent-Type: image/png; name=\"logo.png\"\r\nContent-Disposition: inline\r\n"
        "Content-ID: <pic2@x.test>\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
        pngBytes().toBase64() +
        "\r\n--REL--\r\n"
        "--OUT\r\nContent-Type: message/rfc822\r\n\r\n" + inner + "\r\n--OUT--\r\n";
    // The message is built with an empty text and a multipart header; chop(2) removes its last two
    // bytes before the hand-made parts are appended.
    QByteArray m = eml(QStringLiteral("ada@y.test"), QStringLiteral("Report"), QString(), 1,
                       "Content-Type: multipart/mixed; boundary=\"OUT\"\r\n");
    m.chop(2);
    Dovecot dv;
    dv.deliver(m + body);
    useStore(dv);
    dialogs->answerMessage(kv::dialogs::AnswerYes); // the offer to open the attachments
    receive();
    const QString text = email->Text3_3->toPlainText();
    // A link becomes its text followed by its address in angle brackets, with &amp; decoded to &.
    EXPECT_TRUE(text.contains(QStringLiteral("our page <https://example.test/a?b=1&c=2>"))) << text.toStdString();
    // The javascript: link keeps its text "this" but loses its address.
    EXPECT_FALSE(text.contains(QStringLiteral("javascript"))) << text.toStdString();
    // A link whose text is already its address appears once, not twice.
    EXPECT_EQ(text.count(QStringLiteral("http://same.test/")), 1) << text.toStdString();
    QStringList names;
    for (int i = 0; i < email->List5->count(); ++i) names << QFileInfo(email->List5->item(i)->text()).fileName();
    // The unnamed cid picture is called Picture1.png, the named one keeps logo.png, and the
    // enclosed message takes its subject plus .eml.
    EXPECT_EQ(names, (QStringList{"Picture1.png", "logo.png", "Minutes.eml"}));
    ASSERT_EQ(email->List5->count(), 3);
    // The inline picture is saved decoded from base64, byte-equal to the source PNG.
    EXPECT_EQ(readFile(email->List5->item(0)->text()), pngBytes());
    const QByteArray saved = readFile(email->List5->item(2)->text());
    EXPECT_TRUE(saved.contains("Subject: Minutes")) << saved.constData();
    EXPECT_TRUE(saved.contains("Inner text"));
    // The .eml file is recognised as message/rfc822, so it opens as a mail.
    EXPECT_EQ(QMimeDatabase().mimeTypeForFile(email->List5->item(2)->text()).name(), QStringLiteral("message/rfc822"));
}

// Every text part of a message reaches the reader in order, one after another, however deep it nests:
// text, an inline picture, more text and a third text part, as phone mail programs send them; the picture is
// listed with the files, and Forward and Reply carry every text shown.
TEST_F(InboxMessages, EveryTextPartIsShownInOrderAndAnswersCarryThem) {
    // The phone-style message: text, an inline picture, text, then a multipart/alternative whose
    // plain part is quoted-printable ISO-8859-1 and whose HTML part must not be shown as well.
    const QByteArray parts =
        "--PH\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nFirst text\r\n"
        "--PH\r\nContent-Type: image/png; name=\"pic.png\"\r\nContent-Disposition: inline; filename=\"pic.png\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" + pngBytes().toBase64() + "\r\n"
        "--PH\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSecond text\r\n"
        "--PH\r\nContent-Type: multipart/alternative; boundary=\"ALT\"\r\n\r\n"
        "--ALT\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "Third text, caf=E9\r\n"
        "--ALT\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Third text, HTML</p>\r\n--ALT--\r\n"
        "--PH--\r\n";
    QByteArray phone = eml(QStringLiteral("Dana Reyes <dana@x.test>"), QStringLiteral("Holiday"), QString(), 1,
                           "Content-Type: multipart/mixed; boundary=\"PH\"\r\n");
    phone.chop(2);
    // Forty levels, a text at each.
    QByteArray deep = emlEnvelope(QStringLiteral("deep@x.test"), QStringLiteral("Deep"), 2) +
                      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
    for (int i = 0; i < 39; ++i)
        deep += "--b" + QByteArray::number(i) + "\r\nContent-Type: text/plain\r\n\r\nlevel " + QByteArray::number(i) +
                "\r\n--b" + QByteArray::number(i) + "\r\nContent-Type: multipart/mixed; boundary=\"b" +
                QByteArray::number(i + 1) + "\"\r\n\r\n";
    deep += "--b39\r\nContent-Type: text/plain\r\n\r\nlevel 39\r\n";
    // Closes boundaries from b39 back to b0, innermost first, as the nesting requires.
    for (int i = 39; i >= 0; --i) deep += "--b" + QByteArray::number(i) + "--\r\n";

    Dovecot dv;
    SmtpSink sink(dovecotSinkOptions(dv));
    // The deep message is delivered first, so it is row 1, and the phone message, delivered
    // second, is the one shown after receive().
    dv.deliver(deep);
    dv.deliver(phone + parts);
    useStore(dv, false, &sink);
    receive();
    ASSERT_EQ(email->MailMsgCount, 2);
    ASSERT_EQ(email->Text3_2->text(), QStringLiteral("Holiday"));
    // The three texts are joined by TEXT_PART_SEPARATOR in message order; only the plain part of
    // the alternative appears, with =E9 decoded to é.
    const QString shown = QStringLiteral("First text") + kv::mail::TEXT_PART_SEPARATOR + QStringLiteral("Second text") +
                          kv::mail::TEXT_PART_SEPARATOR + QStringLiteral("Third text, caf\u00e9");
    EXPECT_EQ(email->Text3_3->toPlainText().trimmed(), shown);
    // No zip among the files: no question about one, and the files are listed.
    ASSERT_EQ(email->List5->count(), 1);
    for (const QString& t : dialogs->messageTexts()) EXPECT_FALSE(t.startsWith(QStringLiteral("Attachments Present")));
    EXPECT_TRUE(email->ReceivedAttachmentPath.endsWith(QStringLiteral("/pic.png"))) << email->ReceivedAttachmentPath.toStdString();

    QString forwarded, replied;
    dialogs->answerModal([&](QDialog& d) {
        auto& s = dynamic_cast<kv::MailSend1&>(d);
        forwarded = s.MessageBox->toPlainText();
        // keyClicks types the address the way a user would.
        QTest::keyClicks(s.ToBox, QStringLiteral("bo@z.test"));
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_Forward"));
    EXPECT_TRUE(forwarded.contains(shown)) << forwarded.toStdString();
    ASSERT_EQ(sink.messages().size(), 1);
    // Line ends are normalised because the sink may deliver CRLF.
    const QString atSink = sink.messages()[0]["text"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList texts{QStringLiteral("First text"), QStringLiteral("Second text"), QStringLiteral("Third text, caf\u00e9")};
    for (const QString& part : texts)
        EXPECT_TRUE(atSink.contains(part)) << part.toStdString() << " in " << atSink.toStdString();
    // The reply is read and then rejected, so nothing more reaches the sink.
    dialogs->answerModal([&](QDialog& d) {
        replied = dynamic_cast<kv::MailSend1&>(d).MessageBox->toPlainText();
        return int(QDialog::Rejected);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    // Each text part is quoted in the reply, not just the first.
    for (const QString& part : texts)
        EXPECT_TRUE(replied.contains(QStringLiteral("> ") + part)) << part.toStdString() << " in " << replied.toStdString();

    // Clicking row 1 opens the deep message.
    clickRow(1);
    ASSERT_EQ(email->Text3_2->text(), QStringLiteral("Deep"));
    QStringList levels;
    // All forty levels, 0 to 39, must appear in order, joined by the separator.
    for (int i = 0; i < 40; ++i) levels << QStringLiteral("level %1").arg(i);
    EXPECT_EQ(email->Text3_3->toPlainText().trimmed(), levels.join(kv::mail::TEXT_PART_SEPARATOR));
}

// An enclosed message in first place: no zip question, the files are listed at once and again by "U",
// and the path box names the file as it was saved.
TEST_F(InboxMessages, AnEnclosedMessageInFirstPlaceIsOpened) {
    // The enclosed message is the second part and a picture the third; the first part is plain
    // text.
    const QByteArray inner = eml(QStringLiteral("cy@z.test"), QStringLiteral("Minutes"), QStringLiteral("Inner text"), 3);
    const QByteArray body = "--OUT\r\nContent-Type: text/plain\r\n\r\nSee both\r\n"
                            "--OUT\r\nContent-Type: message/rfc822\r\nContent-Disposition: attachment\r\n\r\n" +
                            inner +
                            "\r\n--OUT\r\nContent-Type: image/png\r\nContent-Disposition: attachment; "
                            "filename=\"pic.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                            pngBytes().toBase64() + "\r\n--OUT--\r\n";
    QByteArray m = eml(QStringLiteral("ada@y.test"), QStringLiteral("Fwd"), QString(), 1,
                       "Content-Type: multipart/mixed; boundary=\"OUT\"\r\n");
    m.chop(2);
    Dovecot dv;
    dv.deliver(m + body);
    useStore(dv);
    receive();
    // No message box at all: with no zip there is no offer to answer.
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    auto names = [&] {
        QStringList n;
        for (int i = 0; i < email->List5->count(); ++i) n << QFileInfo(email->List5->item(i)->text()).fileName();
        return n;
    };
    // Both files are listed at once after receiving, the enclosed message first, named after its
    // subject.
    EXPECT_EQ(names(), (QStringList{"Minutes.eml", "pic.png"}));
    // Text3_4 names an existing file, the saved copy, rather than an Attachments path.
    EXPECT_TRUE(QFileInfo(email->Text3_4->text()).isFile()) << email->Text3_4->text().toStdString();
    // Emptying the list first means the click on OpenRecvZipBtn has to refill it on its own.
    email->List5->clear();
    QTest::mouseClick(email->OpenRecvZipBtn, Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{"Minutes.eml", "pic.png"}));
    ASSERT_EQ(email->List5->count(), 2);
    // The listed paths are real files: the .eml holds the inner text and the picture is byte-equal
    // to the source.
    EXPECT_TRUE(readFile(email->List5->item(0)->text()).contains("Inner text"));
    EXPECT_EQ(readFile(email->List5->item(1)->text()), pngBytes());
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
}

// "Z" unpacks the attachment chosen in the list; an attachment that is no archive leaves no folder.
TEST_F(InboxMessages, ZUnpacksTheChosenAttachment) {
    // A picture and a zip are attached; Z acts on the row chosen in the list.
    const QString zip = path(QStringLiteral("src/holiday.zip"));
    QDir().mkpath(path(QStringLiteral("src")));
    pythonZipMembers(zip, QStringLiteral("[('b.txt', b'two'), ('a.txt', b'one')]"));
    Dovecot dv;
    dv.deliver(emlWithFiles(QStringLiteral("ada@y.test"), QStringLiteral("Trip"), QStringLiteral("See"), 1,
                            {{"filename=\"one.png\"", pngBytes()}, {"filename=\"holiday.zip\"", readFile(zip)}}));
    useStore(dv);
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    receive();
    ASSERT_EQ(email->List5->count(), 2);
    const QString attachments = programDir() + QStringLiteral("/Attachments/");
    // Selects the row by a real mouse click at the centre of the item (scrolled into view first),
    // queues the file-dialog answer and a Yes, then presses OpenZipBtn.
    auto pressZ = [&](int row, const QString& name) {
        dialogs->clear();
        email->List5->scrollToItem(email->List5->item(row));
        QTest::mouseClick(email->List5->viewport(), Qt::LeftButton, {},
                          email->List5->visualItemRect(email->List5->item(row)).center());
        // Stops the test if the click did not select the row, since every later assertion depends
        // on the selection.
        ASSERT_EQ(email->List5->currentRow(), row);
        dialogs->answerFile(attachments + name);
        dialogs->answerMessage(kv::dialogs::AnswerYes);
        QTest::mouseClick(email->OpenZipBtn, Qt::LeftButton);
    };
    // The picture is no archive: it says so and no folder is left.
    pressZ(0, QStringLiteral("pic.zip"));
    // The error is the second of two messages; the name in the file answer decides the folder that
    // must not be left behind.
    ASSERT_EQ(dialogs->messageTexts().size(), 2) << dialogs->messageTexts().join('|').toStdString();
    EXPECT_TRUE(dialogs->messageTexts()[1].startsWith(QStringLiteral("Error - "))) << dialogs->messageTexts()[1].toStdString();
    // PIC is the upper-cased base of pic.zip, the folder that a failed unpack must not leave.
    EXPECT_FALSE(QFileInfo::exists(attachments + QStringLiteral("PIC")));
    // The failed unpack leaves the list as it was.
    ASSERT_EQ(email->List5->count(), 2);
    // The archive in second place is the one unpacked.
    pressZ(1, QStringLiteral("holiday.zip"));
    // Unpacking the real archive produces a single message box, the Yes question.
    EXPECT_EQ(dialogs->messageTexts().size(), 1) << dialogs->messageTexts().join('|').toStdString();
    const QString folder = attachments + QStringLiteral("HOLIDAY");
    ASSERT_EQ(email->List5->count(), 2);
    // The list is replaced by the two unpacked files, sorted by name.
    EXPECT_EQ(email->List5->item(0)->text(), folder + QStringLiteral("/a.txt"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/b.txt")), QByteArray("two"));
}

// A forward carries a header block naming the original, and a sent Forward or Reply reports
// success in a single message box.
TEST_F(InboxMessages, AForwardNamesTheMessageAndASentAnswerSaysSo) {
    Dovecot dv;
    SmtpSink sink(dovecotSinkOptions(dv));
    // The number 2 matters only as the message's number at delivery.
    receivePlans(dv, sink, 2);
    // Stops here if the helper's ASSERT failed.
    if (HasFatalFailure()) return;
    QString text;
    dialogs->answerModal([&](QDialog& d) {
        auto& s = dynamic_cast<kv::MailSend1&>(d);
        text = s.MessageBox->toPlainText();
        QTest::keyClicks(s.ToBox, QStringLiteral("bo@z.test"));
        return int(QDialog::Accepted);
    });
    dialogs->clear();
    window->ToolBarComp1->click(QStringLiteral("ID_Forward"));
    // The expected Date line is the send time in local time, in RFC 2822 form, so the check does
    // not depend on the machine's time zone.
    const QDateTime sent(QDate(2026, 12, 14), QTime(10, 0), QTimeZone::utc());
    // The header block starts with the separator line followed by From, with the display name
    // quoted.
    EXPECT_TRUE(text.contains(QStringLiteral("-------- Forwarded Message --------\nFrom: \"Dana Reyes\" <dana@x.test>\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nDate: ") + sent.toLocalTime().toString(Qt::RFC2822Date) + QLatin1Char('\n')))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nSubject: Plans\n"))) << text.toStdString();
    // The original body follows a blank line and is the last thing in the forward.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\nLine one\n"))) << text.toStdString();
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});

    dialogs->clear();
    // The reply is accepted as prefilled; its To box already holds the sender, so it can go out.
    dialogs->answerModal([](QDialog&) { return int(QDialog::Accepted); });
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    EXPECT_EQ(sink.messages().size(), 2);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
}

// A Reply or Forward dialog closed by Escape or its close button keeps what was typed: the next answer of
// that kind to the message opens with it; the tab keeps showing the message.
TEST_F(InboxMessages, AnAnswerClosedWithoutSendingKeepsWhatWasTyped) {
    // A Reply or Forward dialog closed without sending, by Escape or by its close button, keeps
    // the typed text and address for the next answer of the same kind.
    Dovecot dv;
    SmtpSink sink(dovecotSinkOptions(dv));
    receivePlans(dv, sink, 1);
    if (HasFatalFailure()) return;
    const QString shown = email->Text3_3->toPlainText();
    // Each case names a tool and how its dialog is closed.
    struct Case {
        const char* tool;
        bool escape; // else the close button
    } cases[] = {{"ID_Reply", true}, {"ID_Reply", false}, {"ID_Forward", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + (c.escape ? " Escape" : " close"));
        const QString typed = QStringLiteral("My answer ") + QLatin1String(c.tool) + QLatin1Char(' ');
        dialogs->answerModal([&](QDialog& d) {
            auto& s = dynamic_cast<kv::MailSend1&>(d);
            // Showing the dialog lets the focus change and the key events reach its widgets.
            d.show();
            s.MessageBox->setFocus();
            s.MessageBox->moveCursor(QTextCursor::Start);
            QTest::keyClicks(s.MessageBox, typed);
            QTest::keyClicks(s.ToBox, QStringLiteral("bo@z.test"));
            if (c.escape)
                QTest::keyClick(s.ToBox, Qt::Key_Escape);
            else
                d.close();
            // d.result() returns whatever Escape or close left, so the dialog's own handling
            // decides the outcome.
            return d.result();
        });
        window->ToolBarComp1->click(QLatin1String(c.tool));
        // The tab still shows the received message after the dialog closes.
        EXPECT_EQ(email->Text3_3->toPlainText(), shown);
        QString to, text;
        // Opens the same kind of answer again to read back what was kept.
        dialogs->answerModal([&](QDialog& d) {
            auto& s = dynamic_cast<kv::MailSend1&>(d);
            to = s.ToBox->text();
            text = s.MessageBox->toPlainText();
            return int(QDialog::Rejected);
        });
        window->ToolBarComp1->click(QLatin1String(c.tool));
        // endsWith, because a reply's To box already held the sender before the address was typed.
        EXPECT_TRUE(to.endsWith(QStringLiteral("bo@z.test"))) << to.toStdString();
        EXPECT_TRUE(text.startsWith(typed)) << text.toStdString();
    }
    // None of the three closes sent anything.
    EXPECT_TRUE(sink.messages().isEmpty());
    // The kept reply goes as typed; after it the next reply starts afresh.
    dialogs->answerModal([](QDialog& d) {
        auto& s = dynamic_cast<kv::MailSend1&>(d);
        s.ToBox->setText(QStringLiteral("dana@x.test"));
        return int(QDialog::Accepted);
    });
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    ASSERT_EQ(sink.messages().size(), 1);
    // The sent text begins with what was typed into the kept reply.
    EXPECT_TRUE(sink.messages()[0]["text"].toString().startsWith(QStringLiteral("My answer ID_Reply")))
        << sink.messages()[0]["text"].toString().toStdString();
    QString text;
    dialogs->answerModal([&](QDialog& d) {
        text = dynamic_cast<kv::MailSend1&>(d).MessageBox->toPlainText();
        return int(QDialog::Rejected);
    });
    // Once the kept reply has been sent, the next reply opens without it.
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    EXPECT_FALSE(text.contains(QStringLiteral("My answer"))) << text.toStdString();
}

// What is typed in send mode stays the send-mode text while a received message is shown, and a received
// message's texts and files never go out in a new mail.
TEST_F(InboxMessages, ASendModeTextSurvivesAShownMessageAndNoReceivedTextGoesOut) {
    // A draft written in send mode survives the showing of a received message, and nothing from
    // the received message goes into a new mail.
    Dovecot dv;
    SmtpSink sink(dovecotSinkOptions(dv));
    dv.deliver(emlWithFiles(QStringLiteral("Dana Reyes <dana@x.test>"), QStringLiteral("Private"),
                            QStringLiteral("Dana's private text"), 1, {{"filename=\"notes.txt\"", "private notes"}}));
    useStore(dv, false, &sink);
    kv::ToolBarComp& bar = *window->ToolBarComp1;
    // The test starts in send mode: ID_EMailStatus is off.
    ASSERT_FALSE(bar.state(QStringLiteral("ID_EMailStatus")));
    writeFile(path(QStringLiteral("mine.txt")), "my own file");
    dialogs->answerFile(path(QStringLiteral("mine.txt")));
    // The file dialog answer attaches mine.txt as the user's own file.
    QTest::mouseClick(email->OpenFileAttBtn, Qt::LeftButton);
    email->CHKOMITZIP->setChecked(true);
    QTest::mouseClick(email->Text3_2, Qt::LeftButton);
    QTest::keyClicks(email->Text3_2, QStringLiteral("My plans"));
    QTest::mouseClick(email->Text3_3->viewport(), Qt::LeftButton);
    QTest::keyClicks(email->Text3_3, QStringLiteral("my draft"));

    dialogs->answerMessage(kv::dialogs::AnswerNo); // the offer to open the attachment
    receive();
    ASSERT_EQ(email->Text3_2->text(), QStringLiteral("Private"));
    // Shown, the message cannot be sent as a new mail.
    EXPECT_FALSE(bar.enabled(QStringLiteral("ID_Send")));
    // Returning to send mode brings back the subject, draft text and file list written before the
    // receive.
    bar.click(QStringLiteral("ID_EMailStatus"));
    EXPECT_EQ(email->Text3_2->text(), QStringLiteral("My plans"));
    EXPECT_EQ(email->Text3_3->toPlainText(), QStringLiteral("my draft"));
    ASSERT_EQ(email->List5->count(), 1);
    EXPECT_EQ(email->List5->item(0)->text(), path(QStringLiteral("mine.txt")));
    setTo(QStringLiteral("ann@x.test"));
    send();
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0]["subject"].toString(), QStringLiteral("My plans"));
    // The mail carries only the draft, with nothing of the received message.
    EXPECT_EQ(sink.messages()[0]["text"].toString().trimmed(), QStringLiteral("my draft"));

    // Shown with nothing written in send mode, then a picture sent from the explorer: the next mail
    // carries the picture and nothing of the message.
    email->Text3_2->clear();
    email->Text3_3->clear();
    QTest::mouseClick(email->ClearAtthBtn, Qt::LeftButton);
    dialogs->answerMessage(kv::dialogs::AnswerNo);
    receive();
    ASSERT_EQ(email->Text3_2->text(), QStringLiteral("Private"));
    writeFile(path(QStringLiteral("pic.jpg")), "jpg");
    // CURFILE_PATH, SENDFILE_MODE and WKSENTRECVD are set before SendEMailBtn_Click is called
    // directly, as a send from the file explorer would.
    kv::G().CURFILE_PATH = path(QStringLiteral("pic.jpg"));
    kv::G().SENDFILE_MODE = QStringLiteral("S");
    window->WKSENTRECVD = QStringLiteral("S");
    window->SendEMailBtn_Click();
    // The explorer send switches back to send mode by itself.
    EXPECT_FALSE(bar.state(QStringLiteral("ID_EMailStatus")));
    ASSERT_EQ(email->List5->count(), 1);
    EXPECT_EQ(email->List5->item(0)->text(), path(QStringLiteral("pic.jpg")));
    setTo(QStringLiteral("ann@x.test"));
    send();
    ASSERT_EQ(sink.messages().size(), 2);
    const QJsonObject second = sink.messages()[1];
    // The subject of the received message does not carry over; the new mail's subject stays empty.
    EXPECT_TRUE(second["subject"].toString().isEmpty()) << second["subject"].toString().toStdString();
    EXPECT_FALSE(second["text"].toString().contains(QStringLiteral("private"))) << second["text"].toString().toStdString();
    // The picture is the only attachment; notes.txt from the received message is not in the mail.
    ASSERT_EQ(second["attachments"].toArray().size(), 1);
    EXPECT_EQ(second["attachments"].toArray()[0].toObject()["name"].toString(), QStringLiteral("pic.jpg"));
}

// Back in send mode after a received message was shown (its offer answered No), "Z" only names the user's
// own zip: nothing received is unpacked or listed, whether the message's first attachment was a zip or a
// picture, and the mail carries the user's files in that zip.
TEST_F(InboxMessages, ZInSendModeNamesTheUsersZipAndTouchesNothingReceived) {
    QDir().mkpath(path(QStringLiteral("src")));
    pythonZipMembers(path(QStringLiteral("src/holiday.zip")), QStringLiteral("[('theirs.txt', b'sender')]"));
    // Two cases, the received message's first attachment being a zip and then a picture.
    const std::pair<QString, QByteArray> firsts[] = {
        {QStringLiteral("holiday.zip"), readFile(path(QStringLiteral("src/holiday.zip")))},
        {QStringLiteral("one.png"), pngBytes()},
    };
    int n = 0;
    for (const auto& [name, bytes] : firsts) {
        SCOPED_TRACE(name.toStdString());
        ++n;
        Dovecot dv;
        SmtpSink sink(dovecotSinkOptions(dv));
        dv.deliver(emlWithFiles(QStringLiteral("Dana Reyes <dana@x.test>"), QStringLiteral("Files"), QStringLiteral("See"),
                                1, {{"filename=\"" + name.toUtf8() + "\"", bytes}}));
        useStore(dv, false, &sink);
        // Forces send mode and clears the attachments so that each case starts the same.
        window->ToolBarComp1->setState(QStringLiteral("ID_EMailStatus"), false);
        window->SetEMailMode();
        QTest::mouseClick(email->ClearAtthBtn, Qt::LeftButton);
        dialogs->clear();
        dialogs->answerMessage(kv::dialogs::AnswerNo);
        receive();
        ASSERT_EQ(email->MailMsgCount, 1);
        ASSERT_FALSE(email->ReceivedAttachmentPath.isEmpty());
        // Switches back to send mode after the message has been shown.
        window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
        ASSERT_EQ(window->WKSENTRECVD, QStringLiteral("S"));

        const QString mine = path(QStringLiteral("mine%1").arg(n));
        const QStringList pictures{mine + QStringLiteral("/a.png"), mine + QStringLiteral("/b.png")};
        // Two pictures of the user's own are attached through the file dialog.
        for (const QString& picture : pictures) {
            writeFile(picture, pngBytes());
            dialogs->answerFile(picture);
            QTest::mouseClick(email->OpenFileAttBtn, Qt::LeftButton);
        }
        const QString own = mine + QStringLiteral("/album.zip");
        dialogs->clear();
        dialogs->answerFile(own);
        dialogs->answerMessage(kv::dialogs::AnswerYes); // only taken if a question came
        QTest::mouseClick(email->OpenZipBtn, Qt::LeftButton);
        // No question is asked: Z in send mode only names the zip to build.
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
        EXPECT_EQ(email->Text3_4->text(), own);
        QStringList listed;
        for (int i = 0; i < email->List5->count(); ++i) listed << email->List5->item(i)->text();
        EXPECT_EQ(listed, pictures);
        // No ALBUM folder: nothing is unpacked in send mode.
        EXPECT_FALSE(QFileInfo::exists(mine + QStringLiteral("/ALBUM")));
        // The button for received attachments is disabled in send mode.
        EXPECT_FALSE(email->OpenRecvZipBtn->isEnabled());

        setTo(QStringLiteral("ann@x.test"));
        dialogs->clear();
        send();
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
        ASSERT_EQ(sink.messages().size(), 1);
        const QJsonArray attachments = sink.messages()[0]["attachments"].toArray();
        ASSERT_EQ(attachments.size(), 1);
        EXPECT_EQ(attachments[0].toObject()["name"].toString(), QStringLiteral("album.zip"));
        // The sent zip is the file named in the zip box, hash for hash.
        EXPECT_EQ(attachments[0].toObject()["sha256"].toString(), sha256(readFile(own)));
        QStringList members;
        // The zip built for sending holds the user's two pictures, not the received attachment.
        for (const kv::ZipArchiver::Entry& e : kv::ZipArchiver().list(own)) members << e.name;
        EXPECT_EQ(members, (QStringList{"a.png", "b.png"}));
    }
}

// Addresses typed in send mode come back with the other boxes after a shown message, by the mode tool and
// by a picture sent from the explorer, and the mail goes to them; the zip box takes typing again in send
// mode, and the zip goes where it says.
TEST_F(InboxMessages, TypedAddressesAndTheZipBoxSurviveAShownMessage) {
    // Two ways back to send mode after a shown message: the mode tool, or a send from the
    // explorer.
    enum class Back { ModeTool, SendFromExplorer };
    int n = 0;
    for (const Back back : {Back::ModeTool, Back::SendFromExplorer}) {
        SCOPED_TRACE(back == Back::ModeTool ? "mode tool" : "send from the explorer");
        ++n;
        Dovecot dv;
        SmtpSink sink(dovecotSinkOptions(dv));
        dv.deliver(emlWithFiles(QStringLiteral("Dana Reyes <dana@x.test>"), QStringLiteral("Private"), QStringLiteral("x"),
                                1, {{"filename=\"notes.txt\"", "private notes"}}));
        useStore(dv, false, &sink);
        window->ToolBarComp1->setState(QStringLiteral("ID_EMailStatus"), false);
        window->SetEMailMode();
        QTest::mouseClick(email->ClearAtthBtn, Qt::LeftButton);
        const QString mine = path(QStringLiteral("own%1").arg(n));
        writeFile(mine + QStringLiteral("/a.png"), pngBytes());
        dialogs->answerFile(mine + QStringLiteral("/a.png"));
        QTest::mouseClick(email->OpenFileAttBtn, Qt::LeftButton);
        email->Text3_1->clear();
        QTest::mouseClick(email->Text3_1->viewport(), Qt::LeftButton);
        // Two addresses on separate lines; the Return key puts the second on its own line.
        QTest::keyClicks(email->Text3_1, QStringLiteral("ann@x.test"));
        QTest::keyClick(email->Text3_1, Qt::Key_Return);
        QTest::keyClicks(email->Text3_1, QStringLiteral("bo@y.test"));
        const QString typed = email->Text3_1->toPlainText();
        ASSERT_EQ(typed, QStringLiteral("ann@x.test\nbo@y.test"));

        dialogs->clear();
        dialogs->answerMessage(kv::dialogs::AnswerNo);
        receive();
        ASSERT_EQ(email->Text3_2->text(), QStringLiteral("Private"));
        ASSERT_NE(email->Text3_1->toPlainText(), typed);
        if (back == Back::ModeTool) {
            window->ToolBarComp1->click(QStringLiteral("ID_EMailStatus"));
        } else {
            writeFile(mine + QStringLiteral("/b.png"), pngBytes());
            kv::G().CURFILE_PATH = mine + QStringLiteral("/b.png");
            kv::G().SENDFILE_MODE = QStringLiteral("S");
            window->WKSENTRECVD = QStringLiteral("S");
            window->SendEMailBtn_Click();
        }
        ASSERT_EQ(window->WKSENTRECVD, QStringLiteral("S"));
        EXPECT_EQ(email->Text3_1->toPlainText(), typed);

        // The zip box takes what is typed.
        const QString zip = mine + QStringLiteral("/typed.zip");
        QTest::mouseClick(email->Text3_4, Qt::LeftButton);
        // Selecting all makes the typing replace whatever the zip box held.
        email->Text3_4->selectAll();
        QTest::keyClicks(email->Text3_4, zip);
        EXPECT_EQ(email->Text3_4->text(), zip);

        dialogs->clear();
        send();
        EXPECT_EQ(dialogs->messageTexts(), QStringList{"EMail and Files Successfully Sent to E-Mail Program"});
        const QList<QJsonObject> sent = sink.messages();
        // One mail per address, in the order they were typed.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0]["rcpt_tos"].toArray().first().toString(), QStringLiteral("ann@x.test"));
        EXPECT_EQ(sent[1]["rcpt_tos"].toArray().first().toString(), QStringLiteral("bo@y.test"));
        for (const QJsonObject& m : sent) {
            EXPECT_NE(m["subject"].toString(), QStringLiteral("Private"));
            ASSERT_EQ(m["attachments"].toArray().size(), 1);
            // Both mails carry the typed zip, identical by hash.
            EXPECT_EQ(m["attachments"].toArray()[0].toObject()["sha256"].toString(), sha256(readFile(zip)));
        }
        QStringList members;
        for (const kv::ZipArchiver::Entry& e : kv::ZipArchiver().list(zip)) members << e.name;
        EXPECT_EQ(members, back == Back::ModeTool ? QStringList{"a.png"} : (QStringList{"a.png", "b.png"}));
    }
}

// Reply and Forward after Stop current E-Mail Session, without a click on a row first: the user is told
// and may sign on again; Yes lists the inbox and the answer can be written.
TEST_F(InboxMessages, ReplyAfterStopOffersToSignOn) {
    // After the session is stopped, Reply and Forward ask whether to sign on again; Yes receives
    // the inbox, and then the reply can be written.
    Dovecot dv;
    SmtpSink sink(dovecotSinkOptions(dv));
    receivePlans(dv, sink, 1);
    if (HasFatalFailure()) return;
    // ExitEMailBtn stops the current session before any row is clicked.
    QTest::mouseClick(email->ExitEMailBtn, Qt::LeftButton);
    for (const char* tool : {"ID_Reply", "ID_Forward"}) {
        SCOPED_TRACE(tool);
        dialogs->clear();
        // The No answer leaves the session stopped, so both tools are checked the same way.
        dialogs->answerMessage(kv::dialogs::AnswerNo);
        window->ToolBarComp1->click(QLatin1String(tool));
        ASSERT_EQ(dialogs->messageTexts().size(), 1);
        EXPECT_TRUE(dialogs->messageTexts()[0].contains(QStringLiteral("Signed Off")))
            << dialogs->messageTexts()[0].toStdString();
        EXPECT_TRUE(dialogs->messageTexts()[0].endsWith(
            QStringLiteral("Do You want to Sign On again and Receive the E-Mail Messages?")));
        // The low four bits of style hold the button set, which must be Yes/No.
        EXPECT_EQ(dialogs->messages()[0].style & 0xF, int(kv::dialogs::YesNo));
        // No MailSend1 dialog opens while signed off.
        for (const auto& e : dialogs->events()) EXPECT_NE(e.text, QStringLiteral("MailSend1"));
    }
    dialogs->clear();
    dialogs->answerMessage(kv::dialogs::AnswerYes);
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    // Waits up to 20 seconds for a session id other than 0 and the one message.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->mailSession().id() != 0 && email->MailMsgCount == 1; }, 20000));
    QString subject;
    dialogs->answerModal([&](QDialog& d) {
        subject = dynamic_cast<kv::MailSend1&>(d).SubjectBox->text();
        return int(QDialog::Rejected);
    });
    // The message is reachable again: the reply subject is built from it.
    window->ToolBarComp1->click(QStringLiteral("ID_Reply"));
    EXPECT_EQ(subject, QStringLiteral("Re: Plans"));
}

// cleanAttachmentName keeps only the last path part, drops control characters, falls back to
// Attachment plus the given number, limits length, and numbers names that are already taken.
TEST(AttachmentNames, CleanedNames) {
    struct Case {
        QString raw;
        QString clean;
    } cases[] = {
        {QStringLiteral("../../x.sh"), QStringLiteral("x.sh")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\Windows\\evil.exe"), QStringLiteral("evil.exe")},
        {QStringLiteral(""), QStringLiteral("Attachment7")},
        {QStringLiteral(".."), QStringLiteral("Attachment7")},
        {QStringLiteral("."), QStringLiteral("Attachment7")},
        {QStringLiteral("a\x01" "b\nc\x7f" ".txt"), QStringLiteral("abc.txt")},
        {QString(QStringLiteral("nul")) + QChar(0) + QStringLiteral("x.png"), QStringLiteral("nulx.png")},
        {QStringLiteral("holiday.zip"), QStringLiteral("holiday.zip")},
    };
    // The second argument is the number used for the fallback name, which is why empty, ".." and
    // "." all give Attachment7.
    for (const Case& c : cases) EXPECT_EQ(kv::mail::cleanAttachmentName(c.raw, 7), c.clean) << c.raw.toStdString();
    // Long names: 200 bytes at most, the extension kept, multi-byte characters whole.
    const QString longName = QString(300, QChar(0xFC)) + QStringLiteral(".jpeg");
    const QString cut = kv::mail::cleanAttachmentName(longName, 1);
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_TRUE(cut.endsWith(QStringLiteral(".jpeg")));
    EXPECT_TRUE(cut.startsWith(QChar(0xFC)));
    // Taken names are numbered before the extension.
    const QStringList taken{QStringLiteral("a.txt"), QStringLiteral("a (2).txt")};
    // The predicate marks names as taken: a.txt and a (2).txt are in use, so the next free name is
    // a (3).txt.
    EXPECT_EQ(kv::mail::cleanAttachmentName(QStringLiteral("a.txt"), 1, [&](const QString& n) { return taken.contains(n); }),
              QStringLiteral("a (3).txt"));
}

TEST(HtmlText, ScriptsStylesAndCommentsGo) {
    // A comment's content disappears even when it holds tags, and separate paragraphs are divided
    // by a blank line.
    EXPECT_EQ(kv::mail::htmlToText(QStringLiteral("<p>a</p><!-- <p>hidden</p> --><p>b</p>")), QStringLiteral("a\n\nb"));
    // Tag names match regardless of case, and a space before ">" still closes the tag.
    EXPECT_EQ(kv::mail::htmlToText(QStringLiteral("<SCRIPT>x</SCRIPT >ok<style>s</style>")), QStringLiteral("ok"));
    // A ">" inside a quoted attribute does not end the tag; entities, hex forms included, are
    // decoded.
    EXPECT_EQ(kv::mail::htmlToText(QStringLiteral("<a title=\"a>b\">link</a> &lt;tag&gt; &#x41;")),
              QStringLiteral("link <tag> A"));
    // A script that is never closed swallows the rest, leaving an empty result.
    EXPECT_EQ(kv::mail::htmlToText(QStringLiteral("<script>never closed")), QString());
    EXPECT_EQ(kv::mail::htmlToText(QStringLiteral("one<br>two")), QStringLiteral("one\ntwo"));
}

// Link addresses are kept in angle brackets only for http, https, ftp and mailto, and are dropped
// when the link text already equals the address.
TEST(HtmlText, LinksKeepTheirAddresses) {
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"<a href=\"https://x.test/p\">page</a>", "page <https://x.test/p>"},
        {"<A HREF='ftp://x.test/f'>file</A>.", "file <ftp://x.test/f>."},
        {"<a href=http://x.test/>http://x.test/</a>", "http://x.test/"},
        {"<a href=\"mailto:a@x.test\">write</a>", "write <mailto:a@x.test>"},
        {"<a href=\"javascript:evil()\">click</a>", "click"},
        {"<a href=\"data:text/html,x\">d</a>", "d"},
        {"<a name=\"top\">anchor</a>", "anchor"},
        {"<a href=\"https://x.test/?a=1&amp;b=2\">q</a>", "q <https://x.test/?a=1&b=2>"},
        {"<a href=\"https://x.test/1\">one<a href=\"https://x.test/2\">two</a>", "one <https://x.test/1>two <https://x.test/2>"},
        {"<a href=\"https://never.closed/\">open", "open <https://never.closed/>"},
    };
    // Each HTML case must produce exactly its text; the input is printed on failure.
    for (const Case& c : cases)
        EXPECT_EQ(kv::mail::htmlToText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

} // namespace
