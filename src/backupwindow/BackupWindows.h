#pragma once

#include "backup/Backup.h"
#include "program/Program.h"
#include "program/WindowPlacement.h"

#include <QWidget>

class QBoxLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace backupwindow {

// "Reservekopie terugzetten": the active site's backups, newest first, with their date, time,
// kind and record counts; "Terugzetten" restores the chosen one after a confirmation that names
// what it replaces. Not modal; every activation lists the backups again.
class HerstelFrm : public QWidget {
    Q_OBJECT
public:
    explicit HerstelFrm(program::Program& program, QWidget* parent = nullptr);
    void reload();
    void herstelcmd_Click();
    const QList<backup::BackupInfo>& backups() const { return m_backups; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString confirmation(const backup::BackupInfo& chosen) const;
    void report(const QString& text, bool problem);

    program::Program& m_program;
    program::WindowPlacement m_placement{m_program, settings::RestoreWindow};
    QTreeWidget* m_lijst;
    QPushButton* m_herstelcmd;
    QList<backup::BackupInfo> m_backups;
};

// "Logboek": the active site's change log, newest first; the filter box keeps the lines that
// hold its text in any column, letter case ignored. Not modal; every activation reads it again.
class LogboekFrm : public QWidget {
    Q_OBJECT
public:
    explicit LogboekFrm(program::Program& program, QWidget* parent = nullptr);
    void reload();
    void filtertxt_Change();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    program::Program& m_program;
    program::WindowPlacement m_placement{m_program, settings::LogWindow};
    QLineEdit* m_filtertxt;
    QTreeWidget* m_lijst;
    QString m_lastProblem;
};

// Makes a backup by hand of the active site, writes its log line and says where it is.
void makeHandBackup(program::Program& program, QWidget* parent);
// Brings the window to the front, or opens it.
HerstelFrm* openRestore(program::Program& program);
LogboekFrm* openLog(program::Program& program);
// The buttons "Reservekopie maken", "Reservekopie terugzetten" and "Logboek" in `layout`.
void addButtons(program::Program& program, QWidget* parent, QBoxLayout* layout);

} // namespace backupwindow
