#include "ftp/FtpUrl.h"

#include <gtest/gtest.h>

TEST(FtpUrl, AccountsAndMistakes)
{
    struct Case {
        const char* text;
        bool ok;
        const char* user;
        const char* password;  // nullptr: none given
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"ftp://me:s3cret%20pass@example.org:2121/pub/x%20y/", true, "me", "s3cret pass", "example.org", 2121,
         "/pub/x y"},
        {"FTP://me@127.0.0.1", true, "me", nullptr, "127.0.0.1", 21, ""},
        {"ftp://a%40b:p@ss:w@host/", true, "a@b", "p@ss:w", "host", 21, ""},
        {"ftp://host//", true, "", nullptr, "host", 21, "/"},
        {"ftp://me:@[::1]:21/%2Fabs", true, "me", "", "::1", 21, "/abs"},
        {"ftp://me:p@host:65536", false, "", nullptr, "", 0, ""},
        {"ftp://me:p@host:", false, "", nullptr, "", 0, ""},
        {"ftp://me:p%2@host", false, "", nullptr, "", 0, ""},
        {"ftp://me:p%00@host", false, "", nullptr, "", 0, ""},
        {"ftp://me:p@/dir", false, "", nullptr, "", 0, ""},
        {"http://host", false, "", nullptr, "", 0, ""},
        {"ftp://me@no such host/", false, "", nullptr, "", 0, ""},
        {"ftp://host/with space", true, "", nullptr, "host", 21, "/with space"},
    };
    for (const Case& c : cases) {
        CFtpUrl url;
        std::string error;
        ASSERT_EQ(url.Parse(c.text, error), c.ok) << c.text;
        EXPECT_EQ(error.empty(), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(url.strUserName, c.user) << c.text;
        EXPECT_EQ(url.bHasPassword, c.password != nullptr) << c.text;
        EXPECT_EQ(url.strPassword, c.password != nullptr ? c.password : "") << c.text;
        EXPECT_EQ(url.strHost, c.host) << c.text;
        EXPECT_EQ(url.nPort, c.port) << c.text;
        EXPECT_EQ(url.strPath, c.path) << c.text;
    }
    EXPECT_TRUE(CFtpUrl::IsFtpUrl("Ftp://x"));
    EXPECT_FALSE(CFtpUrl::IsFtpUrl("ftp:/x"));
}
