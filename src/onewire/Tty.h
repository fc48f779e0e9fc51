#pragma once

// What the terminal driver tells and offers beyond QSerialPort (Linux; elsewhere nothing).
namespace onewire::tty {

int bitRate(int fd);               // the output rate in force, 0 when unknown
bool setBitRate(int fd, int rate); // any rate, through the driver's own rate field
void askLowLatency(int fd);        // failure is fine: not every driver has it
int outputQueue(int fd);           // characters handed to the driver and not yet sent
void drain(int fd);                // until the driver has sent everything handed to it (tcdrain)
int settingsCalls();               // terminal settings written by setBitRate since start

} // namespace onewire::tty
