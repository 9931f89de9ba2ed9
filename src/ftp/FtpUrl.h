#pragma once
#include <string>

// An FTP account given as "ftp://USER[:PASSWORD]@HOST[:PORT][/PATH]" (the command line's
// form). User name, password and path are percent-decoded; without "USER@" the login is
// anonymous. PATH names the folder to search from the server's top; without it the
// search starts where the server puts the account.
struct CFtpUrl {
    std::string strUserName;
    std::string strPassword;
    bool bHasPassword = false;
    std::string strHost;
    int nPort = 21;
    std::string strPath;  // empty, or absolute without a "/" at its end ("/" for the top)

    // TRUE for text that starts with "ftp://" in any case: it is meant as an FTP account.
    static bool IsFtpUrl(const std::string& text);
    // Reads an FTP URL; FALSE with the reason in strError when it is malformed.
    bool Parse(const std::string& text, std::string& strError);
    // The address without its password, for messages.
    std::string GetDisplayText() const;
};
