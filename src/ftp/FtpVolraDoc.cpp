#include "FtpVolraDoc.h"

#include "FtpAccountsDlg.h"
#include "FtpConnection.h"
#include "FtpFileFind.h"
#include "FtpUrl.h"
#include "InternetError.h"
#include "InternetSession.h"
#include "doc/FinderItem.h"
#include "framework/ErrorBox.h"
#include "framework/UiServices.h"
#include "sys/LastError.h"

#include <QInputDialog>
#include <QLineEdit>

#include <algorithm>
#include <tuple>

namespace {
// What a listing says of one item, compared between a directory and its ancestors: the
// name, the kind, a file's length and the time. A directory's own size in a listing is not
// kept, so it is not compared.
using ItemKey = std::tuple<std::string_view, bool, std::int64_t, std::int64_t>;

ItemKey KeyOf(const CFtpItem& item)
{
    return {item.name, item.directory, item.directory ? 0 : item.size, item.modified.GetTime()};
}

ItemKey KeyOf(const CEntry& entry)
{
    const bool bDirectory = entry.IsDirectory() != FALSE;
    return {entry.GetName(), bDirectory, bDirectory ? 0 : entry.GetLength(), entry.GetModifiedTime().GetTime()};
}

bool IsDots(const std::string& name) { return name == "." || name == ".."; }
}  // namespace

CFtpVolraDoc::CFtpVolraDoc() : m_timeout(CInternetSession::kDefaultTimeout) {}

CFtpVolraDoc::~CFtpVolraDoc()
{
    // Every search logs out at its end; a connection left over is closed without letting
    // events in while this document goes.
    if (m_pConnection)
        m_pConnection->SetWaitHook({});
}

void CFtpVolraDoc::PresetAccount(const CFtpUrl& url)
{
    m_bPreset = true;
    m_strHost = url.strHost;
    m_strUserName = url.strUserName;
    m_strPassword = url.strPassword;
    m_bAskPassword = !url.bHasPassword && !url.strUserName.empty();
    m_nPort = url.nPort;
    m_strPresetPath = url.strPath;
}

std::unique_ptr<CFtpVolraDoc> CFtpVolraDoc::FromUrl(const std::string& strUrl, std::string& strError)
{
    CFtpUrl url;
    if (!url.Parse(strUrl, strError))
        return nullptr;
    auto pDoc = std::make_unique<CFtpVolraDoc>();
    pDoc->PresetAccount(url);
    return pDoc;
}

BOOL CFtpVolraDoc::ChooseAccount()
{
    if (m_bPreset)
        return !m_bAskPassword || AskPassword();
    CFtpAccountsDlg dlg(AfxGetMainWnd());
    if (dlg.DoModal() != IDOK)
        return FALSE;
    m_strHost = dlg.m_strHost;
    m_strUserName = dlg.m_strUserName;
    m_strPassword = dlg.m_strPassword;
    m_nPort = dlg.m_nPort;
    return TRUE;
}

BOOL CFtpVolraDoc::AskPassword()
{
    if (IsHeadless()) {
        ShowErrorBox("No password was given for " + m_strUserName + " on " + m_strHost
                     + " (write it as ftp://USER:PASSWORD@HOST).");
        return FALSE;
    }
    bool ok = false;
    const QString text =
        QInputDialog::getText(AfxGetMainWnd(), QStringLiteral("Volra"),
                              QStringLiteral("Password for %1 on %2:")
                                  .arg(QString::fromStdString(m_strUserName), QString::fromStdString(m_strHost)),
                              QLineEdit::Password, QString(), &ok);
    if (!ok)
        return FALSE;
    m_strPassword = text.toStdString();
    return TRUE;
}

BOOL CFtpVolraDoc::OnNewDocument()
{
    if (!CVolraDoc::OnNewDocument() || !ChooseAccount())
        return FALSE;
    // The login is waited for with the progress dialog up, as the walk after it is: Cancel
    // works, and closing the program only cancels.
    CWalkScope scope(*this);
    m_pRoot = m_entries.NewEntry();
    m_pCurrent = m_pRoot;
    InitRootEntry(m_pRoot, m_strRootPath);
    if (!m_pConnection || !CanEnterPresetRoot()) {
        const DWORD code = GetLastError();
        Disconnect();
        scope.End();  // the box comes alone, not over the progress dialog
        if (!m_dlgProgress.m_bCancelled) {
            SetLastError(code);
            ReportLastError();
        }
        return FALSE;
    }
    const BOOL bOk = Search(m_pRoot);
    if (bOk) {
        m_strLabel = m_strUserName + " on " + m_strHost;
        UpdateTitle();
        UpdateAllViews(nullptr, HINT_TREE_CHANGED);
        ShowUnreadableCount();
    }
    return bOk;
}

// A folder named in the address must exist: one error box, rather than an empty window.
BOOL CFtpVolraDoc::CanEnterPresetRoot()
{
    return m_strPresetPath.empty() || m_pConnection->SetCurrentDirectory(m_strPresetPath);
}

void CFtpVolraDoc::InitRootEntry(CEntry*, const std::string&)
{
    if (!Connect())
        return;
    if (!m_strPresetPath.empty())
        m_strRootPath = m_strPresetPath;
    else
        m_pConnection->GetCurrentDirectory(m_strRootPath);
    m_pRoot->InitAsRoot(m_strRootPath);
}

CEntry* CFtpVolraDoc::CreateEntry(CEntry* pParent, CFinder* pFinder)
{
    CEntry* entry = m_entries.NewEntry();
    entry->InitFromItem(pParent, FinderItem(*pFinder));
    const std::string& unique = static_cast<CFtpFileFind*>(pFinder)->GetUniqueId();
    if (entry->IsDirectory() && !unique.empty())
        m_uniqueIds.emplace(entry, unique);
    return entry;
}

CFinder* CFtpVolraDoc::CreateFinder()
{
    if (!Connect())
        return nullptr;
    return new CFtpFileFind(m_pConnection.get());
}

void CFtpVolraDoc::DeleteFinder(CFinder* pFinder)
{
    delete pFinder;
    m_uniqueIds.clear();
    Disconnect();
}

bool CFtpVolraDoc::IsOwnAncestor(const CEntry* pDirectory) const
{
    const auto self = m_uniqueIds.find(pDirectory);
    if (self == m_uniqueIds.end())
        return false;
    for (const CEntry* p = pDirectory->GetParent(); p != nullptr; p = p->GetParent()) {
        const auto it = m_uniqueIds.find(p);
        if (it != m_uniqueIds.end() && it->second == self->second)
            return true;
    }
    return false;
}

// A server that shows a directory as its own child, and gives no identity for it, lists
// the same again one level down: /sub lists "sub", and so does /sub/sub. pDirectory is such
// a repeat when its listing is exactly that of an ancestor (whose children are all in the
// tree by now: the walk reads parents first), and a name repeats as well: the ancestor's
// own, or pDirectory's own among what it lists. The names keep a real folder that merely
// holds a copy of its parent's files from being taken for one.
bool CFtpVolraDoc::RepeatsAncestor(const CEntry* pDirectory, const std::vector<CFtpItem>& items)
{
    std::size_t nListed = 0;
    bool bListsItself = false;
    for (const CFtpItem& item : items) {
        if (IsDots(item.name))
            continue;
        ++nListed;
        bListsItself = bListsItself || (item.directory && item.name == pDirectory->GetName());
    }
    std::vector<ItemKey> listed;  // sorted, made once a candidate turns up
    for (const CEntry* p = pDirectory->GetParent(); p != nullptr; p = p->GetParent()) {
        if ((!bListsItself && p->GetName() != pDirectory->GetName()) || p->GetChildren().size() != nListed)
            continue;
        if (listed.empty()) {
            for (const CFtpItem& item : items)
                if (!IsDots(item.name))
                    listed.push_back(KeyOf(item));
            std::sort(listed.begin(), listed.end());
        }
        std::vector<ItemKey> known;
        for (const CEntry* child : p->GetChildren())
            known.push_back(KeyOf(*child));
        std::sort(known.begin(), known.end());
        if (known == listed)
            return true;
    }
    return false;
}

BOOL CFtpVolraDoc::StartFind(CFinder* pFinder, CEntry* pDirectory)
{
    if (pDirectory->GetDepth() >= m_nMaxDepth) {
        SetLastError(ERROR_INTERNET_FOLDERS_TOO_DEEP);
        return FALSE;
    }
    if (IsOwnAncestor(pDirectory)) {
        SetLastError(ERROR_ACCESS_DENIED);  // kept empty and marked, as a refused directory
        return FALSE;
    }
    if (!m_pConnection->SetCurrentDirectory(pDirectory->GetPath())) {
        // The server's refusal, or a name no command can carry: never list another
        // directory in its place.
        const DWORD code = GetLastError();
        if (code == ERROR_INTERNET_EXTENDED_ERROR || code == ERROR_INTERNET_INVALID_URL)
            SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto* pFind = static_cast<CFtpFileFind*>(pFinder);
    if (!pFind->FindFile())
        return FALSE;
    if (RepeatsAncestor(pDirectory, pFind->GetItems())) {
        pFind->Close();
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// Logs in unless already logged in. Waits keep the windows painted and end when the
// progress dialog is cancelled.
BOOL CFtpVolraDoc::Connect()
{
    if (!m_pSession) {
        m_pSession = std::make_unique<CInternetSession>();
        m_pSession->SetTimeout(m_timeout);
        m_pSession->SetWaitHook([this] { return !KeepResponsive(); });
    }
    if (!m_pConnection)
        m_pConnection = m_pSession->GetFtpConnection(m_strHost, m_strUserName, m_strPassword,
                                                     static_cast<std::uint16_t>(m_nPort), FALSE);
    return m_pConnection ? TRUE : FALSE;
}

void CFtpVolraDoc::Disconnect()
{
    if (m_pConnection) {
        m_nLogins = m_pConnection->GetLoginCount();
        m_pConnection->Close();
    }
    m_pConnection.reset();
    if (m_pSession)
        m_pSession->Close();
    m_pSession.reset();
}
