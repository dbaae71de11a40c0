// Whether the X connection may read the screen, told by the extensions it sees.
#include "platform/view/screenaccess.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenAccess, AnUntrustedConnectionIsToldByTheExtensionsItSees) {
    struct Row {
        QStringList extensions;
        bool untrusted;
    };
    const Row rows[] = {
        // What the SECURITY extension leaves an untrusted client (ssh -X), in either order or in part.
        {{"BIG-REQUESTS", "XC-MISC"}, true},
        {{"XC-MISC", "BIG-REQUESTS"}, true},
        {{"BIG-REQUESTS"}, true},
        {{}, true},
        // A trusted client sees the server's others.
        {{"BIG-REQUESTS", "Composite", "MIT-SHM", "RENDER", "SECURITY", "XC-MISC", "XFIXES"}, false},
        {{"XC-MISC", "RENDER"}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(kv::screenaccess::untrustedByExtensions(row.extensions), row.untrusted)
            << row.extensions.join(QLatin1Char(',')).toStdString();
}

} // namespace
