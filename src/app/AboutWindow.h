#pragma once

#include <QDialog>

class QLabel;

namespace app {

// The about box `aboutfrm`: the release number of this build, a credit line and a date.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QLabel* label1;
    QLabel* Label2;
    QLabel* Label3;

    // "Release " and the build's major and minor version, e.g. "Release 4.1".
    static QString releaseText(int major, int minor);

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace app
