#include "ftp/FtpUrl.h"

#include <gtest/gtest.h>

#include <tuple>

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
        if (c.ok) {
            EXPECT_EQ(std::tie(url.strUserName, url.bHasPassword, url.strPassword, url.strHost, url.nPort, url.strPath),
                      std::make_tuple(std::string(c.user), c.password != nullptr,
                                      std::string(c.password ? c.password : ""), std::string(c.host), c.port,
                                      std::string(c.path)))
                << c.text;
        }
    }
    EXPECT_TRUE(CFtpUrl::IsFtpUrl("Ftp://x"));
    EXPECT_FALSE(CFtpUrl::IsFtpUrl("ftp:/x"));
}
