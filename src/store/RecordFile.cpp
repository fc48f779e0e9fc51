#include "RecordFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace store {

QString fileLabel(const QString& path) { return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path)); }

RecordFile::RecordFile(const QString& path, int recordLength) : m_file(path), m_length(recordLength) {}

Status RecordFile::open() {
    if (m_file.isOpen())
        return Status::ok();
    if (!m_file.open(QIODevice::ReadWrite))
        return Status::fail(QStringLiteral("Het bestand %1 kan niet worden geopend: %2")
                                .arg(fileLabel(path()), m_file.errorString()));
    return Status::ok();
}

void RecordFile::close() {
    if (m_file.isOpen())
        m_file.close();
}

int RecordFile::count() const { return int(m_file.size() / m_length); }

int RecordFile::count(const QString& path, int recordLength) { return int(QFileInfo(path).size() / recordLength); }

Status RecordFile::read(int n, Record& record) {
    record.clear();
    if (n < 1)
        return Status::fail(QStringLiteral("Ongeldig recordnummer %1 in %2").arg(n).arg(fileLabel(path())));
    if (n > count())
        return Status::ok();
    if (!m_file.seek(qint64(n - 1) * m_length))
        return Status::fail(QStringLiteral("Record %1 van %2 kan niet worden gelezen").arg(n).arg(fileLabel(path())));
    const QByteArray data = m_file.read(m_length);
    if (data.size() != m_length)
        return Status::fail(QStringLiteral("Record %1 van %2 kan niet worden gelezen: %3")
                                .arg(n)
                                .arg(fileLabel(path()), m_file.errorString()));
    record.setBytes(data);
    return Status::ok();
}

Status RecordFile::write(int n, const Record& record) {
    if (n < 1)
        return Status::fail(QStringLiteral("Ongeldig recordnummer %1 in %2").arg(n).arg(fileLabel(path())));
    const qint64 oldSize = m_file.size();
    const qint64 start = qint64(n - 1) * m_length;
    // A gap up to the new record is made of zero records.
    bool ok = (start <= oldSize || m_file.resize(start)) && m_file.seek(start) &&
              m_file.write(record.bytes().left(m_length)) == m_length && m_file.flush();
    if (!ok) {
        const QString why = m_file.errorString();
        if (m_file.size() > oldSize)
            (void)m_file.resize(oldSize);
        return Status::fail(QStringLiteral("Record %1 van %2 kan niet worden geschreven: %3")
                                .arg(n)
                                .arg(fileLabel(path()), why));
    }
    return Status::ok();
}

Status RecordFile::replaceFile(const QString& path, const QByteArray& content) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        return Status::fail(
            QStringLiteral("Het bestand %1 kan niet worden herschreven: %2").arg(fileLabel(path), out.errorString()));
    return Status::ok();
}

Status RecordFile::deleteRecord(const QString& path, int recordLength, int k) {
    const QString tmp = QFileInfo(path).absolutePath() + QStringLiteral("/tmp.bst");
    if (QFile::exists(tmp) && !QFile::remove(tmp))
        return Status::fail(QStringLiteral("Het bestand %1 kan niet worden vervangen").arg(fileLabel(tmp)));
    if (!QFile::copy(path, tmp))
        return Status::fail(QStringLiteral("Het bestand %1 kan niet worden gekopieerd naar %2")
                                .arg(fileLabel(path), fileLabel(tmp)));
    QFile copy(tmp);
    if (!copy.open(QIODevice::ReadOnly))
        return Status::fail(QStringLiteral("Het bestand %1 kan niet worden gelezen").arg(fileLabel(tmp)));
    const QByteArray old = copy.readAll();
    const int n = int(old.size() / recordLength);
    QByteArray content;
    content.reserve(qsizetype(std::max(0, n - 1)) * recordLength);
    for (int i = 1; i <= n; ++i)
        if (i != k)
            content.append(old.mid(qsizetype(i - 1) * recordLength, recordLength));
    return replaceFile(path, content);
}

Status RecordFile::rewriteRecords(const QString& path, int recordLength, const std::function<void(Record&)>& change) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return Status::fail(
            QStringLiteral("Het bestand %1 kan niet worden gelezen: %2").arg(fileLabel(path), in.errorString()));
    const QByteArray old = in.readAll();
    in.close();
    QByteArray content = old;
    Record record(recordLength);
    const int n = int(old.size() / recordLength);
    for (int i = 0; i < n; ++i) {
        record.setBytes(old.mid(qsizetype(i) * recordLength, recordLength));
        change(record);
        content.replace(qsizetype(i) * recordLength, recordLength, record.bytes());
    }
    return replaceFile(path, content);
}

} // namespace store
