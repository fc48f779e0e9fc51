#pragma once

#include <QString>

namespace store {

// Outcome of a file or folder operation: success, or a Dutch message a window can show.
class [[nodiscard]] Status {
public:
    static Status ok() { return Status(); }
    static Status fail(const QString& message) { return Status(message); }

    bool isOk() const { return m_message.isEmpty(); }
    explicit operator bool() const { return isOk(); }
    const QString& message() const { return m_message; }

private:
    Status() = default;
    explicit Status(const QString& message)
        : m_message(message.isEmpty() ? QStringLiteral("Onbekende fout") : message) {}
    QString m_message;
};

} // namespace store
