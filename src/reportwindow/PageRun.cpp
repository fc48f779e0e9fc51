/*
 * Draws pages on a worker thread while the calling thread keeps a local event loop running and
 * polls the count into a progress dialog. The worker writes the page numbers and reads the cancel
 * flag, and the window does the reverse, all through the atomics in Progress. The call holds its
 * caller until the thread has ended, so a callback may use the caller's locals by reference.
 */
#include "PageRun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(reportwindow::PageRun)
};
} // namespace

namespace reportwindow {

namespace {

// What the worker and the window share: the page being drawn, and the user's cancel.
struct Progress {
    std::atomic<int> page{0}, pages{0};
    std::atomic<bool> cancelled{false};
};

constexpr int TickMs = 50;

} // namespace

bool drawPagesInBackground(QWidget* parent, const QString& caption,
                           const std::function<void(const reports::PageCheck&)>& draw) {
    const auto progress = std::make_shared<Progress>();
    QProgressDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("bladzijden"));
    dialog.setWindowTitle(caption);
    dialog.setCancelButtonText(Text::tr("Annuleren"));
    dialog.setLabelText(Text::tr("Bladzijden tellen…"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setRange(0, 0);
    // The dialog hides itself at once; the worker stops before its next page.
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { progress->cancelled = true; });

    std::unique_ptr<QThread> worker(QThread::create([progress, &draw] {
        draw([progress](int page, int pages) {
            progress->pages = pages;
            progress->page = page;
            return !progress->cancelled;
        });
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    tick.setInterval(TickMs);
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        const int pages = progress->pages, page = progress->page;
        // Until the first page check the total is 0, and the dialog keeps its busy range 0 to 0
        // with the counting text.
        if (pages <= 0 || progress->cancelled)
            return;
        dialog.setRange(0, pages);
        dialog.setValue(std::min(page, pages));
        dialog.setLabelText(Text::tr("Bladzijde %1 van %2").arg(page).arg(pages));
    });
    worker->start();
    dialog.show();
    tick.start();
    if (!worker->isFinished())
        loop.exec();
    // The finished signal comes just before the thread really ends, and destroying a QThread that
    // still runs aborts the program, so it is joined first.
    worker->wait();
    return !progress->cancelled;
}

} // namespace reportwindow
