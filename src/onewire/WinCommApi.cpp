/*
 * Carries serial port operations to the Win32 communications API. The handle that open returns is
 * what later calls on that port take, until close ends it. Settings travel as a CommState,
 * converted to and from the driver's DCB on the way. Failures come back as a null handle, false or
 * -1, and the object keeps no state between calls.
 */
#include "WinCommApi.h"

#include <QCoreApplication>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(onewire::WinCommApi)
};
} // namespace

namespace onewire {

// Overwrites only the fields that CommState has; the others stay as the caller filled them.
void toDcb(const CommState& s, DCB& dcb) {
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = s.baudRate;
    dcb.ByteSize = s.byteSize;
    dcb.Parity = s.parity;
    dcb.StopBits = s.stopBits;
    dcb.fBinary = s.binary;
    dcb.fParity = s.parityCheck;
    dcb.fErrorChar = s.errorReplace;
    dcb.fOutX = s.outX;
    dcb.fInX = s.inX;
    dcb.fNull = s.discardNulls;
    dcb.fAbortOnError = s.abortOnError;
    dcb.fOutxCtsFlow = s.ctsFlow;
    dcb.fOutxDsrFlow = s.dsrFlow;
    dcb.fDsrSensitivity = s.dsrSensitivity;
    dcb.fDtrControl = s.dtrOn ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fRtsControl = s.rtsOn ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
}

CommState fromDcb(const DCB& dcb) {
    CommState s;
    s.baudRate = dcb.BaudRate;
    s.byteSize = dcb.ByteSize;
    s.parity = CommState::Parity(dcb.Parity);
    s.stopBits = CommState::StopBits(dcb.StopBits);
    s.binary = dcb.fBinary;
    s.parityCheck = dcb.fParity;
    s.errorReplace = dcb.fErrorChar;
    s.outX = dcb.fOutX;
    s.inX = dcb.fInX;
    s.discardNulls = dcb.fNull;
    s.abortOnError = dcb.fAbortOnError;
    s.ctsFlow = dcb.fOutxCtsFlow;
    s.dsrFlow = dcb.fOutxDsrFlow;
    s.dsrSensitivity = dcb.fDsrSensitivity;
    // Only plain ENABLE counts as on: a line in handshake mode reads as off, and writing that
    // state back disables it.
    s.dtrOn = dcb.fDtrControl == DTR_CONTROL_ENABLE;
    s.rtsOn = dcb.fRtsControl == RTS_CONTROL_ENABLE;
    return s;
}

namespace {

HANDLE handle(CommApi::Handle h) {
    return HANDLE(h);
}

class WinCommApi : public CommApi {
public:
    Handle open(const QString& device, OpenError& error, QString& detail) override {
        // Share mode 0 keeps the port exclusive while it is open. Without the overlapped flag,
        // reads and writes block until they finish or the timeouts set by setTimeouts end them.
        const HANDLE h = CreateFileW(device.toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            error = OpenError::None;
            return Handle(h);
        }
        const DWORD code = GetLastError();
        // Windows reports a port that is already open as access denied, so that counts as Busy
        // too.
        error = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND     ? OpenError::NotFound
                : code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ? OpenError::Busy
                                                                                 : OpenError::Other;
        detail = Text::tr("Windows-fout %1").arg(code);
        return nullptr;
    }
    void close(Handle h) override { CloseHandle(handle(h)); }
    bool getState(Handle h, CommState& state) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!GetCommState(handle(h), &dcb))
            return false;
        state = fromDcb(dcb);
        return true;
    }
    bool setState(Handle h, const CommState& state) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        // Starts from the settings in force, so that what CommState lacks, such as the XON and
        // XOFF characters, keeps its value; when they cannot be read, nothing is written.
        if (!GetCommState(handle(h), &dcb))
            return false;
        toDcb(state, dcb);
        return SetCommState(handle(h), &dcb);
    }
    bool setTimeouts(Handle h, const CommTimeouts& t) override {
        COMMTIMEOUTS c{t.readInterval, t.readMultiplier, t.readConstant, t.writeMultiplier, t.writeConstant};
        return SetCommTimeouts(handle(h), &c);
    }
    bool purge(Handle h, bool input, bool output) override {
        return PurgeComm(handle(h),
                         (input ? PURGE_RXCLEAR | PURGE_RXABORT : 0) | (output ? PURGE_TXCLEAR | PURGE_TXABORT : 0));
    }
    bool queues(Handle h, quint32& in, quint32& out) override {
        DWORD errors = 0;
        COMSTAT stat{};
        // This call fills in the queue counts, but also clears the port's error state; the error
        // flags it returns are dropped.
        if (!ClearCommError(handle(h), &errors, &stat))
            return false;
        in = stat.cbInQue;
        out = stat.cbOutQue;
        return true;
    }
    qint64 read(Handle h, char* data, qint64 max) override {
        DWORD n = 0;
        // A read that times out still succeeds, with n at 0: 0 means nothing arrived, -1 a
        // failure.
        return ReadFile(handle(h), data, DWORD(max), &n, nullptr) ? qint64(n) : -1;
    }
    qint64 write(Handle h, const char* data, qint64 size) override {
        DWORD n = 0;
        return WriteFile(handle(h), data, DWORD(size), &n, nullptr) ? qint64(n) : -1;
    }
    // Waits for the output to go out, where purge throws it away.
    bool flush(Handle h) override { return FlushFileBuffers(handle(h)); }
    QStringList ports() override {
        // The serial ports the drivers have announced: a value per port ("\\Device\\Serial0"), its
        // data the name. QSettings cannot read these: it takes the backslashes for key levels.
        QStringList names;
        HKEY key = nullptr;
        // When the key cannot be opened, the list is simply empty.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return names;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256], data[256];
            // The call overwrites both sizes, so they are set anew for each value: nameSize in
            // characters, dataSize in bytes.
            DWORD nameSize = 256, dataSize = sizeof data, type = 0;
            // The end of the values stops the loop, and so does any other failure, such as a value
            // too large for the buffers.
            if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) !=
                ERROR_SUCCESS)
                break;
            // The size may include the closing null: "COM3" stored with it is 10 bytes, 5
            // characters, and the cut at the first null leaves "COM3".
            if (type == REG_SZ)
                names << QString::fromWCharArray(data, int(dataSize / sizeof(wchar_t))).section(QChar(0), 0, 0);
        }
        RegCloseKey(key);
        return names;
    }
};

} // namespace

CommApi& systemCommApi() {
    static WinCommApi api;
    return api;
}

} // namespace onewire
