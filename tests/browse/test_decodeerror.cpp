// Imaging error texts: every listed number, the shared texts, and the numbers without one.
#include "browse/decodeerror.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Expected text for each number that has one; numbers in 20000–20090 missing here and outside
// 20030–20062 must give an empty string.
const std::map<int, const char*>& listed() {
    static const std::map<int, const char*> table = {
        {20000, "General failure"},
        {20001, "Not enough memory available"},
        {20002, "Invalid bitmap handle"},
        {20003, "Not enough memory available"},
        {20004, "Error seeking to position"},
        {20005, "Error writing file"},
        {20006, "File not present - abort"},
        {20007, "Error reading file"},
        {20008, "Invalid filename specified"},
        {20009, "Invalid file format"},
        {20010, "File not found"},
        {20011, "Invalid width/height"},
        {20012, "Image format recognized, but sub-type not supported"},
        {20013, "Invalid parmameter passed"},
        {20014, "Not able to open file"},
        {20015, "Unknown compression format"},
        {20016, "Not available for file format requested"},
        {20017, "VGA card only supports 256 colors (8 bit)"},
        {20018, "Printer error"},
        {20019, "Data CRC check error"},
        {20021, "Invalid QFactor specified"},
        {20022, "TARGA not installed"},
        {20023, "Invalid compression format"},
        {20024, "X origin specified invalid"},
        {20025, "Y origin specified invalid"},
        {20026, "Invalid video mode"},
        {20027, "Invalid bits/pixel"},
        {20028, "Invalid window size"},
        {20029, "Escape key pressed"},
        {20063, "Fixed palette data not found"},
        {20064, "Fixed palette data not found"},
        {20065, "Stamp not found"},
        {20070, "Invalid group 3 code"},
        {20071, "Group3 code end of file"},
        {20072, "Group3 code end of code"},
        {20073, "Premature EOF at scanline"},
        {20074, "Premature end-of-line code"},
        {20075, "Premature end-of-line code"},
        {20076, "Premature end-of-line code"},
        {20077, "Premature end-of-line code"},
        {20078, "Bad version number"},
        {20079, "Twain source manager not found"},
        {20080, "Twain failure due to unknown causes"},
        {20081, "Twain not enough memory to perform operation"},
        {20082, "Twain no Data Source"},
        {20083, "Twain DS is connected to max possible apps"},
        {20084, "Twain DS or DSM reported error, app shouldn't"},
        {20085, "Twain unknown capability"},
        {20086, "Twain unrecognized MSG DG DAT combination"},
        {20087, "Twain data parameter out of range"},
        {20088, "Twain DG DAT MSG out of expected sequence"},
        {20089, "Twain unknown destination App/Src in DSM_Entry"},
        {20090, "Twain operation was cancelled"},
    };
    return table;
}

TEST(DecodeError, EveryNumberFrom20000To20090) {
    // Walks every number in the range, so a text appearing for an unlisted number also fails.
    for (int n = 20000; n <= 20090; ++n) {
        const auto it = listed().find(n);
        QString expected;
        if (it != listed().end()) {
            expected = QString::fromLatin1(it->second);
        } else if (n >= 20030 && n <= 20062) {
            expected = QStringLiteral("Internal Error - Call LEAD");
        }
        // The number is streamed with a failure so the failing one is named.
        EXPECT_EQ(kv::DecodeError(n), expected) << n;
    }
}

TEST(DecodeError, NumbersWithoutATextGiveNothing) {
    // Gaps inside the range (20020, 20066–20069), numbers just past it, and ones far outside,
    // including negatives and the 16-bit limits, must all give an empty string.
    for (int n :
         {20020, 20066, 20067, 20068, 20069, 20091, 20146, 20150, 19999, 0, -1, -20009, 32767, -32768})
        EXPECT_TRUE(kv::DecodeError(n).isEmpty()) << n;
}

// Pairs of numbers that must give identical texts, and exact texts compared character for
// character.
TEST(DecodeError, SharedTextsAndSpellings) {
    EXPECT_EQ(kv::DecodeError(20001), kv::DecodeError(20003));
    EXPECT_EQ(kv::DecodeError(20063), kv::DecodeError(20064));
    EXPECT_EQ(kv::DecodeError(20030), kv::DecodeError(20062));
    EXPECT_EQ(kv::DecodeError(20074), kv::DecodeError(20077));
    EXPECT_EQ(kv::DecodeError(20013), QStringLiteral("Invalid parmameter passed"));
    EXPECT_EQ(kv::DecodeError(20070), QStringLiteral("Invalid group 3 code"));
    EXPECT_EQ(kv::DecodeError(20071), QStringLiteral("Group3 code end of file"));
}

// Builds the message a caller shows; with no text, e.g. 20020, it still reads "Error '20020, ' was
// generated."
TEST(DecodeError, CallersMessage) {
    // "Error '" + number + ", " + text + "' was generated."
    auto message = [](int n) {
        return QStringLiteral("Error '%1, %2' was generated.").arg(n).arg(kv::DecodeError(n));
    };
    EXPECT_EQ(message(20079), QStringLiteral("Error '20079, Twain source manager not found' was generated."));
    EXPECT_EQ(message(20020), QStringLiteral("Error '20020, ' was generated."));
}

} // namespace
