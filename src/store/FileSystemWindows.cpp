/*
 * Carries out the file operations with Win32 calls. A failure goes through failed() or
 * failedNow(), which keep its code per thread until lastError() puts it in words. writeTemporary
 * fills a new file that no other program can open meanwhile; renameFile can then put it over the
 * target, trying again while another program holds that. Reading and making folders first ask
 * kindOf, which also turns away device names. JudgedLock keeps the handle it opened until its
 * destructor, and reading, age and removal all go through that handle.
 */
#include "FileSystem.h"

#include "FileFaults.h"
#include "RecordFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <QDateTime>

#include <aclapi.h>
#include <algorithm>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <thread>
#include <windows.h>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(store::FileSystemWindows)
};
} // namespace

namespace store::fs {

namespace {

constexpr DWORD Chunk = 64 * 1024;
// A file that a spreadsheet or a virus scanner holds open for a moment is tried again this long.
constexpr int RetryMs = 1000;
constexpr int RetryStepMs = 50;

// Set on failure and not reset by a later success, so it means something only right after a
// function here has failed.
thread_local DWORD lastCode = ERROR_SUCCESS;

// Returns false so that `call || failed(code)` stores the code and fails in one expression.
bool failed(DWORD code) {
    lastCode = code;
    return false;
}

// Has to follow the failing call directly; another call in between may replace the code.
bool failedNow() {
    return failed(GetLastError());
}

// A step the fault tests make fail fails as a full disk would.
bool stepOk() {
    return faults::step() || failed(ERROR_DISK_FULL);
}

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// "CON", "NUL", "COM1", "LPT1.txt": names that open a device in any folder.
bool deviceName(const QString& path) {
    static const QRegularExpression re(
        QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[0-9]|LPT[0-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // Only the last part of the path counts: "data/nul.txt" matches, "nulpunt.txt" does not, as
    // only a dot or the end may follow the name.
    return re.match(QFileInfo(path).fileName().trimmed()).hasMatch();
}

bool inUse(DWORD code) {
    // Access denied is in the list because replacing a file that another program has open can give
    // that code too.
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED;
}

bool readOnly(const QString& path) {
    const DWORD attributes = GetFileAttributesW(native(path).c_str());
    // A file that does not exist counts as writable, so a first save gets through.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool writeAll(HANDLE h, const QByteArray& content) {
    for (qint64 done = 0; done < content.size();) {
        const DWORD n = DWORD(std::min<qint64>(Chunk, content.size() - done));
        DWORD written = 0;
        if (!faults::step()) {
            (void)WriteFile(h, content.constData() + done, n / 2, &written, nullptr); // a disk that fills up
            return failed(ERROR_DISK_FULL);
        }
        if (!WriteFile(h, content.constData() + done, n, &written, nullptr))
            return failedNow();
        // Success with nothing written would otherwise keep the loop going for ever.
        if (written == 0)
            return failed(ERROR_DISK_FULL);
        done += written;
    }
    return true;
}

QString randomSuffix() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 6; ++i)
        s += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return s;
}

} // namespace

QString lastError() {
    switch (lastCode) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED:
        return Text::tr("het is in gebruik bij een ander programma (bijvoorbeeld een rekenblad of een "
                        "virusscanner) of u mag er niet in schrijven. Sluit dat programma en probeer het opnieuw");
    case ERROR_FILE_READ_ONLY:
        return Text::tr("het bestand is alleen-lezen");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Text::tr("de schijf is vol");
    case ERROR_FILE_NOT_FOUND:
        return Text::tr("het bestand bestaat niet");
    case ERROR_PATH_NOT_FOUND:
        return Text::tr("de map bestaat niet");
    default:
        break;
    }
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   lastCode, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString words = text ? QString::fromWCharArray(text).trimmed() : QString();
    LocalFree(text);
    if (words.endsWith(u'.'))
        words.chop(1);
    return words.isEmpty() ? Text::tr("Windows-fout %1").arg(lastCode) : words;
}

Kind kindOf(const QString& path) {
    // Asked before the disk, since such a name means the device in whatever folder it is given.
    if (deviceName(path))
        return Kind::Other;
    WIN32_FIND_DATAW found;
    // FindFirstFileW takes a name without a separator at its end.
    const HANDLE h = FindFirstFileW(native(QDir::cleanPath(path)).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // Absent means the file or a folder on its way is not there; other errors, such as a lack
        // of rights, leave it Unknown.
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? Kind::Missing : Kind::Unknown;
    }
    // `found` stays valid after this. Its dwReserved0 holds a reparse tag only when the reparse
    // attribute is set, so that is tested first.
    FindClose(h);
    // Symbolic links and junctions stand for another name; cloud files and the like are files.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(found.dwReserved0))
        return Kind::Link;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return Kind::Other;
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::Regular;
}

QString storedName(const QString& path) {
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(native(QDir::cleanPath(path)).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return QFileInfo(path).fileName();
    FindClose(h);
    // The name in the letters the folder holds: asked for KLANTEN.TXT this may give klanten.txt.
    return QString::fromWCharArray(found.cFileName);
}

bool removeFile(const QString& path) {
    return stepOk() && (DeleteFileW(native(path).c_str()) || failedNow());
}

bool renameFile(const QString& from, const QString& to) {
    if (!stepOk())
        return false;
    // Tested ahead of the loop: MoveFileExW would answer access denied, which inUse() takes for a
    // busy file and tries again for a second.
    if (readOnly(to))
        return failed(ERROR_FILE_READ_ONLY);
    // Tries at 0, 50, 100 and so on up to 1000 ms, so at most 21 tries with 20 sleeps between
    // them. Only the sleeps are added up, and all tries together are one step.
    for (int waited = 0;; waited += RetryStepMs) {
        if (MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD code = GetLastError();
        if (!inUse(code) || waited >= RetryMs)
            return failed(code);
        std::this_thread::sleep_for(std::chrono::milliseconds(RetryStepMs));
    }
}

// MOVEFILE_WRITE_THROUGH has made the rename last.
void syncFolder(const QString&) {}

bool syncDescriptor(int fd) {
    const auto h = HANDLE(_get_osfhandle(fd));
    return h != INVALID_HANDLE_VALUE && (FlushFileBuffers(h) || failedNow());
}

QString writeTemporary(const QString& path, const QByteArray& content, QString& why) {
    HANDLE h = INVALID_HANDLE_VALUE;
    QString temporary;
    // A name already taken draws a new suffix, up to 100 times; another error ends the loop at
    // once. Each try is a step.
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        if (!stepOk())
            break;
        temporary = temporaryPath(path);
        // temporaryPath() ends in six characters that mkostemp fills in on Linux; here
        // randomSuffix() does.
        temporary.chop(6);
        temporary += randomSuffix();
        // CREATE_NEW fails when the name exists, so no other file is overwritten; share mode 0
        // keeps other programs out until the handle is closed.
        h = CreateFileW(native(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE && (failedNow(), lastCode != ERROR_FILE_EXISTS))
            break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        why = lastError();
        return {};
    }
    // Flushed before the caller renames it, or a crash could leave the new name on content that
    // never reached the disk.
    bool ok = writeAll(h, content) && stepOk() && (FlushFileBuffers(h) || failedNow());
    LARGE_INTEGER size{};
    if (ok && (!GetFileSizeEx(h, &size) || size.QuadPart != content.size())) {
        ok = false;
        lastCode = ERROR_SUCCESS;
        why = Text::tr("het nieuwe bestand is onvolledig geschreven");
    } else if (!ok) {
        why = lastError();
    }
    // Opened without sharing, the file can be neither renamed nor deleted until this.
    CloseHandle(h);
    if (ok)
        return temporary;
    const DWORD kept = lastCode;
    (void)DeleteFileW(native(temporary).c_str());
    lastCode = kept;
    return {};
}

Status readRegularFile(const QString& path, QByteArray& content, bool missingIsEmpty, qint64 maxBytes) {
    content.clear();
    const auto refuse = [&](const QString& why) {
        return Status::fail(Text::tr("Het bestand %1 kan niet worden gelezen: %2").arg(fileLabel(path), why));
    };
    const Kind kind = kindOf(path);
    if (kind == Kind::Missing)
        return missingIsEmpty ? Status::ok() : refuse(Text::tr("het bestand bestaat niet"));
    if (kind == Kind::Link)
        return refuse(Text::tr("het is een symbolische koppeling; zet er het bestand zelf neer"));
    if (kind == Kind::Folder)
        return refuse(Text::tr("het is een map, geen bestand"));
    if (kind == Kind::Other)
        return refuse(Text::tr("het is geen gewoon bestand"));
    // Others may go on reading and writing it, as with a file opened on Linux.
    const HANDLE h =
        CreateFileW(native(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        failedNow();
        return refuse(lastError());
    }
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !GetFileSizeEx(h, &size)) {
        CloseHandle(h);
        return refuse(Text::tr("het is geen gewoon bestand"));
    }
    // A file cut to what fits would lose its tail at the next write; it is not read at all.
    if (size.QuadPart > maxBytes) {
        CloseHandle(h);
        return refuse(tooLarge(size.QuadPart, maxBytes));
    }
    // Bytes added after this are not read; a file that shrinks is refused, because ReadFile
    // reports its end as success with n = 0.
    const qint64 wanted = size.QuadPart;
    content.resize(wanted);
    qint64 got = 0;
    QString why;
    while (got < wanted && why.isEmpty()) {
        DWORD n = 0;
        if (!stepOk() ||
            !(ReadFile(h, content.data() + got, DWORD(std::min<qint64>(Chunk, wanted - got)), &n, nullptr) ||
              failedNow()))
            why = lastError();
        else if (n == 0)
            why = Text::tr("%1 van %2 bytes gelezen").arg(got).arg(wanted);
        else
            got += n;
    }
    CloseHandle(h);
    if (!why.isEmpty()) {
        content.clear();
        return refuse(why);
    }
    return Status::ok();
}

Status openForAppend(const QString& path, int& fd) {
    // _O_BINARY keeps line ends as given, where text mode would add a carriage return, and
    // _O_NOINHERIT keeps the descriptor from child processes. On success the caller has to close
    // it.
    fd = _wopen(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        // _doserrno is the Windows code behind errno; when it is 0, access denied stands in so
        // that lastError() has something to say.
        lastCode = _doserrno ? DWORD(_doserrno) : ERROR_ACCESS_DENIED;
        return Status::fail(
            Text::tr("Het bestand %1 kan niet worden geschreven: %2").arg(fileLabel(path), lastError()));
    }
    if (GetFileType(HANDLE(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        _close(fd);
        fd = -1;
        return Status::fail(
            Text::tr("Het bestand %1 kan niet worden geschreven: het is geen gewoon bestand").arg(fileLabel(path)));
    }
    return Status::ok();
}

// Who may write in a folder is its access list's business: nothing to pass on.
SharedFolder sharedFolder(const QString&) {
    return {};
}

Status makeFolder(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    const auto refuse = [&](const QString& why) {
        return Status::fail(
            Text::tr("De map %1 kan niet worden gemaakt: %2").arg(fileLabel(QDir::toNativeSeparators(clean)), why));
    };
    const Kind kind = kindOf(clean);
    if (kind == Kind::Link)
        return refuse(Text::tr("er staat een symbolische koppeling"));
    if (kind == Kind::Folder)
        return Status::ok();
    if (kind != Kind::Missing && kind != Kind::Unknown)
        return refuse(Text::tr("er staat een bestand"));
    // Makes only the last part of the path; null lets it inherit the access list of its parent.
    if (!CreateDirectoryW(native(clean).c_str(), nullptr)) {
        failedNow();
        return refuse(lastError());
    }
    return Status::ok();
}

// QLockFile's writer keeps its lock open, sharing it for reading only: an open that also asks to
// delete it fails while the writer runs.
JudgedLock::JudgedLock(const QString& path) : m_path(path) {
    // The DELETE right is also what removeIfStillNamed needs. The reparse flag opens a link itself
    // and not its target.
    const HANDLE h =
        CreateFileW(native(path).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        m_state = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND      ? State::Missing
                  : code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ? State::Held
                                                                                    : State::Unopened;
        return;
    }
    m_handle = qintptr(h);
    m_state = State::Judged;
}

JudgedLock::~JudgedLock() {
    if (m_handle != -1)
        CloseHandle(HANDLE(m_handle));
}

QByteArray JudgedLock::content() const {
    QByteArray text(4096, '\0');
    DWORD n = 0;
    // A zeroed OVERLAPPED makes ReadFile start at offset 0 each time, so content() can be called
    // again.
    OVERLAPPED at{};
    if (!ReadFile(HANDLE(m_handle), text.data(), DWORD(text.size()), &n, &at))
        n = 0;
    text.truncate(int(n));
    return text;
}

qint64 JudgedLock::ageSeconds() const {
    FILETIME written{};
    if (!GetFileTime(HANDLE(m_handle), nullptr, nullptr, &written))
        return -1;
    // 100 ns steps since 1601.
    const qint64 ticks = (qint64(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    // The constant is the number of seconds from 1601 to 1970: 116444736000000000 ticks give
    // 11644473600 - 11644473600 = 0, the start of 1970.
    const qint64 secs = ticks / 10000000 - 11644473600LL;
    return QDateTime::currentSecsSinceEpoch() - secs;
}

// Deleted through the handle that was judged: it is the file judged, whatever the name holds.
bool JudgedLock::removeIfStillNamed(bool& noRights) const {
    FILE_DISPOSITION_INFO gone{TRUE};
    // This marks the file; it goes when the last handle to it closes, so not before this object is
    // destroyed.
    if (SetFileInformationByHandle(HANDLE(m_handle), FileDispositionInfo, &gone, sizeof gone))
        return true;
    noRights = GetLastError() == ERROR_ACCESS_DENIED;
    return false;
}

bool torvaneRuns(qint64 pid) {
    if (pid <= 0)
        return false;
    const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!h)
        return GetLastError() == ERROR_ACCESS_DENIED; // it runs, as another user
    DWORD code = 0;
    // An ended process can still be opened while someone keeps a handle to it, so its exit code is
    // checked too.
    bool runs = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    wchar_t image[MAX_PATH];
    DWORD size = MAX_PATH;
    // When the program's path cannot be had, `runs` stays true: in doubt the process counts as
    // Torvane.
    if (runs && QueryFullProcessImageNameW(h, 0, image, &size))
        runs = QFileInfo(QString::fromWCharArray(image, int(size)))
                   .fileName()
                   .startsWith(QStringLiteral("torvane"), Qt::CaseInsensitive);
    CloseHandle(h);
    return runs;
}

QString ownerName(const QString& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    QString name = QStringLiteral("onbekend");
    if (GetNamedSecurityInfoW(native(path).c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                              nullptr, nullptr, &descriptor) == ERROR_SUCCESS) {
        wchar_t user[256], domain[256];
        DWORD userSize = 256, domainSize = 256;
        SID_NAME_USE use;
        // An owner without an account, such as a deleted user, stays "onbekend".
        if (LookupAccountSidW(nullptr, owner, user, &userSize, domain, &domainSize, &use))
            name = QString::fromWCharArray(user);
        // `owner` points into this block, so it is freed only after the lookup.
        LocalFree(descriptor);
    }
    return name;
}

// Windows tells by the error of the write itself.
bool mayWriteIn(const QString&) {
    return true;
}

} // namespace store::fs
