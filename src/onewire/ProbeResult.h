#pragma once

#include <QString>

namespace onewire {

// What one probe poll step found.
struct ProbeResult {
    enum class Outcome {
        Nothing,      // no answer yet: nothing changes
        NotConnected, // the port is not open
        Gone,         // the port failed under the program (a pulled adapter); reopened when it is back
        NoKey,        // the reset came back untouched: no key on the adapter
        Key,          // a ROM code was read
        Silent,       // the reset the step before sent has no echo: the adapter does not answer
        HeldLow,      // the reset's echo is all 0s: something holds the line low
        OtherEcho,    // the reset's echo is neither untouched nor a presence
        Unreadable,   // a presence, but the ROM code's CRC is wrong (bad contact or two keys)
        TwoKeys,      // two ROM codes answer at once
    };
    Outcome outcome = Outcome::Nothing;
    QString serial;     // with Key: the serial number, 12 hexadecimal digits (RomCode)
    QString typeText;   // with Key: the family's type text
    QString familyText; // with Key: the family code in hexadecimal without a leading zero ("6")

    bool found() const { return outcome == Outcome::Key; }
};

} // namespace onewire
