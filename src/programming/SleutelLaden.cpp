#include "SleutelLaden.h"

#include "Modal.h"
#include "ProgrammingWindow.h"
#include "RoundWindow.h"
#include "image/ImageBuilder.h"
#include "program/Program.h"
#include "site/Operations.h"
#include "ui/MessageService.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(programming::SleutelLaden)
};
} // namespace

namespace programming {

void Sleutel_Laden(program::Program& program, int readerNumber, QWidget* parent) {
    const QString dataDir = program.DataDir();
    const image::ImageBuild build = site::buildImage(dataDir, readerNumber);
    const QString title = Text::tr("Torvane");
    if (!build.status) {
        program.messages().report(parent, title, build.status.message(), ui::MessageService::Icon::Exclamation);
        return;
    }
    // What goes into the key is the image built now, not what the file holds when the key comes.
    QByteArray keyImage;
    if (const store::Status s = image::loadKeyImage(dataDir, keyImage); !s) {
        program.messages().report(parent, title, s.message(), ui::MessageService::Icon::Exclamation);
        return;
    }
    if (build.keysCut())
        program.messages().report(parent, title, build.cutWarning(), ui::MessageService::Icon::Exclamation);
    ProgrammingWindow window(program, keyImage, parent);
    // The mark is cleared in the same step that logs the verified transfer: a key written is a
    // key verified, whichever window is current by the time this one closes.
    window.transferred = [&](bool ok, const QString& why) {
        const site::Result r = site::recordProgramming(
            dataDir, readerNumber, {ok, window.keyRomCode(), why, build.firstList, build.secondList});
        if (!r)
            program.messages().report(&window, title, r.status.message(), ui::MessageService::Icon::Exclamation);
        program.noteLogged(r.logged);
    };
    runModal(window);
    program.Prog_Ok = false;
    // The main window takes over again, after the click that brought us here has been handled,
    // as the window system's activation would come.
    if (program::MainWindowLink* main = program.mainWindow)
        QTimer::singleShot(0, main->widget(), [main] { main->activate(); });
}

void install(program::Program& program) {
    program.programReader = [&program](int readerNumber) {
        Sleutel_Laden(program, readerNumber, program.mainWindow ? program.mainWindow->widget() : nullptr);
    };
    program.openRound = [&program] {
        RoundWindow window(program, program.mainWindow ? program.mainWindow->widget() : nullptr);
        runModal(window);
        // The marks it cleared show once the main window is active again.
        if (program::MainWindowLink* main = program.mainWindow)
            QTimer::singleShot(0, main->widget(), [main] { main->activate(); });
    };
}

} // namespace programming
