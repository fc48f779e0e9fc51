#include "DesktopTests.h"

#include <QtTest>

class TestSimulate : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

int runTestSimulate(int argc, char** argv) {
    TestSimulate t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestSimulate.moc"
