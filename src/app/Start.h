#pragma once

#include "ui/MessageService.h"

class QApplication;

namespace app {

struct LockedFolder;
struct Options;

// Messages of a start that nobody watches (--quit-after-start): on stderr, questions answered No.
class PrintedMessages : public ui::MessageService {
public:
    bool any = false; // something was said
    Button askYesNo(QWidget*, const QString& title, const QString& text, Button = Button::No,
                    Icon = Icon::Stop) override;
    Button report(QWidget*, const QString& title, const QString& text, Icon) override;

private:
    void print(const QString& title, const QString& text);
};

// The program on the locked folder: the settings, what a crash left unfinished, the adapter
// (with --simulate the simulated Probe and its window), the program-wide state and the main
// window. Runs until the main window has closed; the event loop's exit code.
int start(QApplication& application, const Options& options, const LockedFolder& folder, ui::MessageService& messages);

} // namespace app
