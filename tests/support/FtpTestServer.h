#pragma once
#include <QProcess>

#include <string>
#include <vector>

// A real FTP server (pyftpdlib, run by Debian's /usr/bin/python3) on 127.0.0.1 and a free
// port, serving one directory to one account, for as long as the object lives. The
// behaviour names a way to misbehave in every listing below the root: "stall", "hang-up",
// "garbage" (LIST lines that name no item), "no-mlsd" (LIST only), "refuse-port",
// "no-connect-back" (takes PORT, then cannot open the data connection: 425), "drip" (sends
// a listing's hundred bytes one every 50 ms), "421" (answers a listing with 421 and hangs
// up), "loop" (LIST only, with "." and "..", links to directories shown as directories).
struct FtpServerOptions {
    std::string behaviour = "normal";
    std::vector<std::string> noEnter;  // directories below the root it will not enter
    std::vector<std::string> noList;  // ... it enters but will not list
};

class FtpTestServer {
public:
    static constexpr const char* kUser = "volra";
    static constexpr const char* kPassword = "s3cret pass";

    explicit FtpTestServer(const std::string& root, const FtpServerOptions& options = {});
    FtpTestServer(const std::string& root, const char* behaviour) : FtpTestServer(root, {behaviour, {}, {}}) {}
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // 0 when the server did not start (the test fails then).
    int Port() const { return m_port; }
    std::string Url() const;  // ftp://volra:s3cret%20pass@127.0.0.1:PORT

private:
    QProcess m_process;
    int m_port = 0;
};

// A port on 127.0.0.1 that nothing listens on: connections to it are refused.
int RefusingPort();
