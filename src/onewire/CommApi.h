#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace onewire {

// The line settings of a Windows communications port, field for field those of its DCB that the
// channel sets. Plain values, so that the channel and a fake of the API build on any system.
struct CommState {
    quint32 baudRate = 0;
    quint8 byteSize = 8;
    enum Parity : quint8 { NoParity = 0, OddParity, EvenParity, MarkParity, SpaceParity } parity = NoParity;
    enum StopBits : quint8 { OneStopBit = 0, One5StopBits, TwoStopBits } stopBits = OneStopBit;
    bool binary = true;
    bool parityCheck = false;     // fParity
    bool errorReplace = false;    // fErrorChar
    bool outX = false, inX = false; // XON/XOFF, which would eat 0x11 and 0x13
    bool discardNulls = false;    // fNull, which would drop the echoes of 0x00
    bool abortOnError = false;
    bool ctsFlow = false, dsrFlow = false, dsrSensitivity = false;
    bool dtrOn = true, rtsOn = true; // DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE: a passive adapter's power
};

// COMMTIMEOUTS, in milliseconds; MaxWait is MAXDWORD.
struct CommTimeouts {
    static constexpr quint32 MaxWait = 0xFFFFFFFFu;
    quint32 readInterval = 0, readMultiplier = 0, readConstant = 0, writeMultiplier = 0, writeConstant = 0;
};

// The calls the Windows channel makes: CreateFileW, GetCommState/SetCommState, SetCommTimeouts,
// PurgeComm, ClearCommError, ReadFile/WriteFile, FlushFileBuffers, CloseHandle. The real one
// (WinCommApi) exists on Windows only; tests give a fake.
class CommApi {
public:
    using Handle = void*;
    enum class OpenError { None, NotFound, Busy, Other };

    virtual ~CommApi() = default;
    // Opens `device` ("\\.\COM3") for reading and writing, not shared; null on failure.
    virtual Handle open(const QString& device, OpenError& error, QString& detail) = 0;
    virtual void close(Handle h) = 0;
    virtual bool getState(Handle h, CommState& state) = 0;
    virtual bool setState(Handle h, const CommState& state) = 0;
    virtual bool setTimeouts(Handle h, const CommTimeouts& timeouts) = 0;
    virtual bool purge(Handle h, bool input, bool output) = 0;
    // The counts ClearCommError gives, which also clears an error state of the port.
    virtual bool queues(Handle h, quint32& in, quint32& out) = 0;
    virtual qint64 read(Handle h, char* data, qint64 max) = 0; // as the timeouts allow; -1 on failure
    virtual qint64 write(Handle h, const char* data, qint64 size) = 0;
    virtual bool flush(Handle h) = 0; // until the driver has sent everything
    // The COM ports the system knows ("COM1", "COM7", ...).
    virtual QStringList ports() = 0;
};

#ifdef Q_OS_WIN
// The system's own.
CommApi& systemCommApi();
#endif

} // namespace onewire
