#pragma once

#include "changelog/Logboek.h"

#include <QRegularExpression>
#include <QtTest>

namespace testsupport {

// The site's log holds exactly one line, just written by this user, with these `handeling` and
// `onderwerp` and details matching the pattern `details`. Check QTest::currentTestFailed() after.
inline void verifyOnlyLogLine(const QString& dataDir, const QString& handeling, const QString& onderwerp,
                              const QString& details) {
    QList<changelog::LogEntry> log;
    QVERIFY(changelog::readLog(dataDir, log).isOk());
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].handeling, handeling);
    QCOMPARE(log[0].onderwerp, onderwerp);
    QVERIFY2(QRegularExpression(details).match(log[0].details).hasMatch(), qPrintable(log[0].details));
    QCOMPARE(log[0].gebruiker, changelog::loginName());
    QVERIFY(qAbs(log[0].time().secsTo(QDateTime::currentDateTime())) < 120);
}

} // namespace testsupport
