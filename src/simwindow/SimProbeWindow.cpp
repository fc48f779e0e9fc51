/*
 * A window for handling simulated keys: it lists them, puts one at a time on the simulated probe
 * and shows the contents of a memory key. The key ids, their names and the list rows run in
 * parallel, so a row number fits all three. The bus holds the real state, and refresh() copies it
 * to the screen after each action and on a timer, because a transfer elsewhere can change it too.
 * Memory is left unread while the link is busy.
 */
#include "SimProbeWindow.h"

#include "demo/VirtualKeys.h"
#include "image/ImageDecode.h"
#include "onewire/Crc8.h"
#include "programming/Modal.h"
#include "sim/SimChannel.h"

#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace simwindow {
namespace {

constexpr int WatchIntervalMs = 200;

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

quint64 serialOf(const QByteArray& rom) {
    quint64 serial = 0;
    // The serial number sits in bytes 1 to 6 with the lowest byte first, so it is read from the
    // back: 34 12 00 00 00 00 gives 0x1234. Byte 0, the family, stays out of it.
    for (int i = 6; i >= 1; --i)
        serial = serial << 8 | quint8(rom[i]);
    return serial;
}

} // namespace

SimProbeWindow::SimProbeWindow(sim::SimulatedLink& sim, QWidget* parent)
    : QWidget(parent, Qt::Window), m_sim(sim), m_watch(new QTimer(this)) {
    setObjectName(QStringLiteral("simfrm"));
    setWindowTitle(tr("Gesimuleerde Probe"));

    sleutellst = new QListWidget(this);
    sleutellst->setObjectName(QStringLiteral("sleutellst"));
    aanbiedcmd = button(tr("Aanbieden"), "aanbiedcmd", this);
    wegneemcmd = button(tr("Wegnemen"), "wegneemcmd", this);
    nieuwcmd = button(tr("Nieuwe sleutel"), "nieuwcmd", this);
    probelbl = new QLabel(this);
    probelbl->setObjectName(QStringLiteral("probelbl"));
    geheugenlbl = new QLabel(this);
    geheugenlbl->setObjectName(QStringLiteral("geheugenlbl"));
    geheugentxt = new QPlainTextEdit(this);
    geheugentxt->setObjectName(QStringLiteral("geheugentxt"));
    geheugentxt->setReadOnly(true);
    geheugentxt->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(aanbiedcmd);
    buttons->addWidget(wegneemcmd);
    buttons->addStretch();
    buttons->addWidget(nieuwcmd);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Sleutels (dubbelklik: aanbieden)"), this));
    layout->addWidget(sleutellst, 2);
    layout->addLayout(buttons);
    layout->addWidget(probelbl);
    layout->addWidget(geheugenlbl);
    layout->addWidget(geheugentxt, 3);
    resize(460, 520);

    // Must follow the widgets above: addKey() refreshes, which writes to the list, both labels and
    // the memory text.
    for (const demo::VirtualKey& k : demo::standardKeys())
        addKey(k.name, k.family, k.serial);
    sleutellst->setCurrentRow(0);

    connect(aanbiedcmd, &QPushButton::clicked, this, [this] { present(keyAt(sleutellst->currentRow())); });
    connect(sleutellst, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { present(keyAt(sleutellst->row(item))); });
    connect(wegneemcmd, &QPushButton::clicked, this, &SimProbeWindow::takeAway);
    connect(nieuwcmd, &QPushButton::clicked, this, [this] { sleutellst->setCurrentRow(rowOf(addNewKey())); });
    // A transfer runs inside the programming window; the memory is shown once it is over.
    connect(m_watch, &QTimer::timeout, this, &SimProbeWindow::refresh);
    m_watch->start(WatchIntervalMs);
    refresh();
}

// Adds to m_keys, m_names and the list together, as their positions must stay equal. The item
// starts empty, and refresh() gives it its text.
int SimProbeWindow::addKey(const QString& name, quint8 family, quint64 serial) {
    sim::Bus& bus = m_sim.bus();
    const bool memory = family == 0x04 || family == 0x06;
    const int key = memory ? bus.addMemoryKey(family, serial, false) : bus.addRomKey(family, serial, false);
    m_keys << key;
    m_names << name;
    sleutellst->addItem(QString());
    // The first memory key added is the one shown until another memory key is presented.
    if (memory && m_memoryKey < 0)
        m_memoryKey = key;
    refresh();
    return key;
}

int SimProbeWindow::addNewKey() {
    const sim::Bus& bus = m_sim.bus();
    quint64 serial = 0;
    bool taken = true;
    while (taken) {
        // Draws 48 bits, the size of the serial number, until the result is not 0 and no key of
        // family 0x01 has it. The same serial in another family is allowed, since the family byte
        // keeps the two apart.
        serial = QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFULL;
        taken = serial == 0;
        for (const int key : m_keys)
            taken = taken || (bus.rom(key).at(0) == 0x01 && serialOf(bus.rom(key)) == serial);
    }
    return addKey(tr("Nieuwe sleutel %1").arg(++m_newKeys), 0x01, serial);
}

void SimProbeWindow::present(int key) {
    // Also catches a request without a selected row: a key that is not in the list changes
    // nothing.
    if (rowOf(key) < 0)
        return;
    sim::Bus& bus = m_sim.bus();
    // The others come off before this one goes on, so this window never leaves two of its keys on
    // the probe together.
    for (const int other : m_keys)
        if (other != key)
            bus.takeOff(other);
    bus.putOn(key);
    // Presenting a key without memory leaves the last memory key on show.
    if (bus.isMemoryKey(key))
        m_memoryKey = key;
    refresh();
}

void SimProbeWindow::takeAway() {
    for (const int key : m_keys)
        m_sim.bus().takeOff(key);
    refresh();
}

QString SimProbeWindow::itemText(int row) const {
    const sim::Bus& bus = m_sim.bus();
    const int key = m_keys[row];
    const QByteArray rom = bus.rom(key);
    const quint64 serial = serialOf(rom);
    QString text = QStringLiteral("%1%2 - %3 %4")
                       .arg(bus.isOn(key) ? QStringLiteral("\u25CF ") : QStringLiteral("   "), m_names[row],
                            onewire::FamilyNames(quint8(rom[0])), demo::romCode(serial));
    if (!bus.isMemoryKey(key))
        text += tr(" (sleutelcode %1)").arg(demo::keyCode(serial));
    return text;
}

void SimProbeWindow::refresh() {
    QStringList on;
    for (int row = 0; row < m_keys.size(); ++row) {
        QListWidgetItem* item = sleutellst->item(row);
        const QString text = itemText(row);
        // Runs five times a second; setting only changed texts keeps the list from being redrawn
        // each time.
        if (item->text() != text)
            item->setText(text);
        if (m_sim.bus().isOn(m_keys[row]))
            on << m_names[row];
    }
    // During a transfer the old contents stay on screen; the first tick after it shows the result.
    probelbl->setText(tr("Op de Probe: %1").arg(on.isEmpty() ? tr("geen sleutel") : on.join(QStringLiteral(", "))));
    if (!m_sim.link.busy())
        showMemory();
}

void SimProbeWindow::showMemory() {
    const int row = rowOf(m_memoryKey);
    if (row < 0)
        return;
    const QString title = tr("Geheugen van %1:").arg(m_names[row]);
    const QByteArray memory = m_sim.bus().memory(m_memoryKey);
    // Setting the text again would throw away the reader's scroll position and selection at every
    // tick. The title is compared as well, because two keys can hold the same bytes.
    if (geheugenlbl->text() == title && memory == m_shownMemory)
        return;
    geheugenlbl->setText(title);
    m_shownMemory = memory;
    const image::DecodedImage image = image::decodeImage(memory, image::DecodedImage::Source::KeyMemory);
    geheugentxt->setPlainText(image.blank() ? tr("Nog niet beschreven.") : image::describeImage(image).join(u'\n'));
}

SimProbeWindow* openSimProbeWindow(sim::SimulatedLink& sim, QWidget* mainWindow) {
    // Made without a parent, so a dialog that is modal to the main window does not block this one.
    // It therefore deletes itself on closing, and `sim` must outlive it.
    auto* window = new SimProbeWindow(sim);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Modal only to the window that opened it, so the keys can still be held against the adapter.
    programming::setModalRunner([](QDialog& dialog) {
        // Must come before exec(), which makes a dialog modal to the whole application if no
        // modality was set.
        dialog.setWindowModality(Qt::WindowModal);
        return dialog.exec();
    });
    if (mainWindow) {
        const QRect frame = mainWindow->frameGeometry();
        const QRect screen = mainWindow->screen() ? mainWindow->screen()->availableGeometry() : QRect();
        QPoint place = frame.topRight() + QPoint(8, 0);
        // Goes to the right of the main window if it fits, else to the left, but not past the
        // screen's left edge. On a 1920 wide screen, with a main window at 700 and 900 wide, 1607
        // + 460 is too far, so x becomes 700 - 460 - 8 = 232.
        if (!screen.isEmpty() && place.x() + window->width() > screen.right())
            place.setX(std::max(screen.left(), frame.left() - window->width() - 8));
        window->move(place);
    }
    window->show();
    return window;
}

} // namespace simwindow
