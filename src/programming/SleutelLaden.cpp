#include "SleutelLaden.h"

#include "Modal.h"
#include "ProgrammingWindow.h"
#include "backup/Logboek.h"
#include "image/ImageBuilder.h"
#include "program/Program.h"
#include "ui/MessageService.h"

#include <QTimer>

namespace programming {

void Sleutel_Laden(Program& program, int readerNumber, QWidget* parent) {
    const image::ImageBuild build = image::buildImage(program.DataDir(), readerNumber);
    const QString title = QStringLiteral("Torvane");
    if (!build.status) {
        program.messages().report(parent, title, build.status.message(), ui::MessageService::Icon::Exclamation);
        return;
    }
    // What goes into the key is the image built now, not what the file holds when the key comes.
    QByteArray keyImage;
    if (const store::Status s = image::loadKeyImage(program.DataDir(), keyImage); !s) {
        program.messages().report(parent, title, s.message(), ui::MessageService::Icon::Exclamation);
        return;
    }
    if (build.keysCut())
        program.messages().report(parent, title, build.cutWarning(), ui::MessageService::Icon::Exclamation);
    ProgrammingWindow window(program, keyImage, parent);
    const QString name = backup::readerNameInSite(program.DataDir(), readerNumber);
    window.transferred = [&](bool ok, const QString& why) {
        const QString key = window.keyRomCode();
        program.logChange(ok ? backup::programmed(readerNumber, name, key, build.firstList, build.secondList)
                             : backup::programmingFailed(readerNumber, name, key, why));
    };
    runModal(window);
    // The mark of the reader just programmed, whichever row the reader grid has current by now
    // (an activation that came in while the window was open has reloaded it).
    if (program.Prog_Ok) {
        program.Prog_Ok = false;
        if (const store::Status s = image::clearReaderMark(program.DataDir(), readerNumber); !s)
            program.messages().report(parent, title, s.message(), ui::MessageService::Icon::Exclamation);
    }
    // The main window takes over again, after the click that brought us here has been handled,
    // as the window system's activation would come.
    if (MainWindowLink* main = program.mainWindow)
        QTimer::singleShot(0, main->widget(), [main] { main->activate(); });
}

void install(Program& program) {
    program.programReader = [&program](int readerNumber) {
        Sleutel_Laden(program, readerNumber, program.mainWindow ? program.mainWindow->widget() : nullptr);
    };
}

} // namespace programming
