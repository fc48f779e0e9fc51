/*
 * Builds a small about box of fixed size: a white dialog with three grey labels placed by hand.
 * The constructor does all the layout through one local helper, and the version text comes from
 * releaseText(). Afterwards only window state changes are handled.
 */
#include "AboutWindow.h"

#include "ui/Grid.h"
#include "ui/OwnedDialog.h"

#include <QEvent>
#include <QLabel>

namespace app {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutfrm"));
    setWindowTitle(tr("About"));
    ui::useDesignFont(this);
    ui::withoutMinimise(*this);
    setFixedSize(ui::toPixels(3075), ui::toPixels(1305));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    // A child widget paints its palette's Window colour only with autoFillBackground on, so the
    // helper below sets both for each label.
    setPalette(white);
    setAutoFillBackground(true);

    const auto label = [this](const char* name, const QString& text, int l, int t, int w, int h) {
        auto* lbl = new QLabel(text, this);
        lbl->setObjectName(QString::fromLatin1(name));
        QPalette grey = lbl->palette();
        grey.setColor(QPalette::Window, QColor(192, 192, 192));
        lbl->setPalette(grey);
        lbl->setAutoFillBackground(true);
        ui::setGeometryTwips(lbl, l, t, w, h);
        return lbl;
    };
    label1 = label("label1", releaseText(TORVANE_VERSION_MAJOR, TORVANE_VERSION_MINOR), 1800, 960, 1215, 255);
    Label2 = label("Label2", tr("Programmer:\nhet Torvane-team"), 240, 120, 2595, 495);
    Label3 = label("Label3", tr("Date: 1-06-2005"), 240, 960, 1455, 255);
}

void AboutWindow::changeEvent(QEvent* event) {
    // QDialog handles the change first; the minimise check then sees the event too.
    QDialog::changeEvent(event);
    ui::comeBackWhenMinimised(*this, event);
}

QString AboutWindow::releaseText(int major, int minor) {
    return tr("Release %1.%2").arg(major).arg(minor);
}

} // namespace app
