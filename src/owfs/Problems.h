#pragma once

#include <QString>
#include <functional>

namespace owfs {

// Where the diagnosis looks at the machine; tests point it at folders of their own.
struct Places {
    QString sys = QStringLiteral("/sys");
    QString dev = QStringLiteral("/dev");
    std::function<bool(const QString& path)> mayReadWrite; // this user's rights; by default asked of the system
};

// OWFS tells no more than that it could not start. These look at what the device arguments
// name and say in Dutch what is wrong and what to do about it.
QString initProblem(const QString& arguments, const Places& places = {});
QString lostProblem(const QString& arguments); // the adapter stopped answering
QString missingPlugin();
QString noArguments();
QString engineInUse();

} // namespace owfs
