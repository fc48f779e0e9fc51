#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace program {
class Program;
}

namespace programming {

// "Sleutel controleren": the memory read from key `serial` checked against the site's data now,
// told in a message box; nothing is written.
void reportKeyCheck(program::Program& program, QWidget* parent, const QString& serial, bool readOk,
                    const QByteArray& memory, const QString& why);

} // namespace programming
